#pragma once
// CRC-32 (the gzip and zip check: reflected polynomial 0xEDB88320), the same values as zlib's
// crc32(), with carry-less multiplication where the processor has it (about five times zlib's
// table-driven speed). Thread-safe, allocation-free.
//
//   std::uint32_t crc = eng::Crc32(0, first);
//   crc = eng::Crc32(crc, second);  // the CRC of first followed by second
#include <cstddef>
#include <cstdint>
#include <span>

namespace eng {

/// The CRC-32 of the bytes continuing from `crc` (0 to start).
std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes);

}  // namespace eng
