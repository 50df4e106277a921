#pragma once
// Upper and lower case of UTF-8 text, one code point at a time (simple case mapping: the text keeps
// its length in code points, "ß" stays "ß"), as the game's culture-aware casing behaves.
//
//   ToUpperInvariant("istanbul")            -> "ISTANBUL"
//   ToUpper("istanbul", "tr-TR")            -> "İSTANBUL"   (Turkish and Azeri: i -> İ, ı -> I)
//   ToLower("ISTANBUL", "tr-TR")            -> "ıstanbul"   (I -> ı, İ -> i)
//
// The invariant mappings keep the two Turkish letters that have no invariant partner unchanged:
// "ı" stays "ı" in ToUpperInvariant and "İ" stays "İ" in ToLowerInvariant. Any culture other than
// Turkish or Azeri maps with the plain Unicode rules ("ı" -> "I", "İ" -> "i"). Culture names are
// IETF tags ("tr-TR", "tr", "az-Latn-AZ", "en-US"); the empty name is the invariant culture.
// Bytes that are not valid UTF-8 are copied unchanged. Character data comes from ICU.
#include <string>
#include <string_view>

namespace eng {

std::string ToUpperInvariant(std::string_view text);
std::string ToLowerInvariant(std::string_view text);
std::string ToUpper(std::string_view text, std::string_view culture);
std::string ToLower(std::string_view text, std::string_view culture);

/// Whether a culture name uses the Turkish dotted/dotless i rules.
bool UsesTurkishCasing(std::string_view culture);

/// ASCII-only lower case (A-Z), for keys and identifiers; other bytes unchanged.
std::string AsciiToLower(std::string_view text);

}  // namespace eng
