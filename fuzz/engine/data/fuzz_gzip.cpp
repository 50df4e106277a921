// gzip decompression of arbitrary bytes under a small cap; what unpacks must pack and unpack back.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/data/gzip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kCap = 1 << 20;
  auto out = eng::Gzip::Decompress(std::span(data, size), kCap);
  if (out) {
    if (out->size() > kCap) std::abort();
    auto again = eng::Gzip::Decompress(eng::Gzip::Compress(out.value(), 1), kCap);
    if (!again || again.value() != out.value()) std::abort();
  }
  return 0;
}
