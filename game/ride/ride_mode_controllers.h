#pragma once
// The single-player ride modes. Time attack, drift, drift knockout and training add nothing to the
// base: they differ through the track's and the mode's data. Drift king scores each lap before the
// last: at each new lap it ends a running drift, offers the lap's points to the track's best
// score store and makes the zones available again; the last lap ends the ride and is not saved
// here. A training ride is a ride of the selected mode with the training flag set, never made by
// the factory.
#include "game/ride/ride_mode_base_controller.h"

namespace game {

class RideModeRaceController final : public RideModeBaseController {
 public:
  RideModeRaceController() : RideModeBaseController(RideMode::TIME_ATTACK) {}
};

class RideModeDriftController final : public RideModeBaseController {
 public:
  RideModeDriftController() : RideModeBaseController(RideMode::DRIFT) {}
};

class RideModeDriftKnockoutController final : public RideModeBaseController {
 public:
  RideModeDriftKnockoutController() : RideModeBaseController(RideMode::DRIFT_KNOCKOUT) {}
};

class RideModeTrainingController final : public RideModeBaseController {
 public:
  explicit RideModeTrainingController(RideMode mode) : RideModeBaseController(mode) {}
};

class RideModeDriftKingController final : public RideModeBaseController {
 public:
  RideModeDriftKingController();
  ~RideModeDriftKingController() override;
  /// totalRideDP when the last lap ended.
  int previousLapTotalDP() const { return previousLapTotalDP_; }
  /// Points of the last completed lap.
  int previousLapDPResult() const { return previousLapDPResult_; }
  void ClearAll() override;

 private:
  void OnNewLapStarted(int lap);
  eng::HandlerKey lapKey() const { return eng::HandlerKey::Of(3, this); }
  int previousLapTotalDP_ = 0;
  int previousLapDPResult_ = 0;
};

}  // namespace game
