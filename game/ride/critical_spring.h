#pragma once
// A critically damped spring toward a target, integrated exactly for any step length: from rest it
// never overshoots and is within 2 % of the target after `smoothTime` (natural frequency
// 6 / smoothTime: (1 + 6) e^-6 ≈ 1.7 % left). The caller keeps the velocity between steps.
// Units: the value's own; velocity per second; times in seconds. Pure function.
#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

/// One step of `dt` seconds; `maxSpeed` caps how far the target may pull (value per second).
inline float CriticalSpringStep(float current, float target, float& velocity, float smoothTime, float dt,
                                float maxSpeed = std::numeric_limits<float>::infinity()) {
  if (dt <= 0) return current;
  smoothTime = std::max(smoothTime, 1e-4f);
  const float omega = 6.0f / smoothTime;
  const float maxChange = maxSpeed * smoothTime;
  const float x = std::clamp(current - target, -maxChange, maxChange);
  const float e = std::exp(-omega * dt);
  const float temp = (velocity + omega * x) * dt;
  velocity = (velocity - omega * temp) * e;
  return target + (x + temp) * e;
}

}  // namespace game
