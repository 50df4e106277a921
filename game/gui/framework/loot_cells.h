#pragma once
// The loot cell of every reward display, `ChestLootGUIItem`, and the car part inside it,
// `BlueprintGUIItem`, a list cell of a car's dictionary id whose back shows the car's rarity.
// A cell shows exactly one part for its loot type: the car (CARD), the amount (SOFT_CURRENCY,
// HARD_CURRENCY, BP_EXP), the chest picture (CHEST), the membership badge (MEMBERSHIP) or the
// premium-pass badge (BP_PREMIUM); a type outside these shows no part. Pictures come from the
// built-in resources and stay transparent until they have loaded. They only show what the server
// granted. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/gui_list.h"

namespace game {

/// The car part of a loot cell: name, rarity back, picture, and the blueprint or car marks.
class BlueprintGUIItem : public ListableGUIItem<int> {
 public:
  DI::Dependency<DB> m_dbManager;
  eng::Ref<eng::Text> vehicleNameValueText;
  eng::Ref<eng::GameObject> backCommonGO, backRareGO, backEpicGO;
  eng::Ref<eng::RawImage> vehicleIconImage;
  std::vector<eng::Ref<eng::GameObject>> blueprintMarkGOs;
  std::vector<eng::Ref<eng::GameObject>> carMarkGOs;
  /// The vehicle shown; null before one is known.
  const VehicleMeta* m_vehicleMeta = nullptr;
  /// The cell stands for cards of the car rather than the car itself.
  bool isBlueprint = true;

  /// Stores the car id and redraws.
  void SetupItem(const int& carId) override;
  void SetIsBlueprint(bool blueprint);
  /// Redraws name, backs and picture from the dictionary; nothing when the car is unknown.
  void UpdateCardInfo();

  template <class V>
  static void Fields(V& v) {
    v("m_dbManager", &BlueprintGUIItem::m_dbManager);
    v("vehicleNameValueText", &BlueprintGUIItem::vehicleNameValueText);
    v("backCommonGO", &BlueprintGUIItem::backCommonGO);
    v("backRareGO", &BlueprintGUIItem::backRareGO);
    v("backEpicGO", &BlueprintGUIItem::backEpicGO);
    v("vehicleIconImage", &BlueprintGUIItem::vehicleIconImage);
    v("isBlueprint", &BlueprintGUIItem::isBlueprint);
  }

 private:
  void UpdateBacks();
};

class ChestLootGUIItem : public eng::Component {
 public:
  enum class ChestLootType : int {
    CARD = 0,
    SOFT_CURRENCY = 1,
    HARD_CURRENCY = 2,
    CHEST = 3,
    MEMBERSHIP = 4,
    BP_PREMIUM = 5,
    BP_EXP = 6,
  };

  DI::Dependency<DB> m_dbManager;
  eng::Ref<BlueprintGUIItem> blueprintGUIItem;
  eng::Ref<eng::GameObject> moneyGUIItem;
  eng::Ref<eng::GameObject> chestGUIItem;
  eng::Ref<eng::GameObject> membershipGUIItem, bpPremiumGUIItem;
  /// "x " and the count.
  eng::Ref<eng::Text> cardsCountText;
  /// Holder of the count, shown only for blueprint car cells.
  eng::Ref<eng::GameObject> cardsCountPanel;
  eng::Ref<eng::Text> moneyCountText;
  eng::Ref<eng::GameObject> softCurrencyBack, softCurrencyIcon, hardCurrencyBack, hardCurrencyIcon;
  eng::Ref<eng::GameObject> bpExpCurrencyBack, bpExpCurrencyIcon;
  eng::Ref<eng::RawImage> chestIcon;
  eng::Ref<eng::GameObject> zorLogoImageGO, kvLogoImageGO;

  ChestLootType lootType = ChestLootType::CARD;
  int moneyCount = 0, carId = 0, cardsCount = 0, chestId = 0;

  /// `moneyCountOrItemId` is the amount (money, experience), the car id (CARD), the chest type id
  /// (CHEST), or ignored (MEMBERSHIP, BP_PREMIUM).
  void SetupItem(ChestLootType type, int moneyCountOrItemId, int count, bool isBlueprint);

  template <class V>
  static void Fields(V& v) {
    v("m_dbManager", &ChestLootGUIItem::m_dbManager);
    v("blueprintGUIItem", &ChestLootGUIItem::blueprintGUIItem);
    v("moneyGUIItem", &ChestLootGUIItem::moneyGUIItem);
    v("chestGUIItem", &ChestLootGUIItem::chestGUIItem);
    v("membershipGUIItem", &ChestLootGUIItem::membershipGUIItem);
    v("bpPremiumGUIItem", &ChestLootGUIItem::bpPremiumGUIItem);
    v("cardsCountText", &ChestLootGUIItem::cardsCountText);
    v("cardsCountPanel", &ChestLootGUIItem::cardsCountPanel);
    v("moneyCountText", &ChestLootGUIItem::moneyCountText);
    v("softCurrencyBack", &ChestLootGUIItem::softCurrencyBack);
    v("softCurrencyIcon", &ChestLootGUIItem::softCurrencyIcon);
    v("hardCurrencyBack", &ChestLootGUIItem::hardCurrencyBack);
    v("hardCurrencyIcon", &ChestLootGUIItem::hardCurrencyIcon);
    v("bpExpCurrencyBack", &ChestLootGUIItem::bpExpCurrencyBack);
    v("bpExpCurrencyIcon", &ChestLootGUIItem::bpExpCurrencyIcon);
    v("chestIcon", &ChestLootGUIItem::chestIcon);
    v("zorLogoImageGO", &ChestLootGUIItem::zorLogoImageGO);
    v("kvLogoImageGO", &ChestLootGUIItem::kvLogoImageGO);
  }
};

}  // namespace game
