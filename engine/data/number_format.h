#pragma once
// Number to text with the numeric format strings the game writes for the screen and the log, in the
// invariant culture ('.' decimal separator, ',' group separator, groups of 3, "NaN", "Infinity",
// "-Infinity"). These are the rules the game's format strings are written for:
//
// Default text (no format, "G" or "R" on a float or double): the shortest text that reads back to the
// same value: 1.5f -> "1.5", 0.1f -> "0.1", 1e-5f -> "1E-05", 1e7f -> "1E+07", 16777216f -> "16777216",
// -0.0 -> "-0". Scientific notation is used when the decimal exponent is below -5 or when the integer
// part would need more digits than max(7, shortest digits) for float, max(15, ...) for double.
//
// Standard formats: a letter with an optional precision (at most 100):
//   F/f  fixed, precision = decimals (default 2)          N/n  like F with group separators
//   E/e  scientific d.dddE+ddd (default 6 decimals)       G/g  general, precision = significant digits
//   P/p  percent, value x 100, "n %" (default 2)          R/r  round-trip (floats), same as G
//   D/d  integers only, precision = minimum digits         X/x  integers only, hexadecimal
//   C/c  currency, invariant sign "¤" (default 2)
// For floats and doubles these are computed from the exact binary value and rounded to nearest with
// ties to even: 2.5 "F0" -> "2", 0.125 "F2" -> "0.12", 1.005 "F2" -> "1.00" (1.005 is 1.00499..).
// A negative value that rounds to zero keeps its sign: -0.01 "F1" -> "-0.0".
//
// Custom formats (anything else): '0' digit or zero, '#' digit if any, '.' decimal point (only written
// when a digit follows it: "00." writes no point), ',' group separator between digits or, right
// before the point or at the end, divide by 1000; '%' x100, '‰' x1000, "E0" "E+0" "E-0" exponents,
// '\' escape, '...' and "..." literals, ';' sections (positive;negative;zero). The value is first
// reduced to 7 (float) or 15 (double) significant digits, correctly rounded, and that digit string is
// then rounded half away from zero to the places the format shows: 2.25 "0.#" -> "2.3",
// 0.125 "0.00" -> "0.13", 1.005 "0.00" -> "1.01" (15 digits: 1.00500000000000), 16777216f "0" ->
// "16777220" (7 digits). Integers are exact and rounded the same way where a format drops digits.
//
// A malformed format (an unknown standard letter, D or X on a float, a precision above 100) is an
// error: TryFormatNumber reports it; FormatNumber then returns the format text unchanged.
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/data/outcome.h"

namespace eng {

/// The kinds of number the formatter distinguishes (the digit rules differ between them).
enum class NumberKind { Int32, UInt32, Int64, UInt64, Float, Double };

/// One number to format, with its kind.
struct NumberArg {
  NumberKind kind = NumberKind::Int64;
  std::int64_t i = 0;
  std::uint64_t u = 0;
  double d = 0;  // also holds floats, exactly

  static NumberArg Of(float v) { return {NumberKind::Float, 0, 0, double(v)}; }
  static NumberArg Of(double v) { return {NumberKind::Double, 0, 0, v}; }
  template <std::integral T>
  static NumberArg Of(T v) {
    if constexpr (std::is_same_v<T, bool>) {
      return {NumberKind::Int32, v ? 1 : 0, 0, 0};
    } else if constexpr (std::is_signed_v<T>) {
      return {sizeof(T) <= 4 ? NumberKind::Int32 : NumberKind::Int64, std::int64_t(v), 0, 0};
    } else {
      return {sizeof(T) <= 4 ? NumberKind::UInt32 : NumberKind::UInt64, 0, std::uint64_t(v), 0};
    }
  }
  bool isFloating() const { return kind == NumberKind::Float || kind == NumberKind::Double; }
};

/// The number as text in the given format; an error for a malformed format.
Outcome<std::string> TryFormatNumber(const NumberArg& value, std::string_view format);
/// Appends the formatted number to `out`; false (and nothing appended) for a malformed format.
bool AppendFormattedNumber(std::string& out, const NumberArg& value, std::string_view format);

/// The number as text in the given format; the format text itself when the format is malformed.
template <class T>
  requires std::integral<T> || std::floating_point<T>
std::string FormatNumber(T value, std::string_view format = {}) {
  Outcome<std::string> r = TryFormatNumber(NumberArg::Of(value), format);
  return r ? std::move(r).value() : std::string(format);
}

/// "True" or "False".
inline std::string_view BoolText(bool value) { return value ? "True" : "False"; }

/// Rounds to the nearest integer, ties to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double RoundHalfToEven(double value);
float RoundHalfToEven(float value);
/// Rounds to `digits` decimals (0..15), ties to even on the scaled value.
double RoundHalfToEven(double value, int digits);
/// Rounds to the nearest integer, ties away from zero (2.5 -> 3, -2.5 -> -3).
double RoundHalfAwayFromZero(double value);

}  // namespace eng
