/*
 * Builds the default drift tuning: the scalar fields keep their in-class values, and only the
 * three factor curves are given keys.
 */
#include "game/ride/scoring/drift_points_params.h"

namespace game {

DriftPointsParamsHolder DriftPointsParamsHolder::RideSceneDefaults() {
  DriftPointsParamsHolder p;
  p.dpSpeedCoefByVehicleSpeedValue = eng::AnimationCurve({{30, 0.5f}, {80, 1}, {150, 2}});
  p.dpSpeedCoefByDriftAngleValue = eng::AnimationCurve({{10, 0.5f}, {30, 1}, {60, 1.5f}, {120, 1}});
  p.dpMultSpeedCoefByMultValue = eng::AnimationCurve({{1, 1}, {3, 1}, {6, 0}});
  return p;
}

}  // namespace game
