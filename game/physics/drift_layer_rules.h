#pragma once
// The decisions of the arcade drift layer that depend only on numbers: which speed loss a step
// applies, the target drift angle the steer input asks for, and the start ramp that eases a fresh
// drift in. The car (car_drift_layer.cpp) applies them to its body.
//
// Units as in the drift record: speeds of the rules in km/h, speed losses in m/s per second,
// angles in degrees, times in seconds of game time.
#include "game/physics/settings/cheat_physics_settings.h"

namespace game {

struct DriftLayerRules {
  /// What one step does to the speed: a loss (m/s per s), or the throttle's push (no loss).
  struct SpeedRule {
    float lossPerSec = 0;
    bool push = false;
  };

  /// In this order: the rear handbrake (rearHandbrakePerSec), braking (brakePerSec), below the cap
  /// without throttle (|throttle| < 0.005: by |drift angle| while drifting, by |steer| while
  /// racing), below the cap with throttle (push), at or above the cap (overspeed loss by |drift
  /// angle| × factor by the km/h over the cap).
  static SpeedRule ChooseSpeedRule(const CheatPhysicsSettings& c, bool drifting, bool rearHandbrake, bool braking,
                                   float throttle, float steer, float speedKmH, float capKmH, float driftAngleDeg);

  /// The throttle push of one step per unit of throttle (m/s²): the power curve for the speed (the
  /// first of low and mid whose maxInput is above it, else high) × the drifting or racing factor.
  static float PushPerThrottle(const CheatPhysicsSettings& c, bool drifting, float speedKmH, float driftAngleDeg,
                               float steer);

  /// The drift angle (degrees) the steer input asks for: −steer × maxDA (steering right gives a
  /// negative target), or with the reversed steer mode the current angle moved against the input,
  /// clamped to ±limit.
  static float TargetDriftAngle(float steer, float maxDA, float curDA, bool reverseSteerInput, float reverseInputDACoef,
                                float reverseInputDADelta, float limit);

  /// The start ramp's factor on the target at game time `time` of a drift that started at
  /// `driftStartTime`: the ramp length comes from the speed and is written into
  /// startDriftingChangeDACoefByTime.maxInput (so the record changes); within it the ramp curve
  /// at the seconds since the start, with its power; after it 1.
  static float StartRampFactor(CheatPhysicsSettings& c, float speedKmH, float time, float driftStartTime);
};

}  // namespace game
