#pragma once
// The car-mission task kinds and their factory. Thresholds come from the task's dictionary record;
// speed is the length of the local car's velocity in km/h; the running drift is the drift scorer's
// activeDP (multiplier 1, no points and no time between drifts). Descriptions are localised
// ("missions_descr_*") and formatted with their values.
//
//   ReachComboMultiplayer     completed once the running drift's combo reaches minComboMultiplier
//   ReachFinish               decided at the ride's end: failed by the time limit, else completed
//   ReachClippingZonesInARow  never decided ("Not implemented yet!" at every check)
//   ReachClippingZones        completed after minZonesToReach zone entries
//   ReachDriftTimeInARow      completed once one drift lasts minDriftTime seconds
//   AvoidLavaZones            failed by touching a lava object while riding
//   HitConuses                completed after minConesToHit distinct cones, each counted once
//   KeepSpeedMoreThan         failed after more than 3 s in a row below minSpeedKmPH, the ride's
//                             first 10 s (wall clock) not counted; the time below is game time
//   ReachDriftPoints          completed once the ride's points, with the running drift's, reach
//                             minDriftPoints
//
// The zone, lava and cone tasks listen to the ride's events from their construction and stop when
// they are destroyed. Main thread only.
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/ride/missions/car_mission_task_instance.h"

namespace game {

class CarMissionSpecialObject;
class SpecialZoneBase;
class SpecialZonesChecker;

class CMTReachComboMultiplayerInstance final : public BaseCarMissionTaskInstance {
 public:
  using BaseCarMissionTaskInstance::BaseCarMissionTaskInstance;
  float currentReachedCombo = 0;
  CarMissionTaskState CheckAndUpdateActualTaskState() override;
  std::string GetDescriptionForInRideMode() const override;
  float GetTaskProgress() const override;
};

class CMTReachFinishInstance final : public BaseCarMissionTaskInstance {
 public:
  using BaseCarMissionTaskInstance::BaseCarMissionTaskInstance;
  CarMissionTaskState CheckAndUpdateActualTaskState() override;
  bool NeedToShowProgressBarInRide() const override { return false; }
  std::string GetDescriptionForInRideMode() const override;
};

class CMTReachClippingZonesInARowInstance final : public BaseCarMissionTaskInstance {
 public:
  using BaseCarMissionTaskInstance::BaseCarMissionTaskInstance;
  CarMissionTaskState CheckAndUpdateActualTaskState() override;
};

class CMTReachClippingZonesInstance final : public BaseCarMissionTaskInstance {
 public:
  explicit CMTReachClippingZonesInstance(const MissionTask& task);
  ~CMTReachClippingZonesInstance() override;
  int spZonesEntered() const { return spZonesEntered_; }
  CarMissionTaskState CheckAndUpdateActualTaskState() override;
  std::string GetDescriptionForInRideMode() const override;
  float GetTaskProgress() const override;

 private:
  void OnTrackLoaded();
  eng::HandlerKey key() const { return eng::HandlerKey::Of(1, this); }
  int spZonesEntered_ = 0;
  SpecialZonesChecker* checker_ = nullptr;
};

class CMTReachDriftTimeInARowInstance final : public BaseCarMissionTaskInstance {
 public:
  using BaseCarMissionTaskInstance::BaseCarMissionTaskInstance;
  float driftDurationSeconds = 0;
  CarMissionTaskState CheckAndUpdateActualTaskState() override;
  std::string GetDescriptionForInRideMode() const override;
  float GetTaskProgress() const override;
};

/// Shared by the lava and cone tasks: one handler on both special-object events while it lives.
class CMTSpecialObjectTask : public BaseCarMissionTaskInstance {
 public:
  explicit CMTSpecialObjectTask(const MissionTask& task);
  ~CMTSpecialObjectTask() override;

 protected:
  /// A special object the local car touched while riding.
  virtual void OnTouched(CarMissionSpecialObject* object) = 0;

 private:
  void OnSpecialObject(CarMissionSpecialObject* object);
  eng::HandlerKey key() const { return eng::HandlerKey::Of(2, this); }
};

class CMTAvoidLavaZonesInstance final : public CMTSpecialObjectTask {
 public:
  using CMTSpecialObjectTask::CMTSpecialObjectTask;
  CarMissionTaskState CheckAndUpdateActualTaskState() override { return state_; }
  bool NeedToShowProgressBarInRide() const override { return false; }
  std::string GetDescriptionForInRideMode() const override;

 protected:
  void OnTouched(CarMissionSpecialObject* object) override;
};

class CMTHitConusesInstance final : public CMTSpecialObjectTask {
 public:
  using CMTSpecialObjectTask::CMTSpecialObjectTask;
  /// The distinct cones hit so far.
  const std::vector<eng::Ref<CarMissionSpecialObject>>& hittedSpecialObjects() const { return hitted_; }
  CarMissionTaskState CheckAndUpdateActualTaskState() override;
  std::string GetDescriptionForInRideMode() const override;
  float GetTaskProgress() const override;

 protected:
  void OnTouched(CarMissionSpecialObject* object) override;

 private:
  std::vector<eng::Ref<CarMissionSpecialObject>> hitted_;
  std::vector<const void*> hittedIds_;  // identity, also after a cone is gone
};

class CMTKeepSpeedMoreThanInstance final : public BaseCarMissionTaskInstance {
 public:
  static constexpr float MAX_FAIL_TIME = 3.0f;     ///< s in a row below the speed
  static constexpr float GRACE_RIDE_SECONDS = 10;  ///< s of ride (wall clock) not counted
  using BaseCarMissionTaskInstance::BaseCarMissionTaskInstance;
  float lastCheckTime = -1;  ///< game s
  float failTime = 0;        ///< s
  CarMissionTaskState CheckAndUpdateActualTaskState() override;
  std::string GetDescriptionForInRideMode() const override;
  float GetTaskProgress() const override;
  eng::Color GetProgressColor() const override;

 private:
  float Speed() const;
};

class CMTReachDriftPointsInstance final : public BaseCarMissionTaskInstance {
 public:
  using BaseCarMissionTaskInstance::BaseCarMissionTaskInstance;
  CarMissionTaskState CheckAndUpdateActualTaskState() override;
  std::string GetDescriptionForInRideMode() const override;
  float GetTaskProgress() const override;
};

class CarMissionTaskInstanceFabric {
 public:
  /// The task object of the task's type; a plain base task (logged "Cant find instance for task
  /// type = " and the type's name) for any other.
  static std::unique_ptr<BaseCarMissionTaskInstance> CreateTaskInstance(const MissionTask& task);
};

}  // namespace game
