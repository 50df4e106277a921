/*
 * Looks up the drift layer's curves by magnitude and blends the speed cap from the drift angle.
 * ApplyBonus is the one writer here, and its two fields reach GetMaxCheatSpeed only when a caller
 * passes them as arguments.
 */
#include "game/physics/settings/cheat_physics_settings.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace game {

float CheatPhysicsSettings::GetMaxCheatSpeed(float curDA, float maxDA, float maxSpeedForward) const {
  // A zero maxDA would divide by zero, so it yields the full forward cap. With 85 degrees, 120 and
  // 50 km/h, an angle of 42.5 gives t = 0.5 and a cap of 85.
  const float t = maxDA == 0 ? 0.0f : eng::Mathf::Clamp01(std::fabs(curDA) / maxDA);
  return maxCheatSpeedMaxDA + (maxSpeedForward - maxCheatSpeedMaxDA) * (1 - t);
}

float CheatPhysicsSettings::GetVelocitySteerSpeedBySpeed(float speed) const {
  const Interpolator4Points& curve =
      speed < velocitySteerSpeedBySpeedLow.maxInput ? velocitySteerSpeedBySpeedLow : velocitySteerSpeedBySpeedHigh;
  return curve.Calculate(std::fabs(speed));
}

float CheatPhysicsSettings::GetVelocitySteerSpeedCoefByDA(float curDA) const {
  return velocitySteerSpeedCoefByDA.Calculate(std::fabs(curDA));
}

float CheatPhysicsSettings::GetVelocitySteerSpeedCoefBySteer(float steer) const {
  return velocitySteerSpeedCoefBySteer.Calculate(std::fabs(steer));
}

float CheatPhysicsSettings::GetBodySteerSpeedBySpeed(float speed) const {
  return bodySteerSpeedBySpeed.Calculate(std::fabs(speed));
}

float CheatPhysicsSettings::GetMaxStepDeltaDA(float deltaDA) const {
  return maxStepDeltaDAByDeltaDA.Calculate(std::fabs(deltaDA));
}

float CheatPhysicsSettings::GetYAngleSpeedDeltaByDeltaDA(float deltaDA) const {
  const float value = yAngleSpeedDeltaByDeltaDA.Calculate(std::fabs(deltaDA));
  // The curve saw only the magnitude, so the sign is restored here.
  return deltaDA < 0 ? -value : value;
}

float CheatPhysicsSettings::GetRotationCoefWhenRacingTotal(float speedKmPHBefore) const {
  const float s = std::fabs(speedKmPHBefore);
  float coef = rotationCoefWhenRacing * rotationCoefWhenRacingBySpeedLow.Calculate(s);
  // The addition is not scaled by rotationCoefWhenRacing: at the defaults, 30 km/h takes 14 off.
  if (s > rotationCoefWhenRacingBySpeedLow.maxInput)
    coef += (s - rotationCoefWhenRacingBySpeedLow.maxInput) * rotationCoefAdditionByOverspeed;
  return coef;
}

void CheatPhysicsSettings::ApplyBonus(float maxCheatDABonus, float maxCheatSpeedForwardBonus) {
  // Repeated calls accumulate.
  maxCheatDA += maxCheatDABonus;
  maxCheatSpeedForward += maxCheatSpeedForwardBonus;
}

}  // namespace game
