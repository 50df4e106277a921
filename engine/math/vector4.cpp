/*
 * Implements the Vector4 operations that need a root, formatting or a throw, building on the
 * constexpr operators of the header. All four components count equally, so w takes part in
 * lengths, distances and projections; use xyz() first when a purely spatial measure is wanted.
 */
#include "engine/math/vector4.h"

#include <ostream>
#include <stdexcept>

#include "engine/math/format.h"
#include "engine/math/mathf.h"

namespace eng {

float& Vector4::operator[](int index) {
  switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
  }
  throw std::out_of_range("Invalid Vector4 index");
}

float Vector4::operator[](int index) const { return const_cast<Vector4&>(*this)[index]; }

float Vector4::magnitude() const { return Mathf::Sqrt(Dot(*this, *this)); }

Vector4 Vector4::normalized() const {
  float mag = magnitude();
  // Tiny and NaN lengths fall through to zero instead of being divided by.
  if (mag > 1e-5f) return *this / mag;
  return zero;
}

std::string Vector4::ToString(int decimals) const {
  const float v[4] = {x, y, z, w};
  return detail::FormatComponents(v, 4, decimals);
}

std::ostream& operator<<(std::ostream& os, const Vector4& v) { return os << v.ToString(); }

float Vector4::Distance(const Vector4& a, const Vector4& b) { return (a - b).magnitude(); }

Vector4 Vector4::Lerp(const Vector4& a, const Vector4& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector4 Vector4::MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
  Vector4 to = target - current;
  float sqDist = to.sqrMagnitude();
  // Handles coincident points before the division and lands exactly on target when the step
  // reaches it.
  if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta)) return target;
  float dist = Mathf::Sqrt(sqDist);
  return Vector4(current.x + to.x / dist * maxDistanceDelta, current.y + to.y / dist * maxDistanceDelta,
                 current.z + to.z / dist * maxDistanceDelta, current.w + to.w / dist * maxDistanceDelta);
}

Vector4 Vector4::Project(const Vector4& a, const Vector4& b) {
  float sqrMag = Dot(b, b);
  if (sqrMag < Mathf::Epsilon) return zero;
  // b may have any length above the threshold: a = (0, 3, 0, 0) and b = (0, 2, 0, 0) give factor 6
  // / 4 and result (0, 3, 0, 0).
  return b * (Dot(a, b) / sqrMag);
}

Vector4 Vector4::ClampMagnitude(const Vector4& v, float maxLength) {
  float sqrMag = v.sqrMagnitude();
  if (sqrMag > maxLength * maxLength) {
    float mag = Mathf::Sqrt(sqrMag);
    return v / mag * maxLength;
  }
  return v;
}

}  // namespace eng
