// The format table: composite and numeric formats, the default number text, casing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/data/number_format.h"
#include "engine/data/text_case.h"
#include "engine/data/text_format.h"

namespace {

using eng::Format;
using eng::FormatNumber;

// Checks number formatting, composite formats, rounding and letter casing by comparing finished
// strings with expected ones. The Row tables call the functions while the array is being built, so
// the loops below them just compare, and the label tells which row failed. Malformed formats have
// their own table, which is run through TryFormat for the error message and through Format for the
// text a caller gets instead. The rounding helpers are tested on their own, since the two kinds of
// numeric format round differently.
struct Row {
  const char* what;
  std::string got;
  const char* want;
};

TEST(TextFormat, FormatTable) {
  // The same number can round differently by kind of format. 0.125 is an exact tie: F2 goes to the
  // even digit, 0.12, while 0.00 goes away from zero, 0.13. 1.005 is stored slightly below its
  // written value, so F2 gives 1.00; 0.00 first cuts it to 15 digits, which restores 1.005, and
  // then gives 1.01. Floats are cut to 7 digits in custom formats, so 16777216.0f becomes 16777220
  // there but keeps its digits in the default text.
  const Row rows[] = {
      // Composite formats of the time texts and screens.
      {"00. pads to two digits", Format("{0:00.}", 5), "05"},
      {"h:m:s", Format("{0:00.}:{1:00.}:{2:00.}", 1, 2, 5), "01:02:05"},
      {"m:s with 00", Format("{0:00.}:{1:00}", 2, 5), "02:05"},
      {"ride time", Format("{0:00.}:{1:00.00}", 1, 23), "01:23.00"},
      {"days", Format("{0:00.}d {1:00.}:{2:00.}:{3:00.00}", 1, 1, 1, 1), "01d 01:01:01.00"},
      {"negative minutes and seconds", Format("{0:00.}m {1:00.}s", -1, -30), "-01m -30s"},
      {"00.000 on a float", Format("{0}:{1:00.000}", 1, 7.25f), "1:07.250"},
      {"0.# drops a zero fraction", Format("{0:0.#}", 2.0f), "2"},
      {"0.# rounds half away from zero", Format("{0:0.#}", 2.25f), "2.3"},
      {"0.# works on 7 digits of a float", Format("{0:0.#}", 2.35f), "2.4"},
      {"f0 rounds ties to even", Format("{1:f0}", "x", 2.5f), "2"},
      {"f0 rounds ties to even, up", Format("{0:f0}", 3.5f), "4"},
      {"f0 of a plain value", Format("{0:f0}", 2.6f), "3"},
      {"x{0:f2}", Format("x{0:f2}", 1.5f), "x1.50"},
      {"f3 in a slider text", Format("{0} | {1:f3} | {2}", 0.5f, 2.6f, 8), "0.5 | 2.600 | 8"},
      {".0 without an integer digit", Format("{0:.0}", 0.5f), ".5"},
      {".0 keeps integer digits", Format("{0:.0}", 1.25f), "1.3"},
      {"bools", Format("{0} {1}", true, false), "True False"},
      {"texts ignore formats", Format("{0:f2}!", "abc"), "abc!"},
      {"alignment", Format("[{0,5}|{1,-4}]", 42, "ab"), "[   42|ab  ]"},
      {"alignment counts characters", Format("[{0,3}]", "\xC3\xA9"), "[  \xC3\xA9]"},
      {"braces", Format("{{{0}}}", 1), "{1}"},
      {"a repeated item", Format("{0}{0}", 7), "77"},

      // Standard numeric formats (exact binary value, ties to even).
      {"F2 of 1.005 (1.00499...)", FormatNumber(1.005, "F2"), "1.00"},
      {"F2 of an exact tie", FormatNumber(0.125, "F2"), "0.12"},
      {"F2 of another exact tie", FormatNumber(0.375, "F2"), "0.38"},
      {"F1 of 2.35f (2.3499...)", FormatNumber(2.35f, "F1"), "2.3"},
      {"F1 of a negative value rounding to zero", FormatNumber(-0.01, "F1"), "-0.0"},
      {"F2 of an integer", FormatNumber(5, "F2"), "5.00"},
      {"F of a large value", FormatNumber(123456789.0, "F"), "123456789.00"},
      {"N0", FormatNumber(1234567, "N0"), "1,234,567"},
      {"N2 negative", FormatNumber(-1234.5, "N2"), "-1,234.50"},
      {"D2", FormatNumber(5, "D2"), "05"},
      {"D2 negative", FormatNumber(-5, "D2"), "-05"},
      {"G4 ties to even", FormatNumber(1234.5, "G4"), "1234"},
      {"G4 goes scientific", FormatNumber(12345.678, "G4"), "1.235E+04"},
      {"G4 small", FormatNumber(0.000123456, "G4"), "0.0001235"},
      {"G4 smaller", FormatNumber(0.0000123, "G4"), "1.23E-05"},
      {"G4 of an integer", FormatNumber(123456, "G4"), "1.235E+05"},
      {"E2", FormatNumber(1234.5678, "E2"), "1.23E+003"},
      {"e", FormatNumber(-0.5, "e"), "-5.000000e-001"},
      {"P1", FormatNumber(0.256, "P1"), "25.6 %"},
      {"X", FormatNumber(255, "X"), "FF"},
      {"x4", FormatNumber(255, "x4"), "00ff"},
      {"X of a negative int", FormatNumber(-1, "X"), "FFFFFFFF"},
      {"X of a negative int64", FormatNumber(std::int64_t(-2), "X"), "FFFFFFFFFFFFFFFE"},

      // Custom numeric formats (7 or 15 digits first, then half away from zero).
      {"00.00", FormatNumber(3.14159, "00.00"), "03.14"},
      {"00.00 keeps the sign", FormatNumber(-7.5f, "00.00"), "-07.50"},
      {"0.00 of an exact tie", FormatNumber(0.125, "0.00"), "0.13"},
      {"0.00 of 1.005 at 15 digits", FormatNumber(1.005, "0.00"), "1.01"},
      {"0 of a float keeps 7 digits", FormatNumber(16777216.0f, "0"), "16777220"},
      {"0 of a negative value rounding to zero", FormatNumber(-0.1, "0"), "-0"},
      {"# of zero is empty", FormatNumber(0, "#"), ""},
      {"0.# of an integer", FormatNumber(5, "0.#"), "5"},
      {"groups", FormatNumber(1234567.891, "#,##0.00"), "1,234,567.89"},
      {"scaling commas", FormatNumber(1234567890, "0,,"), "1235"},
      {"percent", FormatNumber(0.25, "0%"), "25%"},
      {"exponent", FormatNumber(12345, "0.00E+00"), "1.23E+04"},
      {"sections", FormatNumber(-5, "0;(0)"), "(5)"},
      {"zero section", FormatNumber(0.001, "0.0;-0.0;zero"), "zero"},
      {"literals", FormatNumber(5, "'#'0\\%"), "#5%"},

      // Default texts.
      {"1.5f", FormatNumber(1.5f), "1.5"},
      {"0.1f", FormatNumber(0.1f), "0.1"},
      {"1e-5f", FormatNumber(1e-5f), "1E-05"},
      {"0.0001f", FormatNumber(0.0001f), "0.0001"},
      {"1e7f", FormatNumber(1e7f), "1E+07"},
      {"16777216f", FormatNumber(16777216.0f), "16777216"},
      {"123456.7f", FormatNumber(123456.7f), "123456.7"},
      {"-0.0f", FormatNumber(-0.0f), "-0"},
      {"float max", FormatNumber(std::numeric_limits<float>::max()), "3.4028235E+38"},
      {"0.1", FormatNumber(0.1), "0.1"},
      {"1/3", FormatNumber(1.0 / 3.0), "0.3333333333333333"},
      {"1e14", FormatNumber(1e14), "100000000000000"},
      {"1e15", FormatNumber(1e15), "1E+15"},
      {"R", FormatNumber(0.1f, "R"), "0.1"},
      {"NaN", FormatNumber(std::nanf("")), "NaN"},
      {"Infinity", FormatNumber(INFINITY, "F2"), "Infinity"},
      {"-Infinity", FormatNumber(-INFINITY, "0.00"), "-Infinity"},
      {"int64 min", FormatNumber(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {"uint64 max", FormatNumber(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
  };
  // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it. The left side is
  // a std::string, so contents are compared, not pointers.
  for (const Row& r : rows) EXPECT_EQ(r.got, r.want) << r.what;
}

TEST(TextFormat, MalformedFormatsNeverThrow) {
  struct Bad {
    const char* format;
    const char* errorPart;
  };
  // The loop passes one argument, 1.5f, to each of these formats. That is why {1} counts as
  // missing and why D2, valid for the integer 5 in the table above, is an error here. The second
  // column is a fragment of the message, not its whole text.
  const Bad bad[] = {
      {"{0} {1}", "{1} has no argument (1 given)"},
      {"{0:Q3}", "invalid number format \"Q3\""},
      {"{0:D2}", "invalid number format \"D2\""},  // D is for integers; the argument is a float
      {"a}b", "unexpected '}'"},
      {"{0", "unclosed format item"},
      {"{x}", "without an index"},
      {"{0,99999}", "alignment too large"},
      {"{0:F101}", "invalid number format"},
  };
  for (const Bad& b : bad) {
    auto r = eng::TryFormat(b.format, 1.5f);
    // ASSERT, because the next line reads the error, which is there to read when the call has
    // failed.
    ASSERT_FALSE(r.ok()) << b.format;
    EXPECT_NE(r.error().find(b.errorPart), std::string::npos) << b.format << ": " << r.error();
    // Format has no way to return the error, so the caller gets the format text back unchanged:
    // "{0" stays "{0".
    EXPECT_EQ(Format(b.format, 1.5f), b.format);
  }
  EXPECT_EQ(Format(""), "");
  // FormatNumber falls back in the same way: the unknown format itself is the result, not the
  // number 3.
  EXPECT_EQ(FormatNumber(3, "Q"), "Q");
}

TEST(TextFormat, RoundingHelpers) {
  // Ties go to the even neighbour, so 2.5 goes down to 2 and 3.5 goes up to 4. 1.4999 is no tie
  // and rounds to the nearest integer, 1.
  const double cases[][2] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0}, {1.4999, 1}};
  for (const auto& c : cases) EXPECT_EQ(eng::RoundHalfToEven(c[0]), c[1]) << c[0];
  EXPECT_EQ(eng::RoundHalfToEven(2.5f), 2.0f);
  // The second argument is the number of decimals. 1.25 is exact in binary and therefore a true
  // tie, which goes to the even digit 2. The comparison is exact, so the result must be the very
  // double that the literal 1.2 stands for.
  EXPECT_EQ(eng::RoundHalfToEven(1.25, 1), 1.2);
  // The even digit here is 4, so this tie goes up where the one above goes down.
  EXPECT_EQ(eng::RoundHalfToEven(1.35, 1), 1.4);
  // The same 2.5 gives 2 with RoundHalfToEven. The negative case shows that ties move away from
  // zero, not upwards.
  EXPECT_EQ(eng::RoundHalfAwayFromZero(2.5), 3.0);
  EXPECT_EQ(eng::RoundHalfAwayFromZero(-2.5), -3.0);
}

TEST(TextCase, CultureTable) {
  const Row rows[] = {
      {"Turkish upper", eng::ToUpper("istanbul", "tr-TR"), "\xC4\xB0STANBUL"},
      {"invariant upper", eng::ToUpperInvariant("istanbul"), "ISTANBUL"},
      {"English upper", eng::ToUpper("istanbul", "en-US"), "ISTANBUL"},
      {"Turkish dotless i", eng::ToUpper("\xC4\xB1l\xC4\xB1k", "tr-TR"), "ILIK"},
      {"Turkish rules in Azeri", eng::ToUpper("i", "az-Latn-AZ"), "\xC4\xB0"},
      {"invariant keeps dotless i", eng::ToUpperInvariant("\xC4\xB1l\xC4\xB1k"), "\xC4\xB1L\xC4\xB1K"},
      {"other cultures map dotless i", eng::ToUpper("\xC4\xB1", "en-US"), "I"},
      {"Turkish lower", eng::ToLower("ISTANBUL", "tr-TR"), "\xC4\xB1stanbul"},
      {"Turkish lower of dotted capital", eng::ToLower("\xC4\xB0stanbul", "tr"), "istanbul"},
      {"invariant lower keeps dotted capital", eng::ToLowerInvariant("\xC4\xB0STANBUL"), "\xC4\xB0stanbul"},
      {"one letter for one letter", eng::ToUpperInvariant("stra\xC3\x9F" "e"), "STRA\xC3\x9F" "E"},
      {"Cyrillic", eng::ToUpperInvariant("\xD0\xBF\xD1\x80\xD0\xB8"), "\xD0\x9F\xD0\xA0\xD0\x98"},
      {"accents", eng::ToLowerInvariant("PORTUGU\xC3\x8AS"), "portugu\xC3\xAAs"},
      {"invalid bytes are kept", eng::ToUpperInvariant("a\xFF" "b"), "A\xFF" "B"},
      {"ASCII lower", eng::AsciiToLower("Common_OK \xC3\x89"), "common_ok \xC3\x89"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, r.want) << r.what;
}

}  // namespace
