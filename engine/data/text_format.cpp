/*
 * Expands composite formats in one pass from left to right. Literal characters and doubled braces
 * are copied, and each item is parsed as index, alignment and format, then rendered to its own
 * string, padded and appended. The first error ends the pass and returns a failure in place of the
 * text built so far.
 */
#include "engine/data/text_format.h"

#include <charconv>

namespace eng {
namespace {

// The limits are tested after each digit, so the int can't overflow: an accepted index is at most
// 999999, and one more digit gives at most 9999999. A width of exactly 10000 still passes.
constexpr int kMaxIndex = 1000000;
constexpr int kMaxWidth = 10000;

// Counts the bytes that aren't UTF-8 continuation bytes, so a two-byte "é" takes one column of
// padding.
std::size_t CodePoints(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Only a number can fail here, when its item format is rejected; the item format has no effect on
// bools.
bool AppendArg(std::string& out, const FormatArg& a, std::string_view itemFormat) {
  switch (a.kind()) {
    case FormatArg::Kind::Text:
      out += a.text();
      return true;
    case FormatArg::Kind::Bool:
      out += BoolText(a.boolean());
      return true;
    case FormatArg::Kind::Number:
      return AppendFormattedNumber(out, a.number(), itemFormat);
  }
  return false;
}

Outcome<std::string> Fail(std::string_view why, std::size_t at) {
  return Outcome<std::string>::Failure(std::string(why) + " at position " + std::to_string(at));
}

}  // namespace

std::string ToText(const FormatArg& arg) {
  std::string s;
  AppendArg(s, arg, {});
  return s;
}

Outcome<std::string> TryFormatComposite(std::string_view f, std::span<const FormatArg> args) {
  std::string out;
  out.reserve(f.size() + 16);
  std::size_t pos = 0;
  const std::size_t len = f.size();
  while (pos < len) {
    char ch = f[pos];
    // An item's closing brace is consumed by the item code below, so a brace seen here is either
    // doubled or stray.
    if (ch == '}') {
      if (pos + 1 < len && f[pos + 1] == '}') {
        out.push_back('}');
        pos += 2;
        continue;
      }
      return Fail("unexpected '}'", pos);
    }
    if (ch != '{') {
      out.push_back(ch);
      ++pos;
      continue;
    }
    if (pos + 1 < len && f[pos + 1] == '{') {
      out.push_back('{');
      pos += 2;
      continue;
    }
    const std::size_t itemStart = pos;
    ++pos;
    // Index.
    if (pos >= len || f[pos] < '0' || f[pos] > '9') return Fail("format item without an index", itemStart);
    int index = 0;
    while (pos < len && f[pos] >= '0' && f[pos] <= '9') {
      index = index * 10 + (f[pos] - '0');
      if (index >= kMaxIndex) return Fail("format item index too large", itemStart);
      ++pos;
    }
    while (pos < len && f[pos] == ' ') ++pos;
    // Alignment.
    int width = 0;
    bool leftAlign = false;
    if (pos < len && f[pos] == ',') {
      ++pos;
      while (pos < len && f[pos] == ' ') ++pos;
      if (pos < len && f[pos] == '-') {
        leftAlign = true;
        ++pos;
      }
      if (pos >= len || f[pos] < '0' || f[pos] > '9') return Fail("format item with a bad alignment", itemStart);
      while (pos < len && f[pos] >= '0' && f[pos] <= '9') {
        width = width * 10 + (f[pos] - '0');
        if (width > kMaxWidth) return Fail("format item alignment too large", itemStart);
        ++pos;
      }
      while (pos < len && f[pos] == ' ') ++pos;
    }
    // Item format.
    std::string_view itemFormat;
    if (pos < len && f[pos] == ':') {
      ++pos;
      std::size_t start = pos;
      // The first '}' ends the item, even when another follows: "{0:f2}}" closes at the first and
      // then fails on the second as stray.
      while (pos < len && f[pos] != '}') {
        if (f[pos] == '{') return Fail("'{' inside a format item", pos);
        ++pos;
      }
      itemFormat = f.substr(start, pos - start);
    }
    if (pos >= len || f[pos] != '}') return Fail("unclosed format item", itemStart);
    ++pos;
    // The argument check comes after the whole item has been parsed, so a syntax error in the item
    // is reported first.
    if (std::size_t(index) >= args.size())
      return Outcome<std::string>::Failure("format item {" + std::to_string(index) + "} has no argument (" +
                                           std::to_string(args.size()) + " given)");
    std::string itemText;
    if (!AppendArg(itemText, args[std::size_t(index)], itemFormat))
      return Outcome<std::string>::Failure("invalid number format \"" + std::string(itemFormat) + "\" in item {" +
                                           std::to_string(index) + "}");
    std::size_t chars = CodePoints(itemText);
    // The comparison keeps the unsigned subtraction from wrapping. Width 5 with "42" gives 3
    // spaces; width 4 with "abcdef" gives none, and the text isn't cut.
    std::size_t pad = std::size_t(width) > chars ? std::size_t(width) - chars : 0;
    if (!leftAlign) out.append(pad, ' ');
    out += itemText;
    if (leftAlign) out.append(pad, ' ');
  }
  return out;
}

}  // namespace eng
