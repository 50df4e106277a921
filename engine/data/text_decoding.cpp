/*
 * Turns bytes into valid UTF-8 and finds surrogate escapes without a partner in JSON text. The
 * decoding functions drop a leading byte-order mark and let simdjson validate the rest; the slower
 * walk, one sequence at a time, runs only when that check fails. The JSON functions share one
 * scanner that hands each lone escape's position to a callback, so counting and rewriting agree on
 * what is lone.
 */
#include "engine/data/text_decoding.h"

#include <simdjson.h>

#include "engine/core/log.h"

namespace eng {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

/// Length of the valid UTF-8 sequence at `i`, or 0 with `bad` set to the length of the maximal
/// subpart to replace (at least 1).
std::size_t SequenceAt(std::string_view s, std::size_t i, std::size_t& bad) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  std::size_t need = 0;
  // Only the second byte can have a narrower range, which shuts out overlong forms, surrogates and
  // values above U+10FFFF; later bytes need only the 10xxxxxx pattern.
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) need = 1;
  else if (c == 0xE0) need = 2, lo = 0xA0;
  else if (c >= 0xE1 && c <= 0xEC) need = 2;
  else if (c == 0xED) need = 2, hi = 0x9F;  // no surrogates
  else if (c >= 0xEE && c <= 0xEF) need = 2;
  else if (c == 0xF0) need = 3, lo = 0x90;
  else if (c >= 0xF1 && c <= 0xF3) need = 3;
  else if (c == 0xF4) need = 3, hi = 0x8F;
  else {
    // Bytes 80 to C1 and F5 to FF can't start a character, so each is replaced alone.
    bad = 1;
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    const bool ok = i + k < s.size() && (k == 1 ? (b(i + k) >= lo && b(i + k) <= hi) : (b(i + k) & 0xC0) == 0x80);
    if (!ok) {
      // The k bytes before the failing one form the bad part, and the failing byte is read again
      // as a possible start. E2 82 41 fails at k = 2, so E2 82 becomes one U+FFFD and 41 stays
      // "A".
      bad = k;
      return 0;
    }
  }
  return need + 1;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// The code unit of a "\uXXXX" escape at `i` (the backslash), or -1.
int EscapeAt(std::string_view s, std::size_t i) {
  if (i + 6 > s.size() || s[i] != '\\' || s[i + 1] != 'u') return -1;
  int v = 0;
  for (std::size_t k = 2; k < 6; ++k) {
    const int d = HexDigit(s[i + k]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// The callback may overwrite the scanned text but must keep its length, because the view and the
// positions stay in use.
template <class OnLone>
std::size_t ScanSurrogates(std::string_view s, OnLone onLone) {
  std::size_t count = 0;
  std::size_t i = s.find('\\');
  while (i != std::string_view::npos && i + 1 < s.size()) {
    // Stepping over both characters keeps the second backslash of an escaped pair from starting an
    // escape.
    std::size_t next = i + 2;  // "\x": an escaped character
    const int unit = EscapeAt(s, i);
    if (unit >= 0) {
      next = i + 6;
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        const int low = EscapeAt(s, i + 6);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          next = i + 12;
        } else {
          onLone(i);
          ++count;
        }
      } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        onLone(i);
        ++count;
      }
    }
    i = s.find('\\', next);
  }
  return count;
}

}  // namespace

DecodedText DecodeUtf8Text(std::string_view bytes) {
  DecodedText out;
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    bytes.remove_prefix(kByteOrderMark.size());
    out.hadByteOrderMark = true;
  }
  if (simdjson::validate_utf8(bytes.data(), bytes.size())) {
    out.text.assign(bytes);
    return out;
  }
  out.text.reserve(bytes.size() + 16);
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t bad = 0;
    const std::size_t n = SequenceAt(bytes, i, bad);
    if (n > 0) {
      out.text.append(bytes.substr(i, n));
      i += n;
    } else {
      out.text.append(kReplacement);
      ++out.replaced;
      i += bad;
    }
  }
  return out;
}

std::string DecodeOutsideText(std::string_view bytes, std::string_view source) {
  DecodedText d = DecodeUtf8Text(bytes);
  if (d.replaced > 0)
    Log::Warning(std::to_string(d.replaced) + " byte sequence" + (d.replaced == 1 ? "" : "s") + " of " +
                 std::string(source) + " not UTF-8, replaced with U+FFFD");
  return std::move(d.text);
}

void DecodeOutsideTextInPlace(std::string& text, std::string_view source) {
  if (std::string_view(text).substr(0, kByteOrderMark.size()) == kByteOrderMark) text.erase(0, kByteOrderMark.size());
  if (simdjson::validate_utf8(text.data(), text.size())) return;
  // The new string is complete before the assignment, so the view of the old text holds while it
  // is decoded.
  text = DecodeOutsideText(text, source);
}

std::string_view OutsideTextView(std::string_view bytes, std::string& storage, std::string_view source) {
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
  if (simdjson::validate_utf8(bytes.data(), bytes.size())) return bytes;
  storage = DecodeOutsideText(bytes, source);
  return storage;
}

std::size_t ReplaceLoneSurrogateEscapes(std::string& json) {
  // Six characters replace six, so the string neither moves nor shifts under the scanner's view.
  return ScanSurrogates(json, [&](std::size_t at) { json.replace(at, 6, "\\ufffd", 6); });
}

std::size_t CountLoneSurrogateEscapes(std::string_view json) {
  return ScanSurrogates(json, [](std::size_t) {});
}

}  // namespace eng
