/*
 * Picks and evaluates curves of the drift record for a single step, without keeping state between
 * calls. ChooseSpeedRule yields either a loss or a push, and PushPerThrottle gives the size of
 * that push. TargetDriftAngle and StartRampFactor supply the angle side. Only StartRampFactor
 * writes to the record it is given.
 */
#include "game/physics/drift_layer_rules.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"

namespace game {

DriftLayerRules::SpeedRule DriftLayerRules::ChooseSpeedRule(const CheatPhysicsSettings& c, bool drifting,
                                                            bool rearHandbrake, bool braking, float throttle,
                                                            float steer, float speedKmH, float capKmH,
                                                            float driftAngleDeg) {
  if (rearHandbrake) return {c.rearHandbrakePerSec, false};
  if (braking) return {c.brakePerSec, false};
  if (speedKmH < capKmH) {
    if (std::fabs(throttle) < 0.005f)
      return {drifting ? c.noThrottleBrakePerSecByDA.Calculate(std::fabs(driftAngleDeg))
                       : c.noThrottleBrakePerSecBySteer.Calculate(std::fabs(steer)),
              false};
    return {0, true};
  }
  // Reached at exactly the cap too, whatever the throttle. At 130 km/h with a cap of 120 the
  // second curve is read at 10.
  return {c.overspeedBrakePerSecDuringThrottleByDA.Calculate(std::fabs(driftAngleDeg)) *
              c.overspeedBrakeCoefCoefByOverspeed.Calculate(speedKmH - capKmH),
          false};
}

float DriftLayerRules::PushPerThrottle(const CheatPhysicsSettings& c, bool drifting, float speedKmH,
                                       float driftAngleDeg, float steer) {
  // The comparisons are strict: if low ends at 60 and mid at 120, a speed of 60 uses mid and 120
  // uses high.
  const Interpolator4Points& power = c.lowSpeedPower.maxInput > speedKmH   ? c.lowSpeedPower
                                     : c.midSpeedPower.maxInput > speedKmH ? c.midSpeedPower
                                                                           : c.hiSpeedPower;
  const float factor = drifting ? c.throttleCoefByDAWhenDrifting.Calculate(std::fabs(driftAngleDeg))
                                : c.throttleCoefBySteerWhenRacing.Calculate(std::fabs(steer));
  return power.Calculate(speedKmH) * factor;
}

float DriftLayerRules::TargetDriftAngle(float steer, float maxDA, float curDA, bool reverseSteerInput,
                                        float reverseInputDACoef, float reverseInputDADelta, float limit) {
  if (!reverseSteerInput) return -steer * maxDA;
  // With curDA 20, steer 0.5, coefficient 0.5 and delta 5, this gives 5, and the branch above 15
  // degrees adds min(10, 5) for 10. With curDA 10 it gives -5, and the other branch subtracts 5
  // for -10.
  float o = curDA - 30 * steer;
  if (std::fabs(curDA) > 15) {
    o += eng::Mathf::Sign(curDA) * std::min(std::fabs(curDA * reverseInputDACoef), reverseInputDADelta);
  } else {
    o -= curDA * reverseInputDACoef;
  }
  return eng::Mathf::Clamp(o, -limit, limit);
}

float DriftLayerRules::StartRampFactor(CheatPhysicsSettings& c, float speedKmH, float time, float driftStartTime) {
  const float length = c.startDriftingChangeDACoefDurationBySpeed.Calculate(speedKmH);
  // The curve's range must be set before it is evaluated below, since the length varies with
  // speed.
  c.startDriftingChangeDACoefByTime.maxInput = length;
  // A length of zero returns 1 at once, so the curve is not read over an empty range.
  if (!(time < driftStartTime + length)) return 1;
  return c.startDriftingChangeDACoefByTime.CalculateWithPower(time - driftStartTime,
                                                              c.startDriftingChangeDACoefByTimePower);
}

}  // namespace game
