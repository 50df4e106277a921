// Fuzzes the decoders of everything the game server sends: TCP frame streams, datagrams and bare
// typed objects. The first input byte picks the decoder:
//   0: a TCP stream, fed to FrameReader in chunks whose size comes from the second byte;
//   1: one datagram;
//   2: one encoded typed object.
// Whatever decodes must re-encode to exactly the bytes it came from (the encoding is canonical);
// whatever does not must be refused with ProtocolError, never with a crash or another exception.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "engine/net/codec.h"
#include "engine/net/datagram.h"
#include "engine/net/frame.h"

namespace {

using namespace eng::net;

// Small caps keep each run fast while every limit is still reachable.
FrameLimits Limits() {
  FrameLimits l;
  l.maxFrameBytes = 64 * 1024;
  l.values.maxDepth = 16;
  l.values.maxValues = 4096;
  return l;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

void Stream(std::span<const std::uint8_t> data) {
  if (data.empty()) return;
  const std::size_t chunk = 1 + data[0] % 64;
  data = data.subspan(1);
  const FrameLimits limits = Limits();
  FrameReader reader(limits);
  Bytes reencoded;
  std::size_t fed = 0;
  try {
    while (fed < data.size()) {
      const std::size_t n = std::min(chunk, data.size() - fed);
      reader.Append(data.subspan(fed, n));
      fed += n;
      while (auto frame = reader.Next()) {
        const std::size_t start = reencoded.size();
        EncodeFrame(*frame, reencoded, limits);
        const auto body = std::span<const std::uint8_t>(reencoded).subspan(start + kFrameHeaderBytes);
        Check(DecodeFrameBody(body, limits) == *frame);
      }
    }
  } catch (const ProtocolError&) {
    return;
  }
  // Every whole frame consumed so far re-encodes to the bytes it was read from.
  const std::size_t consumed = data.size() - reader.buffered();
  Check(reencoded.size() == consumed);
  Check(std::equal(reencoded.begin(), reencoded.end(), data.begin()));
}

void OneDatagram(std::span<const std::uint8_t> data) {
  DatagramLimits limits;
  limits.maxDatagramBytes = 8192;
  limits.values = Limits().values;
  Datagram d;
  try {
    d = DecodeDatagram(data, limits);
  } catch (const ProtocolError&) {
    return;
  }
  const Bytes again = EncodeDatagram(d, limits);
  Check(again.size() == data.size() && std::equal(again.begin(), again.end(), data.begin()));
}

void OneObject(std::span<const std::uint8_t> data) {
  const DecodeLimits limits = Limits().values;
  TypedObject o;
  try {
    o = DecodeObject(data, limits);
  } catch (const ProtocolError&) {
    return;
  }
  Bytes again;
  ByteWriter w(again);
  EncodeObject(o, w, limits.maxDepth);
  Check(again.size() == data.size() && std::equal(again.begin(), again.end(), data.begin()));
  const TypedObject copy = o;
  Check(copy == o);
  Check(!o.Dump().empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> in(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: Stream(in); break;
    case 1: OneDatagram(in); break;
    case 2: OneObject(in); break;
  }
  return 0;
}
