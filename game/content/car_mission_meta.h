#pragma once
// Car missions (member "carMissions"): the single-player missions of each car with their tasks
// and rewards.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/enum_table.h"
#include "engine/data/json_types.h"

namespace game {

/// A mission's reward.
struct MissionReward {
  int softCurrency = 0;
  int hardCurrency = 0;
  int chestDictId = 0;  ///< chest type; 0: none
  int carDictId = 0;    ///< car; 0: none

  template <class V>
  static void Fields(V& v) {
    v("softCurrency", &MissionReward::softCurrency);
    v("hardCurrency", &MissionReward::hardCurrency);
    v("chestDictId", &MissionReward::chestDictId);
    v("carDictId", &MissionReward::carDictId);
  }
};

/// What a mission task checks; a task without `type` has 0, which names no check.
enum class MissionTaskType : std::int32_t {
  ReachComboMultiplayer = 1,
  ReachFinish = 2,
  ReachClippingZonesInARow = 3,
  ReachClippingZones = 4,
  ReachDriftTimeInARow = 5,
  AvoidLavaZones = 6,
  HitConuses = 7,
  KeepSpeedMoreThan = 8,
  ReachDriftPoints = 9,
};
KV_ENUM(MissionTaskType, ReachComboMultiplayer, ReachFinish, ReachClippingZonesInARow, ReachClippingZones,
        ReachDriftTimeInARow, AvoidLavaZones, HitConuses, KeepSpeedMoreThan, ReachDriftPoints)

struct MissionTask {
  MissionTaskType type = MissionTaskType(0);
  int minComboMultiplier = 0;
  float minDriftTime = 0.0f;  ///< s
  float minSpeedKmPH = 0.0f;  ///< km/h
  int minDriftPoints = 0;
  int minConesToHit = 0;
  int minZonesToReach = 0;

  template <class V>
  static void Fields(V& v) {
    v("type", &MissionTask::type);
    v("minComboMultiplier", &MissionTask::minComboMultiplier);
    v("minDriftTime", &MissionTask::minDriftTime);
    v("minSpeedKmPH", &MissionTask::minSpeedKmPH);
    v("minDriftPoints", &MissionTask::minDriftPoints);
    v("minConesToHit", &MissionTask::minConesToHit);
    v("minZonesToReach", &MissionTask::minZonesToReach);
  }
};

/// One single-player mission.
struct CarMissionMeta {
  /// The colour markup that a task value is shown in.
  static constexpr std::string_view kValueMarkup = "<color=#fab921ff>{0}</color>";

  int id = 0;
  std::string name;              ///< title, shown unchanged
  std::string gamedesignName;    ///< kept as read
  std::string tasksDescription;  ///< localisation key of the task description template
  int minCarLevel = 1;           ///< car level needed to play the mission
  int trackId = 0;               ///< track of the mission's ride
  int lapsCount = 0;
  float timeLimit = 0.0f;        ///< ride time limit, s
  std::optional<MissionReward> firstCompletedReward;
  std::optional<MissionReward> secondPlusCompletedReward;
  std::optional<MissionReward> adBonus;  ///< offered for an ad after the ride
  std::vector<MissionTask> tasks;        ///< checked during the ride; empty when none are given
  std::vector<std::string> missionPrefabs;  ///< templates loaded into the mission's ride

  /// The car whose mission list holds this mission; never read from the document.
  int carId() const { return carId_; }
  void SetOwnerCarId(int carId) { carId_ = carId; }

  /// The localised description with every task's placeholder replaced by its value.
  std::string GetTasksDescriptionFinal() const;
  /// Every `paramName` in `source` replaced by `paramValue` in the value colour.
  static std::string Replace(std::string_view source, std::string_view paramName, std::string_view paramValue);

  template <class V>
  static void Fields(V& v) {
    v("id", &CarMissionMeta::id);
    v("name", &CarMissionMeta::name);
    v("gamedesignName", &CarMissionMeta::gamedesignName);
    v("tasksDescription", &CarMissionMeta::tasksDescription);
    v("minCarLevel", &CarMissionMeta::minCarLevel);
    v("trackId", &CarMissionMeta::trackId);
    v("lapsCount", &CarMissionMeta::lapsCount);
    v("timeLimit", &CarMissionMeta::timeLimit);
    v("firstCompletedReward", &CarMissionMeta::firstCompletedReward);
    v("secondPlusCompletedReward", &CarMissionMeta::secondPlusCompletedReward);
    v("adBonus", &CarMissionMeta::adBonus);
    v("tasks", &CarMissionMeta::tasks);
    v("missionPrefabs", &CarMissionMeta::missionPrefabs);
  }

 private:
  int carId_ = 0;
};

/// The missions of one car, in playing order.
struct CarMissionsListMeta {
  int carId = 0;
  eng::AppendList<CarMissionMeta> missions;

  /// 1-based position of the mission (by identity) in `missions`; 0 when absent.
  int GetMissionNumber(const CarMissionMeta* mission) const;
  /// previous = the mission before it (none for the first or when absent); true when the mission
  /// is in the list.
  bool GetPreviousMission(const CarMissionMeta* mission, const CarMissionMeta*& previous) const;
  /// next = the mission after it (none for the last); false for a missing or absent mission.
  bool GetNextMission(const CarMissionMeta* mission, const CarMissionMeta*& next) const;

  template <class V>
  static void Fields(V& v) {
    v("carId", &CarMissionsListMeta::carId);
    v("missions", &CarMissionsListMeta::missions);
  }
};

}  // namespace game
