/*
 * Runs a ride against the car mission selected when the controller is built, which sets the time
 * limit and lap count, names the objects to place and supplies the tasks. While riding, updates
 * poll the tasks; the first final result stays in missionState_ and raises the finish event. The
 * finished state then checks once more for tasks decided at the end, shows the result screen and
 * reports a completed mission to the server.
 */
#include "game/ride/missions/ride_mode_car_mission_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/content/db.h"
#include "game/content/track_meta.h"
#include "game/core/extensions_common.h"
#include "game/core/states/states.h"
#include "game/core/time_helper.h"
#include "game/online/connection/server_manager.h"
#include "game/progress/gd_manager.h"
#include "game/core/panel_names.h"
#include "game/ride/ride_neighbours.h"
#include "game/ride/zones/special_zones_checker.h"

namespace game {

// The screens shown here by name.
KV_PANEL_NAMES(kCarMissionScreens, "RideModeCarMissionController", "SingleplayerFinishedPanel");

using DriftState = DriftPointsController::DriftState;

RideModeCarMissionController::RideModeCarMissionController() : RideModeBaseController(RideMode::CAR_MISSION) {
  DI::DependencyInjector::InjectObjectsInto(this);
  // Removing the key first keeps a single handler under it; the lambda holds this, so the
  // destructor must remove it again.
  RideManager::onNewLapStarted.Remove(lapKey());
  RideManager::onNewLapStarted.Add(lapKey(), [this](int lap) { OnNewLapStarted(lap); });
  mission_ = m_gdManager ? m_gdManager->lastSelectedMission : nullptr;
  checker_ = std::make_unique<CarMissionsTasksChecker>(mission_);
  missionState_ = CarMissionTaskState::IN_PROGRESS;
}

RideModeCarMissionController::~RideModeCarMissionController() { RideManager::onNewLapStarted.Remove(lapKey()); }

void RideModeCarMissionController::SetupRideDuration() {
  if (!mission_) {
    RideModeBaseController::SetupRideDuration();
    return;
  }
  // No fallback: a limit of 0 or less leaves the ride untimed.
  rideLeftTime_ = mission_->timeLimit;
  if (m_rideManager) m_rideManager->SetTotalLapsCount(mission_->lapsCount);
}

eng::Routine RideModeCarMissionController::LoadRideModeTemplate(const TrackMeta* track) {
  std::weak_ptr<int> life = lifeToken();
  // The base load runs as its own coroutine, polled once a frame. The controller may be destroyed
  // during a wait, so the life token is tested after each one, before any member is touched.
  auto base = TimeHelper::RunCoroutine(RideModeBaseController::LoadRideModeTemplate(track));
  while (base && !base->done()) {
    co_await eng::NextFrame{};
    if (life.expired()) co_return;
  }
  missionTemplateInstances_.clear();
  if (!mission_) co_return;
  // Copied into the coroutine's frame, so the loop does not depend on mission_ across its waits.
  const std::vector<std::string> paths = mission_->missionPrefabs;
  for (const std::string& path : paths) {
    if (path.empty()) continue;
    co_await eng::NextFrame{};  // the template loads over a frame
    if (life.expired()) co_return;
    eng::GameObject* original = eng::World::current().GetTemplate(path);
    if (!original) {
      eng::Log::Error(ExtensionsCommon::TryFormat("Mission object at {0} is null!", path));
      continue;
    }
    missionTemplateInstances_.emplace_back(eng::World::current().Instantiate(original));
  }
}

void RideModeCarMissionController::OnNewLapStarted(int /*lap*/) {
  RideManager* ride = m_rideManager.get();
  if (!ride) return;
  auto* drift = ride->driftPointsController();
  // Closed before the total is read, so points the drift adds count for the lap just ended. With a
  // previous total of 500 and a new one of 1200, the lap scored 700.
  if (drift && drift->currentDriftState == DriftState::DRIFT) drift->FinishCurrentDrift();
  previousLapDPResult_ = ride->totalRideDP() - previousLapTotalDP_;
  if (m_db && track_) m_db->TrySaveBestDPForTrack(track_->id, previousLapDPResult_);
  previousLapTotalDP_ = ride->totalRideDP();
  if (SpecialZonesChecker* zones = spZonesChecker()) zones->ResetSpecialZones();
}

void RideModeCarMissionController::UpdateState() {
  // Time goes first: if it takes the ride out of riding, the task check below is skipped.
  ProcessRideLeftTime(eng::Time::deltaTime());
  if (m_rideManager && m_rideManager->currentRideState() == RideManager::RideState::riding) CheckMissionTasks();
}

void RideModeCarMissionController::CheckMissionTasks() {
  // A decided mission is not checked again, so a later failure cannot undo a completion. At the
  // finish, a mission still undecided becomes failed.
  if (missionState_ == CarMissionTaskState::IN_PROGRESS && checker_) missionState_ = checker_->CheckTasks();
  RideManager* ride = m_rideManager.get();
  if (!ride) return;
  if (ride->currentRideState() == RideManager::RideState::rideFinished) {
    if (missionState_ == CarMissionTaskState::IN_PROGRESS) missionState_ = CarMissionTaskState::FAILED;
  } else if (missionState_ != CarMissionTaskState::IN_PROGRESS) {
    // Its handler finishes the ride in this frame, so this is raised once.
    ride->FireFinishReachedEvent();
  }
}

void RideModeCarMissionController::OnSetRideFinishedState() {
  eng::Log::Info("OnSetRideFinishedState");
  DelayedMuteMainCarAfterFinish();
  RideManager* ride = m_rideManager.get();
  if (ride) {
    ride->rideDurationFinal = ride->GetRideDuration();
    auto* drift = ride->driftPointsController();
    // Closed before the last check, so the tasks are judged with no drift still running.
    if (drift && drift->currentDriftState == DriftState::DRIFT) drift->FinishCurrentDrift();
  }
  CheckMissionTasks();
  RideNeighbours::screens().Show("SingleplayerFinishedPanel");
  States::HideLoadingScreen();
  if (missionState_ != CarMissionTaskState::COMPLETED || !mission_) return;
  auto request = std::make_shared<ProtocolPayloads::MissionCompleteProxy>();
  request->carId = m_gdManager ? m_gdManager->lastSelectedCarId() : 0;
  request->missionId = mission_->id;
  if (ServerManager* server = m_serverManager.get()) server->protocol().missionCompleteRequest().Request(request);
  else eng::Log::Error("mission_complete_request not sent: no server manager");
}

void RideModeCarMissionController::ClearAll() {
  RideModeBaseController::ClearAll();
  // A lap event raised after cleanup no longer reaches this object, even while it is still alive.
  RideManager::onNewLapStarted.Remove(lapKey());
}

}  // namespace game
