#pragma once
// Math and unit helpers of the vehicle simulation: unit conversions, interpolation, inertia, the
// drift angle, angle differences, one-dimensional solvers and small helper types (running
// average, PID controller, piecewise-linear curve).
//
// Everything is single precision and allocation-free on the per-step paths. The solvers take the
// provider (a function float -> float) as a template parameter, so a lambda is called directly;
// a std::function works as well.
#include <algorithm>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/enum_table.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "game/physics/icopyable.h"

namespace eng {
class GameObject;
class Rigidbody;
class Transform;
}  // namespace eng

namespace game {

class Utils {
 public:
  // Constants ----------------------------------------------------------------------------------
  static constexpr float Epsilon = 0.001f;
  static constexpr float HalfPI = 1.5707964f;
  static constexpr float DoublePI = 6.2831855f;
  static constexpr float OneOverHalfPI = 0.63661975f;
  static constexpr float OneOverDoublePI = 0.15915494f;
  static constexpr float OneOverTwelve = 0.083333336f;
  /// 60 / 2π: rad/s -> rpm.
  static constexpr float RadPerSecToRpmRatio = 9.549296f;
  /// 2π / 60: rpm -> rad/s.
  static constexpr float RpmToRadPerSecRatio = 0.10471976f;

  // Unit conversions and small helpers ---------------------------------------------------------
  /// km/h -> m/s, as a multiplication by 0.2777778 (not a division by 3.6: the two differ in the
  /// last bit for some speeds, and the simulation's numbers depend on the product).
  static float KmPerHToMperSec(float speedInKmPerH) { return speedInKmPerH * 0.2777778f; }
  /// m/s -> km/h.
  static float MperSecToKmPerHour(float speedInMperSec) { return speedInMperSec * 3.6f; }
  static float RpmToRadPerSec(float rpm) { return rpm * RpmToRadPerSecRatio; }
  static float RadPerSecToRpm(float radPerSec) { return radPerSec * RadPerSecToRpmRatio; }
  /// (a + b) * 0.5.
  static float Avg(float a, float b) { return (a + b) * 0.5f; }
  /// a when |a| > |b|, else b (ties give b).
  static float MaxByAbsValue(float a, float b) { return eng::Mathf::Abs(a) > eng::Mathf::Abs(b) ? a : b; }
  /// from + (to - from) * clamp01(sin(clamp01(t) * π/2)): an ease-out.
  static float SinLerp(float from, float to, float t);
  /// from + (to - from) * (clamp(t, -1, 1) * 0.5 + 0.5): t = -1 gives from, t = 1 gives to.
  static float LerpFromMinusOneToOne(float from, float to, float t);
  /// Diagonal inertia (kg·m²) of a solid box of the given size (m) and mass (kg):
  /// (m/12 (y² + z²), m/12 (x² + z²), m/12 (x² + y²)).
  static eng::Vector3 CalculateCubeInertiaTensor(const eng::Vector3& size, float mass);
  /// d = angTo - angFrom in degrees, moved by one turn towards 0 when |d| >= 180 (d - 360 for
  /// d >= 0, d + 360 below): angles within a turn of each other give -180..180, with 180 read as -180.
  static float GetAngleDistance(float angFrom, float angTo);
  /// The same per component (Euler angles).
  static eng::Vector3 GetAngleDistance(const eng::Vector3& angFrom, const eng::Vector3& angTo);
  /// Cubic Hermite interpolation from posFrom (t = 0) to posTo (t = 1), t not clamped, with the
  /// tangents m0 = 0.5 (1 - tension) (Δ + dPosFrom) and m1 = 0.5 (1 - tension) (Δ + dPosTo),
  /// Δ = posTo - posFrom.
  static eng::Vector3 HermiteLerp(const eng::Vector3& posFrom, const eng::Vector3& posTo, const eng::Vector3& dPosFrom,
                                  const eng::Vector3& dPosTo, float t, float tension);

  /// Drift angle in degrees: the signed angle from the body's forward axis to its velocity about
  /// its up axis, positive when the body slides toward its right; 180 when moving straight
  /// backwards; 0 for a speed below 1e-15. The velocity is turned into the body's axes with the
  /// inverse rotation (direction only).
  static float GetDriftAngle(const eng::Quaternion& bodyRotation, const eng::Vector3& velocity);
  /// The same for a transform (0 when there is none).
  static float GetDriftAngle(const eng::Transform* transform, const eng::Vector3& velocity);
  /// The drift angle of a body from its own velocity (0 when there is none).
  static float GetDriftAngle(const eng::Rigidbody* rigidbody);
  /// The velocity a point of the body would have if the body moved with the given velocities:
  /// velocity + angVelocity × (point − the body's world centre of mass). m/s, rad/s, world axes.
  static eng::Vector3 GetPointVelocityFor(const eng::Rigidbody& rigidbody, const eng::Vector3& point,
                                          const eng::Vector3& velocity, const eng::Vector3& angVelocity);

  /// The name of the enumeration value before (or after) the one named `currentValue`, wrapping
  /// around at the ends; the first value's name when no name matches.
  template <eng::TabledEnum E>
  static std::string GetPrevEnumValue(std::string_view currentValue) {
    return StepEnumValue<E>(currentValue, -1);
  }
  template <eng::TabledEnum E>
  static std::string GetNextEnumValue(std::string_view currentValue) {
    return StepEnumValue<E>(currentValue, +1);
  }
  /// Switches off every renderer on an active object and its active descendants; nothing for none.
  static void DisableRenderers(eng::GameObject* go);
  /// A new empty object named `name` under `parent`, at `position` (else the parent's) with
  /// `rotation` (else the parent's), both in world space; returns its transform.
  static eng::Transform* CreateTransform(const std::string& name, eng::Transform* parent,
                                         std::optional<eng::Vector3> position = std::nullopt,
                                         std::optional<eng::Quaternion> rotation = std::nullopt);

  // Solvers --------------------------------------------------------------------------------------
  // Each finds an input at which provider(input) gives requiredValue. outputEpsilon is the width
  // (in input units) at which bisection stops; it must be positive.

  /// Bisection with inputMinBorder at the end where the provider lies below requiredValue and
  /// inputMaxBorder where it lies above (in either numeric order). Also stops when the interval
  /// can no longer be halved in float precision.
  template <class Provider>
  static float BisectionSolve(float requiredValue, float inputMinBorder, float inputMaxBorder, Provider&& provider,
                              float outputEpsilon);
  /// Bisection after ordering the borders by the provider's values at them.
  template <class Provider>
  static float UnidirectionalBisectionSolve(float requiredValue, float inputMinBorder, float inputMaxBorder,
                                            Provider&& provider, float outputEpsilon);
  /// Samples p1, p2 at 33 % and 66 % of the range pick the third to bisect: for f(p1) < f(p2)
  /// (rising) fromInput..p1, p1..p2 or p2..toInput; otherwise (falling) p2..toInput, p1..p2 or
  /// fromInput..p1, each with its low-value end as the min border.
  template <class Provider>
  static float GradientSearch(float requiredValue, float fromInput, float toInput, Provider&& provider,
                              float outputEpsilon);
  /// The same; also sets `error` = provider(result) - requiredValue.
  template <class Provider>
  static float GradientSearch(float requiredValue, float fromInput, float toInput, float& error,
                              Provider&& provider, float outputEpsilon);
  /// Samples initialPointsCount evenly spaced inputs, takes the one whose value is nearest to
  /// requiredValue and interpolates linearly between its two neighbours. Calls the provider
  /// initialPointsCount + 3 times (3 times for fewer than 1 point): the samples in order, then the
  /// lower neighbour, the upper one and the lower one again. outputEpsilon is not used.
  /// When the provider gives the same value at both neighbours and that value is requiredValue
  /// (0 / 0), the result is the best sample itself, the middle of the bracket.
  template <class Provider>
  static float MultipointGradientSearchNearest(float requiredValue, float fromInput, float toInput,
                                               int initialPointsCount, Provider&& provider, float outputEpsilon);
  /// Samples per call of `samples` (at most this many inputs): one search over several evaluated
  /// side by side.
  static constexpr int MultipointSampleBlock = 64;
  /// MultipointGradientSearchNearest with its inputs handed over in blocks:
  /// `samples(inputs, values, count)` writes the provider's value of each of `count` inputs (at most
  /// MultipointSampleBlock, in the order of the scalar search) to `values`; the three bracket
  /// inputs come last as one block. The same result, to the bit, as the scalar search when
  /// `samples` gives what `count` provider calls in that order would.
  template <class Samples>
  static float MultipointGradientSearchNearestInBlocks(float requiredValue, float fromInput, float toInput,
                                                       int initialPointsCount, Samples&& samples);
  /// Splits the range into initialPointsCount + 1 segments, keeps the bracketing segment whose
  /// middle is nearest to outputAttractor and bisects it; none when no segment brackets the value
  /// or initialPointsCount is negative (or above 2147483646).
  template <class Provider>
  static std::optional<float> MultipointGradientSearchExact(float requiredValue, float fromInput, float toInput,
                                                            int initialPointsCount, float outputAttractor,
                                                            Provider&& provider, float outputEpsilon);

  // Arrays -----------------------------------------------------------------------------------------
  /// None for none; otherwise a new array whose element i is source element i's DeepCopy (a null
  /// element stays null).
  template <class T>
    requires std::derived_from<T, ICopyable>
  static std::optional<std::vector<std::unique_ptr<T>>> DeepCopyArray(const std::vector<std::unique_ptr<T>>* source);
  /// The same for an array of values.
  template <class T>
    requires std::derived_from<T, ICopyable> && std::copy_constructible<T>
  static std::optional<std::vector<T>> DeepCopyArray(const std::vector<T>* source);
  /// True when both are the same array; false when only one is none or the lengths differ;
  /// otherwise true when every pair of elements is the same object (for pointer elements; two
  /// nulls count as the same) or both present and equal by their own equality (Equals when the
  /// type has it, else ==).
  template <class E>
  static bool IsArraysContentEqual(const std::vector<E>* array1, const std::vector<E>* array2);

  // Nested helper types --------------------------------------------------------------------------
  class Average;
  class PID;
  class Curve;
  class RearSpeedPerSpeed;
  /// Defined with the game clock (utils_timer.h).
  class Timer;

 private:
  template <eng::TabledEnum E>
  static std::string StepEnumValue(std::string_view currentValue, int step) {
    auto entries = eng::EnumEntries<E>();
    if (entries.empty()) return {};
    int n = int(entries.size());
    for (int i = 0; i < n; ++i)
      if (entries[i].name == currentValue) return std::string(entries[(i + step + n) % n].name);
    return std::string(entries[0].name);
  }
};

/// Running mean over a fixed window of the last `size` values; slots not yet written count as 0,
/// so the mean starts low and reaches the true mean after `size` values.
class Utils::Average {
 public:
  /// A window of `size` slots (at least 1), all 0.
  explicit Average(int size);

  /// Writes the value into the next slot (round robin) and returns the new mean.
  float AddValue(float newValue);
  /// Recomputes the mean: sum of all slots / window size.
  void UpdateAverage();
  float average() const { return m_average; }
  int size() const { return int(m_values.size()); }

 private:
  float m_average = 0.0f;
  int m_current = 0;
  std::vector<float> m_values;
};

/// PID controller whose derivative acts on the measured position, not on the error.
class Utils::PID {
 public:
  PID(float pGain, float iGain, float dGain, float iMin, float iMax);

  /// An error that is not a number counts as 0. The integral accumulates the error, limited to
  /// iMin..iMax (the lower limit is tested first, so it wins if the limits cross); the result is
  /// pGain * error + iGain * integral + dGain * (last position - position).
  float Update(float error, float position);

  float pGain;
  float iGain;
  float dGain;
  float iMin;
  float iMax;

  /// The last position (0 before the first update) and the integral.
  float dState() const { return m_dState; }
  float iState() const { return m_iState; }

 private:
  float m_dState = 0.0f;
  float m_iState = 0.0f;
};

/// Piecewise-linear lookup table over ascending keys; constant beyond the first and last key.
class Utils::Curve {
 public:
  /// (key, value).
  using Point = std::pair<float, float>;

  /// No keys: every lookup gives 0.
  Curve() = default;
  /// Sorts the caller's list in place by key (ascending; keys that are not numbers go last) and
  /// copies keys and values.
  explicit Curve(std::vector<Point>& points);
  explicit Curve(std::vector<Point>&& points) : Curve(points) {}

  /// 0 without keys; the first value at or before the first key, the last value at or after the
  /// last key, else the linear interpolation between the neighbouring keys. A key that compares
  /// with nothing (NaN) logs "Control hit an impossible option" and gives 0.
  float GetValue(float forKey) const;
  /// The largest value; 0 without keys.
  float GetMaxValue() const;

  const std::vector<float>& keys() const { return m_keys; }
  const std::vector<float>& values() const { return m_values; }

 private:
  std::vector<float> m_keys;
  std::vector<float> m_values;
};

class Utils::RearSpeedPerSpeed : public ICopyable {
 public:
  float speed = 0.0f;
  float maxRearSpeed = 0.0f;

  RearSpeedPerSpeed() = default;
  RearSpeedPerSpeed(float speed_, float maxRearSpeed_) : speed(speed_), maxRearSpeed(maxRearSpeed_) {}

  std::unique_ptr<ICopyable> DeepCopy() const override;
  /// Exact on both fields; false for null or another type.
  bool Equals(const ICopyable* other) const;
  bool operator==(const RearSpeedPerSpeed& o) const { return speed == o.speed && maxRearSpeed == o.maxRearSpeed; }

  template <class V>
  static void Fields(V& v) {
    v("speed", &RearSpeedPerSpeed::speed);
    v("maxRearSpeed", &RearSpeedPerSpeed::maxRearSpeed);
  }
};

// ---------------------------------------------------------------------------------------------

// In line: the tyre curves ease every segment with it, hundreds of times a fixed step.
inline float Utils::SinLerp(float from, float to, float t) {
  return from + (to - from) * eng::Mathf::Clamp01(eng::Mathf::Sin(eng::Mathf::Clamp01(t) * HalfPI));
}

template <class Provider>
float Utils::BisectionSolve(float requiredValue, float inputMinBorder, float inputMaxBorder, Provider&& provider,
                            float outputEpsilon) {
  float lo = inputMinBorder;
  float hi = inputMaxBorder;
  if (eng::Mathf::Abs(hi - lo) <= outputEpsilon) return lo;
  for (;;) {
    float mid = (hi + lo) * 0.5f;
    float v = provider(mid);
    // When mid is no longer strictly inside (the ends are neighbouring floats, or not numbers),
    // halving cannot narrow the interval any further: mid is the answer.
    bool narrows = mid != lo && mid != hi && mid == mid;
    if (v > requiredValue) {
      hi = mid;
      if (eng::Mathf::Abs(mid - lo) <= outputEpsilon || !narrows) return mid;
    } else {
      lo = mid;
      if (eng::Mathf::Abs(hi - mid) <= outputEpsilon || !narrows) return mid;
    }
  }
}

template <class Provider>
float Utils::UnidirectionalBisectionSolve(float requiredValue, float inputMinBorder, float inputMaxBorder,
                                          Provider&& provider, float outputEpsilon) {
  float atMin = provider(inputMinBorder);
  float atMax = provider(inputMaxBorder);
  if (atMin > atMax) std::swap(inputMinBorder, inputMaxBorder);
  return BisectionSolve(requiredValue, inputMinBorder, inputMaxBorder, provider, outputEpsilon);
}

template <class Provider>
float Utils::GradientSearch(float requiredValue, float fromInput, float toInput, Provider&& provider,
                            float outputEpsilon) {
  float p1 = fromInput + 0.33f * (toInput - fromInput);
  float p2 = fromInput + 0.66f * (toInput - fromInput);
  float f1 = provider(p1);
  float f2 = provider(p2);
  if (f1 < f2) {
    if (requiredValue < f1) return BisectionSolve(requiredValue, fromInput, p1, provider, outputEpsilon);
    if (requiredValue < f2) return BisectionSolve(requiredValue, p1, p2, provider, outputEpsilon);
    return BisectionSolve(requiredValue, p2, toInput, provider, outputEpsilon);
  }
  // Falling provider: values below f(p2) lie beyond p2, values from f(p1) up lie before p1. The
  // borders go low-value end first, as BisectionSolve expects.
  if (requiredValue < f2) return BisectionSolve(requiredValue, toInput, p2, provider, outputEpsilon);
  if (requiredValue < f1) return BisectionSolve(requiredValue, p2, p1, provider, outputEpsilon);
  return BisectionSolve(requiredValue, p1, fromInput, provider, outputEpsilon);
}

template <class Provider>
float Utils::GradientSearch(float requiredValue, float fromInput, float toInput, float& error, Provider&& provider,
                            float outputEpsilon) {
  float result = GradientSearch(requiredValue, fromInput, toInput, provider, outputEpsilon);
  error = provider(result) - requiredValue;
  return result;
}

template <class Provider>
float Utils::MultipointGradientSearchNearest(float requiredValue, float fromInput, float toInput,
                                             int initialPointsCount, Provider&& provider, float /*outputEpsilon*/) {
  return MultipointGradientSearchNearestInBlocks(
      requiredValue, fromInput, toInput, initialPointsCount,
      [&](const float* inputs, float* values, int count) {
        for (int i = 0; i < count; ++i) values[i] = provider(inputs[i]);
      });
}

template <class Samples>
float Utils::MultipointGradientSearchNearestInBlocks(float requiredValue, float fromInput, float toInput,
                                                     int initialPointsCount, Samples&& samples) {
  float lo = std::min(fromInput, toInput);
  float hi = std::max(fromInput, toInput);
  float step = (hi - lo) / float(std::int64_t(initialPointsCount) + 1);

  int best = 1;
  float bestError = eng::Mathf::Infinity;
  float inputs[MultipointSampleBlock];
  float values[MultipointSampleBlock];
  for (int first = 1; first <= initialPointsCount;) {
    const int count = std::min(MultipointSampleBlock, initialPointsCount - first + 1);
    for (int i = 0; i < count; ++i) inputs[i] = lo + step * float(first + i);
    samples(static_cast<const float*>(inputs), static_cast<float*>(values), count);
    // The block's scan on copies: the best so far lives across the samples call, which left it in
    // memory, a store and reload on every value.
    float blockError = bestError;
    int blockBest = best;
    for (int i = 0; i < count; ++i) {
      float error = eng::Mathf::Abs(requiredValue - values[i]);
      if (error < blockError) {
        blockError = error;
        blockBest = first + i;
      }
    }
    bestError = blockError;
    best = blockBest;
    first += count;
  }
  float a = lo + step * float(best - 1);
  float b = lo + step * float(best + 1);

  // The bracket: the lower neighbour, the upper one and the lower one again, as one block.
  const float bracket[3] = {a, b, a};
  float at[3];
  samples(static_cast<const float*>(bracket), static_cast<float*>(at), 3);
  float numerator = requiredValue - at[0];
  float denominator = at[1] - at[2];
  float fraction = numerator / denominator;
  if (fraction != fraction) fraction = 0.5f;  // 0 / 0: the provider is flat across the bracket
  fraction = eng::Mathf::Clamp01(fraction);
  return a + (b - a) * fraction;
}

template <class Provider>
std::optional<float> Utils::MultipointGradientSearchExact(float requiredValue, float fromInput, float toInput,
                                                          int initialPointsCount, float outputAttractor,
                                                          Provider&& provider, float outputEpsilon) {
  if (initialPointsCount < 0 || initialPointsCount > 2147483646) return std::nullopt;
  float lo = std::min(fromInput, toInput);
  float hi = std::max(fromInput, toInput);
  float step = (hi - lo) / float(std::int64_t(initialPointsCount) + 1);

  bool chosen = false;
  float first = 0.0f, second = 0.0f, chosenMid = 0.0f;
  float previous = provider(lo);
  for (std::int64_t k = 0; k <= initialPointsCount; ++k) {
    float x0 = lo + step * float(k);
    float x1 = lo + step * float(k + 1);
    float next = provider(x1);
    bool brackets = std::min(previous, next) <= requiredValue && requiredValue <= std::max(previous, next);
    if (brackets) {
      float mid = (x0 + x1) * 0.5f;
      if (!chosen || eng::Mathf::Abs(chosenMid - outputAttractor) > eng::Mathf::Abs(mid - outputAttractor)) {
        chosen = true;
        chosenMid = mid;
        // The end with the smaller provider value first.
        if (previous <= next) {
          first = x0;
          second = x1;
        } else {
          first = x1;
          second = x0;
        }
      }
    }
    previous = next;
  }
  if (!chosen) return std::nullopt;
  return BisectionSolve(requiredValue, first, second, provider, outputEpsilon);
}

template <class T>
  requires std::derived_from<T, ICopyable>
std::optional<std::vector<std::unique_ptr<T>>> Utils::DeepCopyArray(const std::vector<std::unique_ptr<T>>* source) {
  if (!source) return std::nullopt;
  std::vector<std::unique_ptr<T>> copy;
  copy.reserve(source->size());
  for (const std::unique_ptr<T>& element : *source) {
    if (!element) {
      copy.emplace_back();
      continue;
    }
    std::unique_ptr<ICopyable> c = element->DeepCopy();
    T* typed = dynamic_cast<T*>(c.get());
    if (typed) c.release();
    copy.emplace_back(typed);
  }
  return copy;
}

template <class T>
  requires std::derived_from<T, ICopyable> && std::copy_constructible<T>
std::optional<std::vector<T>> Utils::DeepCopyArray(const std::vector<T>* source) {
  if (!source) return std::nullopt;
  std::vector<T> copy;
  copy.reserve(source->size());
  for (const T& element : *source) {
    std::unique_ptr<ICopyable> c = element.DeepCopy();
    if (T* typed = dynamic_cast<T*>(c.get())) {
      copy.push_back(std::move(*typed));
    } else {
      copy.push_back(element);
    }
  }
  return copy;
}

namespace detail {

template <class E>
bool ArrayElementsEqual(const E& a, const E& b) {
  if constexpr (requires { a == nullptr; *a; }) {
    if (a == b) return true;  // the same object, or both null
    if (a == nullptr || b == nullptr) return false;
    if constexpr (requires { a->Equals(&*b); }) {
      return a->Equals(&*b);
    } else {
      return *a == *b;
    }
  } else if constexpr (requires { a.Equals(&b); }) {
    return a.Equals(&b);
  } else {
    return a == b;
  }
}

}  // namespace detail

template <class E>
bool Utils::IsArraysContentEqual(const std::vector<E>* array1, const std::vector<E>* array2) {
  if (array1 == array2) return true;
  if (!array1 || !array2) return false;
  if (array1->size() != array2->size()) return false;
  for (std::size_t i = 0; i < array1->size(); ++i)
    if (!detail::ArrayElementsEqual((*array1)[i], (*array2)[i])) return false;
  return true;
}

}  // namespace game
