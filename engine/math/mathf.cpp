#include "engine/math/mathf.h"

#include <climits>

#include "engine/math/vector3.h"

namespace eng {
namespace {

// Converts an integral-valued float to int, saturating at the int range; NaN gives 0.
int SaturatingToInt(float f) {
  if (f != f) return 0;
  if (f >= 2147483648.0f) return INT_MAX;
  if (f < -2147483648.0f) return INT_MIN;
  return int(f);
}

}  // namespace

float Mathf::LerpAngle(float a, float b, float t) {
  float delta = Repeat(b - a, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return a + delta * Clamp01(t);
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
  if (Abs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
  float deltaAngle = DeltaAngle(current, target);
  if (-maxDelta < deltaAngle && deltaAngle < maxDelta) return target;
  target = current + deltaAngle;
  return MoveTowards(current, target, maxDelta);
}

float Mathf::SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

// The critically damped spring approximation of Game Programming Gems 4 (chapter 1.10): the
// exact exponential decay exp(-omega * dt) is replaced by its cubic Pade-like approximation, which
// is stable for any step. The change is capped so the speed stays below maxSpeed, and a step that
// would carry the value past the target stops on the target with zero velocity.
float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
  smoothTime = Max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;

  float x = omega * deltaTime;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTo = target;

  float maxChange = maxSpeed * smoothTime;
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;

  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;

  // No overshoot: when the output lies at or beyond the target, stop on the target.
  if ((originalTo - current > 0.0f) == (output > originalTo)) {
    output = originalTo;
    // (output - originalTo) / deltaTime is 0 for a real step; a zero step must not turn the
    // velocity into NaN (0 / 0).
    velocity = deltaTime > 0.0f ? (output - originalTo) / deltaTime : 0.0f;
  }
  return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                             float deltaTime) {
  target = current + DeltaAngle(current, target);
  return SmoothDamp(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

float Mathf::DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

float Mathf::Repeat(float t, float length) { return Clamp(t - Floor(t / length) * length, 0.0f, length); }

float Mathf::PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  return length - Abs(t - length);
}

float Mathf::Round(float f) {
  // Exact in double: a float and its floor differ by an exactly representable fraction.
  double d = double(f);
  if (!std::isfinite(d)) return f;
  double lower = std::floor(d);
  double frac = d - lower;
  double r;
  if (frac < 0.5) {
    r = lower;
  } else if (frac > 0.5) {
    r = lower + 1.0;
  } else {
    r = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
  }
  if (r == 0.0) r = std::copysign(0.0, d);
  return float(r);
}

int Mathf::RoundToInt(float f) { return SaturatingToInt(Round(f)); }
int Mathf::FloorToInt(float f) { return SaturatingToInt(Floor(f)); }
int Mathf::CeilToInt(float f) { return SaturatingToInt(Ceil(f)); }

bool Mathf::Approximately(float a, float b) {
  return Abs(b - a) < Max(0.000001f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
}

float Mathf::Min(std::initializer_list<float> values) {
  if (values.size() == 0) return 0.0f;
  float m = *values.begin();
  for (float v : values)
    if (v < m) m = v;
  return m;
}

float Mathf::Max(std::initializer_list<float> values) {
  if (values.size() == 0) return 0.0f;
  float m = *values.begin();
  for (float v : values)
    if (v > m) m = v;
  return m;
}

int Mathf::NextPowerOfTwo(int value) {
  if (value <= 1) return 1;
  if (value > (1 << 30)) return 1 << 30;
  unsigned v = unsigned(value) - 1u;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return int(v + 1u);
}

int Mathf::ClosestPowerOfTwo(int value) {
  if (value <= 1) return 1;
  if (value >= (1 << 30)) return 1 << 30;
  int next = NextPowerOfTwo(value);
  int prev = next >> 1;
  return (value - prev < next - value) ? prev : next;
}

float Mathf::CubicBezier(float p0, float p1, float p2, float p3, float t) {
  float u = 1.0f - t;
  return u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
}

Vector3 Mathf::CubicBezier(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t) {
  return Vector3(CubicBezier(p0.x, p1.x, p2.x, p3.x, t), CubicBezier(p0.y, p1.y, p2.y, p3.y, t),
                 CubicBezier(p0.z, p1.z, p2.z, p3.z, t));
}

}  // namespace eng
