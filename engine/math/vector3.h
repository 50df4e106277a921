#pragma once
// Three-component float vector: positions, directions, velocities, Euler angles.
//
// Axes: left-handed, x right, y up, z forward.
// Equality (==) is approximate: two vectors are equal when the squared distance between them is
// below 1e-5², i.e. they lie within 1e-5 of each other. ExactlyEquals compares the components
// as floats (-0 equals +0, NaN equals nothing).
#include <iosfwd>
#include <limits>
#include <string>

#include "engine/math/mathf.h"
#include "engine/math/vector2.h"

namespace eng {

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  /// z = 0.
  constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
  /// (v.x, v.y, 0).
  explicit constexpr Vector3(const Vector2& v) : x(v.x), y(v.y), z(0.0f) {}

  static const Vector3 zero;
  static const Vector3 one;
  static const Vector3 up;       ///< (0, 1, 0)
  static const Vector3 down;     ///< (0, -1, 0)
  static const Vector3 left;     ///< (-1, 0, 0)
  static const Vector3 right;    ///< (1, 0, 0)
  static const Vector3 forward;  ///< (0, 0, 1)
  static const Vector3 back;     ///< (0, 0, -1)
  static const Vector3 positiveInfinity;
  static const Vector3 negativeInfinity;

  /// Component by index 0..2; other indices throw std::out_of_range.
  float& operator[](int index);
  float operator[](int index) const;

  /// In line (with normalized): the physics step takes a few hundred of them, and a call made the
  /// caller keep its vector in memory for the callee to read.
  float magnitude() const { return Mathf::Sqrt(x * x + y * y + z * z); }
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  /// Unit vector in the same direction; zero when the magnitude is 1e-5 or less.
  Vector3 normalized() const;
  void Normalize() { *this = normalized(); }
  void Set(float newX, float newY, float newZ) { x = newX; y = newY; z = newZ; }
  /// (x, y): drops z.
  constexpr Vector2 xy() const { return Vector2(x, y); }
  constexpr bool ExactlyEquals(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }

  std::string ToString(int decimals = 2) const;

  static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static constexpr Vector3 Cross(const Vector3& a, const Vector3& b);
  static float Distance(const Vector3& a, const Vector3& b);
  /// t clamped to 0..1.
  static Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
  static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
  /// Moves `current` in a straight line towards `target` by at most `maxDistanceDelta`.
  static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
  /// Unsigned angle in degrees (0..180); 0 when either vector is (nearly) zero.
  static float Angle(const Vector3& from, const Vector3& to);
  /// Angle in degrees, negative when from × to points against `axis`.
  static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
  /// The part of v along onNormal (zero for a zero normal).
  static Vector3 Project(const Vector3& v, const Vector3& onNormal);
  /// v without its part along planeNormal (v itself for a zero normal).
  static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
  /// inDirection mirrored on the plane of the unit normal inNormal.
  static Vector3 Reflect(const Vector3& inDirection, const Vector3& inNormal);
  static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) {
    return Vector3(a.x * b.x, a.y * b.y, a.z * b.z);
  }
  static constexpr Vector3 Min(const Vector3& a, const Vector3& b);
  static constexpr Vector3 Max(const Vector3& a, const Vector3& b);
  static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
  /// See Mathf::SmoothDamp; the speed cap applies to the vector's length.
  static Vector3 SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
};

constexpr Vector3 operator+(const Vector3& a, const Vector3& b) { return Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
constexpr Vector3 operator-(const Vector3& a, const Vector3& b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
constexpr Vector3 operator-(const Vector3& a) { return Vector3(-a.x, -a.y, -a.z); }
constexpr Vector3 operator*(const Vector3& a, float d) { return Vector3(a.x * d, a.y * d, a.z * d); }
constexpr Vector3 operator*(float d, const Vector3& a) { return Vector3(a.x * d, a.y * d, a.z * d); }
constexpr Vector3 operator/(const Vector3& a, float d) { return Vector3(a.x / d, a.y / d, a.z / d); }
constexpr Vector3& operator+=(Vector3& a, const Vector3& b) { return a = a + b; }
constexpr Vector3& operator-=(Vector3& a, const Vector3& b) { return a = a - b; }
constexpr Vector3& operator*=(Vector3& a, float d) { return a = a * d; }
constexpr Vector3& operator/=(Vector3& a, float d) { return a = a / d; }
/// Approximate: within 1e-5 (squared distance below 1e-5²).
constexpr bool operator==(const Vector3& a, const Vector3& b) {
  float dx = a.x - b.x;
  float dy = a.y - b.y;
  float dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz < 1e-5f * 1e-5f;
}
std::ostream& operator<<(std::ostream& os, const Vector3& v);

/// Explicit conversions between the two vector sizes.
constexpr Vector3 ToVector3(const Vector2& v) { return Vector3(v.x, v.y, 0.0f); }
constexpr Vector2 ToVector2(const Vector3& v) { return Vector2(v.x, v.y); }

// ---------------------------------------------------------------------------------------------

inline constexpr Vector3 Vector3::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Vector3::up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Vector3::left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::back{0.0f, 0.0f, -1.0f};
inline constexpr Vector3 Vector3::positiveInfinity{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
inline constexpr Vector3 Vector3::negativeInfinity{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};

constexpr Vector3 Vector3::Cross(const Vector3& a, const Vector3& b) {
  return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
constexpr Vector3 Vector3::LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
  return Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}
constexpr Vector3 Vector3::Min(const Vector3& a, const Vector3& b) {
  return Vector3(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}
constexpr Vector3 Vector3::Max(const Vector3& a, const Vector3& b) {
  return Vector3(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}
inline Vector3 Vector3::normalized() const {
  const float mag = magnitude();
  if (mag > 1e-5f) return *this / mag;
  return zero;
}

}  // namespace eng
