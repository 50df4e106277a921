#pragma once
// MD5 digests and HMAC-SHA256 codes as lower-case hexadecimal text (OpenSSL), a comparison of
// codes in constant time, and random version-4 GUID text.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace eng {

/// 32 lower-case hex digits of the MD5 digest of the bytes.
std::string Md5Hex(std::span<const std::uint8_t> data);
/// MD5 of the text's UTF-8 bytes.
std::string Md5Hex(std::string_view text);

/// 64 lower-case hex digits of the HMAC-SHA256 code of `text` under `key` (any bytes).
std::string HmacSha256Hex(std::string_view key, std::string_view text);

/// Whether two texts are equal, in a time that depends only on their lengths (for comparing
/// authentication codes).
bool EqualsInConstantTime(std::string_view a, std::string_view b);

/// A new random GUID (version 4, RFC 4122 variant) as 36 lower-case characters, 8-4-4-4-12,
/// from the system's cryptographic random source.
std::string NewGuid();

/// Whether the text is a GUID in that form (lower-case hex, hyphens at 8, 13, 18, 23).
bool IsGuidText(std::string_view text);

}  // namespace eng
