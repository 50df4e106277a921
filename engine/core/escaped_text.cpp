/*
 * Two ways to escape text for display. EscapedText works byte by byte and yields only printable
 * ASCII; LogSafeText walks characters, using Utf8Length to decide whether the bytes at its
 * position form one character or start with a single byte to be escaped.
 */
#include "engine/core/escaped_text.h"

#include <algorithm>

namespace eng {

std::string EscapedText(std::string_view text, std::size_t maxBytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  const bool cut = text.size() > maxBytes;
  // The limit counts input bytes; escaping can turn each into four characters, so 80 bytes give at
  // most 323 with the dots.
  if (cut) text = text.substr(0, maxBytes);
  std::string out;
  out.reserve(text.size() + 8);
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7f) {
      out += ch;
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (cut) out += "...";
  return out;
}

namespace {

/// Length of the well-formed UTF-8 character at the start of `s`, 0 when it is none (overlong
/// forms, surrogates and code points past U+10FFFF are not UTF-8); its code point in `cp`.
std::size_t Utf8Length(std::string_view s, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  std::size_t n = 0;
  char32_t min = 0;
  // Leads 0xc0 and 0xc1 could only start overlong forms. min is the smallest code point that needs
  // n bytes: 0xe0 0x80 0x80 decodes to 0, below 0x800, and is refused at the end.
  if (b0 >= 0xc2 && b0 <= 0xdf) n = 2, cp = b0 & 0x1f, min = 0x80;
  else if (b0 >= 0xe0 && b0 <= 0xef) n = 3, cp = b0 & 0x0f, min = 0x800;
  else if (b0 >= 0xf0 && b0 <= 0xf4) n = 4, cp = b0 & 0x07, min = 0x10000;
  else return 0;
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xc0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3f);
  }
  if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
  return n;
}

}  // namespace

std::string LogSafeText(std::string_view text, std::size_t maxBytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(std::min(text.size(), maxBytes) + 24);
  std::size_t at = 0;
  while (at < text.size()) {
    const auto c = static_cast<unsigned char>(text[at]);
    char32_t cp = c;
    std::size_t n = c < 0x80 ? 1 : Utf8Length(text.substr(at), cp);
    // Checked before anything is written, so a two-byte character at offset 199 is left out whole
    // under a limit of 200; an invalid byte counts as one.
    if (at + std::max<std::size_t>(n, 1) > maxBytes) break;
    if (n == 0) {  // not UTF-8: the one byte
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
      ++at;
      continue;
    }
    if (cp == '\\') out += "\\\\";
    else if (cp == '\n') out += "\\n";
    else if (cp == '\r') out += "\\r";
    else if (cp == '\t') out += "\\t";
    else if (cp < 0x20 || cp == 0x7f) {
      out += "\\x";
      out += kHex[cp >> 4];
      out += kHex[cp & 15];
    } else if ((cp >= 0x80 && cp <= 0x9f) || cp == 0x2028 || cp == 0x2029) {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 15];
    } else {
      out.append(text.substr(at, n));
    }
    at += n;
  }
  if (at < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

}  // namespace eng
