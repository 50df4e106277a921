/*
 * Implements rotations as quaternions: building them from Euler angles, an axis or directions,
 * reading them back, and interpolating between them. Directions pass through an orthonormal basis
 * and the matrix conversion at the end, which the matrix code shares. Since q and -q are the same
 * rotation, the interpolations flip one end when the dot product is negative. Normalize closes
 * most of these paths, keeping rounding errors from building up.
 */
#include "engine/math/quaternion.h"

#include <ostream>
#include <stdexcept>

#include "engine/math/format.h"
#include "engine/math/mathf.h"

namespace eng {
namespace {

// Below this |cos x| the x angle counts as ±90 (gimbal lock) when reading Euler angles back:
// z and y turn about the same axis there and cannot be told apart.
constexpr float kGimbalCos = 1e-4f;

// Degrees into [0, 360), with -0 read as 0.
float Wrap360(float degrees) {
  // A single step of 360 is enough because the callers pass atan2 results or ±90, all within
  // -180..180.
  if (degrees < 0.0f) degrees += 360.0f;
  // A tiny negative angle such as -1e-6 plus 360 rounds to exactly 360 in float; this brings it
  // back to 0.
  if (degrees >= 360.0f) degrees -= 360.0f;
  return degrees + 0.0f;
}

Quaternion Scaled(const Quaternion& q, float s) { return Quaternion(q.x * s, q.y * s, q.z * s, q.w * s); }

/// Sine and cosine of a half angle (radians); a zero angle (most Euler turns have one or two)
/// takes no library call: sin(±0) is ±0 and cos(±0) is 1 exactly.
void HalfSinCos(float half, float& s, float& c) {
  if (half == 0) {
    s = half;
    c = 1;
  } else {
    s = Mathf::Sin(half);
    c = Mathf::Cos(half);
  }
}

}  // namespace

float& Quaternion::operator[](int index) {
  switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
  }
  throw std::out_of_range("Invalid Quaternion index");
}

float Quaternion::operator[](int index) const { return const_cast<Quaternion&>(*this)[index]; }

std::string Quaternion::ToString(int decimals) const {
  const float v[4] = {x, y, z, w};
  return detail::FormatComponents(v, 4, decimals);
}

std::ostream& operator<<(std::ostream& os, const Quaternion& q) { return os << q.ToString(); }

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
  // The factor 0.5 is there because a quaternion holds the sine and cosine of half the turn.
  float hx = ex * Mathf::Deg2Rad * 0.5f;
  float hy = ey * Mathf::Deg2Rad * 0.5f;
  float hz = ez * Mathf::Deg2Rad * 0.5f;
  float sx, cx, sy, cy, sz, cz;
  HalfSinCos(hx, sx, cx);
  HalfSinCos(hy, sy, cy);
  HalfSinCos(hz, sz, cz);
  // qy * qx * qz, expanded.
  return Quaternion(cy * sx * cz + sy * cx * sz,
                    sy * cx * cz - cy * sx * sz,
                    cy * cx * sz - sy * sx * cz,
                    cy * cx * cz + sy * sx * sz);
}

Vector3 Quaternion::eulerAngles() const {
  // Elements of the rotation matrix R = Ry * Rx * Rz:
  //   row 1 = (cx*sz, cx*cz, -sx), column 2 = (sy*cx, -sx, cy*cx), m00 = cos(y -+ z) at x = ±90.
  float xx = x * x, yy = y * y, zz = z * z;
  float m12 = 2.0f * (y * z - w * x);
  float m02 = 2.0f * (x * z + w * y);
  float m22 = 1.0f - 2.0f * (xx + yy);
  float m10 = 2.0f * (x * y + w * z);
  float m11 = 1.0f - 2.0f * (xx + zz);
  float sinX = -m12;
  // m10 and m11 are cos x times the sine and cosine of z, so their length is |cos x|. It is never
  // negative, which keeps x within ±90 before wrapping.
  float cosX = Mathf::Sqrt(m10 * m10 + m11 * m11);
  float ax, ay, az;
  if (cosX < kGimbalCos) {
    float m00 = 1.0f - 2.0f * (yy + zz);
    float m20 = 2.0f * (x * z - w * y);
    ax = sinX > 0.0f ? 90.0f : -90.0f;
    // With z taken as 0, column 0 is (cos y, 0, -sin y), which gives y directly. Euler(90, 30, 10)
    // reads back as about (90, 20, 0), the same rotation.
    ay = Mathf::Atan2(-m20, m00) * Mathf::Rad2Deg;
    az = 0.0f;
  } else {
    // Atan2 stays accurate near ±90 and, unlike an arcsine, accepts a sine that rounding has
    // pushed just past 1.
    ax = Mathf::Atan2(sinX, cosX) * Mathf::Rad2Deg;
    ay = Mathf::Atan2(m02, m22) * Mathf::Rad2Deg;
    az = Mathf::Atan2(m10, m11) * Mathf::Rad2Deg;
  }
  return Vector3(Wrap360(ax), Wrap360(ay), Wrap360(az));
}

Quaternion Quaternion::AngleAxis(float angle, const Vector3& axis) { return AngleAxisNormalized(angle, axis.normalized()); }

Quaternion::HalfAngle::HalfAngle(float angle) { HalfSinCos(angle * Mathf::Deg2Rad * 0.5f, sin, cos); }

Quaternion Quaternion::AngleAxisNormalized(float angle, const Vector3& n) {
  // Without this test a zero axis would give (0, 0, 0, cos), which is not a unit quaternion.
  if (n.ExactlyEquals(Vector3::zero)) return identity;
  return AngleAxisNormalized(HalfAngle(angle), n);
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
  Quaternion n = Normalize(*this);
  // Rounding can leave w slightly outside -1..1, where the arccosine is NaN.
  float cw = Mathf::Clamp(n.w, -1.0f, 1.0f);
  angle = 2.0f * Mathf::Acos(cw) * Mathf::Rad2Deg;
  float s = Mathf::Sqrt(1.0f - cw * cw);
  // s is the sine of the half angle and the length of (x, y, z). Near 0 the axis is undefined,
  // both for no turn and for w = -1, which reports 360 degrees.
  if (s < 1e-6f) {
    axis = Vector3::right;
  } else {
    axis = Vector3(n.x / s, n.y / s, n.z / s);
  }
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards) {
  Vector3 f = forward.normalized();
  if (f.ExactlyEquals(Vector3::zero)) return identity;
  // The operand order fixes the handedness: up (0, 1, 0) crossed with forward (0, 0, 1) gives
  // right (1, 0, 0).
  Vector3 r = Vector3::Cross(upwards, f).normalized();
  if (r.ExactlyEquals(Vector3::zero)) return FromToRotation(Vector3::forward, f);
  // f and r are perpendicular unit vectors, so u already has unit length up to rounding.
  Vector3 u = Vector3::Cross(f, r);
  // Columns of the rotation matrix: right, up, forward.
  return detail::QuaternionFromRotationMatrix(r.x, u.x, f.x, r.y, u.y, f.y, r.z, u.z, f.z);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
  Vector3 f = from.normalized();
  Vector3 t = to.normalized();
  if (f.ExactlyEquals(Vector3::zero) || t.ExactlyEquals(Vector3::zero)) return identity;
  float d = Vector3::Dot(f, t);
  if (d >= 1.0f - 1e-6f) return identity;
  if (d <= -1.0f + 1e-6f) {
    // Opposite directions: half a turn about any axis perpendicular to `from`.
    Vector3 axis = Vector3::Cross(Vector3::right, f);
    // If `from` lies along the x axis, the cross product with right vanishes, so up is used
    // instead.
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up, f);
    return AngleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::Cross(f, t);
  // s is twice the cosine of the half angle, and c has the length of the sine of the full angle,
  // so c / s is the axis times the half-angle sine. For perpendicular inputs s is 1.414, and both
  // the vector length and w become 0.707. The early returns keep s away from 0.
  float s = Mathf::Sqrt((1.0f + d) * 2.0f);
  float inv = 1.0f / s;
  return Normalize(Quaternion(c.x * inv, c.y * inv, c.z * inv, s * 0.5f));
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  float dot = Dot(a, b);
  Quaternion end = b;
  // Negating one end keeps its rotation but makes the path between the two the shorter one.
  if (dot < 0.0f) {
    dot = -dot;
    end = Scaled(b, -1.0f);
  }
  // This branch also avoids dividing by a sine close to 0 below.
  if (dot > 0.9995f) {
    // Nearly the same rotation: the arc is straight to float precision.
    return Normalize(Quaternion(a.x + (end.x - a.x) * t, a.y + (end.y - a.y) * t, a.z + (end.z - a.z) * t,
                                a.w + (end.w - a.w) * t));
  }
  float theta = Mathf::Acos(dot);
  float sinTheta = Mathf::Sin(theta);
  // The weights are 1 and 0 at t = 0, and 0 and 1 at t = 1. With dot = 0 and t = 0.5 both are
  // 0.707.
  float wa = Mathf::Sin((1.0f - t) * theta) / sinTheta;
  float wb = Mathf::Sin(t * theta) / sinTheta;
  return Normalize(Quaternion(a.x * wa + end.x * wb, a.y * wa + end.y * wb, a.z * wa + end.z * wb,
                              a.w * wa + end.w * wb));
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  Quaternion end = Dot(a, b) < 0.0f ? Scaled(b, -1.0f) : b;
  float u = 1.0f - t;
  // The blend cuts across the arc and is shorter than unit length, so it is normalised; the
  // turning speed is therefore not constant in t, unlike Slerp.
  return Normalize(Quaternion(a.x * u + end.x * t, a.y * u + end.y * t, a.z * u + end.z * t, a.w * u + end.w * t));
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
  float angle = Angle(from, to);
  // Equal rotations would otherwise divide by 0 in the next step.
  if (angle == 0.0f) return to;
  // A limit of 30 degrees on a 90 degree gap gives t = 1/3, and the cap at 1 prevents overshoot. A
  // negative limit gives a negative t, which turns away from `to`.
  return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
  // The absolute value treats q and -q as the same rotation, and the cap keeps Acos in its domain.
  float dot = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
  // The dot product is the cosine of half the angle, hence the doubling. Differences below about
  // 0.16 degrees read as 0, so RotateTowards then returns `to` at once.
  return dot > 0.999999f ? 0.0f : Mathf::Acos(dot) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
  float mag = Mathf::Sqrt(Dot(q, q));
  // Written as a negated comparison so that a NaN length also yields identity.
  if (!(mag >= 1e-20f)) return identity;
  return Quaternion(q.x / mag, q.y / mag, q.z / mag, q.w / mag);
}

namespace detail {

Quaternion QuaternionFromRotationMatrix(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                                        float m21, float m22) {
  // For a rotation matrix the trace is 4w² - 1. Each branch divides by a component known to be
  // large enough, since a divisor near 0 would magnify rounding errors.
  float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0.0f) {
    float s = Mathf::Sqrt(trace + 1.0f) * 2.0f;  // 4w
    q = Quaternion((m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s);
  } else if (m00 > m11 && m00 > m22) {
    // A half turn about x has the diagonal 1, -1, -1 and trace -1. Here s = 4, which gives x = 1
    // and the rest 0.
    float s = Mathf::Sqrt(1.0f + m00 - m11 - m22) * 2.0f;  // 4x
    q = Quaternion(0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s);
  } else if (m11 > m22) {
    float s = Mathf::Sqrt(1.0f + m11 - m00 - m22) * 2.0f;  // 4y
    q = Quaternion((m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s);
  } else {
    float s = Mathf::Sqrt(1.0f + m22 - m00 - m11) * 2.0f;  // 4z
    q = Quaternion((m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s);
  }
  return Quaternion::Normalize(q);
}

}  // namespace detail
}  // namespace eng
