#pragma once
// Colours: Color with float channels (0..1 nominal, not clamped, so HDR values are allowed) and
// Color32 with 8-bit channels.
//
// Color -> Color32 clamps each channel to 0..1 and rounds channel * 255 to the nearest integer
// (halves to even); Color32 -> Color divides by 255. Equality of Color (==) is approximate like
// Vector4: squared distance below 1e-5².
#include <cstdint>
#include <iosfwd>
#include <string>

#include "engine/math/vector4.h"

namespace eng {

struct Color32;

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  /// (0, 0, 0, 0).
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
  /// Opaque: a = 1.
  constexpr Color(float r_, float g_, float b_) : r(r_), g(g_), b(b_), a(1.0f) {}
  explicit Color(const Color32& c);
  explicit constexpr Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}

  static const Color white;
  static const Color black;
  static const Color red;
  static const Color green;
  static const Color blue;
  static const Color clear;    ///< (0, 0, 0, 0)
  static const Color yellow;   ///< (1, 235/255, 4/255, 1): the warm yellow of the art palette
  static const Color cyan;
  static const Color magenta;
  static const Color gray;     ///< (0.5, 0.5, 0.5, 1)
  static const Color grey;

  /// Channel by index 0..3 (r, g, b, a); other indices throw std::out_of_range.
  float& operator[](int index);
  float operator[](int index) const;

  /// Perceived brightness: 0.299 r + 0.587 g + 0.114 b.
  constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  /// The largest of r, g and b.
  constexpr float maxColorComponent() const;
  constexpr Vector4 ToVector4() const { return Vector4(r, g, b, a); }
  constexpr bool ExactlyEquals(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }

  std::string ToString(int decimals = 2) const;

  /// t clamped to 0..1.
  static Color Lerp(const Color& a, const Color& b, float t);
  static constexpr Color LerpUnclamped(const Color& a, const Color& b, float t);
  /// Hue, saturation and value, each 0..1 (hue 0 = red, 1/3 = green, 2/3 = blue).
  static void RGBToHSV(const Color& rgb, float& h, float& s, float& v);
  /// Opaque colour from hue, saturation and value (0..1; the hue wraps). Without hdr the channels
  /// are clamped to 0..1.
  static Color HSVToRGB(float h, float s, float v, bool hdr = true);
};

struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;

  constexpr Color32() = default;
  constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  /// Clamps each channel to 0..1 and rounds channel * 255 to the nearest integer.
  explicit Color32(const Color& c);

  std::string ToString() const;

  static Color32 Lerp(const Color32& a, const Color32& b, float t);
};

constexpr Color operator+(const Color& a, const Color& b) { return Color(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a); }
constexpr Color operator-(const Color& a, const Color& b) { return Color(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a); }
/// Channel by channel.
constexpr Color operator*(const Color& a, const Color& b) { return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }
constexpr Color operator*(const Color& a, float d) { return Color(a.r * d, a.g * d, a.b * d, a.a * d); }
constexpr Color operator*(float d, const Color& a) { return Color(a.r * d, a.g * d, a.b * d, a.a * d); }
constexpr Color operator/(const Color& a, float d) { return Color(a.r / d, a.g / d, a.b / d, a.a / d); }
constexpr Color& operator+=(Color& a, const Color& b) { return a = a + b; }
constexpr Color& operator-=(Color& a, const Color& b) { return a = a - b; }
constexpr Color& operator*=(Color& a, float d) { return a = a * d; }
/// Approximate: squared distance below 1e-5².
constexpr bool operator==(const Color& a, const Color& b) { return a.ToVector4() == b.ToVector4(); }
constexpr bool operator==(const Color32& a, const Color32& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
std::ostream& operator<<(std::ostream& os, const Color& c);
std::ostream& operator<<(std::ostream& os, const Color32& c);

// ---------------------------------------------------------------------------------------------

inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color Color::yellow{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1.0f};

constexpr float Color::maxColorComponent() const {
  float m = r > g ? r : g;
  return m > b ? m : b;
}

constexpr Color Color::LerpUnclamped(const Color& x, const Color& y, float t) {
  return Color(x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t);
}

}  // namespace eng
