#pragma once
// Stand-in of the drift scorer until drift scoring is built: the ride totals and the running drift
// the ride lifecycle reads and ends. Nothing scores here; tests and the finish set the values.
#include "game/ride/ride_neighbours.h"

namespace game {

class StandInDriftPointsController {
 public:
  enum class DriftState { NONE = 0, PREDRIFT = 1, DRIFT = 2 };
  struct DriftPointsHolder {
    float DP = 0;      ///< points of the running drift
    float mult = 1;    ///< combo multiplier
  };

  /// Points of the finished drifts.
  int totalRideDP = 0;
  DriftPointsHolder activeDP;
  DriftState currentDriftState = DriftState::NONE;
  int updates = 0;
  int finishCalls = 0;
  bool cleared = false;

  /// Ends the running drift in any state: its points truncated toward zero join the total.
  void FinishCurrentDrift();
  void IncreaseDriftComboMultiplayer(float value);
  /// Once per frame from the ride manager.
  void UpdateState() { ++updates; }
  void ClearAll() { cleared = true; }
};

}  // namespace game
