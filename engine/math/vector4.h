/*
 * Defines a plain value type of four floats with its arithmetic, most of it constexpr so that it
 * can be used in constant expressions. Functions needing a square root, text or exceptions are
 * declared here and implemented in the source file. Operators return new values, and the compound
 * forms are written in terms of them, so a change to a basic operator carries over.
 */
#pragma once
// Four-component float vector (homogeneous points, matrix rows and columns, packed parameters).
// Equality (==) is approximate as for Vector3: squared distance below 1e-5². Angle, reflection
// and damping helpers exist for Vector2 and Vector3 only.
#include <iosfwd>
#include <string>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace eng {

struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  // Has no special role in the arithmetic: it is added, scaled and compared like the other three.
  float w = 0.0f;

  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  /// w = 0.
  constexpr Vector4(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0.0f) {}
  /// (v, w).
  constexpr Vector4(const Vector3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
  /// (v.x, v.y, v.z, 0).
  explicit constexpr Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}
  /// (v.x, v.y, 0, 0).
  explicit constexpr Vector4(const Vector2& v) : x(v.x), y(v.y), z(0.0f), w(0.0f) {}

  // Declared const here and defined as constexpr after the class, because the type is still
  // incomplete inside its own body.
  static const Vector4 zero;
  static const Vector4 one;

  /// Component by index 0..3; other indices throw std::out_of_range.
  float& operator[](int index);
  float operator[](int index) const;

  float magnitude() const;
  // Cheaper than magnitude() and usable at compile time; compare it with a squared limit.
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  /// Unit vector in the same direction; zero when the magnitude is 1e-5 or less.
  Vector4 normalized() const;
  // Changes this vector in place; a nearly zero one becomes zero, not a unit vector.
  void Normalize() { *this = normalized(); }
  void Set(float newX, float newY, float newZ, float newW) { x = newX; y = newY; z = newZ; w = newW; }
  // Drops w without dividing by it: (2, 4, 6, 2) gives (2, 4, 6), so a homogeneous point needs its
  // own division.
  constexpr Vector3 xyz() const { return Vector3(x, y, z); }
  // Stricter than ==: vectors 5e-6 apart are == but not exactly equal. A NaN component makes even
  // a vector compared with itself unequal.
  constexpr bool ExactlyEquals(const Vector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

  std::string ToString(int decimals = 2) const;

  static constexpr float Dot(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  static float Distance(const Vector4& a, const Vector4& b);
  /// t clamped to 0..1.
  static Vector4 Lerp(const Vector4& a, const Vector4& b, float t);
  // t outside 0..1 extrapolates: t = 2 lands as far beyond b as b is from a.
  static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t);
  // Steps by at most maxDistanceDelta, measured over all four components; returns target once it
  // is within reach.
  static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta);
  /// The part of a along b (zero for a zero b).
  static Vector4 Project(const Vector4& a, const Vector4& b);
  static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
    return Vector4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w);
  }
  static constexpr Vector4 Min(const Vector4& a, const Vector4& b);
  static constexpr Vector4 Max(const Vector4& a, const Vector4& b);
  // Shortens v to maxLength, keeping its direction; shorter vectors come back unchanged.
  static Vector4 ClampMagnitude(const Vector4& v, float maxLength);
};

constexpr Vector4 operator+(const Vector4& a, const Vector4& b) {
  return Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
constexpr Vector4 operator-(const Vector4& a, const Vector4& b) {
  return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
constexpr Vector4 operator-(const Vector4& a) { return Vector4(-a.x, -a.y, -a.z, -a.w); }
constexpr Vector4 operator*(const Vector4& a, float d) { return Vector4(a.x * d, a.y * d, a.z * d, a.w * d); }
constexpr Vector4 operator*(float d, const Vector4& a) { return Vector4(a.x * d, a.y * d, a.z * d, a.w * d); }
// There is no zero check: dividing by 0 yields infinities or NaN, so test d first where it can be
// zero.
constexpr Vector4 operator/(const Vector4& a, float d) { return Vector4(a.x / d, a.y / d, a.z / d, a.w / d); }
// The sum is complete before it is assigned, so a and b may be the same object.
constexpr Vector4& operator+=(Vector4& a, const Vector4& b) { return a = a + b; }
constexpr Vector4& operator-=(Vector4& a, const Vector4& b) { return a = a - b; }
constexpr Vector4& operator*=(Vector4& a, float d) { return a = a * d; }
constexpr Vector4& operator/=(Vector4& a, float d) { return a = a / d; }
/// Approximate: within 1e-5 (squared distance below 1e-5²).
constexpr bool operator==(const Vector4& a, const Vector4& b) {
  float dx = a.x - b.x;
  float dy = a.y - b.y;
  float dz = a.z - b.z;
  float dw = a.w - b.w;
  // The tolerance is absolute. Near 1000, neighbouring floats are about 6e-5 apart, so there the
  // test amounts to exact equality. It is also not transitive: steps of 8e-6 from a to b and on to
  // c leave a and c unequal.
  return dx * dx + dy * dy + dz * dz + dw * dw < 1e-5f * 1e-5f;
}
std::ostream& operator<<(std::ostream& os, const Vector4& v);

// ---------------------------------------------------------------------------------------------

inline constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};

constexpr Vector4 Vector4::LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
  // t = 0 gives a for finite input; at t = 1 rounding may leave the result slightly off b.
  return Vector4(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t);
}
// Works per component, so the result may equal neither input: (1, 5, 0, 0) and (2, 3, 0, 0) give
// (1, 3, 0, 0).
constexpr Vector4 Vector4::Min(const Vector4& a, const Vector4& b) {
  return Vector4(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z, a.w < b.w ? a.w : b.w);
}
constexpr Vector4 Vector4::Max(const Vector4& a, const Vector4& b) {
  // A comparison with NaN is false, so b's component is taken whenever either one is NaN; argument
  // order matters then.
  return Vector4(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z, a.w > b.w ? a.w : b.w);
}

}  // namespace eng
