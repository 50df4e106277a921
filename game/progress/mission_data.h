#pragma once
// Goal-based mission records: a mission's goal and the player's progress share one record type
// (`MissionCustomDataHolder`); `MissionData` compares them by the mission's type, clears the
// per-ride progress when a ride begins and formats its progress and description texts. The
// stored form of one mission's progress is `MissionPrefsData`.
//
// Plain values, no clock, no services; nothing here stores or loads them. Units: metres, km/h,
// seconds, combo multipliers. Texts use composite formats (engine/data/text_format.h, invariant
// culture). The per-type rules are one table (mission_data.cpp).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/enum_table.h"
#include "game/content/ride_mode.h"  // RewardType: the cups, a lower value is a better cup

namespace game {

enum class MissionType : std::int32_t {
  DRIFT_POINTS_BY_RIDE = 0,
  DRIFT_POINTS_TOTAL = 1,
  DISTANCE_DRIFT_BY_RIDE = 2,
  DISTANCE_DRIFT_TOTAL = 3,
  DISTANCE_DRIFT_WITH_COMBO = 4,
  REACH_SPEED = 5,
  REACH_SPEED_DURATION = 6,
  REACH_COMBO = 7,
  REACH_COMBO_DURATION = 8,
  DRIFT_CUP = 9,
  TIME_ATTACK_CUP = 10,
  DRIFT_RIDES = 11,
  TIME_ATTACK_RIDES = 12,
};
KV_ENUM(MissionType, DRIFT_POINTS_BY_RIDE, DRIFT_POINTS_TOTAL, DISTANCE_DRIFT_BY_RIDE, DISTANCE_DRIFT_TOTAL,
        DISTANCE_DRIFT_WITH_COMBO, REACH_SPEED, REACH_SPEED_DURATION, REACH_COMBO, REACH_COMBO_DURATION, DRIFT_CUP,
        TIME_ATTACK_CUP, DRIFT_RIDES, TIME_ATTACK_RIDES)

/// Goal values or progress values of one mission.
struct MissionCustomDataHolder {
  std::int32_t dpByRide = 0;            ///< drift points in one ride
  std::int32_t dpTotal = 0;             ///< drift points over all rides
  std::int32_t ridesCount = 0;
  float distanceDriftedByRide = 0;      ///< m
  float distanceDriftedTotal = 0;       ///< m
  float reachedSpeed = 0;               ///< km/h
  float reachedSpeedDuration = 0;       ///< s
  RewardType driftCup = RewardType::NONE;
  RewardType taCup = RewardType::NONE;  ///< time attack
  float reachedCombo = 1;               ///< combo multiplier
  float reachedComboDuration = 0;       ///< s
  bool isCompleted = false;
};

/// The stored form of one mission's progress.
struct MissionPrefsData {
  std::int32_t id = 0;
  std::shared_ptr<MissionCustomDataHolder> progressData;
};

struct MissionsPrefsDataHolder {
  std::vector<MissionPrefsData> prefsMissions;
  MissionsPrefsDataHolder() = default;
  explicit MissionsPrefsDataHolder(std::vector<MissionPrefsData> missions) : prefsMissions(std::move(missions)) {}
};

class MissionData {
 public:
  std::int32_t id = 0;
  std::string name;
  /// A format whose placeholders take the goal values (GetDescriptionString).
  std::string description;
  MissionType missionType = MissionType::DRIFT_POINTS_BY_RIDE;
  std::int32_t userLevel = 0;
  /// The goal.
  MissionCustomDataHolder missionCustomData;
  /// The progress; shared with the stored record ToPrefsMission makes.
  std::shared_ptr<MissionCustomDataHolder> progressData = std::make_shared<MissionCustomDataHolder>();

  bool isCompleted() const { return progressData->isCompleted; }
  void SetCompleted() { progressData->isCompleted = true; }
  /// The progress reaches the goal by the mission's type (the reached cup is the goal's or better);
  /// false for a type without a rule.
  bool CouldBeCompleted() const;
  /// Sets the per-ride progress of the mission's type to 0; other types keep theirs.
  void ClearProgressOnSessionStartIfNeeded();
  /// "Completed!" when completed, else the type's progress text ("Not implemented yet!" without one).
  std::string GetProgressString() const;
  /// `description` formatted with the type's goal values; unchanged for a type without any.
  std::string GetDescriptionString() const;
  /// id, name, description, type name, userLevel, then eleven goal values, joined by `separator`.
  std::string ToCSVString(std::string_view separator) const;
  /// A stored record with this id and the same progress object (not a copy).
  MissionPrefsData ToPrefsMission() const { return MissionPrefsData{id, progressData}; }
};

}  // namespace game
