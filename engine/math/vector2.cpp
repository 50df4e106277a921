/*
 * Implements the Vector2 operations that need a square root, an angle, text output or a throw; the
 * simple arithmetic stays constexpr in the header. Functions work on values and keep no state
 * between calls. SmoothDamp is the exception for callers: its velocity reference must be handed
 * back unchanged on the next step for the motion to stay smooth.
 */
#include "engine/math/vector2.h"

#include <ostream>
#include <stdexcept>

#include "engine/math/format.h"
#include "engine/math/mathf.h"

namespace eng {

float& Vector2::operator[](int index) {
  switch (index) {
    case 0: return x;
    case 1: return y;
  }
  throw std::out_of_range("Invalid Vector2 index");
}

// Reuses the range check of the non-const overload; the cast is harmless because the component is
// read and returned by value.
float Vector2::operator[](int index) const { return const_cast<Vector2&>(*this)[index]; }

float Vector2::magnitude() const { return Mathf::Sqrt(x * x + y * y); }

Vector2 Vector2::normalized() const {
  float mag = magnitude();
  // The threshold avoids dividing by a tiny or zero length. A NaN magnitude fails the comparison
  // too and yields zero.
  if (mag > 1e-5f) return *this / mag;
  return zero;
}

std::string Vector2::ToString(int decimals) const {
  const float v[2] = {x, y};
  return detail::FormatComponents(v, 2, decimals);
}

std::ostream& operator<<(std::ostream& os, const Vector2& v) { return os << v.ToString(); }

float Vector2::Distance(const Vector2& a, const Vector2& b) {
  float dx = a.x - b.x;
  float dy = a.y - b.y;
  return Mathf::Sqrt(dx * dx + dy * dy);
}

Vector2 Vector2::Lerp(const Vector2& a, const Vector2& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
  float toX = target.x - current.x;
  float toY = target.y - current.y;
  float sqDist = toX * toX + toY * toY;
  // The zero test prevents 0 / 0 below, and returning target itself makes arrival exact. A
  // negative maxDistanceDelta skips the second test and moves away from the target.
  if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta)) return target;
  float dist = Mathf::Sqrt(sqDist);
  // From (0, 0) to (3, 4) with a step of 2: dist is 5, so the result is (1.2, 1.6).
  return Vector2(current.x + toX / dist * maxDistanceDelta, current.y + toY / dist * maxDistanceDelta);
}

float Vector2::Angle(const Vector2& from, const Vector2& to) {
  float denominator = Mathf::Sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denominator < 1e-15f) return 0.0f;
  // Rounding can push the cosine of parallel vectors slightly past 1, where the arc cosine is
  // undefined.
  float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
  return Mathf::Acos(dot) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
  float unsignedAngle = Angle(from, to);
  // The sign comes from the z part of the cross product: (1, 0) to (0, 1) gives +1, so +90
  // degrees; swapped, -90.
  float sign = Mathf::Sign(from.x * to.y - from.y * to.x);
  return unsignedAngle * sign;
}

Vector2 Vector2::Reflect(const Vector2& inDirection, const Vector2& inNormal) {
  // Needs a unit normal, which is not checked. (1, -1) on (0, 1) has dot -1, factor 2 and result
  // (1, 1).
  float factor = -2.0f * Dot(inNormal, inDirection);
  return Vector2(factor * inNormal.x + inDirection.x, factor * inNormal.y + inDirection.y);
}

Vector2 Vector2::ClampMagnitude(const Vector2& v, float maxLength) {
  float sqrMag = v.sqrMagnitude();
  // Comparing squares saves the root for vectors that are already short enough.
  if (sqrMag > maxLength * maxLength) {
    float mag = Mathf::Sqrt(sqrMag);
    Vector2 n = v / mag;
    return n * maxLength;
  }
  return v;
}

Vector2 Vector2::SmoothDamp(const Vector2& current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
  // The floor keeps omega finite when smoothTime is zero or negative.
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

  float changeX = current.x - target.x;
  float changeY = current.y - target.y;
  // Kept because target is moved below when the distance is capped; the overshoot test needs the
  // real goal.
  Vector2 originalTo = target;

  float maxChange = maxSpeed * smoothTime;
  float maxChangeSq = maxChange * maxChange;
  float sqDist = changeX * changeX + changeY * changeY;
  if (sqDist > maxChangeSq) {
    float mag = Mathf::Sqrt(sqDist);
    changeX = changeX / mag * maxChange;
    changeY = changeY / mag * maxChange;
  }
  target.x = current.x - changeX;
  target.y = current.y - changeY;

  float tempX = (currentVelocity.x + omega * changeX) * deltaTime;
  float tempY = (currentVelocity.y + omega * changeY) * deltaTime;
  currentVelocity.x = (currentVelocity.x - omega * tempX) * exp;
  currentVelocity.y = (currentVelocity.y - omega * tempY) * exp;

  float outX = target.x + (changeX + tempX) * exp;
  float outY = target.y + (changeY + tempY) * exp;

  // No overshoot: stop on the target when the step carried the output past it.
  float origMinusCurrentX = originalTo.x - current.x;
  float origMinusCurrentY = originalTo.y - current.y;
  float outMinusOrigX = outX - originalTo.x;
  float outMinusOrigY = outY - originalTo.y;
  // A positive dot product means the output lies beyond the goal as seen from current.
  if (origMinusCurrentX * outMinusOrigX + origMinusCurrentY * outMinusOrigY > 0.0f) {
    outX = originalTo.x;
    outY = originalTo.y;
    if (deltaTime > 0.0f) {
      currentVelocity.x = (outX - originalTo.x) / deltaTime;
      currentVelocity.y = (outY - originalTo.y) / deltaTime;
    } else {
      currentVelocity = zero;
    }
  }
  return Vector2(outX, outY);
}

}  // namespace eng
