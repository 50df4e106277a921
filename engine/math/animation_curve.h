#pragma once
// A curve of keyframes evaluated by cubic Hermite interpolation between neighbouring keys.
//
// Between keys k0 and k1 (times t0 < t1) the value at time t, with s = (t - t0) / (t1 - t0), is
//   h00(s) * k0.value + h10(s) * k0.outTangent * (t1 - t0) + h01(s) * k1.value + h11(s) * k1.inTangent * (t1 - t0)
// with h00 = 2s³ - 3s² + 1, h10 = s³ - 2s² + s, h01 = -2s³ + 3s², h11 = s³ - s² (tangents are
// slopes in value per unit time). An infinite tangent on either side makes the segment a step
// that holds k0.value until t1. Before the first key the curve is the first value, after the last
// key the last value; an empty curve is 0 everywhere.
#include <vector>

namespace eng {

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;   ///< slope arriving at the key (value per unit time)
  float outTangent = 0.0f;  ///< slope leaving the key (value per unit time)

  constexpr Keyframe() = default;
  constexpr Keyframe(float time_, float value_) : time(time_), value(value_) {}
  constexpr Keyframe(float time_, float value_, float inTangent_, float outTangent_)
      : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  /// Keys are sorted by time; of keys with equal times only the first is kept.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  float Evaluate(float time) const;

  /// Inserts the key in time order; returns its index, or -1 when a key already has that time
  /// (or the time is not a number).
  int AddKey(const Keyframe& key);
  /// AddKey with zero tangents.
  int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
  /// Replaces key `index` by `key` and re-sorts; returns the key's new index. When another key
  /// already has key.time, the moved key keeps the old key's time. -1 for an invalid index.
  int MoveKey(int index, const Keyframe& key);
  /// Removes key `index`; an invalid index does nothing.
  void RemoveKey(int index);

  const std::vector<Keyframe>& keys() const { return keys_; }
  /// Replaces all keys (sorted, duplicates of a time dropped as in the constructor).
  void SetKeys(std::vector<Keyframe> keys);
  int length() const { return int(keys_.size()); }
  const Keyframe& operator[](int index) const { return keys_.at(std::size_t(index)); }

  /// A straight line from (timeStart, valueStart) to (timeEnd, valueEnd).
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  /// A constant value between the two times.
  static AnimationCurve Constant(float timeStart, float timeEnd, float value);
  /// An S-curve with flat ends from (timeStart, valueStart) to (timeEnd, valueEnd).
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace eng
