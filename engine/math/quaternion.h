#pragma once
// Rotation as a unit quaternion (x, y, z, w).
//
// Conventions: left-handed axes (x right, y up, z forward), angles in degrees. Euler angles
// (x, y, z) rotate a vector first about z, then about x, then about y: as matrices acting on column
// vectors, R = Ry(y) * Rx(x) * Rz(z). Positive angles turn y towards z about x (Euler(90, 0, 0)
// turns forward to down), z towards x about y (Euler(0, 90, 0) turns forward to right) and x
// towards y about z (Euler(0, 0, 90) turns right to up).
//
// q1 * q2 applies q2 first, then q1. Equality (==) is approximate: |dot| is not used, so q and -q
// (the same rotation) compare unequal; Dot(a, b) > 1 - 1e-6 counts as equal.
#include <iosfwd>
#include <string>

#include "engine/math/vector3.h"

namespace eng {

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  /// The identity rotation.
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static const Quaternion identity;

  /// Component by index 0..3 (x, y, z, w); other indices throw std::out_of_range.
  float& operator[](int index);
  float operator[](int index) const;

  /// Euler angles in degrees, each in [0, 360), such that Euler(eulerAngles()) is this rotation.
  /// At x = ±90 (gimbal lock) z reads back as 0 and y carries the whole turn about the vertical.
  Vector3 eulerAngles() const;
  Quaternion normalized() const { return Normalize(*this); }
  void Normalize() { *this = Normalize(*this); }
  /// Angle (degrees, 0..360) and unit axis of this rotation; axis (1, 0, 0) for the identity.
  void ToAngleAxis(float& angle, Vector3& axis) const;
  constexpr bool ExactlyEquals(const Quaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

  std::string ToString(int decimals = 2) const;

  /// Degrees; rotation about z, then x, then y.
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }
  /// Rotation by `angle` degrees about `axis` (need not be unit); identity for a (nearly) zero axis.
  static Quaternion AngleAxis(float angle, const Vector3& axis);
  /// AngleAxis for an axis that is already `axis.normalized()` (the same result to the bit), for
  /// many turns about one axis.
  static Quaternion AngleAxisNormalized(float angle, const Vector3& normalizedAxis);
  /// The sine and cosine of half of `angle` degrees, as AngleAxis turns by them: for turns by one
  /// angle about several axes.
  struct HalfAngle {
    /// No turn: the same as HalfAngle(0), without the call.
    constexpr HalfAngle() = default;
    explicit HalfAngle(float angle);
    float sin = 0.0f, cos = 1.0f;
  };
  /// AngleAxisNormalized with the half angle's sine and cosine already known (the same to the bit).
  static Quaternion AngleAxisNormalized(const HalfAngle& half, const Vector3& normalizedAxis) {
    if (normalizedAxis.ExactlyEquals(Vector3::zero)) return identity;
    return Quaternion(normalizedAxis.x * half.sin, normalizedAxis.y * half.sin, normalizedAxis.z * half.sin, half.cos);
  }
  /// Rotation that turns the z axis to `forward` and the y axis as close to `upwards` as possible;
  /// identity for a zero forward; when up is parallel to forward, the shortest turn of z onto
  /// forward.
  static Quaternion LookRotation(const Vector3& forward, const Vector3& upwards = Vector3::up);
  /// The shortest rotation that turns `from` to `to` (identity when either is zero).
  static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
  /// The inverse rotation (the conjugate; rotations are unit quaternions).
  static constexpr Quaternion Inverse(const Quaternion& q) { return Quaternion(-q.x, -q.y, -q.z, q.w); }
  /// Spherical interpolation along the shorter arc; t clamped to 0..1.
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  /// Normalised linear interpolation along the shorter arc; t clamped to 0..1.
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  /// Turns `from` towards `to` by at most maxDegreesDelta degrees.
  static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
  /// Angle in degrees (0..180) between two rotations.
  static float Angle(const Quaternion& a, const Quaternion& b);
  static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  /// Unit quaternion in the same direction; identity for a zero quaternion.
  static Quaternion Normalize(const Quaternion& q);
};

/// Composition: lhs * rhs rotates by rhs first, then by lhs.
constexpr Quaternion operator*(const Quaternion& lhs, const Quaternion& rhs) {
  return Quaternion(lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
                    lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
                    lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
                    lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z);
}
/// The vector rotated by the rotation.
constexpr Vector3 operator*(const Quaternion& q, const Vector3& v);
constexpr Quaternion& operator*=(Quaternion& a, const Quaternion& b) { return a = a * b; }
/// Approximate: Dot(a, b) > 1 - 1e-6.
constexpr bool operator==(const Quaternion& a, const Quaternion& b) { return Quaternion::Dot(a, b) > 0.999999f; }
std::ostream& operator<<(std::ostream& os, const Quaternion& q);

namespace detail {
/// The rotation of an orthonormal 3x3 matrix (rows m0*, m1*, m2*), normalised.
Quaternion QuaternionFromRotationMatrix(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                                        float m21, float m22);
}  // namespace detail

// ---------------------------------------------------------------------------------------------

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

constexpr Vector3 operator*(const Quaternion& q, const Vector3& v) {
  // The rotation matrix of q applied to v.
  float x2 = q.x * 2.0f;
  float y2 = q.y * 2.0f;
  float z2 = q.z * 2.0f;
  float xx = q.x * x2;
  float yy = q.y * y2;
  float zz = q.z * z2;
  float xy = q.x * y2;
  float xz = q.x * z2;
  float yz = q.y * z2;
  float wx = q.w * x2;
  float wy = q.w * y2;
  float wz = q.w * z2;
  return Vector3((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                 (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
                 (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z);
}

}  // namespace eng
