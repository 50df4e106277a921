#pragma once
// Tuning of drift scoring, set on the ride scene's ride manager and handed to the scorer.
// Units: seconds, points per second, km/h (speed curve), degrees (angle curve).
#include "engine/math/animation_curve.h"

namespace game {

struct DriftPointsParamsHolder {
  float preDriftDelay = 0.3f;         ///< s of permitted drifting before a drift starts
  float driftEndDelay = 1;            ///< s without permitted drifting before a drift ends
  float driftPointsPerSecond = 10;    ///< base points per second
  /// Factor by car speed (km/h).
  eng::AnimationCurve dpSpeedCoefByVehicleSpeedValue;
  /// Factor by absolute drift angle (degrees).
  eng::AnimationCurve dpSpeedCoefByDriftAngleValue;
  float driftPointsMultIncrementPeriod = 1;  ///< s of game time between combo steps
  float driftPointsMultIncrementValue = 0.2f;  ///< largest combo step
  /// Share (clamped to 0..1) of the combo step by the current multiplier.
  eng::AnimationCurve dpMultSpeedCoefByMultValue;
  /// Combo budget of one drift zone (the zones use their own 2.0; kept for the scene's record).
  float wholeZoneMultIncrement = 2;

  /// The ride scene's curves: points grow with speed from 30 to 150 km/h and with the angle up
  /// to 60 degrees; the combo grows in full steps up to x3, then slower, not beyond x6.
  static DriftPointsParamsHolder RideSceneDefaults();
};

}  // namespace game
