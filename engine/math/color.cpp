#include "engine/math/color.h"

#include <ostream>
#include <stdexcept>

#include "engine/math/format.h"
#include "engine/math/mathf.h"

namespace eng {
namespace {

std::uint8_t ToByte(float channel) {
  // Mathf::RoundToInt (halves to even) of a value in 0..255, worked out on its whole part: every
  // colour drawn goes through here.
  const float v = Mathf::Clamp01(channel) * 255.0f;
  if (!(v >= 0.0f && v <= 255.0f)) return std::uint8_t(Mathf::RoundToInt(v));
  const int whole = int(v);
  const float frac = v - float(whole);  // exact below 2^23
  return std::uint8_t(frac > 0.5f || (frac == 0.5f && (whole & 1)) ? whole + 1 : whole);
}

}  // namespace

Color::Color(const Color32& c)
    : r(float(c.r) / 255.0f), g(float(c.g) / 255.0f), b(float(c.b) / 255.0f), a(float(c.a) / 255.0f) {}

Color32::Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

float& Color::operator[](int index) {
  switch (index) {
    case 0: return r;
    case 1: return g;
    case 2: return b;
    case 3: return a;
  }
  throw std::out_of_range("Invalid Color index");
}

// The cast only reuses the other overload's index check; nothing is written through the reference.
float Color::operator[](int index) const { return const_cast<Color&>(*this)[index]; }

std::string Color::ToString(int decimals) const {
  const float v[4] = {r, g, b, a};
  return detail::FormatComponents(v, 4, decimals);
}

std::string Color32::ToString() const {
  return "(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " + std::to_string(a) +
         ")";
}

std::ostream& operator<<(std::ostream& os, const Color& c) { return os << c.ToString(); }
std::ostream& operator<<(std::ostream& os, const Color32& c) { return os << c.ToString(); }

Color Color::Lerp(const Color& x, const Color& y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }

Color32 Color32::Lerp(const Color32& x, const Color32& y, float t) {
  t = Mathf::Clamp01(t);
  auto channel = [t](std::uint8_t p, std::uint8_t q) {
    // The int difference lets a channel fall as well as rise. The cast drops the fraction: 0 to
    // 255 at t = 0.5 gives 127, not 128.
    return std::uint8_t(float(p) + float(int(q) - int(p)) * t);
  };
  return Color32(channel(x.r, y.r), channel(x.g, y.g), channel(x.b, y.b), channel(x.a, y.a));
}

void Color::RGBToHSV(const Color& rgb, float& h, float& s, float& v) {
  float max = rgb.maxColorComponent();
  float min = Mathf::Min(Mathf::Min(rgb.r, rgb.g), rgb.b);
  float delta = max - min;
  v = max;
  // Returning here keeps the division by max away from zero.
  if (max <= 0.0f) {
    h = 0.0f;
    s = 0.0f;
    return;
  }
  s = delta / max;
  // Greys have no hue, and the sector formulas would divide by zero.
  if (delta == 0.0f) {
    h = 0.0f;
    return;
  }
  float sector;
  if (max == rgb.r) {
    sector = (rgb.g - rgb.b) / delta;  // -1..1 around red
  } else if (max == rgb.g) {
    sector = 2.0f + (rgb.b - rgb.r) / delta;
  } else {
    sector = 4.0f + (rgb.r - rgb.g) / delta;
  }
  h = sector / 6.0f;
  // Hues between magenta and red come out negative: (1, 0, 0.5) gives sector -0.5, so h is -0.083
  // and wraps to 0.917.
  if (h < 0.0f) h += 1.0f;
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
  Color c(v, v, v, 1.0f);
  if (s != 0.0f && v != 0.0f) {
    float h6 = (h - Mathf::Floor(h)) * 6.0f;  // the hue wraps round the circle
    int sector = Mathf::FloorToInt(h6);
    float f = h6 - float(sector);
    // p is the lowest channel, q falls and t rises across the sector. Hue 0.25 with s = v = 1
    // gives sector 1, f = 0.5 and the colour (0.5, 1, 0).
    float p = v * (1.0f - s);
    float q = v * (1.0f - s * f);
    float t = v * (1.0f - s * (1.0f - f));
    // A tiny negative hue can round up to h6 = 6; the modulo takes that back to sector 0, which is
    // red.
    switch (((sector % 6) + 6) % 6) {
      case 0: c = Color(v, t, p, 1.0f); break;
      case 1: c = Color(q, v, p, 1.0f); break;
      case 2: c = Color(p, v, t, 1.0f); break;
      case 3: c = Color(p, q, v, 1.0f); break;
      case 4: c = Color(t, p, v, 1.0f); break;
      default: c = Color(v, p, q, 1.0f); break;
    }
  }
  if (!hdr) {
    c.r = Mathf::Clamp01(c.r);
    c.g = Mathf::Clamp01(c.g);
    c.b = Mathf::Clamp01(c.b);
  }
  return c;
}

}  // namespace eng
