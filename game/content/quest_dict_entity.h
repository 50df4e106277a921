#pragma once
// A quest of the battle pass (member "quests").
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/enum_table.h"
#include "game/content/prize.h"

namespace game {

enum class QuestType : std::int32_t { Regular = 0, Daily = 1 };
KV_ENUM(QuestType, Regular, Daily)

enum class QuestProgressType : std::int32_t { ResetCounterOnStepCompletion = 0, KeepCounterOnStepCompletion = 1 };
KV_ENUM(QuestProgressType, ResetCounterOnStepCompletion, KeepCounterOnStepCompletion)

/// What a quest counts.
enum class QuestCounterType : std::int32_t {
  None = 0,
  GainDP = 1,
  RideM = 2,
  WinTimes = 3,
  GainCups = 4,
  WatchAds = 5,
  UpgradeCarTimes = 6,
  MakeInappPurchases = 7,
  DriftSeconds = 8,
  HitDriftZonesTimes = 9,
  JoinFreeRoamTimes = 10,
  CompleteSingleMissions = 11,
  Gain15kDPTimes = 12,
  RideLaps = 13,
  RateGame = 14,
};
KV_ENUM(QuestCounterType, None, GainDP, RideM, WinTimes, GainCups, WatchAds, UpgradeCarTimes, MakeInappPurchases,
        DriftSeconds, HitDriftZonesTimes, JoinFreeRoamTimes, CompleteSingleMissions, Gain15kDPTimes, RideLaps,
        RateGame)

/// Whether a quest exists once per car or per track.
enum class QuestDependencyType : std::int32_t { None = 0, Car = 1, Track = 2 };
KV_ENUM(QuestDependencyType, None, Car, Track)

struct QuestDictEntity {
  struct QuestStep {
    int requiredCounterValue = 0;  ///< count that completes the step
    std::vector<Prize> reward;

    template <class V>
    static void Fields(V& v) {
      v("requiredCounterValue", &QuestStep::requiredCounterValue);
      v("reward", &QuestStep::reward);
    }
  };

  int id = 0;
  QuestType type = QuestType::Regular;
  QuestProgressType progressType = QuestProgressType::ResetCounterOnStepCompletion;  ///< kept as read
  QuestCounterType counterType = QuestCounterType::None;
  QuestDependencyType dependencyType = QuestDependencyType::None;
  bool reportedByClient = false;  ///< kept as read
  std::string innerName;          ///< kept as read
  /// Localisation key of a format: {0} the step's required count, {1} the car's or track's name.
  std::string displayName;
  std::vector<QuestStep> steps;

  template <class V>
  static void Fields(V& v) {
    v("id", &QuestDictEntity::id);
    v("type", &QuestDictEntity::type);
    v("progressType", &QuestDictEntity::progressType);
    v("counterType", &QuestDictEntity::counterType);
    v("dependencyType", &QuestDictEntity::dependencyType);
    v("reportedByClient", &QuestDictEntity::reportedByClient);
    v("innerName", &QuestDictEntity::innerName);
    v("displayName", &QuestDictEntity::displayName);
    v("steps", &QuestDictEntity::steps);
  }
};

}  // namespace game
