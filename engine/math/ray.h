#pragma once
// A half-line: origin and unit direction.
#include <iosfwd>
#include <string>

#include "engine/math/vector3.h"

namespace eng {

struct Ray {
  Vector3 origin;
  /// Unit length (normalised at construction; zero when given a (nearly) zero direction).
  Vector3 direction = Vector3::forward;

  Ray() = default;
  Ray(const Vector3& origin_, const Vector3& direction_) : origin(origin_), direction(direction_.normalized()) {}

  /// origin + direction * distance.
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
  void SetDirection(const Vector3& d) { direction = d.normalized(); }

  std::string ToString(int decimals = 2) const { return "Origin: " + origin.ToString(decimals) + ", Dir: " + direction.ToString(decimals); }
};

}  // namespace eng
