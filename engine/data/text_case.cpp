/*
 * Maps UTF-8 text to upper or lower case one code point at a time with ICU's simple mappings. The
 * culture name selects one of three rule sets, and a shared loop decodes each code point, maps it
 * and encodes it again. The ASCII-only function bypasses all of this and works on bytes.
 */
#include "engine/data/text_case.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace eng {
namespace {

enum class CaseRules { Invariant, Plain, Turkish };

constexpr UChar32 kDotlessSmallI = 0x0131;
constexpr UChar32 kDottedCapitalI = 0x0130;

UChar32 MapUpper(UChar32 c, CaseRules rules) {
  switch (rules) {
    case CaseRules::Turkish:
      return c == 'i' ? kDottedCapitalI : u_toupper(c);
    case CaseRules::Invariant:
      return c == kDotlessSmallI ? c : u_toupper(c);
    case CaseRules::Plain:
      break;
  }
  return u_toupper(c);
}

UChar32 MapLower(UChar32 c, CaseRules rules) {
  switch (rules) {
    case CaseRules::Turkish:
      return c == 'I' ? kDotlessSmallI : u_tolower(c);
    case CaseRules::Invariant:
      return c == kDottedCapitalI ? c : u_tolower(c);
    case CaseRules::Plain:
      break;
  }
  return u_tolower(c);
}

template <class Map>
std::string Transform(std::string_view text, CaseRules rules, Map map) {
  std::string out;
  // The result can outgrow this: in Turkish upper case each one-byte i becomes the two bytes of
  // U+0130.
  out.reserve(text.size() + 4);
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const int32_t length = int32_t(text.size());
  int32_t i = 0;
  while (i < length) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0) {  // invalid sequence: keep its bytes
      out.append(text.data() + start, std::size_t(i - start));
      continue;
    }
    if (c < 0x80 && rules != CaseRules::Turkish) {  // ASCII fast path
      out.push_back(char(map(c, rules)));
      continue;
    }
    UChar32 m = map(c, rules);
    uint8_t buf[4];
    int32_t n = 0;
    UBool err = false;
    U8_APPEND(buf, n, 4, m, err);
    if (err) {
      out.append(text.data() + start, std::size_t(i - start));
    } else {
      out.append(reinterpret_cast<const char*>(buf), std::size_t(n));
    }
  }
  return out;
}

CaseRules RulesFor(std::string_view culture) {
  if (culture.empty()) return CaseRules::Invariant;
  return UsesTurkishCasing(culture) ? CaseRules::Turkish : CaseRules::Plain;
}

}  // namespace

bool UsesTurkishCasing(std::string_view culture) {
  // Cuts at the first separator: az-Latn-AZ gives az, and a name without one is kept whole.
  auto lang = culture.substr(0, culture.find_first_of("-_"));
  if (lang.size() != 2) return false;
  // Setting bit 0x20 folds ASCII capitals: T is 0x54 and becomes 0x74, which is t. So TR, Tr and
  // tr all match.
  char a = char(lang[0] | 0x20), b = char(lang[1] | 0x20);
  return (a == 't' && b == 'r') || (a == 'a' && b == 'z');
}

std::string ToUpperInvariant(std::string_view text) { return Transform(text, CaseRules::Invariant, MapUpper); }
std::string ToLowerInvariant(std::string_view text) { return Transform(text, CaseRules::Invariant, MapLower); }
std::string ToUpper(std::string_view text, std::string_view culture) {
  return Transform(text, RulesFor(culture), MapUpper);
}
std::string ToLower(std::string_view text, std::string_view culture) {
  return Transform(text, RulesFor(culture), MapLower);
}

std::string AsciiToLower(std::string_view text) {
  std::string out(text);
  // Bytes of 0x80 and up fail the range test, so multi-byte UTF-8 sequences stay intact.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c + ('a' - 'A'));
  return out;
}

}  // namespace eng
