#pragma once
// An item bought with hard currency (member "shopItems").
#include <string>

#include "game/content/dictionary_enums.h"

namespace game {

struct ShopItem {
  int id = 0;
  PurchaseType type = PurchaseType::UNKNOWN;
  std::string name;  ///< localisation key of a soft-currency pack's title; shown as is for a chest
  int costHard = 0;  ///< price in hard currency
  int purchasedSoftCurrency = 0;  ///< soft currency a SOFT_MONEY item gives
  int purchasedChestId = 0;       ///< chest type a CHEST item gives
  std::string iconPath;           ///< resource path of the picture

  template <class V>
  static void Fields(V& v) {
    v("id", &ShopItem::id);
    v("type", &ShopItem::type);
    v("name", &ShopItem::name);
    v("costHard", &ShopItem::costHard);
    v("purchasedSoftCurrency", &ShopItem::purchasedSoftCurrency);
    v("purchasedChestId", &ShopItem::purchasedChestId);
    v("iconPath", &ShopItem::iconPath);
  }
};

}  // namespace game
