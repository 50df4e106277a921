/*
 * Ending a drift adds its points, without the combo multiplier, to the ride total and resets the
 * running drift.
 */
#include "game/ride/stand_ins/drift_points_stand_in.h"

namespace game {

void StandInDriftPointsController::FinishCurrentDrift() {
  ++finishCalls;
  currentDriftState = DriftState::NONE;
  totalRideDP += static_cast<int>(activeDP.DP);
  activeDP = {};
}

void StandInDriftPointsController::IncreaseDriftComboMultiplayer(float value) {
  if (currentDriftState == DriftState::DRIFT) activeDP.mult += value;
}

}  // namespace game
