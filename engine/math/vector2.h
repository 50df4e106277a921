#pragma once
// Two-component float vector (screen positions, UV, planar quantities).
//
// Equality (==) is approximate: two vectors are equal when the squared distance between them is
// below 1e-5², i.e. they lie within 1e-5 of each other. ExactlyEquals compares the components
// bit for bit (as floats: -0 equals +0, NaN equals nothing).
#include <iosfwd>
#include <string>

namespace eng {

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  static const Vector2 zero;
  static const Vector2 one;
  static const Vector2 up;
  static const Vector2 down;
  static const Vector2 left;
  static const Vector2 right;

  /// Component by index 0..1; other indices throw std::out_of_range.
  float& operator[](int index);
  float operator[](int index) const;

  float magnitude() const;
  constexpr float sqrMagnitude() const { return x * x + y * y; }
  /// Unit vector in the same direction; zero when the magnitude is 1e-5 or less.
  Vector2 normalized() const;
  void Normalize() { *this = normalized(); }
  void Set(float newX, float newY) { x = newX; y = newY; }
  constexpr bool ExactlyEquals(const Vector2& o) const { return x == o.x && y == o.y; }

  std::string ToString(int decimals = 2) const;

  static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
  static float Distance(const Vector2& a, const Vector2& b);
  /// t clamped to 0..1.
  static Vector2 Lerp(const Vector2& a, const Vector2& b, float t);
  static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t);
  static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta);
  /// Unsigned angle in degrees (0..180); 0 when either vector is (nearly) zero.
  static float Angle(const Vector2& from, const Vector2& to);
  /// Angle in degrees, positive counter-clockwise (from x towards y).
  static float SignedAngle(const Vector2& from, const Vector2& to);
  /// The vector turned 90° counter-clockwise.
  static constexpr Vector2 Perpendicular(const Vector2& v) { return Vector2(-v.y, v.x); }
  static Vector2 Reflect(const Vector2& inDirection, const Vector2& inNormal);
  static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return Vector2(a.x * b.x, a.y * b.y); }
  static constexpr Vector2 Min(const Vector2& a, const Vector2& b);
  static constexpr Vector2 Max(const Vector2& a, const Vector2& b);
  static Vector2 ClampMagnitude(const Vector2& v, float maxLength);
  /// See Mathf::SmoothDamp; the speed cap applies to the vector's length.
  static Vector2 SmoothDamp(const Vector2& current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
};

constexpr Vector2 operator+(const Vector2& a, const Vector2& b) { return Vector2(a.x + b.x, a.y + b.y); }
constexpr Vector2 operator-(const Vector2& a, const Vector2& b) { return Vector2(a.x - b.x, a.y - b.y); }
constexpr Vector2 operator-(const Vector2& a) { return Vector2(-a.x, -a.y); }
constexpr Vector2 operator*(const Vector2& a, float d) { return Vector2(a.x * d, a.y * d); }
constexpr Vector2 operator*(float d, const Vector2& a) { return Vector2(a.x * d, a.y * d); }
constexpr Vector2 operator/(const Vector2& a, float d) { return Vector2(a.x / d, a.y / d); }
/// Component-wise product and quotient.
constexpr Vector2 operator*(const Vector2& a, const Vector2& b) { return Vector2(a.x * b.x, a.y * b.y); }
constexpr Vector2 operator/(const Vector2& a, const Vector2& b) { return Vector2(a.x / b.x, a.y / b.y); }
constexpr Vector2& operator+=(Vector2& a, const Vector2& b) { return a = a + b; }
constexpr Vector2& operator-=(Vector2& a, const Vector2& b) { return a = a - b; }
constexpr Vector2& operator*=(Vector2& a, float d) { return a = a * d; }
constexpr Vector2& operator/=(Vector2& a, float d) { return a = a / d; }
/// Approximate: within 1e-5 (squared distance below 1e-5²).
constexpr bool operator==(const Vector2& a, const Vector2& b) {
  float dx = a.x - b.x;
  float dy = a.y - b.y;
  return dx * dx + dy * dy < 1e-5f * 1e-5f;
}
std::ostream& operator<<(std::ostream& os, const Vector2& v);

// ---------------------------------------------------------------------------------------------

inline constexpr Vector2 Vector2::zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::one{1.0f, 1.0f};
inline constexpr Vector2 Vector2::up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2::right{1.0f, 0.0f};

constexpr Vector2 Vector2::LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
  return Vector2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}
constexpr Vector2 Vector2::Min(const Vector2& a, const Vector2& b) {
  return Vector2(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y);
}
constexpr Vector2 Vector2::Max(const Vector2& a, const Vector2& b) {
  return Vector2(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y);
}

}  // namespace eng
