#pragma once
// `CarMissionsTasksChecker`: the tasks of one car mission, made at once in the mission's task
// order. `CheckTasks` checks every task (all of them, in order) with whether the ride is finished
// and gives the mission's state: failed when any task failed, completed when every task completed
// (also with no task at all), else in progress. Main thread only.
#include <memory>
#include <vector>

#include "game/content/car_mission_meta.h"
#include "game/core/dependency_injector.h"
#include "game/ride/missions/car_mission_task_instance.h"

namespace game {

class RideManager;

class CarMissionsTasksChecker {
 public:
  DI::Dependency<RideManager> m_rideManager;
  template <class V>
  static void Fields(V& v) {
    v("m_rideManager", &CarMissionsTasksChecker::m_rideManager);
  }

  explicit CarMissionsTasksChecker(std::shared_ptr<const CarMissionMeta> mission);

  CarMissionTaskState CheckTasks();
  const std::shared_ptr<const CarMissionMeta>& carMission() const { return carMission_; }
  /// The task rows of the in-ride panel, in the mission's order.
  const std::vector<std::unique_ptr<BaseCarMissionTaskInstance>>& GetTaskInstances() const { return taskInstances_; }

 private:
  std::shared_ptr<const CarMissionMeta> carMission_;
  std::vector<std::unique_ptr<BaseCarMissionTaskInstance>> taskInstances_;
};

}  // namespace game
