#pragma once
// One task of a car mission during its ride, and the state of a task or a whole mission.
//
// `CheckState` keeps a decided task as it is (decisions are final); at the ride's end the tasks
// that count as done unless failed (avoid lava, keep the speed) complete; otherwise the task's own
// check runs. The base task is what an unknown task type gets: it logs
// "Base CheckActualTaskState You must override this!" at every check and never decides. The five
// display operations feed the in-ride task rows and the mission panels.
//
// Tasks read the ride through the injected ride manager; they live as long as the car-mission
// controller that made them. Main thread only.
#include <cstdint>
#include <string>

#include "engine/core/enum_table.h"
#include "engine/math/color.h"
#include "game/content/car_mission_meta.h"
#include "game/core/dependency_injector.h"

namespace game {

class RideManager;

enum class CarMissionTaskState : std::int32_t { IN_PROGRESS = 0, COMPLETED = 1, FAILED = 2 };
KV_ENUM(CarMissionTaskState, IN_PROGRESS, COMPLETED, FAILED)

class BaseCarMissionTaskInstance {
 public:
  /// Tasks that count as completed when the ride ends undecided.
  static bool IsAutoCompletedType(MissionTaskType type) {
    return type == MissionTaskType::AvoidLavaZones || type == MissionTaskType::KeepSpeedMoreThan;
  }

  DI::Dependency<RideManager> m_rideManager;
  template <class V>
  static void Fields(V& v) {
    v("m_rideManager", &BaseCarMissionTaskInstance::m_rideManager);
  }

  explicit BaseCarMissionTaskInstance(const MissionTask& task);
  virtual ~BaseCarMissionTaskInstance() = default;
  BaseCarMissionTaskInstance(const BaseCarMissionTaskInstance&) = delete;
  BaseCarMissionTaskInstance& operator=(const BaseCarMissionTaskInstance&) = delete;

  const MissionTask& task() const { return task_; }
  CarMissionTaskState state() const { return state_; }
  bool IsAutoCompletedAfterFinish() const { return IsAutoCompletedType(task_.type); }

  /// The task's state after one check (see the header comment).
  CarMissionTaskState CheckState(bool isRideFinished);

  virtual CarMissionTaskState CheckAndUpdateActualTaskState();
  virtual bool NeedToShowProgressBarInRide() const { return true; }
  virtual std::string GetDescriptionForInRideMode() const;
  /// 0..1 (may exceed 1 for a goal passed).
  virtual float GetTaskProgress() const { return 0.5f; }
  /// Red when failed, else green.
  virtual eng::Color GetProgressColor() const;
  /// White in progress, green completed, red failed.
  virtual eng::Color GetDescriptionColor() const;

 protected:
  void SetState(CarMissionTaskState state) { state_ = state; }

  MissionTask task_;
  CarMissionTaskState state_ = CarMissionTaskState::IN_PROGRESS;
};

}  // namespace game
