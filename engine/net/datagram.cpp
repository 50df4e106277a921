/*
 * Turns datagrams into bytes and back, both ways in the order magic, type, token, then command and
 * params for the types that have a body. Encoder and decoder ask the same helper whether a body
 * follows, so their layouts agree. Content that can't be sent throws TypedError, bad input
 * ProtocolError.
 */
#include "engine/net/datagram.h"

#include <algorithm>

namespace eng::net {

namespace {
bool HasBody(DatagramType type) {
  return type == DatagramType::Extension || type == DatagramType::ExtensionResponse;
}
}  // namespace

const char* DatagramTypeName(DatagramType type) {
  switch (type) {
    case DatagramType::UdpInit: return "udp-init";
    case DatagramType::UdpInitAck: return "udp-init-ack";
    case DatagramType::Extension: return "extension";
    case DatagramType::ExtensionResponse: return "extension-response";
  }
  return "unknown";
}

Bytes EncodeDatagram(const Datagram& datagram, const DatagramLimits& limits) {
  return EncodeDatagram(datagram.type, datagram.token, datagram.command, datagram.params, limits);
}

Bytes EncodeDatagram(DatagramType type, std::uint64_t token, std::string_view command,
                     const TypedObject& params, const DatagramLimits& limits) {
  Bytes out;
  ByteWriter w(out);
  w.Raw(kDatagramMagic);
  w.U8(static_cast<std::uint8_t>(type));
  w.U64(token);
  // For the two init types, command and params are ignored, leaving 2 + 1 + 8 = 11 bytes.
  if (HasBody(type)) {
    w.Text(command);
    EncodeObject(params, w, limits.values.maxDepth);
  }
  // The size is known only once the body is encoded, so the cap is checked last.
  if (out.size() > limits.maxDatagramBytes)
    throw TypedError("datagram of " + std::to_string(out.size()) + " bytes exceeds the " +
                     std::to_string(limits.maxDatagramBytes) + "-byte cap");
  return out;
}

Datagram DecodeDatagram(std::span<const std::uint8_t> bytes, const DatagramLimits& limits) {
  if (bytes.size() > limits.maxDatagramBytes)
    throw ProtocolError("datagram of " + std::to_string(bytes.size()) + " bytes exceeds the " +
                        std::to_string(limits.maxDatagramBytes) + "-byte cap");
  ByteReader r(bytes);
  auto magic = r.Take(kDatagramMagic.size());
  if (!std::equal(magic.begin(), magic.end(), kDatagramMagic.begin())) throw ProtocolError("datagram without the protocol magic");
  Datagram d;
  const std::uint8_t type = r.U8();
  // Checked before the cast, so d.type always holds a named enumerator; a new type must raise the
  // upper bound.
  if (type < 1 || type > 4) throw ProtocolError("unknown datagram type " + std::to_string(type));
  d.type = static_cast<DatagramType>(type);
  d.token = r.U64();
  if (HasBody(d.type)) {
    d.command = r.Text();
    d.params = DecodeObject(r, limits.values);
  }
  // An init datagram of 12 bytes fails here with one stray byte.
  r.ExpectEnd(DatagramTypeName(d.type));
  return d;
}

}  // namespace eng::net
