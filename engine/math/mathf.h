#pragma once
// Scalar math of the engine: constants, clamping and interpolation, angle helpers, rounding,
// damping and the elementary functions, all in single precision.
//
// Elementary functions (Sin, Sqrt, Pow, ...) evaluate in double precision and round the result
// to float once, so a result is the correctly rounded (or nearly so) float of the exact value and
// does not depend on the float variants of the C library. Everything else is plain float
// arithmetic in the order written, with no fused multiply-add.
#include <cmath>
#include <initializer_list>
#include <limits>

namespace eng {

struct Vector3;

struct Mathf {
  static constexpr float PI = 3.14159274f;
  static constexpr float Deg2Rad = PI * 2.0f / 360.0f;  ///< 0.0174532924
  static constexpr float Rad2Deg = 1.0f / Deg2Rad;      ///< 57.2957764
  /// The smallest positive float (a denormal), 1.401298e-45.
  static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
  static constexpr float Infinity = std::numeric_limits<float>::infinity();
  static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

  // Clamping and interpolation ---------------------------------------------------------------
  static constexpr float Clamp(float value, float min, float max);
  static constexpr int Clamp(int value, int min, int max);
  static constexpr float Clamp01(float value);
  /// a + (b - a) * t with t clamped to 0..1.
  static constexpr float Lerp(float a, float b, float t);
  static constexpr float LerpUnclamped(float a, float b, float t);
  /// Where `value` lies between a and b, clamped to 0..1; 0 when a == b.
  static constexpr float InverseLerp(float a, float b, float value);
  /// Lerp in degrees along the shortest way round.
  static float LerpAngle(float a, float b, float t);
  /// Moves `current` towards `target` by at most `maxDelta` (a negative delta moves away).
  static float MoveTowards(float current, float target, float maxDelta);
  static float MoveTowardsAngle(float current, float target, float maxDelta);
  /// Hermite ease between from and to, t clamped to 0..1.
  static float SmoothStep(float from, float to, float t);
  /// Critically damped spring towards `target` (see mathf.cpp). `velocity` is the caller's state
  /// (units per s); smoothTime ≈ time to reach the target (s); maxSpeed caps the speed (units per
  /// s, Infinity for none); deltaTime is the step (s).
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                          float deltaTime);
  /// SmoothDamp for angles in degrees, along the shortest way round.
  static float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                               float deltaTime);

  // Angles and periodic values ---------------------------------------------------------------
  /// Shortest signed difference target - current in degrees, in (-180, 180].
  static float DeltaAngle(float current, float target);
  /// t - floor(t / length) * length, clamped to 0..length: t wrapped into [0, length).
  static float Repeat(float t, float length);
  /// Bounces t between 0 and length.
  static float PingPong(float t, float length);

  // Rounding and comparison ------------------------------------------------------------------
  /// +1 for values >= 0 (including -0), -1 below 0 (and for NaN).
  static constexpr float Sign(float f);
  /// Rounds to the nearest integer, halves to the even neighbour: 2.5 -> 2, 3.5 -> 4, -2.5 -> -2.
  static float Round(float f);
  /// The *ToInt forms saturate at the int range; NaN gives 0.
  static int RoundToInt(float f);
  static int FloorToInt(float f);
  static int CeilToInt(float f);
  /// |b - a| < max(1e-6 * max(|a|, |b|), Epsilon * 8).
  static bool Approximately(float a, float b);

  // Elementary functions ---------------------------------------------------------------------
  static float Sin(float f) { return float(std::sin(double(f))); }
  static float Cos(float f) { return float(std::cos(double(f))); }
  static float Tan(float f) { return float(std::tan(double(f))); }
  static float Asin(float f) { return float(std::asin(double(f))); }
  static float Acos(float f) { return float(std::acos(double(f))); }
  static float Atan(float f) { return float(std::atan(double(f))); }
  static float Atan2(float y, float x) { return float(std::atan2(double(y), double(x))); }
  static float Sqrt(float f) { return float(std::sqrt(double(f))); }
  static float Pow(float f, float p) { return float(std::pow(double(f), double(p))); }
  static float Exp(float power) { return float(std::exp(double(power))); }
  /// Natural logarithm; Log(f, base) for another base.
  static float Log(float f) { return float(std::log(double(f))); }
  static float Log(float f, float base) { return float(std::log(double(f)) / std::log(double(base))); }
  static float Log10(float f) { return float(std::log10(double(f))); }
  static float Floor(float f) { return float(std::floor(double(f))); }
  static float Ceil(float f) { return float(std::ceil(double(f))); }
  static constexpr float Abs(float f) { return f < 0 ? -f : (f == 0 ? 0.0f : f); }
  static constexpr int Abs(int v) { return v < 0 ? -v : v; }
  static constexpr float Min(float a, float b) { return a < b ? a : b; }
  static constexpr float Max(float a, float b) { return a > b ? a : b; }
  static constexpr int Min(int a, int b) { return a < b ? a : b; }
  static constexpr int Max(int a, int b) { return a > b ? a : b; }
  /// Smallest / largest of a list; 0 for an empty list.
  static float Min(std::initializer_list<float> values);
  static float Max(std::initializer_list<float> values);

  // Integers ---------------------------------------------------------------------------------
  /// True for 1, 2, 4, ... (false for 0 and negative values).
  static constexpr bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
  /// The power of two nearest to `value` (ties go up: 3 -> 4, 6 -> 8); values below 1 give 1 and
  /// values above 2^30 give 2^30.
  static int ClosestPowerOfTwo(int value);
  /// The smallest power of two >= value (values below 1 give 1, above 2^30 give 2^30).
  static int NextPowerOfTwo(int value);

  // Curves -------------------------------------------------------------------------------------
  /// Cubic Bezier through p0 (t = 0) and p3 (t = 1) with control points p1, p2; t not clamped.
  static float CubicBezier(float p0, float p1, float p2, float p3, float t);
  /// The same per component (include engine/math/vector3.h to call it).
  static Vector3 CubicBezier(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t);
};

// ---------------------------------------------------------------------------------------------

constexpr float Mathf::Clamp(float value, float min, float max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}

constexpr int Mathf::Clamp(int value, int min, int max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}

constexpr float Mathf::Clamp01(float value) {
  if (value < 0.0f) return 0.0f;
  if (value > 1.0f) return 1.0f;
  return value;
}

constexpr float Mathf::Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

constexpr float Mathf::LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

constexpr float Mathf::InverseLerp(float a, float b, float value) {
  return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}

constexpr float Mathf::Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

}  // namespace eng
