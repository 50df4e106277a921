#pragma once
// Shared expectations for the math tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace eng::testing {

inline ::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f) {
  float d = Vector3::Distance(actual, expected);
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual.ToString(6) << " differs from " << expected.ToString(6) << " by "
                                       << d;
}

/// Same rotation (q and -q alike), within `degrees`. Measured through the chord |a - b| (for unit
/// quaternions 2 sin(angle / 4)), which stays accurate for tiny angles where acos(dot) does not.
inline ::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float degrees = 1e-3f) {
  double sign = Quaternion::Dot(a, b) < 0 ? -1.0 : 1.0;
  double dx = a.x - sign * b.x, dy = a.y - sign * b.y, dz = a.z - sign * b.z, dw = a.w - sign * b.w;
  double chord = std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw);
  double angle = 4.0 * std::asin(std::min(1.0, chord / 2.0)) * 180.0 / 3.14159265358979;
  if (angle <= degrees) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a.ToString(6) << " and " << b.ToString(6) << " differ by " << angle
                                       << " degrees";
}

/// Angles equal modulo 360, within `tolerance` degrees.
inline ::testing::AssertionResult SameAngle(float actual, float expected, float tolerance = 1e-3f) {
  double d = std::fmod(double(actual) - double(expected), 360.0);
  if (d > 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  if (std::fabs(d) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not " << expected << " (mod 360)";
}

}  // namespace eng::testing
