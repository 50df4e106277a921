#pragma once
// A store product bought with real money (member "iapsProducts").
#include <cstdint>
#include <string>

#include "engine/core/enum_table.h"

namespace game {

/// The purchasing service's kind of product, registered with it.
enum class ProductType : std::int32_t { Consumable = 0, NonConsumable = 1, Subscription = 2 };
KV_ENUM(ProductType, Consumable, NonConsumable, Subscription)

/// What a product gives.
enum class InappType : std::int32_t { HardCurrency = 0, SpecialOffer = 1, Subscription = 2, BattlePassVIP = 3 };
KV_ENUM(InappType, HardCurrency, SpecialOffer, Subscription, BattlePassVIP)

struct IAPProductMeta {
  std::string id;  ///< store product id (compared case-sensitively)
  ProductType type = ProductType::Consumable;
  InappType iapType = InappType::HardCurrency;
  std::string name;         ///< localisation key of the title
  std::string description;  ///< kept as read
  int purchasedHardMoney = 0;           ///< hard currency a HardCurrency product gives
  int purchasedSpecialOfferDictId = 0;  ///< SpecialOfferMeta::id a SpecialOffer product buys
  bool enabled = false;                 ///< only enabled products are registered and listed
  bool mainSubscriptionItem = false;    ///< the membership product of the membership screens
  std::string iconPath;                 ///< resource path of the picture
  /// The store's localised price text; empty until the purchasing service reports the product,
  /// then overwritten at run time by the purchase manager (the one value of the record that
  /// changes after the parse, hence mutable on the shared record).
  mutable std::string price;

  /// The localised text of `name`.
  std::string GetLocaleName() const;

  template <class V>
  static void Fields(V& v) {
    v("id", &IAPProductMeta::id);
    v("type", &IAPProductMeta::type);
    v("iapType", &IAPProductMeta::iapType);
    v("name", &IAPProductMeta::name);
    v("description", &IAPProductMeta::description);
    v("purchasedHardMoney", &IAPProductMeta::purchasedHardMoney);
    v("purchasedSpecialOfferDictId", &IAPProductMeta::purchasedSpecialOfferDictId);
    v("enabled", &IAPProductMeta::enabled);
    v("mainSubscriptionItem", &IAPProductMeta::mainSubscriptionItem);
    v("iconPath", &IAPProductMeta::iconPath);
    v("price", &IAPProductMeta::price);
  }
};

}  // namespace game
