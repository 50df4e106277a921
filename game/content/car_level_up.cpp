/*
 * Adds up the per-upgrade driving bonuses a car has gained by a given level.
 */
#include "game/content/car_level_up.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/data/text_format.h"

namespace game {

CarAddSettingsForLevel CarSettingsLevelUpType::GetSummForLevel(int level) const {
  CarAddSettingsForLevel sum;
  // Widened before subtracting, so even the lowest int cannot overflow.
  const long long wanted = static_cast<long long>(level) - 1;
  const long long count = static_cast<long long>(settingsForLevels.size());
  if (count < wanted)
    eng::Log::Error(eng::Format("Cant find settings for level={0} inside settingsTypeId={1}", level, id));
  // Level 4 with five entries sums entries 0 to 2; with two entries it sums both, after the error
  // above.
  const long long n = std::clamp(wanted, 0LL, count);
  for (long long i = 0; i < n; ++i) {
    const CarAddSettingsForLevel& s = settingsForLevels[std::size_t(i)];
    sum.maxCheatDABonus += s.maxCheatDABonus;
    sum.maxCheatSpeedForwardBonus += s.maxCheatSpeedForwardBonus;
    sum.driftPointsCoefPercent += s.driftPointsCoefPercent;
  }
  return sum;
}

}  // namespace game
