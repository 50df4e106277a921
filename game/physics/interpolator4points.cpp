/*
 * Both calculations share one clamped input and differ only in whether it is bent by a power
 * before the output blend.
 */
#include "game/physics/interpolator4points.h"

#include "engine/math/mathf.h"

namespace game {

using eng::Mathf;

float Interpolator4Points::NormalisedInput(float x) const {
  float t = minInput == maxInput ? 0.0f : (x - minInput) / (maxInput - minInput);
  return Mathf::Clamp01(t);
}

float Interpolator4Points::Calculate(float x) const {
  float t = NormalisedInput(x);
  return minOutput + (maxOutput - minOutput) * t;
}

float Interpolator4Points::CalculateWithPower(float x, float power) const {
  float t = NormalisedInput(x);
  // With power 2, an input of 0.5 becomes 0.25; a negative power can exceed 1, hence the second
  // clamp.
  t = Mathf::Clamp01(Mathf::Pow(t, power));
  return minOutput + (maxOutput - minOutput) * t;
}

}  // namespace game
