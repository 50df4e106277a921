#pragma once
// gzip (RFC 1952) compression of bytes and UTF-8 text, with zlib.
//
// Decompression is bounded: it stops with an error as soon as the output would pass `maxOutput`
// bytes, so a small hostile stream cannot inflate into gigabytes. Concatenated gzip members are
// unpacked one after another, as the format allows; a stream that is not gzip, is truncated, fails
// its CRC or length check, or has trailing bytes that are not another member is an error.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/outcome.h"

namespace eng {

class Gzip {
 public:
  /// Default cap on the unpacked size: 256 MiB.
  static constexpr std::size_t kDefaultMaxOutput = std::size_t(256) << 20;

  /// One gzip member holding the bytes (level 1..9; -1 is zlib's default, 6).
  static std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> data, int level = -1);
  /// The text's UTF-8 bytes as one gzip member.
  static std::vector<std::uint8_t> CompressText(std::string_view text, int level = -1);

  static Outcome<std::vector<std::uint8_t>> Decompress(std::span<const std::uint8_t> gz,
                                                       std::size_t maxOutput = kDefaultMaxOutput);
  /// Unpacked bytes as text (DecodeOutsideText: no byte-order mark, U+FFFD for bytes that are not UTF-8).
  static Outcome<std::string> DecompressText(std::span<const std::uint8_t> gz,
                                             std::size_t maxOutput = kDefaultMaxOutput);

  /// Whether the bytes start with the gzip magic number.
  static bool LooksLikeGzip(std::span<const std::uint8_t> data);
};

}  // namespace eng
