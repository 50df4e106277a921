#pragma once
// Enumerations shared by several dictionary records. The dictionary gives each either by number or
// by name. Values outside the named ones are kept as read.
#include <cstdint>

#include "engine/core/enum_table.h"
// Kinds that the game-server payloads carry too: BattleModeType, PurchaseType, PrizeType.
#include "game/core/payload_enums.h"

namespace game {

/// Rarity of a car and of its cards: picks card backs and texts.
enum class RarityType : std::int32_t { COMMON = 0, RARE = 1, EPIC = 2 };
KV_ENUM(RarityType, COMMON, RARE, EPIC)

/// How a car is tied to the membership.
enum class SubscriptionType : std::int32_t { None = 0, AvailableDuringSub = 1, GrantedOnSub = 2 };
KV_ENUM(SubscriptionType, None, AvailableDuringSub, GrantedOnSub)

/// Sections of the garage's customisation screen (MainCustomizationPanel); a car lists the ones it
/// lacks.
enum class CustomizationGUISection : std::int32_t {
  NONE = 0,
  WHEELS = 1,
  PAINT = 2,
  SUSPENSION = 3,
  WHEEL_PAINTS = 4,
  DECALS = 5,
};
KV_ENUM(CustomizationGUISection, NONE, WHEELS, PAINT, SUSPENSION, WHEEL_PAINTS, DECALS)

}  // namespace game
