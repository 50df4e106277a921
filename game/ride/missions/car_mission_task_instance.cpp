/*
 * Keeps the state of one car-mission task and decides when its own check may run. CheckState is
 * the entry point; task types plug in through CheckAndUpdateActualTaskState, whose result becomes
 * the new state. Text and colours for display are derived from that state.
 */
#include "game/ride/missions/car_mission_task_instance.h"

#include "engine/core/log.h"
#include "game/ride/ride_manager.h"

namespace game {

BaseCarMissionTaskInstance::BaseCarMissionTaskInstance(const MissionTask& task) : task_(task) {
  DI::DependencyInjector::InjectObjectsInto(this);
}

CarMissionTaskState BaseCarMissionTaskInstance::CheckState(bool isRideFinished) {
  if (state_ != CarMissionTaskState::IN_PROGRESS) return state_;
  // Comes before the task's own check, so a speed task still in progress at the finish completes
  // even if the car is slow at that moment.
  if (isRideFinished && IsAutoCompletedAfterFinish()) {
    state_ = CarMissionTaskState::COMPLETED;
    return state_;
  }
  state_ = CheckAndUpdateActualTaskState();
  return state_;
}

CarMissionTaskState BaseCarMissionTaskInstance::CheckAndUpdateActualTaskState() {
  eng::Log::Error("Base CheckActualTaskState You must override this!");
  return CarMissionTaskState::IN_PROGRESS;
}

std::string BaseCarMissionTaskInstance::GetDescriptionForInRideMode() const {
  return "someDescription " + std::string(eng::EnumToString(task_.type));
}

// Unlike the description, the bar is already green while the task is in progress.
eng::Color BaseCarMissionTaskInstance::GetProgressColor() const {
  return state_ == CarMissionTaskState::FAILED ? eng::Color(1, 0, 0, 1) : eng::Color(0, 1, 0, 1);
}

eng::Color BaseCarMissionTaskInstance::GetDescriptionColor() const {
  switch (state_) {
    case CarMissionTaskState::COMPLETED: return eng::Color(0, 1, 0, 1);
    case CarMissionTaskState::FAILED: return eng::Color(1, 0, 0, 1);
    default: return eng::Color(1, 1, 1, 1);
  }
}

}  // namespace game
