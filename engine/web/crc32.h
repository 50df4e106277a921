#pragma once
// CRC-32 (the IEEE 802.3 polynomial, as in zip and PNG); used for the entries of bundle files.
#include <cstdint>
#include <span>

namespace eng {

/// CRC of `bytes`, continuing from `crc` (0 to start).
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

}  // namespace eng
