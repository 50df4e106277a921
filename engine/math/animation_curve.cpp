/*
 * Evaluates a curve made of cubic Hermite segments between keyframes. Everything rests on keys_
 * holding strictly increasing times without NaN: SetKeys establishes this, AddKey and MoveKey
 * preserve it, and Evaluate's binary search and division by the segment length depend on it. The
 * factory functions build their keys and pass through the same constructor.
 */
#include "engine/math/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace eng {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
  // NaN times go first, because they compare false with everything and would break the sort's
  // ordering.
  keys.erase(std::remove_if(keys.begin(), keys.end(), [](const Keyframe& k) { return std::isnan(k.time); }),
             keys.end());
  // Stable, so that of several keys at one time the first given survives the unique step.
  std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  keys.erase(std::unique(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; }),
             keys.end());
  keys_ = std::move(keys);
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (std::isnan(time)) return time;
  const Keyframe& first = keys_.front();
  const Keyframe& last = keys_.back();
  // These two returns also cover a single key, and they ensure that the search below finds a key
  // with another before it.
  if (time <= first.time) return first.value;
  if (time >= last.time) return last.value;

  // The segment [k0, k1) that holds `time`.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& k1 = *next;
  const Keyframe& k0 = *(next - 1);

  float dt = k1.time - k0.time;
  // A tangent that is not finite makes a step: the left value holds until the next key's time.
  if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
  float s = (time - k0.time) / dt;
  // Tangents are slopes per unit of time; times dt they fit s, which runs 0..1.
  float m0 = k0.outTangent * dt;
  float m1 = k1.inTangent * dt;
  float s2 = s * s;
  float s3 = s2 * s;
  // With values 0 and 1 and flat tangents, s = 0.25 gives h01 = 0.15625.
  float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  float h10 = s3 - 2.0f * s2 + s;
  float h01 = -2.0f * s3 + 3.0f * s2;
  float h11 = s3 - s2;
  return h00 * k0.value + h10 * m0 + h01 * k1.value + h11 * m1;
}

// Returns the new key's index, or -1 if its time is NaN or already taken.
int AnimationCurve::AddKey(const Keyframe& key) {
  if (std::isnan(key.time)) return -1;
  auto pos = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                              [](const Keyframe& k, float t) { return k.time < t; });
  if (pos != keys_.end() && pos->time == key.time) return -1;
  pos = keys_.insert(pos, key);
  return int(pos - keys_.begin());
}

// If another key has the new time, the moved key keeps its old time but takes the new value and
// tangents. The index can change: with keys at 0, 1 and 2, moving the first to 3 returns 2.
int AnimationCurve::MoveKey(int index, const Keyframe& key) {
  if (index < 0 || index >= length()) return -1;
  Keyframe moved = key;
  for (int i = 0; i < length(); ++i) {
    if (i != index && keys_[std::size_t(i)].time == key.time) {
      moved.time = keys_[std::size_t(index)].time;
      break;
    }
  }
  if (std::isnan(moved.time)) moved.time = keys_[std::size_t(index)].time;
  keys_.erase(keys_.begin() + index);
  return AddKey(moved);
}

void AnimationCurve::RemoveKey(int index) {
  if (index < 0 || index >= length()) return;
  keys_.erase(keys_.begin() + index);
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  // Equal times would divide by zero.
  if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
  float tangent = (valueEnd - valueStart) / (timeEnd - timeStart);
  return AnimationCurve(
      {Keyframe(timeStart, valueStart, tangent, tangent), Keyframe(timeEnd, valueEnd, tangent, tangent)});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
  return AnimationCurve({Keyframe(timeStart, value), Keyframe(timeEnd, value)});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  // With equal times SetKeys keeps only the first key, so the curve is valueStart throughout.
  return AnimationCurve({Keyframe(timeStart, valueStart), Keyframe(timeEnd, valueEnd)});
}

}  // namespace eng
