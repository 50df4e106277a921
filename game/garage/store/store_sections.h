#pragma once
// The store's sections and their cells. A section fills its cells from the dictionary, the purchase
// manager or the controllers when it is enabled and destroys them when disabled, so it always shows
// what is current; while it stays open only the special offers rebuild (offer added or expired,
// membership changed) and the cars follow the promo-card events.
//
//   ChestOrGoldStoreSectionSubpanel  the dictionary's shop items of `subpanelType` (CHEST:
//                                    StoreChestGUIItem cells, SOFT_MONEY: StoreSoftCurrencyGUIItem)
//   GemsStoreSectionSubpanel         the store's available gem packs (StoreIAPGUIItem), after the
//                                    purchase manager's initialisation ("Please wait..." until then,
//                                    the failure text and the alarm when it failed)
//   SpecialOfferStoreSectionSubpanel the membership cell, then one SpecialOfferGUIItem per offer held
//   CarsStoreSectionSubpanel         the fixed PromoCardGUIItem cells over the server's promo cards,
//                                    and the time to their next change on every 10th frame
//   FreeStoreStuffGUIItem            the free cells: the page like, the rewarded video, the free chest
//
// Grids stand three cells to a row, 472 units per row. Cell pictures stay transparent until loaded.
// Record mismatches are logged and the cell stays partly drawn. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/content/iap_product_meta.h"
#include "game/content/shop_item.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/gui_list.h"
#include "game/online/protocol/protocol.h"
#include "game/progress/special_offer_instance.h"

namespace game {

class BlueprintGUIItem;
class DB;
class GDManager;
class GUIManager;
class IAPManager;
class TextLocalization;

/// Height of one grid row, canvas units; cells per row.
inline constexpr float kStoreGridRowHeight = 472;
inline constexpr int kStoreGridColumns = 3;
/// The height of a grid of `cells` cells.
inline float StoreGridHeight(int cells) {
  return kStoreGridRowHeight * float((cells + kStoreGridColumns - 1) / kStoreGridColumns);
}

// --- cells ------------------------------------------------------------------------------------------

/// A chest the store sells for gems.
class StoreChestGUIItem : public ListableGUIItem<ShopItem> {
 public:
  eng::Ref<eng::Text> costText, chestNameText, chestLeagueText;
  eng::Ref<eng::RawImage> chestIconImage;
  ShopItem shopItem;

  void SetupItem(const ShopItem& item) override;
  /// The chest's details (ShopChestInfoPanel).
  void OnShowChestInfoButtonClick();
  /// While enabled, the chest's name is written again in a newly chosen language.
  void OnEnable() override;
  void OnDisable() override;
  /// The purchase through the shop-item controller (its money check first).
  void OnBuyButtonClick();

  template <class V>
  static void Fields(V& v) {
    v("costText", &StoreChestGUIItem::costText);
    v("chestNameText", &StoreChestGUIItem::chestNameText);
    v("chestLeagueText", &StoreChestGUIItem::chestLeagueText);
    v("chestIconImage", &StoreChestGUIItem::chestIconImage);
  }

 private:
  void ShowName();
};

/// A pack of coins sold for gems.
class StoreSoftCurrencyGUIItem : public ListableGUIItem<ShopItem> {
 public:
  eng::Ref<eng::Text> costText, purchasedSoftCurrencyText;
  eng::Ref<TextLocalization> nameTextLoc;
  eng::Ref<eng::RawImage> backImage;
  ShopItem shopItem;

  void SetupItem(const ShopItem& item) override;
  void OnBuyButtonClick();

  template <class V>
  static void Fields(V& v) {
    v("costText", &StoreSoftCurrencyGUIItem::costText);
    v("purchasedSoftCurrencyText", &StoreSoftCurrencyGUIItem::purchasedSoftCurrencyText);
    v("nameTextLoc", &StoreSoftCurrencyGUIItem::nameTextLoc);
    v("backImage", &StoreSoftCurrencyGUIItem::backImage);
  }
};

/// A pack of gems sold for real money; members see the bonus in green after the amount.
class StoreIAPGUIItem : public ListableGUIItem<IAPProductMeta> {
 public:
  eng::Ref<eng::Text> costText, iapNameText, purchasedHardCurrencyText;
  eng::Ref<eng::RawImage> backImage;

  /// The amount text: the pack's gems, and for a member with a bonus above 0 the bonus
  /// "<color=#00cd55> + N</color>" (N = gems x percent / 100 in whole numbers, the server's grant).
  static std::string AmountText(int purchasedHardMoney, bool member, int bonusPercent);

  void SetupItem(const IAPProductMeta& product) override;
  void OnBuyButtonClick();

  template <class V>
  static void Fields(V& v) {
    v("costText", &StoreIAPGUIItem::costText);
    v("iapNameText", &StoreIAPGUIItem::iapNameText);
    v("purchasedHardCurrencyText", &StoreIAPGUIItem::purchasedHardCurrencyText);
    v("backImage", &StoreIAPGUIItem::backImage);
  }
};

/// A special offer held by the player, bought through its in-app product.
class SpecialOfferGUIItem : public ListableGUIItem<std::shared_ptr<SpecialOfferInstance>> {
 public:
  eng::Ref<eng::Text> hardCurrencyCountText, softCurrencyCountText, priceText;
  eng::Ref<eng::RawImage> specialOfferIconImage, chestIconImage;
  std::shared_ptr<SpecialOfferInstance> specialOffer;

  void SetupItem(const std::shared_ptr<SpecialOfferInstance>& offer) override;
  void OnBuyButtonClick();

  template <class V>
  static void Fields(V& v) {
    v("hardCurrencyCountText", &SpecialOfferGUIItem::hardCurrencyCountText);
    v("softCurrencyCountText", &SpecialOfferGUIItem::softCurrencyCountText);
    v("priceText", &SpecialOfferGUIItem::priceText);
    v("specialOfferIconImage", &SpecialOfferGUIItem::specialOfferIconImage);
    v("chestIconImage", &SpecialOfferGUIItem::chestIconImage);
  }
};

/// The membership: its description, price, and the buy or bought button.
class MembershipOfferGUIItem : public eng::Component {
 public:
  eng::Ref<eng::Text> topDescriptionText, priceText, youWillGetBigText;
  std::string youWillGetBigTextKey = "store_kv_you_will_get";
  eng::Ref<eng::GameObject> buyButtonGO, boughtButtonGO, appIconZOR, appIconKV;
  const IAPProductMeta* iapSubscritionProduct = nullptr;

  void OnEnable() override;
  void Redraw();
  /// The membership's description screen.
  void OnBuyButtonClick();

  template <class V>
  static void Fields(V& v) {
    v("topDescriptionText", &MembershipOfferGUIItem::topDescriptionText);
    v("priceText", &MembershipOfferGUIItem::priceText);
    v("youWillGetBigText", &MembershipOfferGUIItem::youWillGetBigText);
    v("youWillGetBigTextKey", &MembershipOfferGUIItem::youWillGetBigTextKey);
    v("buyButtonGO", &MembershipOfferGUIItem::buyButtonGO);
    v("boughtButtonGO", &MembershipOfferGUIItem::boughtButtonGO);
    v("appIconZOR", &MembershipOfferGUIItem::appIconZOR);
    v("appIconKV", &MembershipOfferGUIItem::appIconKV);
  }
};

/// One of the server's promo cards: the car's blueprint and its price in gems.
class PromoCardGUIItem : public eng::Component {
 public:
  eng::Ref<eng::Text> cardCostValueText;
  eng::Ref<BlueprintGUIItem> blueprintGUIItem;
  std::shared_ptr<Protocol::PromoCardProxy> m_promoCard;

  void SetupScript(std::shared_ptr<Protocol::PromoCardProxy> card);
  /// Replaces the card and redraws.
  void UpdateCardTotal(std::shared_ptr<Protocol::PromoCardProxy> card);
  /// The gems check, then "buy_promo_card_request" for the card's car.
  void OnBuyPromoCardButtonClick();
  void OnDisable() override;

  template <class V>
  static void Fields(V& v) {
    v("cardCostValueText", &PromoCardGUIItem::cardCostValueText);
    v("blueprintGUIItem", &PromoCardGUIItem::blueprintGUIItem);
  }

 private:
  void Redraw();
  bool subscribed_ = false;
};

class FreeStoreStuffGUIItem : public eng::Component {
 public:
  enum class FreeStoreStuffGUIItemType : int { FB_LIKE = 0, WATCH_AD = 1, CHEST = 2 };
  /// Real seconds between opening the page and asking for its reward.
  static constexpr float kLikeRewardDelay = 10;

  FreeStoreStuffGUIItemType itemType = FreeStoreStuffGUIItemType::WATCH_AD;
  eng::Ref<eng::GameObject> watchAddOrFBLikePanelsGO, chestPanelGO, fbLikePanelGO, watchAdPanelGO,
      watchAdUnavailablePanelGO, gemsRewardPanelGO, coinsRewardPanelGO;
  eng::Ref<eng::Button> getBonusButton;
  eng::Ref<TextLocalization> getBonusButtonTextLoc;
  eng::Ref<eng::Text> gemsRewardText, coinsRewardText;

  void OnEnable() override;
  void Redraw();
  void OnGetBonusButtonClick();

  template <class V>
  static void Fields(V& v) {
    v("itemType", &FreeStoreStuffGUIItem::itemType);
    v("watchAddOrFBLikePanelsGO", &FreeStoreStuffGUIItem::watchAddOrFBLikePanelsGO);
    v("chestPanelGO", &FreeStoreStuffGUIItem::chestPanelGO);
    v("fbLikePanelGO", &FreeStoreStuffGUIItem::fbLikePanelGO);
    v("watchAdPanelGO", &FreeStoreStuffGUIItem::watchAdPanelGO);
    v("watchAdUnavailablePanelGO", &FreeStoreStuffGUIItem::watchAdUnavailablePanelGO);
    v("gemsRewardPanelGO", &FreeStoreStuffGUIItem::gemsRewardPanelGO);
    v("coinsRewardPanelGO", &FreeStoreStuffGUIItem::coinsRewardPanelGO);
    v("getBonusButton", &FreeStoreStuffGUIItem::getBonusButton);
    v("getBonusButtonTextLoc", &FreeStoreStuffGUIItem::getBonusButtonTextLoc);
    v("gemsRewardText", &FreeStoreStuffGUIItem::gemsRewardText);
    v("coinsRewardText", &FreeStoreStuffGUIItem::coinsRewardText);
  }

 private:
  void OnLikeAnswer(std::shared_ptr<Protocol::BonusResultProxy> answer);
};

// --- sections ---------------------------------------------------------------------------------------

class ChestOrGoldStoreSectionSubpanel : public eng::Component {
 public:
  PurchaseType subpanelType = PurchaseType::CHEST;
  eng::Ref<eng::RectTransform> childItemsParent;
  eng::Ref<eng::GameObject> cellTemplate;
  GUIList<ShopItem> shopGUIItemsList;

  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  static void Fields(V& v) {
    v("subpanelType", &ChestOrGoldStoreSectionSubpanel::subpanelType);
    v("childItemsParent", &ChestOrGoldStoreSectionSubpanel::childItemsParent);
    v("cellTemplate", &ChestOrGoldStoreSectionSubpanel::cellTemplate);
  }
};

class GemsStoreSectionSubpanel : public eng::Component {
 public:
  static constexpr const char* kWaitText = "Please wait...";
  static constexpr const char* kFailText = "Something went wrong... \nCheck your internet connection and try again.";

  eng::Ref<eng::RectTransform> childItemsParent;
  eng::Ref<eng::GameObject> cellTemplate, statusTextGO, alarmImageGO;
  GUIList<IAPProductMeta> iapsGUIItemsList;

  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  static void Fields(V& v) {
    v("childItemsParent", &GemsStoreSectionSubpanel::childItemsParent);
    v("cellTemplate", &GemsStoreSectionSubpanel::cellTemplate);
    v("statusTextGO", &GemsStoreSectionSubpanel::statusTextGO);
    v("alarmImageGO", &GemsStoreSectionSubpanel::alarmImageGO);
  }

 private:
  void OnInitializationFinish(bool success);
  void SetStatus(const std::string& text);
};

class SpecialOfferStoreSectionSubpanel : public eng::Component {
 public:
  eng::Ref<eng::RectTransform> childItemsParent;
  eng::Ref<eng::GameObject> specialOfferTemplate, membershipTemplate;
  GUIList<std::shared_ptr<SpecialOfferInstance>> specialOffersGUIItemsList;

  void OnEnable() override;
  void OnDisable() override;
  void Rebuild();

  template <class V>
  static void Fields(V& v) {
    v("childItemsParent", &SpecialOfferStoreSectionSubpanel::childItemsParent);
    v("specialOfferTemplate", &SpecialOfferStoreSectionSubpanel::specialOfferTemplate);
    v("membershipTemplate", &SpecialOfferStoreSectionSubpanel::membershipTemplate);
  }

 private:
  void Subscribe(bool add);
};

class CarsStoreSectionSubpanel : public eng::Component {
 public:
  static constexpr int kRerollFramePeriod = 10;

  eng::Ref<eng::Text> rerollTimveLeftValueText;
  std::vector<eng::Ref<PromoCardGUIItem>> promoCardGUIItems;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  template <class V>
  static void Fields(V& v) {
    v("rerollTimveLeftValueText", &CarsStoreSectionSubpanel::rerollTimveLeftValueText);
  }

 private:
  /// Logs a count mismatch; true when the lists may be paired.
  void CheckCount() const;
  void OnPromoCardsRerolled();
};

}  // namespace game
