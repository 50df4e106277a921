#pragma once
// Axis-aligned 2D rectangle: position (x, y) of its minimum corner and its size.
#include <iosfwd>
#include <string>

#include "engine/math/vector2.h"

namespace eng {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
  constexpr Rect(const Vector2& position, const Vector2& size) : x(position.x), y(position.y), width(size.x), height(size.y) {}

  static const Rect zero;

  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vector2 position() const { return Vector2(x, y); }
  constexpr Vector2 size() const { return Vector2(width, height); }
  constexpr Vector2 center() const { return Vector2(x + width / 2.0f, y + height / 2.0f); }
  constexpr Vector2 min() const { return Vector2(xMin(), yMin()); }
  constexpr Vector2 max() const { return Vector2(xMax(), yMax()); }

  /// The min setters keep the max edge where it is (the size changes), like the max setters.
  void SetXMin(float v) { float oldMax = xMax(); x = v; width = oldMax - x; }
  void SetYMin(float v) { float oldMax = yMax(); y = v; height = oldMax - y; }
  void SetXMax(float v) { width = v - x; }
  void SetYMax(float v) { height = v - y; }
  void SetPosition(const Vector2& p) { x = p.x; y = p.y; }
  void SetSize(const Vector2& s) { width = s.x; height = s.y; }
  /// Moves the rectangle so that its centre is at c (the size is kept).
  void SetCenter(const Vector2& c) { x = c.x - width / 2.0f; y = c.y - height / 2.0f; }

  /// xMin <= p.x < xMax and yMin <= p.y < yMax (the max edges are outside). With allowInverse, a
  /// negative width or height is read as the rectangle spanning the other way.
  constexpr bool Contains(const Vector2& p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }
  bool Contains(const Vector2& p, bool allowInverse) const;
  /// True when the interiors intersect (touching edges do not overlap).
  constexpr bool Overlaps(const Rect& o) const {
    return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
  }
  bool Overlaps(const Rect& o, bool allowInverse) const;

  std::string ToString(int decimals = 2) const;

  static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return Rect(xmin, ymin, xmax - xmin, ymax - ymin);
  }
};

constexpr bool operator==(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
std::ostream& operator<<(std::ostream& os, const Rect& r);

inline constexpr Rect Rect::zero{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace eng
