/*
 * Picks the controller object for a ride mode and gives the drift king mode its scoring per lap.
 * The factory compares the mode with a constant table of makers, falls back to the base class and
 * applies the collision setup before handing the object over. The drift king controller listens to
 * the static new-lap event from its construction until ClearAll or its destructor, and turns the
 * ride's running total into points for each lap.
 */
#include "game/ride/ride_mode_controllers.h"

#include <functional>

#include "game/content/db.h"
#include "game/content/track_meta.h"
#include "game/ride/ride_mode_multiplayer_controllers.h"
#include "game/ride/ride_mode_tutorial_controller.h"
#include "game/ride/missions/ride_mode_car_mission_controller.h"
#include "game/ride/zones/special_zones_checker.h"

namespace game {
namespace {

struct ControllerRow {
  RideMode mode;
  std::unique_ptr<RideModeBaseController> (*make)();
};

template <class T>
std::unique_ptr<RideModeBaseController> Make() {
  return std::make_unique<T>();
}

// The modes with a controller of their own.
constexpr ControllerRow kControllers[] = {
    {RideMode::TIME_ATTACK, &Make<RideModeRaceController>},
    {RideMode::DRIFT, &Make<RideModeDriftController>},
    {RideMode::DRIFT_KING, &Make<RideModeDriftKingController>},
    {RideMode::DRIFT_KNOCKOUT, &Make<RideModeDriftKnockoutController>},
    {RideMode::MULTIPLAYER_DRIFT_KING, &Make<RideModeMultiplayerDriftKingController>},
    {RideMode::MULTIPLAYER_FREEROAM, &Make<RideModeMultiplayerFreeroamController>},
    {RideMode::GRIND, &Make<RideModeGrindController>},
    {RideMode::TUTORIAL, &Make<RideModeTutorialController>},
    {RideMode::CAR_MISSION, &Make<RideModeCarMissionController>},
};

}  // namespace

std::unique_ptr<RideModeBaseController> RideModeBaseController::CreateRideModeController(RideMode mode) {
  std::unique_ptr<RideModeBaseController> controller;
  for (const ControllerRow& row : kControllers)
    if (row.mode == mode) controller = row.make();
  // The fallback passes the mode on, so the object still reports the value it was asked for.
  if (!controller) controller = std::make_unique<RideModeBaseController>(mode);
  controller->SetupCarsCollision();  // as the mode has it, once the object is complete
  return controller;
}

RideModeDriftKingController::RideModeDriftKingController() : RideModeBaseController(RideMode::DRIFT_KING) {
  RideManager::onNewLapStarted.Remove(lapKey());
  RideManager::onNewLapStarted.Add(lapKey(), [this](int lap) { OnNewLapStarted(lap); });
}

// The event is static and its handler holds a bare pointer to this object, so the handler must not
// outlive it.
RideModeDriftKingController::~RideModeDriftKingController() { RideManager::onNewLapStarted.Remove(lapKey()); }

void RideModeDriftKingController::OnNewLapStarted(int /*lap*/) {
  RideManager* ride = m_rideManager.get();
  if (!ride) return;
  auto* drift = ride->driftPointsController();
  if (drift && drift->currentDriftState == RideManager::DriftPointsController::DriftState::DRIFT)
    drift->FinishCurrentDrift();
  // The lap's points are the growth of the ride total since the previous lap. Totals of 1500 and
  // then 4000 at two lap starts give results of 1500 and 2500. The running drift is ended first so
  // that it belongs to the lap that is closing.
  previousLapDPResult_ = ride->totalRideDP() - previousLapTotalDP_;
  if (m_db && track_) m_db->TrySaveBestDPForTrack(track_->id, previousLapDPResult_);
  previousLapTotalDP_ = ride->totalRideDP();
  if (SpecialZonesChecker* zones = spZonesChecker()) zones->ResetSpecialZones();
}

void RideModeDriftKingController::ClearAll() {
  RideModeBaseController::ClearAll();
  RideManager::onNewLapStarted.Remove(lapKey());
}

}  // namespace game
