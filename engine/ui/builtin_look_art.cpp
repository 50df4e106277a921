#include "engine/ui/builtin_look_art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>

#include "engine/math/vector2.h"

namespace eng::look_art {
namespace {

constexpr int kCell = BuiltinLook::kCell;
constexpr int kSamples = 4;  // per axis

// Signed distances in pixels (negative inside), cell coordinates (0..64, y up).
float Box(Vector2 p, float x0, float y0, float x1, float y1, float r) {
  // Takes the distance to a box shrunk by r, less r, which rounds the corners; r must not exceed
  // half the shorter side. For the panel's box (2 to 62, r = 14), point (63, 32) has qx = 31 - 16
  // = 15 and qy = -16, so the result is 15 - 14 = 1, one pixel outside.
  float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  float qx = std::abs(p.x - cx) - ((x1 - x0) / 2 - r), qy = std::abs(p.y - cy) - ((y1 - y0) / 2 - r);
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}
float Circle(Vector2 p, float cx, float cy, float r) { return std::hypot(p.x - cx, p.y - cy) - r; }
float Segment(Vector2 p, Vector2 a, Vector2 b, float r) {
  Vector2 pa = p - a, ba = b - a;
  // h is the nearest point's place along the segment, clamped so that the ends become round caps.
  // a and b must differ, or this divides by zero.
  float h = std::clamp((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.0f, 1.0f);
  return std::hypot(pa.x - ba.x * h, pa.y - ba.y * h) - r;
}
/// A convex polygon given counter-clockwise: the largest distance past an edge (exact along edges).
float Polygon(Vector2 p, std::initializer_list<Vector2> pts) {
  float d = -1e9f;
  const Vector2* v = pts.begin();
  std::size_t n = pts.size();
  for (std::size_t i = 0; i < n; ++i) {
    Vector2 a = v[i], b = v[(i + 1) % n];
    Vector2 e = b - a;
    float len = std::hypot(e.x, e.y);
    // Positive to the right of the edge from a to b, which is outside when the corners run
    // counter-clockwise; clockwise corners would flip the sign. For the edge (0, 0) to (4, 0),
    // point (2, -1) gives (0 + 4) / 4 = 1.
    d = std::max(d, (e.y * (p.x - a.x) - e.x * (p.y - a.y)) / len);
  }
  return d;
}

/// One sample's colour, straight alpha, built up by painting layers over each other.
struct Paint {
  Color c{0, 0, 0, 0};
  void Over(const Color& top, bool where = true) {
    if (!where || top.a <= 0) return;
    float a = top.a + c.a * (1 - top.a);
    if (a <= 0) return;
    // Colours are weighted by alpha, then divided by the new alpha to get back to straight colour.
    // Half-opaque black over opaque white: a = 0.5 + 0.5 = 1 and r = (0 + 0.5) / 1 = 0.5.
    c.r = (top.r * top.a + c.r * c.a * (1 - top.a)) / a;
    c.g = (top.g * top.a + c.g * c.a * (1 - top.a)) / a;
    c.b = (top.b * top.a + c.b * c.a * (1 - top.a)) / a;
    c.a = a;
  }
  /// A filled shape with an inner border `w` pixels wide.
  void Shape(float d, const Color& fill, const Color& border, float w) {
    // Fill and border take separate ranges of d, so a translucent fill does not show through under
    // the border. The border lies inside and does not enlarge the shape.
    Over(fill, d < 0 && d <= -w);
    Over(border, d < 0 && d > -w);
  }
  /// A white shape over a soft dark rim (visible on light and dark grounds).
  void Ink(float d) {
    Over(Color(0, 0, 0, 0.45f), d < 2);
    Over(Color(1, 1, 1, 1), d < 0);
  }
};

using Shader = std::function<void(Vector2, Paint&)>;

void Fill(Texture2D& atlas, int x0, int y0, const Shader& shade) {
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          Paint p;
          shade(Vector2(float(x) + (float(sx) + 0.5f) / kSamples, float(y) + (float(sy) + 0.5f) / kSamples), p);
          // Summed weighted by alpha so that empty samples do not darken the edges: 8 white and 8
          // empty samples give colour 8 / 8 = 1 and alpha 8 / 16 = 0.5.
          r += p.c.r * p.c.a, g += p.c.g * p.c.a, b += p.c.b * p.c.a, a += p.c.a;
        }
      Color out = a > 0 ? Color(r / a, g / a, b / a, a / (kSamples * kSamples)) : Color(0, 0, 0, 0);
      atlas.SetPixel(x0 + x, y0 + y, Color32(out));
    }
}

const Color kGold(1.0f, 0.78f, 0.2f), kGoldDark(0.78f, 0.5f, 0.08f), kGoldLight(1.0f, 0.93f, 0.6f);
const Color kSilver(0.8f, 0.82f, 0.86f), kSilverDark(0.47f, 0.5f, 0.56f), kSilverLight(0.97f, 0.98f, 1.0f);

/// A cup: handles, bowl with its highlight, stem and base, in a metal's body, rim and light colours.
void Cup(Vector2 p, Paint& k, const Color& body, const Color& rim, const Color& light) {
  float handles = std::min(std::abs(Circle(p, 17, 44, 8)) - 2.5f, std::abs(Circle(p, 47, 44, 8)) - 2.5f);
  k.Over(rim, handles < 0);
  float bowl = std::min(Box(p, 17, 40, 47, 57, 3), std::max(Circle(p, 32, 40, 15), p.y - 57));
  k.Shape(bowl, body, rim, 2);
  k.Over(light, Box(p, 22, 36, 26, 53, 2) < 0);
  k.Shape(std::min(Box(p, 28.5f, 14, 35.5f, 27, 1), Box(p, 24, 22, 40, 28, 3)), body, rim, 1.5f);
  k.Shape(Box(p, 18, 7, 46, 15, 2), body, rim, 2);
}

void Coin(Vector2 p, Paint& k, float cx, float cy) {
  float d = Circle(p, cx, cy, 19);
  k.Shape(d, kGold, kGoldDark, 3);
  // d is -8 at radius 11, so this is an inner ring 2.4 pixels wide.
  k.Over(kGoldDark, std::abs(d + 8) < 1.2f);
  k.Over(kGoldLight, Circle(p, cx - 6, cy + 6, 3.5f) < 0);
}

/// A right-pointing arrow; the others are this one turned.
float Arrow(Vector2 p) {
  return std::min(Segment(p, {12, 32}, {38, 32}, 5), Polygon(p, {{32, 13}, {56, 32}, {32, 51}}));
}

}  // namespace

void PaintSprite(Texture2D& atlas, LookSprite sprite, int x0, int y0) {
  Shader s;
  // Each kind needs a case, here and in PaintIcon: an empty Shader throws std::bad_function_call
  // when Fill calls it.
  switch (sprite) {
    case LookSprite::Panel:
      s = [](Vector2 p, Paint& k) {
        // The corners end at 2 + 14 = 16 pixels, the panel's nine-slice border; a larger radius
        // would reach into the stretched part.
        k.Shape(Box(p, 2, 2, 62, 62, 14), Color(0.14f, 0.16f, 0.22f, 0.97f), Color(0.42f, 0.48f, 0.62f), 2.5f);
      };
      break;
    case LookSprite::Button:
      s = [](Vector2 p, Paint& k) {
        // Sits two pixels lower than the face painted over it, so it shows only along the bottom.
        k.Over(Color(0, 0, 0, 0.35f), Box(p, 2, 1, 62, 60, 12) < 0);  // drop shadow
        float g = 0.8f + 0.2f * std::clamp((p.y - 3) / 59, 0.0f, 1.0f);
        k.Shape(Box(p, 2, 3, 62, 62, 12), Color(g, g, g), Color(0.62f, 0.62f, 0.64f), 2);
      };
      break;
    case LookSprite::ToggleBox:
      s = [](Vector2 p, Paint& k) { k.Shape(Box(p, 4, 4, 60, 60, 10), Color(0.97f, 0.97f, 0.97f), Color(0.55f, 0.56f, 0.6f), 3); };
      break;
    case LookSprite::Checkmark:
      s = [](Vector2 p, Paint& k) {
        k.Over(Color(1, 1, 1), std::min(Segment(p, {14, 34}, {27, 20}, 5), Segment(p, {27, 20}, {50, 46}, 5)) < 0);
      };
      break;
    case LookSprite::SliderTrack:
      s = [](Vector2 p, Paint& k) { k.Shape(Box(p, 2, 2, 62, 62, 12), Color(0.22f, 0.24f, 0.3f), Color(0.12f, 0.13f, 0.17f), 2); };
      break;
    case LookSprite::SliderFill:
      s = [](Vector2 p, Paint& k) { k.Over(Color(1, 1, 1), Box(p, 2, 2, 62, 62, 12) < 0); };
      break;
    case LookSprite::SliderHandle:
      s = [](Vector2 p, Paint& k) {
        k.Over(Color(0, 0, 0, 0.3f), Circle(p, 32, 30, 28) < 0);
        k.Shape(Circle(p, 32, 33, 26), Color(1, 1, 1), Color(0.55f, 0.56f, 0.6f), 3);
      };
      break;
    case LookSprite::InputField:
      s = [](Vector2 p, Paint& k) { k.Shape(Box(p, 2, 2, 62, 62, 8), Color(0.98f, 0.98f, 0.98f), Color(0.55f, 0.57f, 0.62f), 2); };
      break;
    case LookSprite::ScrollbarTrack:
      s = [](Vector2 p, Paint& k) { k.Over(Color(0, 0, 0, 0.35f), Box(p, 2, 2, 62, 62, 12) < 0); };
      break;
    case LookSprite::ScrollbarHandle:
      s = [](Vector2 p, Paint& k) { k.Shape(Box(p, 4, 4, 60, 60, 10), Color(0.86f, 0.86f, 0.89f), Color(0.6f, 0.6f, 0.64f), 1.5f); };
      break;
  }
  Fill(atlas, x0, y0, s);
}

void PaintIcon(Texture2D& atlas, LookIcon icon, int x0, int y0) {
  Shader s;
  switch (icon) {
    case LookIcon::Coins:
      s = [](Vector2 p, Paint& k) {
        Coin(p, k, 40, 38);
        Coin(p, k, 25, 24);
      };
      break;
    case LookIcon::Gems:
      s = [](Vector2 p, Paint& k) {
        float d = Polygon(p, {{32, 8}, {57, 40}, {47, 53}, {17, 53}, {7, 40}});
        k.Shape(d, p.y > 40 ? Color(0.6f, 0.94f, 1.0f) : Color(0.2f, 0.78f, 0.95f), Color(0.05f, 0.42f, 0.6f), 2);
        bool facet = std::min({Segment(p, {32, 8}, {22, 40}, 0.8f), Segment(p, {32, 8}, {42, 40}, 0.8f),
                               Segment(p, {8, 40}, {56, 40}, 0.8f)}) < 0;
        k.Over(Color(0.05f, 0.42f, 0.6f), facet && d < 0);
      };
      break;
    case LookIcon::Cups:
      s = [](Vector2 p, Paint& k) { Cup(p, k, kGold, kGoldDark, kGoldLight); };
      break;
    case LookIcon::SilverCup:
      s = [](Vector2 p, Paint& k) { Cup(p, k, kSilver, kSilverDark, kSilverLight); };
      break;
    case LookIcon::Chest:
      s = [](Vector2 p, Paint& k) {
        const Color wood(0.55f, 0.3f, 0.12f), lid(0.66f, 0.38f, 0.16f), dark(0.3f, 0.15f, 0.05f);
        float body = Box(p, 9, 9, 55, 36, 3), top = Box(p, 9, 33, 55, 53, 8);
        k.Shape(body, wood, dark, 1.5f);
        k.Shape(top, lid, dark, 1.5f);
        k.Over(dark, std::abs(p.y - 34.5f) < 1.2f && body < 0);
        k.Over(kGold, (std::abs(p.x - 19) < 3 || std::abs(p.x - 45) < 3) && std::min(body, top) < -1.5f);
        k.Shape(Box(p, 26, 25, 38, 41, 2), kGold, kGoldDark, 1.5f);
        k.Over(dark, Circle(p, 32, 34, 2.2f) < 0 || Box(p, 31.2f, 29, 32.8f, 33, 0.5f) < 0);
      };
      break;
    case LookIcon::Car:
      s = [](Vector2 p, Paint& k) {
        const Color red(0.9f, 0.16f, 0.12f), redDark(0.55f, 0.06f, 0.05f);
        k.Shape(Polygon(p, {{15, 30}, {49, 30}, {42, 47}, {22, 47}}), red, redDark, 1.5f);
        k.Over(Color(0.65f, 0.85f, 1.0f),
               Polygon(p, {{20, 32}, {44, 32}, {39.5f, 44}, {24.5f, 44}}) < 0 && std::abs(p.x - 32) > 1.5f);
        k.Shape(Box(p, 3, 14, 61, 34, 7), red, redDark, 1.5f);
        k.Over(Color(1, 0.92f, 0.4f), Circle(p, 57, 27, 2.5f) < 0);
        for (float cx : {18.0f, 46.0f}) {
          k.Shape(Circle(p, cx, 15, 8.5f), Color(0.12f, 0.12f, 0.14f), Color(0.05f, 0.05f, 0.06f), 1);
          k.Over(Color(0.72f, 0.72f, 0.76f), Circle(p, cx, 15, 3.5f) < 0);
        }
      };
      break;
    case LookIcon::Lock:
      s = [](Vector2 p, Paint& k) {
        const Color steel(0.72f, 0.74f, 0.78f), steelDark(0.4f, 0.42f, 0.46f);
        float ring = std::abs(Circle(p, 32, 38, 12)) - 3;
        float shackle = std::min(std::max(ring, 38 - p.y), std::min(Box(p, 17, 30, 23, 38, 0), Box(p, 41, 30, 47, 38, 0)));
        k.Shape(shackle, steel, steelDark, 1.2f);
        k.Shape(Box(p, 13, 7, 51, 34, 5), kGold, kGoldDark, 2);
        k.Over(Color(0.3f, 0.2f, 0.05f), Circle(p, 32, 24, 4) < 0 || Box(p, 30.5f, 13, 33.5f, 23, 1) < 0);
      };
      break;
    case LookIcon::ArrowRight:
      s = [](Vector2 p, Paint& k) { k.Ink(Arrow(p)); };
      break;
    case LookIcon::ArrowLeft:
      s = [](Vector2 p, Paint& k) { k.Ink(Arrow({64 - p.x, p.y})); };
      break;
    case LookIcon::ArrowUp:
      s = [](Vector2 p, Paint& k) { k.Ink(Arrow({p.y, 64 - p.x})); };
      break;
    case LookIcon::ArrowDown:
      s = [](Vector2 p, Paint& k) { k.Ink(Arrow({64 - p.y, p.x})); };
      break;
    case LookIcon::Close:
      s = [](Vector2 p, Paint& k) {
        k.Ink(std::min(Segment(p, {16, 16}, {48, 48}, 5), Segment(p, {16, 48}, {48, 16}, 5)));
      };
      break;
    case LookIcon::Settings:
      s = [](Vector2 p, Paint& k) {
        float dx = p.x - 32, dy = p.y - 32, r = std::hypot(dx, dy), a = std::atan2(dy, dx);
        float outer = std::cos(8 * a) > 0.1f ? 25 : 19;
        k.Ink(std::max(r - outer, 8 - r));
      };
      break;
  }
  Fill(atlas, x0, y0, s);
}

}  // namespace eng::look_art
