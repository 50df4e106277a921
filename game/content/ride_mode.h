#pragma once
// The kind of a ride: single-player modes, online modes, the tutorial and car missions. Numbers
// are the dictionary's and the stored preference's values (there is no 2 or 3).
#include <cstdint>

#include "engine/core/enum_table.h"

namespace game {

enum class RideMode : std::int32_t {
  TIME_ATTACK = 0,
  DRIFT = 1,
  DRIFT_KING = 4,
  DRIFT_KNOCKOUT = 5,
  MULTIPLAYER_DRIFT_KING = 6,
  TUTORIAL = 7,
  CAR_MISSION = 8,
  MULTIPLAYER_FREEROAM = 9,
  GRIND = 10,
};
KV_ENUM(RideMode, TIME_ATTACK, DRIFT, DRIFT_KING, DRIFT_KNOCKOUT, MULTIPLAYER_DRIFT_KING, TUTORIAL, CAR_MISSION,
        MULTIPLAYER_FREEROAM, GRIND)

/// The cup a ride earns.
enum class RewardType : std::int32_t { GOLD = 0, SILVER = 1, BRONZE = 2, NONE = 3 };
KV_ENUM(RewardType, GOLD, SILVER, BRONZE, NONE)

}  // namespace game
