#pragma once
// Axis-aligned bounding box: centre and extents (half the size).
#include <iosfwd>
#include <string>

#include "engine/math/ray.h"
#include "engine/math/vector3.h"

namespace eng {

struct Bounds {
  Vector3 center;
  /// Half the size on each axis.
  Vector3 extents;

  Bounds() = default;
  /// From the centre and the full size.
  Bounds(const Vector3& center_, const Vector3& size) : center(center_), extents(size * 0.5f) {}

  Vector3 size() const { return extents * 2.0f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  void SetSize(const Vector3& s) { extents = s * 0.5f; }
  void SetMinMax(const Vector3& min, const Vector3& max);

  /// Grows the box to include the point / the other box.
  void Encapsulate(const Vector3& point);
  void Encapsulate(const Bounds& bounds);
  /// Grows the size by `amount` on every axis (the extents by half of it).
  void Expand(float amount);
  void Expand(const Vector3& amount);

  /// Inside or on the surface.
  bool Contains(const Vector3& point) const;
  /// The boxes overlap or touch.
  bool Intersects(const Bounds& other) const;
  /// Whether the ray hits the box; `distance` is the distance along the ray to the first point of
  /// the box (0 when the origin is inside).
  bool IntersectRay(const Ray& ray, float& distance) const;
  bool IntersectRay(const Ray& ray) const {
    float d;
    return IntersectRay(ray, d);
  }
  /// The point of the box nearest to `point` (the point itself when inside).
  Vector3 ClosestPoint(const Vector3& point) const;
  /// Squared distance from the point to the box (0 inside).
  float SqrDistance(const Vector3& point) const;

  std::string ToString(int decimals = 2) const;
};

/// Approximate, through the vector equality of centre and extents.
inline bool operator==(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }
std::ostream& operator<<(std::ostream& os, const Bounds& b);

}  // namespace eng
