/*
 * Decides the car-mission tasks. Some poll the ride at each check (combo, finish, drift time,
 * speed, points); others gather events between checks (zones, lava, cones). An undecided check
 * returns state_ unchanged, and CheckState stores whatever is returned. The table at the end maps
 * each task type to the class that is built for it.
 */
#include "game/ride/missions/car_mission_tasks.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"
#include "game/ride/missions/car_mission_special_object.h"
#include "game/ride/ride_manager.h"
#include "game/ride/ride_mode_base_controller.h"
#include "game/ride/zones/special_zones_checker.h"

namespace game {
namespace {

using State = CarMissionTaskState;

std::string Describe(std::string_view key) { return LocalizationManager::GetLocale(key); }

template <class... A>
std::string Describe(std::string_view key, const A&... values) {
  return ExtensionsCommon::TryFormat(LocalizationManager::GetLocale(key), values...);
}

/// value / goal; 1 for a goal of 0 or less (reached at once).
float Share(float value, float goal) { return goal > 0 ? value / goal : 1.0f; }

// False without a ride manager, so contacts are then ignored.
bool Riding(RideManager* ride) { return ride && ride->currentRideState() == RideManager::RideState::riding; }

// Null when there is no ride or no drift controller; the combo and drift-time tasks then keep the
// value they read last.
const DriftPointsController::DriftPointsHolder* RunningDrift(RideManager* ride) {
  auto* drift = ride ? ride->driftPointsController() : nullptr;
  return drift ? &drift->activeDP : nullptr;
}

}  // namespace

// ---- ReachComboMultiplayer ----

State CMTReachComboMultiplayerInstance::CheckAndUpdateActualTaskState() {
  // Follows the current multiplier, not the best one. With a goal of 5, a multiplier of 3 gives
  // progress 0.6 and a drop to 1 gives 0.2; the task completes only if a check sees 5 or more.
  if (const auto* dp = RunningDrift(m_rideManager.get())) currentReachedCombo = dp->mult;
  return currentReachedCombo >= float(task_.minComboMultiplier) ? State::COMPLETED : state_;
}
std::string CMTReachComboMultiplayerInstance::GetDescriptionForInRideMode() const {
  return Describe("missions_descr_reach_combo", currentReachedCombo, task_.minComboMultiplier);
}
float CMTReachComboMultiplayerInstance::GetTaskProgress() const {
  return Share(currentReachedCombo, float(task_.minComboMultiplier));
}

// ---- ReachFinish ----

State CMTReachFinishInstance::CheckAndUpdateActualTaskState() {
  RideManager* ride = m_rideManager.get();
  // Nothing is decided before the ride reaches rideFinished. After that only a timeout reported by
  // the ride-mode controller fails the task; without a controller it completes.
  if (!ride || ride->currentRideState() != RideManager::RideState::rideFinished) return state_;
  RideModeBaseController* controller = ride->rideModeController();
  return controller && controller->rideFinishedByTimeout() ? State::FAILED : State::COMPLETED;
}
std::string CMTReachFinishInstance::GetDescriptionForInRideMode() const { return Describe("missions_descr_reach_finish"); }

// ---- ReachClippingZonesInARow ----

State CMTReachClippingZonesInARowInstance::CheckAndUpdateActualTaskState() {
  eng::Log::Error("Not implemented yet!");
  return state_;
}

// ---- ReachClippingZones ----

CMTReachClippingZonesInstance::CMTReachClippingZonesInstance(const MissionTask& task) : BaseCarMissionTaskInstance(task) {
  // The zone checker is looked up when the track has loaded. A task built after that event counts
  // nothing until the next load, so tasks have to be created first.
  RideManager::onTrackLoaded.Remove(key());
  RideManager::onTrackLoaded.Add(key(), [this] { OnTrackLoaded(); });
}

// Both handlers capture this, so both must be gone before the task is.
CMTReachClippingZonesInstance::~CMTReachClippingZonesInstance() {
  RideManager::onTrackLoaded.Remove(key());
  if (checker_) checker_->onEnterSpecialZone.Remove(key());
}

void CMTReachClippingZonesInstance::OnTrackLoaded() {
  // One load is enough: staying registered would add the zone handler again at the next load.
  RideManager::onTrackLoaded.Remove(key());
  RideManager* ride = m_rideManager.get();
  RideModeBaseController* controller = ride ? ride->rideModeController() : nullptr;
  checker_ = controller ? controller->spZonesChecker() : nullptr;  // none without a ride-mode template
  // Counts entries, not distinct zones: two events from the same zone add 2.
  if (checker_) checker_->onEnterSpecialZone.Add(key(), [this](SpecialZoneBase*) { ++spZonesEntered_; });
}

State CMTReachClippingZonesInstance::CheckAndUpdateActualTaskState() {
  return spZonesEntered_ >= task_.minZonesToReach ? State::COMPLETED : state_;
}
std::string CMTReachClippingZonesInstance::GetDescriptionForInRideMode() const {
  return Describe("missions_descr_clipping_zones", spZonesEntered_, task_.minZonesToReach);
}
float CMTReachClippingZonesInstance::GetTaskProgress() const {
  return Share(float(spZonesEntered_), float(task_.minZonesToReach));
}

// ---- ReachDriftTimeInARow ----

State CMTReachDriftTimeInARowInstance::CheckAndUpdateActualTaskState() {
  // The running drift's duration replaces the old value and is not added to it, so two readings of
  // 3 s do not meet a goal of 5 s.
  if (const auto* dp = RunningDrift(m_rideManager.get())) driftDurationSeconds = dp->driftDurationSeconds;
  return driftDurationSeconds >= task_.minDriftTime ? State::COMPLETED : state_;
}
std::string CMTReachDriftTimeInARowInstance::GetDescriptionForInRideMode() const {
  return Describe("missions_descr_reach_drift_time", driftDurationSeconds, task_.minDriftTime);
}
float CMTReachDriftTimeInARowInstance::GetTaskProgress() const { return Share(driftDurationSeconds, task_.minDriftTime); }

// ---- lava and cones ----

CMTSpecialObjectTask::CMTSpecialObjectTask(const MissionTask& task) : BaseCarMissionTaskInstance(task) {
  // One handler serves both events, so it makes no difference whether an object is set up as a
  // trigger or as a solid body; OnTouched sorts by the object's type.
  auto handler = [this](CarMissionSpecialObject* object) { OnSpecialObject(object); };
  CarMissionSpecialObject::onPlayerEnterTrigger.Remove(key());
  CarMissionSpecialObject::onPlayerEnterTrigger.Add(key(), handler);
  CarMissionSpecialObject::onPlayerEnterCollision.Remove(key());
  CarMissionSpecialObject::onPlayerEnterCollision.Add(key(), handler);
}

CMTSpecialObjectTask::~CMTSpecialObjectTask() {
  // Leaves the static events with its ride.
  CarMissionSpecialObject::onPlayerEnterTrigger.Remove(key());
  CarMissionSpecialObject::onPlayerEnterCollision.Remove(key());
}

// Contacts in any ride state other than riding, such as the countdown, count for neither lava nor
// cones.
void CMTSpecialObjectTask::OnSpecialObject(CarMissionSpecialObject* object) {
  if (object && Riding(m_rideManager.get())) OnTouched(object);
}

void CMTAvoidLavaZonesInstance::OnTouched(CarMissionSpecialObject* object) {
  // Written straight into state_ between checks. CheckState returns a decided state first, so a
  // touch of lava outranks the automatic completion at the finish.
  if (object->type == CarMissionSpecialObject::CarMissionSpecialObjectType::LAVA) state_ = State::FAILED;
}
std::string CMTAvoidLavaZonesInstance::GetDescriptionForInRideMode() const {
  return Describe("missions_descr_avoid_lava_zones");
}

void CMTHitConusesInstance::OnTouched(CarMissionSpecialObject* object) {
  if (object->type != CarMissionSpecialObject::CarMissionSpecialObjectType::CONE) return;
  // A cone counts once however often it is struck: hits on A, B and A again leave a count of 2.
  if (std::find(hittedIds_.begin(), hittedIds_.end(), object) != hittedIds_.end()) return;
  hittedIds_.push_back(object);
  hitted_.emplace_back(object);
}
State CMTHitConusesInstance::CheckAndUpdateActualTaskState() {
  return int(hittedIds_.size()) >= task_.minConesToHit ? State::COMPLETED : state_;
}
std::string CMTHitConusesInstance::GetDescriptionForInRideMode() const {
  return Describe("missions_descr_hit_conuses", int(hittedIds_.size()), task_.minConesToHit);
}
float CMTHitConusesInstance::GetTaskProgress() const { return Share(float(hittedIds_.size()), float(task_.minConesToHit)); }

// ---- KeepSpeedMoreThan ----

float CMTKeepSpeedMoreThanInstance::Speed() const {
  RideManager* ride = m_rideManager.get();
  return ride ? ride->GetCurrentSpeedKMpH() : 0.0f;
}

// After the grace period, time below the minimum speed adds up from check to check, and a single
// check at or above the minimum sets it back to 0. With checks at 10.0, 10.5 and 11.0 s, all too
// slow, the last two add 0.5 s each. The task fails once the sum is over MAX_FAIL_TIME; a sum
// equal to it still passes.
State CMTKeepSpeedMoreThanInstance::CheckAndUpdateActualTaskState() {
  RideManager* ride = m_rideManager.get();
  State result = state_;
  const float now = eng::Time::time();
  if (ride && ride->GetRideDuration() > std::chrono::milliseconds(long(GRACE_RIDE_SECONDS * 1000))) {
    if (Speed() >= task_.minSpeedKmPH) {
      failTime = 0;
    } else if (lastCheckTime > 0) {
      failTime += now - lastCheckTime;
      if (failTime > MAX_FAIL_TIME) result = State::FAILED;
    }
  }
  // Stored on every path, also during the grace period; otherwise the first slow check afterwards
  // would count all the time since the last stored one.
  lastCheckTime = now;
  return result;
}
std::string CMTKeepSpeedMoreThanInstance::GetDescriptionForInRideMode() const {
  return Describe("missions_descr_keep_speed", task_.minSpeedKmPH);
}
// The bar shows speed against a fixed 100 km/h, not against the goal: 60 km/h gives 0.6, and 140
// km/h is held at 1.
float CMTKeepSpeedMoreThanInstance::GetTaskProgress() const { return std::clamp(Speed() / 100.0f, 0.0f, 1.0f); }
// Red appears as soon as the speed is down to the minimum, while the task itself may still be in
// progress.
eng::Color CMTKeepSpeedMoreThanInstance::GetProgressColor() const {
  return state_ == State::FAILED || Speed() <= task_.minSpeedKmPH ? eng::Color(1, 0, 0, 1) : eng::Color(0, 1, 0, 1);
}

// ---- ReachDriftPoints ----

State CMTReachDriftPointsInstance::CheckAndUpdateActualTaskState() {
  RideManager* ride = m_rideManager.get();
  if (!ride) return state_;
  // Either total is enough. The GUI total is the one in the row's text and bar, so a row that
  // shows the goal as reached also completes.
  return ride->totalRideDP() >= task_.minDriftPoints || ride->totalRideDPForGUI() >= task_.minDriftPoints
             ? State::COMPLETED
             : state_;
}
std::string CMTReachDriftPointsInstance::GetDescriptionForInRideMode() const {
  RideManager* ride = m_rideManager.get();
  return Describe("missions_descr_reach_drift_points", ride ? ride->totalRideDPForGUI() : 0, task_.minDriftPoints);
}
float CMTReachDriftPointsInstance::GetTaskProgress() const {
  RideManager* ride = m_rideManager.get();
  return Share(float(ride ? ride->totalRideDPForGUI() : 0), float(task_.minDriftPoints));
}

// ---- the factory ----

namespace {

// Pairs a type with a plain function pointer, which lets the table below be constexpr.
struct TaskRow {
  MissionTaskType type;
  std::unique_ptr<BaseCarMissionTaskInstance> (*make)(const MissionTask&);
};

// Gives every task class the same signature; the base class's virtual destructor makes deletion
// through the returned pointer correct.
template <class T>
std::unique_ptr<BaseCarMissionTaskInstance> Make(const MissionTask& task) {
  return std::make_unique<T>(task);
}

// A new task type needs a row here, or it falls through to the base task.
constexpr TaskRow kTasks[] = {
    {MissionTaskType::ReachComboMultiplayer, &Make<CMTReachComboMultiplayerInstance>},
    {MissionTaskType::ReachFinish, &Make<CMTReachFinishInstance>},
    {MissionTaskType::ReachClippingZonesInARow, &Make<CMTReachClippingZonesInARowInstance>},
    {MissionTaskType::ReachClippingZones, &Make<CMTReachClippingZonesInstance>},
    {MissionTaskType::ReachDriftTimeInARow, &Make<CMTReachDriftTimeInARowInstance>},
    {MissionTaskType::AvoidLavaZones, &Make<CMTAvoidLavaZonesInstance>},
    {MissionTaskType::HitConuses, &Make<CMTHitConusesInstance>},
    {MissionTaskType::KeepSpeedMoreThan, &Make<CMTKeepSpeedMoreThanInstance>},
    {MissionTaskType::ReachDriftPoints, &Make<CMTReachDriftPointsInstance>},
};

}  // namespace

// The result is never null. A type without a row is logged and gets the base task, which stays in
// progress, so a mission containing it keeps an undecided task.
std::unique_ptr<BaseCarMissionTaskInstance> CarMissionTaskInstanceFabric::CreateTaskInstance(const MissionTask& task) {
  for (const TaskRow& row : kTasks)
    if (row.type == task.type) return row.make(task);
  // A value outside the enum's names gives an empty string, and the message then shows its number.
  std::string_view name = eng::EnumToString(task.type);
  eng::Log::Error("Cant find instance for task type = " +
                  (name.empty() ? std::to_string(int(task.type)) : std::string(name)));
  return std::make_unique<BaseCarMissionTaskInstance>(task);
}

}  // namespace game
