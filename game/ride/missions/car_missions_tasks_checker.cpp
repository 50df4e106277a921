/*
 * Builds one task object per task record of a mission at construction and, on each check, folds
 * their separate states into a single state for the mission.
 */
#include "game/ride/missions/car_missions_tasks_checker.h"

#include "game/ride/missions/car_mission_tasks.h"
#include "game/ride/ride_manager.h"

namespace game {

CarMissionsTasksChecker::CarMissionsTasksChecker(std::shared_ptr<const CarMissionMeta> mission)
    : carMission_(std::move(mission)) {
  DI::DependencyInjector::InjectObjectsInto(this);
  if (carMission_)
    for (const MissionTask& task : carMission_->tasks)
      taskInstances_.push_back(CarMissionTaskInstanceFabric::CreateTaskInstance(task));
}

CarMissionTaskState CarMissionsTasksChecker::CheckTasks() {
  const bool isRideFinished = m_rideManager && m_rideManager->currentRideState() == RideManager::RideState::rideFinished;
  bool anyFailed = false, allCompleted = true;
  // Every task is checked even after one has failed, since a check may update the task's own
  // state; failure then outranks completion, so COMPLETED plus FAILED gives FAILED.
  for (auto& task : taskInstances_) {
    const CarMissionTaskState s = task->CheckState(isRideFinished);
    anyFailed = anyFailed || s == CarMissionTaskState::FAILED;
    allCompleted = allCompleted && s == CarMissionTaskState::COMPLETED;
  }
  if (anyFailed) return CarMissionTaskState::FAILED;
  return allCompleted ? CarMissionTaskState::COMPLETED : CarMissionTaskState::IN_PROGRESS;
}

}  // namespace game
