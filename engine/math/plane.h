#pragma once
// An infinite plane: the points p with Dot(normal, p) + distance = 0; the normal is unit length.
#include "engine/math/ray.h"
#include "engine/math/vector3.h"

namespace eng {

struct Plane {
  Vector3 normal = Vector3::up;
  /// Signed distance from the origin to the plane along -normal.
  float distance = 0.0f;

  Plane() = default;
  /// The plane through `inPoint` with normal `inNormal` (normalised).
  Plane(const Vector3& inNormal, const Vector3& inPoint);
  /// The plane with normal `inNormal` (normalised) and the given distance.
  Plane(const Vector3& inNormal, float d);
  /// The plane through three points, with normal Cross(b - a, c - a) normalised.
  Plane(const Vector3& a, const Vector3& b, const Vector3& c);

  /// Signed distance from the plane to the point (positive on the side the normal points to).
  float GetDistanceToPoint(const Vector3& point) const { return Vector3::Dot(normal, point) + distance; }
  bool GetSide(const Vector3& point) const { return GetDistanceToPoint(point) > 0.0f; }
  Vector3 ClosestPointOnPlane(const Vector3& point) const;
  /// Where the ray meets the plane: `enter` is the distance along the ray. Returns false when the
  /// ray is parallel (enter = 0) or the plane lies behind the origin (enter is then negative).
  bool Raycast(const Ray& ray, float& enter) const;
  Plane flipped() const { return Plane(-normal, -distance); }
};

}  // namespace eng
