/*
 * Turns numbers into text by a format string, either a standard one (a letter with an optional
 * precision) or a custom pattern of placeholders. AppendFormattedNumber picks the kind, and the
 * value is first reduced to a Digits record by FloatDigits or IntegerDigits. RoundDigits then cuts
 * that record to the wanted length, and the layout functions write it out, taking zeros where the
 * stored digits run out. A refused format leaves the output string as it was. The rounding helpers
 * at the end work on plain floating-point values and share none of this state.
 */
#include "engine/data/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <vector>

#include "engine/math/mathf.h"

namespace eng {
namespace {

constexpr int kMaxPrecision = 100;
// Custom formats see a floating value already rounded to this many significant digits: the float
// 1234567.9 under "0.00" prints 1234568.00.
constexpr int kFloatCustomDigits = 7;
constexpr int kDoubleCustomDigits = 15;
// Lower bounds for the switch to exponent form, not a digit limit: 1000000f has the single digit
// 1, yet prints in full because its scale is 7, while 10000000f prints as 1E+07.
constexpr int kFloatGeneralDigits = 7;
constexpr int kDoubleGeneralDigits = 15;
constexpr std::string_view kCurrencySymbol = "\xC2\xA4";  // U+00A4
constexpr std::string_view kPerMille = "\xE2\x80\xB0";    // U+2030

// A decimal number: value = 0.d1d2d3... x 10^scale. No leading or trailing zero digits; an empty
// digit string is zero.
struct Digits {
  // 12.5 is "125" with scale 2, 0.05 is "5" with scale -1, and 1200 is "12" with scale 4.
  std::string d;
  int scale = 0;
  bool negative = false;
  // Set for a floating source. RoundDigits then keeps the minus sign when the value rounds to
  // zero, so -0.4 under F0 prints -0.
  bool floating = false;

  char At(std::size_t i) const { return i < d.size() ? d[i] : '\0'; }
  bool zero() const { return d.empty(); }
};

void StripTrailingZeros(Digits& n) {
  while (!n.d.empty() && n.d.back() == '0') n.d.pop_back();
  if (n.d.empty()) n.scale = 0;
}

// Parses to_chars output "[-]d[.ddd][e(+|-)dd]" into digits.
void ParseCharsOutput(std::string_view s, Digits& n) {
  n.d.clear();
  std::size_t i = 0;
  // The sign is skipped, not stored: FloatDigits passes an absolute value and sets negative
  // itself.
  if (i < s.size() && s[i] == '-') ++i;
  int intDigits = 0;
  bool seenPoint = false;
  int exponent = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '.') {
      seenPoint = true;
    } else if (c == 'e' || c == 'E') {
      // from_chars does not accept a leading plus, so it is stepped over.
      std::from_chars(s.data() + i + 1 + (s[i + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
      break;
    } else {
      n.d.push_back(c);
      if (!seenPoint) ++intDigits;
    }
  }
  // "1.25e+01" has one integer digit and exponent 1, giving "125" with scale 2.
  n.scale = intDigits + exponent;
  std::size_t lead = 0;
  while (lead < n.d.size() && n.d[lead] == '0') ++lead;
  n.d.erase(0, lead);
  // Each leading zero dropped moves the point one place: "0.05" is collected as "005" with scale 1
  // and ends as "5" with scale -1.
  n.scale -= int(lead);
  StripTrailingZeros(n);
}

// Exact digits of a binary floating-point value.
enum class DigitMode { Shortest, Significant, Fixed };

// precision counts significant digits in Significant mode and fraction digits in Fixed mode;
// Shortest ignores it. v must be finite, since the letters of an infinity's text would be stored
// as digits. isFloat narrows the value back, so the digits are those of the float and not of its
// widened double.
void FloatDigits(double v, bool isFloat, DigitMode mode, int precision, Digits& n) {
  n.floating = true;
  n.negative = std::signbit(v);
  double a = std::fabs(v);
  // The longest text is the largest double in fixed form: 309 integer digits, a point and at most
  // 102 decimals (P100 asks for two extra).
  char buf[1200];
  std::to_chars_result r{};
  if (mode == DigitMode::Shortest) {
    r = isFloat ? std::to_chars(buf, buf + sizeof buf, float(a), std::chars_format::scientific)
                : std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
  } else if (mode == DigitMode::Significant) {
    int p = std::max(precision, 1) - 1;
    r = isFloat ? std::to_chars(buf, buf + sizeof buf, float(a), std::chars_format::scientific, p)
                : std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, p);
  } else {
    r = isFloat ? std::to_chars(buf, buf + sizeof buf, float(a), std::chars_format::fixed, precision)
                : std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, precision);
  }
  if (r.ec != std::errc()) {
    n.d.clear();
    n.scale = 0;
    return;
  }
  ParseCharsOutput(std::string_view(buf, std::size_t(r.ptr - buf)), n);
}

void IntegerDigits(const NumberArg& v, Digits& n) {
  n.floating = false;
  std::uint64_t mag = 0;
  if (v.kind == NumberKind::Int32 || v.kind == NumberKind::Int64) {
    n.negative = v.i < 0;
    // Negating as unsigned also works for the lowest 64-bit value, whose magnitude does not fit a
    // signed integer.
    mag = n.negative ? std::uint64_t(0) - std::uint64_t(v.i) : std::uint64_t(v.i);
  } else {
    n.negative = false;
    mag = v.u;
  }
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, mag);
  n.d.assign(buf, r.ptr);
  // The scale is taken before the trailing zeros are stripped, so that it still counts them.
  n.scale = int(n.d.size());
  if (mag == 0) {
    n.d.clear();
    n.scale = 0;
  }
  StripTrailingZeros(n);
}

// Keeps `pos` digits, rounding half up on the digit string (or only truncating when the digits are
// already correctly rounded): the digit rounding of custom formats and of integer digits.
void RoundDigits(Digits& n, int pos, bool correctlyRounded) {
  int i = 0;
  int size = int(n.d.size());
  while (i < pos && i < size) ++i;
  // A carry runs left over nines: 9.96 kept to two digits drops both nines and becomes "1" with
  // the scale raised from 1 to 2, which is 10. With pos 0 a first digit of 5 or more rounds up in
  // the same way, so 0.5 becomes 1. A negative pos leaves zero.
  if (i == pos && i < size && !correctlyRounded && n.d[std::size_t(i)] >= '5') {
    while (i > 0 && n.d[std::size_t(i - 1)] == '9') --i;
    if (i > 0) {
      n.d[std::size_t(i - 1)]++;
    } else {
      n.scale++;
      n.d.assign(1, '1');
      i = 1;
    }
  } else {
    while (i > 0 && n.d[std::size_t(i - 1)] == '0') --i;
  }
  if (i == 0) {
    if (!n.floating) n.negative = false;
    n.scale = 0;
  }
  n.d.resize(std::size_t(std::max(i, 0)));
}

void AppendExponent(std::string& out, int value, char expChar, int minDigits, bool positiveSign) {
  out.push_back(expChar);
  if (value < 0) {
    out.push_back('-');
    value = -value;
  } else if (positiveSign) {
    out.push_back('+');
  }
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  int len = int(r.ptr - buf);
  for (int k = len; k < minDigits; ++k) out.push_back('0');
  out.append(buf, r.ptr);
}

// Integer part with optional groups of three, then `decimals` fraction digits.
void AppendFixed(std::string& out, const Digits& n, int decimals, bool groups) {
  std::size_t cur = 0;
  int digPos = n.scale;
  if (digPos > 0) {
    std::string intPart;
    // Positions past the stored digits are the stripped zeros: "12" with scale 4 writes 1200.
    for (int k = 0; k < digPos; ++k) intPart.push_back(cur < n.d.size() ? n.d[cur++] : '0');
    if (groups) {
      std::size_t first = intPart.size() % 3;
      // A length divisible by three starts with a full group, not an empty one: 123456 gives
      // 123,456 and 1234567 gives 1,234,567.
      if (first == 0) first = 3;
      out.append(intPart, 0, first);
      for (std::size_t k = first; k < intPart.size(); k += 3) {
        out.push_back(',');
        out.append(intPart, k, 3);
      }
    } else {
      out += intPart;
    }
  } else {
    out.push_back('0');
  }
  if (decimals > 0) {
    out.push_back('.');
    if (digPos < 0) {
      // A negative scale means zeros right after the point: 0.05 has scale -1, so one zero comes
      // before the 5. They use up decimals and cannot exceed them.
      int zeros = std::min(-digPos, decimals);
      out.append(std::size_t(zeros), '0');
      decimals -= zeros;
    }
    for (; decimals > 0; --decimals) out.push_back(cur < n.d.size() ? n.d[cur++] : '0');
  }
}

void AppendGeneral(std::string& out, const Digits& n, int maxDigits, char expChar) {
  int digPos = n.scale;
  bool scientific = false;
  // 0.0001 has scale -3 and is still written plainly; 0.00001 has scale -4 and becomes 1E-05.
  if (digPos > maxDigits || digPos < -3) {
    digPos = 1;
    scientific = true;
  }
  std::size_t cur = 0;
  if (digPos > 0) {
    do {
      out.push_back(cur < n.d.size() ? n.d[cur++] : '0');
    } while (--digPos > 0);
  } else {
    out.push_back('0');
  }
  if (cur < n.d.size() || digPos < 0) {
    out.push_back('.');
    for (; digPos < 0; ++digPos) out.push_back('0');
    while (cur < n.d.size()) out.push_back(n.d[cur++]);
  }
  if (scientific) AppendExponent(out, n.zero() ? 0 : n.scale - 1, expChar, 2, true);
}

// digits includes the one before the point, so E2 arrives as 3 and 1234.5 gives 1.23E+003. The
// exponent is scale - 1 because the stored form has its point ahead of the first digit.
void AppendScientific(std::string& out, const Digits& n, int digits, char expChar) {
  std::size_t cur = 0;
  out.push_back(cur < n.d.size() ? n.d[cur++] : '0');
  if (digits > 1) {
    out.push_back('.');
    for (int k = 1; k < digits; ++k) out.push_back(cur < n.d.size() ? n.d[cur++] : '0');
  }
  AppendExponent(out, n.zero() ? 0 : n.scale - 1, expChar, 3, true);
}

// ---- custom formats ----

// Start of section `section` (0, 1 or 2) of a custom format; 0 when it is absent or empty.
std::size_t FindSection(std::string_view f, int section) {
  if (section == 0) return 0;
  std::size_t src = 0;
  while (true) {
    if (src >= f.size()) return 0;
    char ch = f[src++];
    switch (ch) {
      // Quoted and escaped characters are skipped, so a semicolon inside literal text does not end
      // a section.
      case '\'':
      case '"':
        while (src < f.size() && f[src++] != ch) {
        }
        break;
      case '\\':
        if (src < f.size()) src++;
        break;
      case ';':
        if (--section != 0) break;
        // In "0;;zero" section 1 is empty and falls back to 0, while section 2 starts at index 3.
        if (src < f.size() && f[src] != ';') return src;
        return 0;
      default:
        break;
    }
  }
}

bool StartsWith(std::string_view f, std::size_t at, std::string_view what) {
  return f.substr(at, what.size()) == what;
}

// Works in two passes over the chosen section. The first counts placeholders and finds the point,
// grouping, scaling and exponent, after which the digits are rounded; the second writes the text.
// Both must skip literals and exponents alike, or the counts would not match the placeholders
// written. n is a copy because it is rescaled and rounded here.
void AppendCustom(std::string& out, Digits n, std::string_view f) {
  constexpr int kNone = 0x7FFFFFFF;
  std::size_t section = FindSection(f, n.zero() ? 2 : n.negative ? 1 : 0);
  int digitCount = 0, decimalPos = -1, firstDigit = kNone, lastDigit = 0, scaleAdjust = 0;
  int thousandPos = -1, thousandCount = 0;
  bool thousandSeps = false, scientific = false;
  while (true) {
    digitCount = 0;
    decimalPos = -1;
    firstDigit = kNone;
    lastDigit = 0;
    scientific = false;
    thousandPos = -1;
    thousandCount = 0;
    thousandSeps = false;
    scaleAdjust = 0;
    std::size_t src = section;
    while (src < f.size() && f[src] != ';') {
      char ch = f[src++];
      switch (ch) {
        case '#':
          digitCount++;
          break;
        case '0':
          if (firstDigit == kNone) firstDigit = digitCount;
          digitCount++;
          lastDigit = digitCount;
          break;
        case '.':
          if (decimalPos < 0) decimalPos = digitCount;
          break;
        // A comma between digit placeholders asks for grouping, and a run of commas just before
        // the point divides by 1000 each: 12000000 under "0,," prints 12. A comma at a new
        // position shows that the earlier one was for grouping, so "#,##0," does both.
        case ',':
          if (digitCount > 0 && decimalPos < 0) {
            if (thousandPos >= 0) {
              if (thousandPos == digitCount) {
                thousandCount++;
                break;
              }
              thousandSeps = true;
            }
            thousandPos = digitCount;
            thousandCount = 1;
          }
          break;
        case '%':
          scaleAdjust += 2;
          break;
        case '\'':
        case '"':
          while (src < f.size() && f[src++] != ch) {
          }
          break;
        case '\\':
          if (src < f.size()) src++;
          break;
        case 'E':
        case 'e':
          // E starts an exponent when a zero follows, directly or after a sign; otherwise it is
          // literal text.
          if ((src < f.size() && f[src] == '0') ||
              (src + 1 < f.size() && (f[src] == '+' || f[src] == '-') && f[src + 1] == '0')) {
            while (++src < f.size() && f[src] == '0') {
            }
            scientific = true;
          }
          break;
        default:
          if (StartsWith(f, src - 1, kPerMille)) {
            scaleAdjust += 3;
            src += kPerMille.size() - 1;
          }
          break;
      }
    }
    if (decimalPos < 0) decimalPos = digitCount;
    if (thousandPos >= 0) {
      if (thousandPos == decimalPos)
        scaleAdjust -= thousandCount * 3;
      else
        thousandSeps = true;
    }
    if (!n.zero()) {
      n.scale += scaleAdjust;
      // 1234.567 under "0.0" has scale 4, two placeholders and one before the point, so 5 digits
      // stay: 1234.6. In exponent form there is one digit for each placeholder.
      int pos = scientific ? digitCount : n.scale + digitCount - decimalPos;
      RoundDigits(n, pos, false);
      if (n.zero()) {
        // A value that rounds to zero moves to the zero section if there is one: 0.01 under
        // "0.0;;zero" prints zero. The scan then runs again for the new section, and ends there
        // because n is now zero.
        std::size_t zs = FindSection(f, 2);
        if (zs != section) {
          section = zs;
          continue;
        }
      }
    } else {
      if (!n.floating) n.negative = false;
      n.scale = 0;
    }
    break;
  }

  // Both are now counted from the point: "#,##0.0#" gives 1 and -1, meaning one forced integer
  // digit and one forced decimal.
  firstDigit = firstDigit < decimalPos ? decimalPos - firstDigit : 0;
  lastDigit = lastDigit > decimalPos ? decimalPos - lastDigit : 0;
  int digPos, adjust;
  if (scientific) {
    digPos = decimalPos;
    adjust = 0;
  } else {
    // digPos is the place of the next digit, 1 being the units. adjust is the surplus of integer
    // digits over placeholders: 1234 under "0" gives 3, and 5 under "000" gives -2, so two
    // placeholders print zeros.
    digPos = std::max(n.scale, decimalPos);
    adjust = n.scale - decimalPos;
  }

  // Positions (counted from the decimal point) after which a group separator goes.
  std::vector<int> sepPos;
  if (thousandSeps) {
    // Placeholders without a digit are taken off, so 12 under "#,##0" gets no comma, but forced
    // zeros count and 12 under "0,000" prints 0,012.
    int totalDigits = digPos + (adjust < 0 ? adjust : 0);
    int numDigits = std::max(firstDigit, totalDigits);
    for (int g = 3; numDigits > g; g += 3) sepPos.push_back(g);
  }
  int sepCtr = int(sepPos.size()) - 1;

  std::string body;
  std::size_t cur = 0;
  bool decimalWritten = false;
  auto maybeSeparator = [&]() {
    if (thousandSeps && digPos > 1 && sepCtr >= 0 && digPos == sepPos[std::size_t(sepCtr)] + 1) {
      body.push_back(',');
      sepCtr--;
    }
  };
  std::size_t src = section;
  while (src < f.size() && f[src] != ';') {
    char ch = f[src++];
    // Surplus integer digits go out before the first placeholder or the point, so 12.5 under ".00"
    // prints 12.50.
    if (adjust > 0 && (ch == '#' || ch == '0' || ch == '.')) {
      while (adjust > 0) {
        body.push_back(cur < n.d.size() ? n.d[cur++] : '0');
        maybeSeparator();
        digPos--;
        adjust--;
      }
    }
    switch (ch) {
      case '#':
      case '0': {
        char c;
        if (adjust < 0) {
          adjust++;
          c = digPos <= firstDigit ? '0' : '\0';
        } else {
          // Once the digits run out, zeros continue up to the last 0 placeholder: 1.5 under
          // "0.00#" prints 1.50.
          c = cur < n.d.size() ? n.d[cur++] : digPos > lastDigit ? '0' : '\0';
        }
        if (c != '\0') {
          body.push_back(c);
          maybeSeparator();
        }
        digPos--;
        break;
      }
      case '.':
        if (digPos != 0 || decimalWritten) break;
        // The point needs a forced decimal or digits left to write, so 3 under "0.##" prints 3
        // without one.
        if (lastDigit < 0 || (decimalPos < digitCount && cur < n.d.size())) {
          body.push_back('.');
          decimalWritten = true;
        }
        break;
      case '%':
        body.push_back('%');
        break;
      case ',':
        break;
      case '\'':
      case '"':
        while (src < f.size() && f[src] != ch) body.push_back(f[src++]);
        if (src < f.size()) src++;
        break;
      case '\\':
        if (src < f.size()) body.push_back(f[src++]);
        break;
      case 'E':
      case 'e': {
        bool positiveSign = false;
        int zeros = 0;
        if (scientific) {
          if (src < f.size() && f[src] == '0') {
            zeros++;
          } else if (src + 1 < f.size() && f[src] == '+' && f[src + 1] == '0') {
            positiveSign = true;
          } else if (src + 1 < f.size() && f[src] == '-' && f[src + 1] == '0') {
          } else {
            body.push_back(ch);
            break;
          }
          while (++src < f.size() && f[src] == '0') zeros++;
          zeros = std::min(zeros, 10);
          // 1234 under "0.0E+0" keeps "12" with scale 4 and has one placeholder before the point,
          // giving 1.2E+3.
          int exp = n.zero() ? 0 : n.scale - decimalPos;
          AppendExponent(body, exp, ch, zeros, positiveSign);
          // One exponent is written per section; a later E is copied as text together with its
          // sign and zeros.
          scientific = false;
        } else {
          body.push_back(ch);
          if (src < f.size()) {
            if (f[src] == '+' || f[src] == '-') body.push_back(f[src++]);
            while (src < f.size() && f[src] == '0') body.push_back(f[src++]);
          }
        }
        break;
      }
      default:
        body.push_back(ch);
        break;
    }
  }
  // A negative section of its own supplies its own sign. The body test avoids a bare minus when
  // -0.3 under "#" rounds to nothing.
  if (n.negative && section == 0 && (n.scale != 0 || !body.empty())) out.push_back('-');
  out += body;
}

// ---- standard formats ----

struct StandardFormat {
  char letter = 0;  // 0: custom
  // -1 means no precision was given, and the letter's own default applies.
  int precision = -1;
  bool valid = true;
};

StandardFormat ParseStandard(std::string_view f) {
  StandardFormat s;
  if (f.empty()) {
    s.letter = 'G';
    return s;
  }
  char c = f[0];
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return s;
  // Anything but digits after the letter makes it a custom pattern. A lone letter counts as
  // standard even when unknown, and AppendStandard then refuses it.
  for (std::size_t k = 1; k < f.size(); ++k)
    if (f[k] < '0' || f[k] > '9') return s;  // custom
  s.letter = c;
  if (f.size() > 1) {
    if (f.size() > 4) {
      s.valid = false;
      return s;
    }
    int p = 0;
    std::from_chars(f.data() + 1, f.data() + f.size(), p);
    if (p > kMaxPrecision) s.valid = false;
    s.precision = p;
  }
  return s;
}

void AppendSpecial(std::string& out, double v) {
  if (std::isnan(v))
    out += "NaN";
  else
    out += v < 0 ? "-Infinity" : "Infinity";
}

bool AppendHex(std::string& out, const NumberArg& v, int precision, bool upper) {
  std::uint64_t bits;
  switch (v.kind) {
    // Narrowing first keeps a negative 32-bit value at eight digits: -1 gives FFFFFFFF, not
    // sixteen digits.
    case NumberKind::Int32: bits = std::uint32_t(std::int32_t(v.i)); break;
    case NumberKind::Int64: bits = std::uint64_t(v.i); break;
    default: bits = v.u; break;
  }
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, bits, 16);
  std::string hex(buf, r.ptr);
  if (upper)
    for (char& c : hex) c = char(std::toupper(static_cast<unsigned char>(c)));
  for (int k = int(hex.size()); k < precision; ++k) out.push_back('0');
  out += hex;
  return true;
}

bool AppendStandard(std::string& out, const NumberArg& v, StandardFormat sf) {
  const bool fl = v.isFloating();
  const bool isFloat = v.kind == NumberKind::Float;
  const char upper = char(std::toupper(static_cast<unsigned char>(sf.letter)));
  int p = sf.precision;
  Digits n;
  switch (upper) {
    case 'D': {
      if (fl) return false;
      IntegerDigits(v, n);
      // Puts back the trailing zeros that Digits does not store.
      std::string digits = n.zero() ? "0" : n.d + std::string(std::size_t(n.scale - int(n.d.size())), '0');
      if (n.negative) out.push_back('-');
      for (int k = int(digits.size()); k < p; ++k) out.push_back('0');
      out += digits;
      return true;
    }
    case 'X':
      if (fl) return false;
      return AppendHex(out, v, p, sf.letter == 'X');
    case 'F':
    case 'N':
    case 'C':
    case 'P': {
      if (p < 0) p = 2;
      if (fl) {
        // Percent shifts the scale by two after rounding, so it needs two more decimals first:
        // 0.12345 under P1 is rounded to 0.123 and prints 12.3 %.
        FloatDigits(v.d, isFloat, DigitMode::Fixed, upper == 'P' ? p + 2 : p, n);
      } else {
        IntegerDigits(v, n);
      }
      if (upper == 'P' && !n.zero()) n.scale += 2;
      RoundDigits(n, n.scale + p, fl);
      std::string num;
      AppendFixed(num, n, p, upper != 'F');
      if (upper == 'C') {
        if (n.negative) {
          out += "(";
          out += kCurrencySymbol;
          out += num + ")";
        } else {
          out += kCurrencySymbol;
          out += num;
        }
        return true;
      }
      if (n.negative) out.push_back('-');
      out += num;
      if (upper == 'P') out += " %";
      return true;
    }
    case 'E': {
      if (p < 0) p = 6;
      int digits = p + 1;
      if (fl)
        FloatDigits(v.d, isFloat, DigitMode::Significant, digits, n);
      else
        IntegerDigits(v, n);
      // Floating digits arrive correctly rounded and are just trimmed; integers are rounded half
      // up here, so 1250 under E1 gives 1.3E+003.
      RoundDigits(n, digits, fl);
      if (n.negative) out.push_back('-');
      AppendScientific(out, n, digits, sf.letter == 'e' ? 'e' : 'E');
      return true;
    }
    case 'G':
    case 'R': {
      char expChar = sf.letter == 'g' || sf.letter == 'r' ? 'e' : 'E';
      int maxDigits;
      if (fl) {
        if (upper == 'R' || p <= 0) {
          FloatDigits(v.d, isFloat, DigitMode::Shortest, 0, n);
          // The limit grows with the digits needed to read the value back: 16777216f needs eight,
          // so it prints in full and not with an exponent.
          maxDigits = std::max(int(n.d.size()), isFloat ? kFloatGeneralDigits : kDoubleGeneralDigits);
        } else {
          FloatDigits(v.d, isFloat, DigitMode::Significant, p, n);
          maxDigits = p;
        }
      } else {
        IntegerDigits(v, n);
        if (p <= 0 || upper == 'R') {
          // Integers in the general format are written in full.
          if (n.negative) out.push_back('-');
          out += n.zero() ? std::string("0") : n.d + std::string(std::size_t(n.scale - int(n.d.size())), '0');
          return true;
        }
        maxDigits = p;
        RoundDigits(n, p, false);
      }
      if (n.negative) out.push_back('-');
      AppendGeneral(out, n, maxDigits, expChar);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

bool AppendFormattedNumber(std::string& out, const NumberArg& value, std::string_view format) {
  StandardFormat sf = ParseStandard(format);
  if (!sf.valid) return false;
  if (value.isFloating() && !std::isfinite(value.d)) {
    if (sf.letter != 0) {
      // The letter is still checked, so a format that fails for 1.5 fails for NaN too. Custom
      // patterns are ignored and the bare name is written.
      char u = char(std::toupper(static_cast<unsigned char>(sf.letter)));
      if (u == 'D' || u == 'X' || std::string_view("FNCPEGR").find(u) == std::string_view::npos) return false;
    }
    AppendSpecial(out, value.d);
    return true;
  }
  if (sf.letter != 0) {
    // Built aside so that a refusal leaves out unchanged.
    std::string tmp;
    if (!AppendStandard(tmp, value, sf)) return false;
    out += tmp;
    return true;
  }
  Digits n;
  if (value.isFloating()) {
    bool isFloat = value.kind == NumberKind::Float;
    FloatDigits(value.d, isFloat, DigitMode::Significant, isFloat ? kFloatCustomDigits : kDoubleCustomDigits, n);
  } else {
    IntegerDigits(value, n);
  }
  AppendCustom(out, std::move(n), format);
  return true;
}

Outcome<std::string> TryFormatNumber(const NumberArg& value, std::string_view format) {
  std::string out;
  if (!AppendFormattedNumber(out, value, format))
    return Outcome<std::string>::Failure("invalid number format \"" + std::string(format) + "\"");
  return out;
}

// Under the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
double RoundHalfToEven(double value) { return std::nearbyint(value); }
float RoundHalfToEven(float value) { return Mathf::Round(value); }

double RoundHalfToEven(double value, int digits) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (digits <= 0) return std::nearbyint(value);
  // The power table ends at 1e15.
  digits = std::min(digits, 15);
  // Doubles this large have no fraction left to round.
  if (std::fabs(value) >= 1e16) return value;
  double p = kPow10[digits];
  // 0.125 to two digits becomes 12.5, then 12, then 0.12.
  return std::nearbyint(value * p) / p;
}

double RoundHalfAwayFromZero(double value) { return std::round(value); }

}  // namespace eng
