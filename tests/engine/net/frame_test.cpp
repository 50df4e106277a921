/*
 * Checks that frames and datagrams come back unchanged after encoding and decoding, and that
 * malformed or oversized input is refused. FrameReader is fed with Append and drained with Next
 * until it yields nothing, so a stream frame may arrive in pieces, while a datagram has to be
 * decoded whole. Refusals to read are expected as ProtocolError and refusals to write as
 * TypedError.
 */
#include "engine/net/frame.h"

#include <gtest/gtest.h>

#include "engine/net/datagram.h"

namespace eng::net {
namespace {

TypedObject Params() {
  TypedObject o;
  o.PutInt("protocol_version", 15).PutString("fb_token", "");
  return o;
}

// LoginOkFrame appears twice so that both states of its optional user go over the wire.
std::vector<Frame> OneOfEach() {
  return {
      HelloFrame{},
      WelcomeFrame{7},
      LoginFrame{"Tarnwheel", "user-1", "secret", Params()},
      LoginOkFrame{ServerUser{42, "user-1"}, Params(), 0x0123456789abcdefull},
      LoginOkFrame{std::nullopt, {}, 1},
      LoginErrorFrame{-3, "Banned user"},
      ExtensionFrame{"user_state_request", {}},
      ExtensionResponseFrame{"p", TypedObject().PutLong("t", 638000000000000000LL)},
      DisconnectFrame{"kick"},
  };
}

TEST(Frame, EveryFrameTypeRoundTripsThroughAStreamFedByteByByte) {
  Bytes stream;
  for (const Frame& f : OneOfEach()) EncodeFrame(f, stream);

  FrameReader reader;
  std::vector<Frame> out;
  for (std::uint8_t b : stream) {
    // Next is called after each single byte, so it also meets every cut inside a header or body
    // and must yield nothing there instead of throwing.
    reader.Append({&b, 1});
    while (auto f = reader.Next()) out.push_back(std::move(*f));
  }
  EXPECT_EQ(out, OneOfEach());
  EXPECT_EQ(reader.buffered(), 0u);

  // The same stream in one piece gives the same frames.
  FrameReader whole;
  whole.Append(stream);
  std::vector<Frame> again;
  while (auto f = whole.Next()) again.push_back(std::move(*f));
  EXPECT_EQ(again, OneOfEach());
}

TEST(Frame, OversizedLengthIsRefusedAsSoonAsTheHeaderArrives) {
  FrameLimits limits;
  limits.maxFrameBytes = 1024;
  FrameReader reader(limits);
  const Bytes header = {0x01, 0x04, 0x00, 0x00};  // 1025 bytes announced
  reader.Append(header);
  // Only the header is buffered: 0x01 + 0x04 * 256 = 1025 is over the cap, so Next throws without
  // waiting for a body.
  EXPECT_THROW(reader.Next(), ProtocolError);

  FrameReader atCap(limits);
  Bytes exact = {0x00, 0x04, 0x00, 0x00};  // exactly 1024: waits for the body
  atCap.Append(exact);
  EXPECT_FALSE(atCap.Next().has_value());

  // The encoder refuses to write what the other side would refuse.
  ExtensionFrame big{"x", TypedObject().PutBytes("b", Bytes(2000, 1))};
  EXPECT_THROW(EncodeFrame(big, limits), TypedError);
  EXPECT_THROW(EncodeExtensionFrame(FrameType::Extension, "x", big.params, limits), TypedError);
  EXPECT_EQ(EncodeExtensionFrame(FrameType::Extension, "x", big.params), EncodeFrame(big));
}

TEST(Frame, MalformedBodiesAreRefused) {
  struct Case {
    const char* what;
    // The four length bytes are little-endian and count the type byte. In each case the announced
    // length equals the bytes that follow, so the reader cannot answer by waiting for more.
    Bytes frame;  // header included
  };
  const std::vector<Case> cases = {
      {"zero length", {0, 0, 0, 0}},
      {"unknown frame type", {1, 0, 0, 0, 0x63}},
      {"frame type 0", {1, 0, 0, 0, 0x00}},
      {"hello without magic", {7, 0, 0, 0, 1, 'X', 'V', 'G', 'S', 1, 0}},
      {"hello truncated", {3, 0, 0, 0, 1, 'K', 'V'}},
      {"welcome with stray bytes", {4, 0, 0, 0, 2, 1, 0, 9}},
      {"login-ok user flag 2", {12, 0, 0, 0, 4, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"login-ok without token", {3, 0, 0, 0, 4, 0, 0}},
      {"extension with a bad object", {5, 0, 0, 0, 6, 1, 'p', 1, 0}},
      {"disconnect reason cut", {3, 0, 0, 0, 8, 5, 'k'}},
  };
  for (const auto& c : cases) {
    FrameReader reader;
    reader.Append(c.frame);
    EXPECT_THROW(reader.Next(), ProtocolError) << c.what;
  }
}

TEST(Datagram, RoundTripAndRefusals) {
  const std::vector<Datagram> all = {
      {DatagramType::UdpInit, 5, {}, {}},
      {DatagramType::UdpInitAck, 5, {}, {}},
      {DatagramType::Extension, 0xffffffffffffffffull, "pu", TypedObject().PutLong("t", 99)},
      {DatagramType::ExtensionResponse, 1, "a", TypedObject().PutBytes("s", Bytes(57, 3))},
  };
  for (const Datagram& d : all) {
    const Bytes wire = EncodeDatagram(d);
    EXPECT_EQ(DecodeDatagram(wire), d) << DatagramTypeName(d.type);
    Bytes longer = wire;
    longer.push_back(0);
    EXPECT_THROW(DecodeDatagram(longer), ProtocolError) << "stray byte after " << DatagramTypeName(d.type);
    // Tries each proper prefix, from empty to one byte short. No later datagram can complete a cut
    // one, so decoding has to throw.
    for (std::size_t n = 0; n < wire.size(); ++n)
      EXPECT_THROW(DecodeDatagram(std::span(wire.data(), n)), ProtocolError) << "prefix " << n;
  }
  Bytes wrongMagic = EncodeDatagram(all[0]);
  wrongMagic[0] = 'X';
  EXPECT_THROW(DecodeDatagram(wrongMagic), ProtocolError);
  Bytes badType = EncodeDatagram(all[0]);
  badType[2] = 9;
  EXPECT_THROW(DecodeDatagram(badType), ProtocolError);

  DatagramLimits small;
  small.maxDatagramBytes = 64;
  const Datagram big{DatagramType::Extension, 1, "a", TypedObject().PutBytes("s", Bytes(100, 0))};
  EXPECT_THROW(EncodeDatagram(big, small), TypedError);
  // Encoded under the default limits, so the 100 payload bytes reach the decoder and its own
  // 64-byte cap has to refuse them.
  EXPECT_THROW(DecodeDatagram(EncodeDatagram(big), small), ProtocolError);
}

}  // namespace
}  // namespace eng::net
