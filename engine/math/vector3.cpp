#include "engine/math/vector3.h"

#include <ostream>
#include <stdexcept>

#include "engine/math/format.h"
#include "engine/math/mathf.h"

namespace eng {

float& Vector3::operator[](int index) {
  switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
  }
  throw std::out_of_range("Invalid Vector3 index");
}

// Forwards to the non-const overload so that both share one index check; nothing is written
// through the cast.
float Vector3::operator[](int index) const { return const_cast<Vector3&>(*this)[index]; }

std::string Vector3::ToString(int decimals) const {
  const float v[3] = {x, y, z};
  return detail::FormatComponents(v, 3, decimals);
}

// Uses the default of two decimals, whatever precision the stream has set.
std::ostream& operator<<(std::ostream& os, const Vector3& v) { return os << v.ToString(); }

float Vector3::Distance(const Vector3& a, const Vector3& b) {
  float dx = a.x - b.x;
  float dy = a.y - b.y;
  float dz = a.z - b.z;
  return Mathf::Sqrt(dx * dx + dy * dy + dz * dz);
}

Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
  float toX = target.x - current.x;
  float toY = target.y - current.y;
  float toZ = target.z - current.z;
  float sqDist = toX * toX + toY * toY + toZ * toZ;
  // Squared lengths are compared, so the root is taken just for a partial step. The sign check
  // matters because squaring would make a negative step look like a positive one; a negative step
  // instead moves away from target.
  if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta)) return target;
  float dist = Mathf::Sqrt(sqDist);
  return Vector3(current.x + toX / dist * maxDistanceDelta, current.y + toY / dist * maxDistanceDelta,
                 current.z + toZ / dist * maxDistanceDelta);
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
  // One root of the product gives both lengths multiplied, so neither input has to be normalised.
  float denominator = Mathf::Sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denominator < 1e-15f) return 0.0f;
  float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
  return Mathf::Acos(dot) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  float unsignedAngle = Angle(from, to);
  Vector3 c = Cross(from, to);
  // The axis supplies the sign and nothing else, so its length is irrelevant and the angle is not
  // measured in the plane around it. Right to up has cross product (0, 0, 1): +90 about forward,
  // -90 about back.
  float sign = Mathf::Sign(axis.x * c.x + axis.y * c.y + axis.z * c.z);
  return unsignedAngle * sign;
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
  float sqrMag = Dot(onNormal, onNormal);
  if (sqrMag < Mathf::Epsilon) return zero;
  float dot = Dot(v, onNormal);
  // Dividing by the squared length makes any non-tiny normal length work: v = (2, 3, 0) on (0, 2,
  // 0) has dot 6 and sqrMag 4, giving (0, 3, 0).
  return Vector3(onNormal.x * dot / sqrMag, onNormal.y * dot / sqrMag, onNormal.z * dot / sqrMag);
}

// Complement of Project: the two results add up to v, apart from rounding. For (2, 3, 0) and
// normal (0, 2, 0) this returns (2, 0, 0).
Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
  float sqrMag = Dot(planeNormal, planeNormal);
  if (sqrMag < Mathf::Epsilon) return v;
  float dot = Dot(v, planeNormal);
  return Vector3(v.x - planeNormal.x * dot / sqrMag, v.y - planeNormal.y * dot / sqrMag,
                 v.z - planeNormal.z * dot / sqrMag);
}

Vector3 Vector3::Reflect(const Vector3& inDirection, const Vector3& inNormal) {
  // There is no division by the squared normal length here, unlike in Project, so a normal that is
  // not unit length distorts the result.
  float factor = -2.0f * Dot(inNormal, inDirection);
  return Vector3(factor * inNormal.x + inDirection.x, factor * inNormal.y + inDirection.y,
                 factor * inNormal.z + inDirection.z);
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
  float sqrMag = v.sqrMagnitude();
  // maxLength should not be negative: the square hides its sign, and the scaling below would then
  // flip the vector.
  if (sqrMag > maxLength * maxLength) {
    float mag = Mathf::Sqrt(sqrMag);
    Vector3 n = v / mag;
    return n * maxLength;
  }
  return v;
}

// One step of a critically damped spring. With distance 10, zero velocity, smoothTime 1, deltaTime
// 0.5 and no effective cap, omega is 2, x is 1 and exp about 0.368; the value moves about 2.63 and
// the velocity becomes about 7.37.
Vector3 Vector3::SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  // Rational approximation of e^-x that needs no exponential call; at x = 0 it is exactly 1, so a
  // zero time step leaves the position in place.
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

  float changeX = current.x - target.x;
  float changeY = current.y - target.y;
  float changeZ = current.z - target.z;
  Vector3 originalTo = target;

  // The speed cap acts as a limit on the distance the spring sees: maxSpeed 2 and smoothTime 1
  // give 2 units. An infinite maxSpeed disables it.
  float maxChange = maxSpeed * smoothTime;
  float maxChangeSq = maxChange * maxChange;
  float sqDist = changeX * changeX + changeY * changeY + changeZ * changeZ;
  if (sqDist > maxChangeSq) {
    float mag = Mathf::Sqrt(sqDist);
    changeX = changeX / mag * maxChange;
    changeY = changeY / mag * maxChange;
    changeZ = changeZ / mag * maxChange;
  }
  // Puts the working target at the capped distance. The parameter is a copy, so the caller's
  // vector is untouched.
  target.x = current.x - changeX;
  target.y = current.y - changeY;
  target.z = current.z - changeZ;

  float tempX = (currentVelocity.x + omega * changeX) * deltaTime;
  float tempY = (currentVelocity.y + omega * changeY) * deltaTime;
  float tempZ = (currentVelocity.z + omega * changeZ) * deltaTime;
  // temp must be computed before this, since it uses the old velocity.
  currentVelocity.x = (currentVelocity.x - omega * tempX) * exp;
  currentVelocity.y = (currentVelocity.y - omega * tempY) * exp;
  currentVelocity.z = (currentVelocity.z - omega * tempZ) * exp;

  float outX = target.x + (changeX + tempX) * exp;
  float outY = target.y + (changeY + tempY) * exp;
  float outZ = target.z + (changeZ + tempZ) * exp;

  // No overshoot: stop on the target when the step carried the output past it.
  float origMinusCurrentX = originalTo.x - current.x;
  float origMinusCurrentY = originalTo.y - current.y;
  float origMinusCurrentZ = originalTo.z - current.z;
  float outMinusOrigX = outX - originalTo.x;
  float outMinusOrigY = outY - originalTo.y;
  float outMinusOrigZ = outZ - originalTo.z;
  if (origMinusCurrentX * outMinusOrigX + origMinusCurrentY * outMinusOrigY + origMinusCurrentZ * outMinusOrigZ >
      0.0f) {
    outX = originalTo.x;
    outY = originalTo.y;
    outZ = originalTo.z;
    // The output was just set to the goal, so for finite values these quotients are 0 and the
    // motion stops; the other branch avoids 0 / 0.
    if (deltaTime > 0.0f) {
      currentVelocity.x = (outX - originalTo.x) / deltaTime;
      currentVelocity.y = (outY - originalTo.y) / deltaTime;
      currentVelocity.z = (outZ - originalTo.z) / deltaTime;
    } else {
      currentVelocity = zero;
    }
  }
  return Vector3(outX, outY, outZ);
}

}  // namespace eng
