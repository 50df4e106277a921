#pragma once
// Kinds of chest (member "chestTypes") and kinds of chest slot (member "slotTypes").
#include <cstdint>
#include <string>

#include "engine/core/enum_table.h"
#include "engine/data/json_types.h"

namespace game {

/// Kind of a chest; a chest type without `type` has 0, which names no kind.
enum class ChestType : std::int32_t { FREE = 1, COMBO = 2, SILVER = 3, GOLD = 4, PLATINUM = 5, DRIFT_KING = 6, STARTER = 7 };
KV_ENUM(ChestType, FREE, COMBO, SILVER, GOLD, PLATINUM, DRIFT_KING, STARTER)

struct ChestTypeMeta {
  int id = 0;                  ///< chest type id
  std::string name;            ///< localisation key of the chest's name
  std::string gamedesignName;  ///< kept as read
  ChestType type = ChestType(0);
  int lootCards = 0;           ///< cards in the chest
  int lootCardsRare = 0;       ///< rare cards
  int lootCardsEpic = 0;       ///< epic cards
  int instantUnlockHardCost = 0;  ///< hard-currency price of opening at once
  int unlockTimeSec = 0;       ///< opening time, s
  int lootCardsLeague = 0;     ///< league whose cards the chest holds
  std::string iconPath;        ///< resource path of the large picture
  std::string iconSmallPath;   ///< resource path of the small picture in reward lists
  std::string iconStorePath;   ///< resource path of the picture in offers
  std::string openingPrefabPath;  ///< resource path of the opening animation template

  /// The localised text of `name`.
  std::string GetLocalizedName() const;
  /// The localised name of the league `lootCardsLeague`; empty when there is no such league.
  std::string GetChestLeagueName() const;
  /// The opening time, s: `unlockTimeSec`, or while the player's membership is active that time x
  /// CommonSettings::subscriptionChestOpenTimePercent / 100 in single precision, rounded to the
  /// nearest whole second with halves to even.
  int GetUnlockTimeSecSuscriptionDepends() const;

  template <class V>
  static void Fields(V& v) {
    v("id", &ChestTypeMeta::id);
    v("name", &ChestTypeMeta::name);
    v("gamedesignName", &ChestTypeMeta::gamedesignName);
    v("type", &ChestTypeMeta::type);
    v("lootCards", &ChestTypeMeta::lootCards);
    v("lootCardsRare", &ChestTypeMeta::lootCardsRare);
    v("lootCardsEpic", &ChestTypeMeta::lootCardsEpic);
    v("instantUnlockHardCost", &ChestTypeMeta::instantUnlockHardCost);
    v("unlockTimeSec", &ChestTypeMeta::unlockTimeSec);
    v("lootCardsLeague", &ChestTypeMeta::lootCardsLeague);
    v("iconPath", &ChestTypeMeta::iconPath);
    v("iconSmallPath", &ChestTypeMeta::iconSmallPath);
    v("iconStorePath", &ChestTypeMeta::iconStorePath);
    v("openingPrefabPath", &ChestTypeMeta::openingPrefabPath);
  }
};

/// A kind of chest slot.
struct SlotTypeMeta {
  int id = 0;
  int count = 0;  ///< kept as read
  /// The ChestType numbers that slots of this kind hold.
  eng::AppendList<int> chestTypes;

  template <class V>
  static void Fields(V& v) {
    v("id", &SlotTypeMeta::id);
    v("count", &SlotTypeMeta::count);
    v("chestTypes", &SlotTypeMeta::chestTypes);
  }
};

}  // namespace game
