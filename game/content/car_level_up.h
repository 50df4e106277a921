#pragma once
// Upgrade costs of cars (member "levelUpTypes") and the driving bonuses each upgrade adds (member
// "carSettingsLevelUpTypes").
#include <vector>

#include "engine/data/json_types.h"

namespace game {

/// Costs of the upgrades of the cars that name this type in VehicleMeta::carLevelUpTypeId.
struct CarLevelUpType {
  int id = 0;
  /// Entry level - 1: cards needed to go from that level to the next; none beyond the array.
  std::vector<int> cardsCountPerLevel;
  /// Entry level - 1: soft currency the same upgrade costs.
  std::vector<int> softMoneyPerLevel;

  template <class V>
  static void Fields(V& v) {
    v("id", &CarLevelUpType::id);
    v("cardsCountPerLevel", &CarLevelUpType::cardsCountPerLevel);
    v("softMoneyPerLevel", &CarLevelUpType::softMoneyPerLevel);
  }
};

/// The bonus gained by one upgrade.
struct CarAddSettingsForLevel {
  float maxCheatDABonus = 0.0f;            ///< added to the drift assist's maximum drift angle
  float maxCheatSpeedForwardBonus = 0.0f;  ///< added to the drift assist's forward-speed limit
  float driftPointsCoefPercent = 0.0f;     ///< percent; x 0.01 is added to the car's driftPointsCoef

  template <class V>
  static void Fields(V& v) {
    v("maxCheatDABonus", &CarAddSettingsForLevel::maxCheatDABonus);
    v("maxCheatSpeedForwardBonus", &CarAddSettingsForLevel::maxCheatSpeedForwardBonus);
    v("driftPointsCoefPercent", &CarAddSettingsForLevel::driftPointsCoefPercent);
  }
};

struct CarSettingsLevelUpType {
  int id = 0;
  /// The bonus of each upgrade in order: entry 0 is the bonus of reaching level 2.
  eng::AppendList<CarAddSettingsForLevel> settingsForLevels;

  /// A new record with the sums of the first min(level - 1, entries) bonuses; all zeros for level 1
  /// and below. Fewer than level - 1 entries logs "Cant find settings for level={0} inside
  /// settingsTypeId={1}" and sums what there is.
  CarAddSettingsForLevel GetSummForLevel(int level) const;

  template <class V>
  static void Fields(V& v) {
    v("id", &CarSettingsLevelUpType::id);
    v("settingsForLevels", &CarSettingsLevelUpType::settingsForLevels);
  }
};

}  // namespace game
