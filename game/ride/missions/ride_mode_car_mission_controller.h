#pragma once
// The car-mission ride mode: the selected mission's ride on its track, with the mission's time
// limit (none when 0 or less) and lap count, its extra track objects, and its tasks checked every
// frame while riding. The ride ends once, as soon as the mission is decided (through
// onFinishReached), or by the time limit or the last lap; a mission still undecided then fails. At
// the end the single-player result panel is shown and a completed mission is reported to the
// server ("mission_complete_request" with the car and the mission); a failed one sends nothing.
// Each lap before the last is scored as in drift king (the lap's points offered to the track's
// best, the zones opened again).
//
// Mission objects: after the track's ride-mode template, every path of the mission's
// missionPrefabs is instantiated in order (an empty path is skipped; a path naming no template is
// skipped with the error "Mission object at {0} is null!" and the ride goes on).
//
// Main thread only; the loading routine holds a token of the controller.
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "game/ride/missions/car_mission_task_instance.h"
#include "game/ride/missions/car_missions_tasks_checker.h"
#include "game/ride/ride_mode_base_controller.h"

namespace game {

class ServerManager;

class RideModeCarMissionController final : public RideModeBaseController {
 public:
  DI::Dependency<ServerManager> m_serverManager;
  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<RideModeBaseController>(v);
    v("m_serverManager", &RideModeCarMissionController::m_serverManager);
  }

  RideModeCarMissionController();
  ~RideModeCarMissionController() override;

  int previousLapTotalDP() const { return previousLapTotalDP_; }
  int previousLapDPResult() const { return previousLapDPResult_; }
  CarMissionsTasksChecker* carMissionTasksChecker() const { return checker_.get(); }
  CarMissionTaskState missionState() const { return missionState_; }
  const std::shared_ptr<const CarMissionMeta>& mission() const { return mission_; }
  const std::vector<eng::Ref<eng::GameObject>>& missionTemplateInstances() const { return missionTemplateInstances_; }

  void SetupRideDuration() override;
  eng::Routine LoadRideModeTemplate(const TrackMeta* track) override;
  void OnSetRideFinishedState() override;
  void UpdateState() override;
  void ClearAll() override;

  /// The tasks' verdict, and the ride's end once the mission is decided.
  void CheckMissionTasks();

 private:
  void OnNewLapStarted(int lap);
  eng::HandlerKey lapKey() const { return eng::HandlerKey::Of(5, this); }

  int previousLapTotalDP_ = 0;
  int previousLapDPResult_ = 0;
  std::unique_ptr<CarMissionsTasksChecker> checker_;
  CarMissionTaskState missionState_ = CarMissionTaskState::IN_PROGRESS;
  std::shared_ptr<const CarMissionMeta> mission_;
  std::vector<eng::Ref<eng::GameObject>> missionTemplateInstances_;
};

}  // namespace game
