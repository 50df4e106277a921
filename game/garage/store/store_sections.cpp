#include "game/garage/store/store_sections.h"

#include <cmath>
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/content/chest_type_meta.h"
#include "game/content/common_settings.h"
#include "game/content/db.h"
#include "game/content/loader_helper.h"
#include "game/content/special_offer_meta.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"
#include "game/core/time_helper.h"
#include "game/core/utils_common.h"
#include "game/garage/chests/chest_info_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/gui_neighbours.h"
#include "game/gui/framework/loot_cells.h"
#include "game/gui/framework/shared_panels.h"
#include "game/gui/framework/text_localization.h"
#include "game/progress/cards_controller.h"
#include "game/progress/gd_manager.h"
#include "game/progress/iap_manager.h"
#include "game/progress/shop_items_controller.h"
#include "game/progress/user_data_controller.h"

namespace game {
namespace {

// The gems and cars sections share this key but use it on different events, so removing one
// section's handler leaves the other's in place.
const eng::HandlerKey kSectionKey = eng::HandlerKey::Of("store-section");

/// A key of its own per object.
eng::HandlerKey Key(std::string_view name, const void* self) {
  eng::HandlerKey k = eng::HandlerKey::Of(name);
  // Promo cells all listen to one event under one name. Without the target their keys would be
  // equal, and each cell's subscription would remove the one before it.
  k.target = self;
  return k;
}

GDManager* Director() { return DI::DependencyInjector::Resolve<GDManager>(); }
const DB* Dictionary() { return DI::DependencyInjector::Resolve<DB>(); }
// Searches the world instead of asking the injector, and gives null when there is no world or no
// such object in it, so callers check the result.
IAPManager* Purchases() {
  eng::World* world = eng::World::currentOrNull();
  return world ? world->FindObjectOfType<IAPManager>() : nullptr;
}
GUIManager* Gui() { return DI::DependencyInjector::Resolve<GUIManager>(); }
// Also false when the director is missing, so the store then draws as it does for a player without
// membership.
bool Member() {
  GDManager* gd = Director();
  return gd && gd->userDataController()->isSubscriptionActive();
}

void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  // Compares first, so redrawing an object that is already in the wanted state does not switch it
  // again.
  if (go && go->activeSelf() != active) go->SetActive(active);
}
void SetText(const eng::Ref<eng::Text>& text, const std::string& value) {
  if (text) text->SetText(value);
}

// The callback makes the image opaque white once the load reports back, which reveals images that
// were set to alpha 0 beforehand. An empty path starts no load and leaves the image as it was.
void LoadPicture(const std::string& path, eng::RawImage* image) {
  if (!image || path.empty()) return;
  LoaderHelper::LoadTextureToImageAsync(path, image, [](const std::string&, eng::IImageTarget* target) {
    if (auto* raw = dynamic_cast<eng::RawImage*>(target)) raw->SetColor(eng::Color(1, 1, 1, 1));
  });
}

void RemoveChildren(const eng::Ref<eng::RectTransform>& parent) {
  if (!parent) return;
  // Runs from the last child to the first, so the remaining indices stay valid even if a destroyed
  // child leaves its parent at once.
  for (int i = parent->childCount() - 1; i >= 0; --i) eng::World::current().Destroy(parent->GetChild(i)->gameObject());
}

void SizeGrid(const eng::Ref<eng::RectTransform>& parent, int cells) {
  // Only the height changes. Seven cells give (7 + 2) / 3 = 3 rows and 1416 units; no cells give 2
  // / 3 = 0 rows and a height of 0.
  if (parent) parent->SetSizeDelta({parent->sizeDelta().x, StoreGridHeight(cells)});
}

}  // namespace

// --- cells ------------------------------------------------------------------------------------------

void StoreChestGUIItem::SetupItem(const ShopItem& item) {
  ListableGUIItem<ShopItem>::SetupItem(item);
  shopItem = item;
  if (item.type != PurchaseType::CHEST) {
    eng::Log::Error(ExtensionsCommon::TryFormat("Can not seup chest hui item for shop item type ={0} id={1}",
                                                std::string(eng::EnumToString(item.type)), item.id));
    return;
  }
  SetText(costText, std::to_string(item.costHard));
  const DB* db = Dictionary();
  if (!db || !db->GetChestTypeById(item.purchasedChestId))
    eng::Log::Error("Cant find chest meta with id = " + std::to_string(item.purchasedChestId));
  ShowName();
  LoadPicture(item.iconPath, chestIconImage.get());
}

void StoreChestGUIItem::ShowName() {
  const DB* db = Dictionary();
  const ChestTypeMeta* type = db ? db->GetChestTypeById(shopItem.purchasedChestId) : nullptr;
  SetText(chestNameText, type ? ExtensionsCommon::ToUpperLocalized(type->GetLocalizedName()) : shopItem.name);
}

void StoreChestGUIItem::OnEnable() {
  auto& changed = LocalizationManager::onLanguageChanged();
  changed.Remove(this, &StoreChestGUIItem::ShowName);
  changed.Add(this, &StoreChestGUIItem::ShowName);
}

void StoreChestGUIItem::OnDisable() { LocalizationManager::onLanguageChanged().Remove(this, &StoreChestGUIItem::ShowName); }

void StoreChestGUIItem::OnShowChestInfoButtonClick() {
  if (GUIManager* gui = Gui()) gui->Show<ShopChestInfoPanel>()->SetupScript(shopItem.purchasedChestId, shopItem);
}

void StoreChestGUIItem::OnBuyButtonClick() {
  GDManager* gd = Director();
  if (ShopItemsController* shop = gd ? gd->shopItemsController() : nullptr) shop->PurchaseItem(dataItem().id);
}

void StoreSoftCurrencyGUIItem::SetupItem(const ShopItem& item) {
  ListableGUIItem<ShopItem>::SetupItem(item);
  shopItem = item;
  if (item.type != PurchaseType::SOFT_MONEY) {
    eng::Log::Error(ExtensionsCommon::TryFormat("Can not seup chest hui item for shop item type ={0} id={1}",
                                                std::string(eng::EnumToString(item.type)), item.id));
    return;
  }
  SetText(costText, std::to_string(item.costHard));
  // The name serves as a localization key here, whereas the chest cell writes its fallback name as
  // plain text.
  if (nameTextLoc) nameTextLoc->SetKey(item.name);
  SetText(purchasedSoftCurrencyText, std::to_string(item.purchasedSoftCurrency));
  LoadPicture(item.iconPath, backImage.get());
}

void StoreSoftCurrencyGUIItem::OnBuyButtonClick() {
  GDManager* gd = Director();
  if (ShopItemsController* shop = gd ? gd->shopItemsController() : nullptr) shop->PurchaseItem(shopItem.id);
}

// For 500 gems, a member and 20 percent, the bonus is 500 * 20 / 100 = 100, so the text is "500",
// then " + 100" in green. The division drops the fraction: 99 gems at 5 percent give 4. Widening
// to 64 bits before the multiplication keeps large packs from overflowing an int.
std::string StoreIAPGUIItem::AmountText(int purchasedHardMoney, bool member, int bonusPercent) {
  std::string text = std::to_string(purchasedHardMoney);
  // In whole numbers, as the server grants it: 0.01 has no exact single-precision form, and
  // 20 x 0.01f x 500 truncates to 99.
  if (member && bonusPercent > 0)
    text += "<color=#00cd55> + " + std::to_string(std::int64_t(purchasedHardMoney) * bonusPercent / 100) + "</color>";
  return text;
}

void StoreIAPGUIItem::SetupItem(const IAPProductMeta& product) {
  ListableGUIItem<IAPProductMeta>::SetupItem(product);
  // A standard exception raised while drawing one pack ends here as a log entry and does not reach
  // the code that is filling the list. Whatever was drawn before it stays on the cell.
  try {
    if (product.iapType != InappType::HardCurrency) {
      eng::Log::Error(ExtensionsCommon::TryFormat("Can not setup iap gui item for not hard currency item. type ={0} id={1}",
                                                  std::string(eng::EnumToString(product.iapType)), product.id));
      return;
    }
    SetText(costText, product.price);
    SetText(iapNameText, product.GetLocaleName());
    const DB* db = Dictionary();
    // Without the settings the percentage becomes 0, and AmountText then leaves the bonus out even
    // for a member.
    const CommonSettings* common = db ? db->GetCommonSettings() : nullptr;
    SetText(purchasedHardCurrencyText,
            AmountText(product.purchasedHardMoney, Member(), common ? common->subscriptionHardBonusIapPercent : 0));
    LoadPicture(product.iconPath, backImage.get());
  } catch (const std::exception& e) {
    eng::Log::Error(e.what());
  }
}

void StoreIAPGUIItem::OnBuyButtonClick() {
  if (IAPManager* iap = Purchases()) iap->TryToBuyIAP(dataItem().id);
  else eng::Log::Error("No purchase manager for " + dataItem().id);
}

void SpecialOfferGUIItem::SetupItem(const std::shared_ptr<SpecialOfferInstance>& offer) {
  ListableGUIItem<std::shared_ptr<SpecialOfferInstance>>::SetupItem(offer);
  specialOffer = offer;
  // Both pictures start invisible and at most one is loaded below, so the unused one stays hidden,
  // and so does the chosen one until its texture arrives.
  if (chestIconImage) chestIconImage->SetColor(eng::Color(1, 1, 1, 0));
  if (specialOfferIconImage) specialOfferIconImage->SetColor(eng::Color(1, 1, 1, 0));
  const SpecialOfferMeta* meta = offer ? offer->specialOfferMeta : nullptr;
  // An empty offer, or one without its meta, leaves the texts untouched and both pictures hidden.
  if (!meta) return;
  SetText(hardCurrencyCountText, std::to_string(meta->hardCurrency));
  SetText(softCurrencyCountText, std::to_string(meta->softCurrency));
  const DB* db = Dictionary();
  // The car takes precedence: an offer with both a car and a chest shows the car's picture. The
  // chest is looked up only when its id is above 0 and the dictionary is present.
  if (meta->carTypeId > 0) {
    LoadPicture(meta->promoPanelBigImagePath, specialOfferIconImage.get());
  } else if (const ChestTypeMeta* chest = meta->chestTypeId > 0 && db ? db->GetChestTypeById(meta->chestTypeId) : nullptr) {
    LoadPicture(chest->iconStorePath, chestIconImage.get());
  }
  // The proxy's id is preferred for finding the price, with the meta's own id as fallback. Buying
  // uses the proxy's id alone and does nothing without a proxy.
  const int dictId = offer->specialOfferProxy ? offer->specialOfferProxy->dictId : meta->id;
  IAPManager* iap = Purchases();
  if (const IAPProductMeta* product = iap ? iap->GetIAPForSpecialOffer(dictId) : nullptr) SetText(priceText, product->price);
  else eng::Log::Error(ExtensionsCommon::TryFormat("IAP for special offer with id={0} = null!", dictId));
}

void SpecialOfferGUIItem::OnBuyButtonClick() {
  eng::Log::Info("OnBuyButtonClick");
  IAPManager* iap = Purchases();
  if (iap && specialOffer && specialOffer->specialOfferProxy) iap->TryBuySpecialOffer(specialOffer->specialOfferProxy->dictId);
}

void MembershipOfferGUIItem::OnEnable() { Redraw(); }

void MembershipOfferGUIItem::Redraw() {
  SetActive(appIconKV, true);
  SetActive(appIconZOR, false);
  SetText(topDescriptionText, LocalizationManager::GetLocale("store_kv_membership_description"));
  SetText(youWillGetBigText, LocalizationManager::GetLocale(youWillGetBigTextKey));
  IAPManager* iap = Purchases();
  // A borrowed pointer that is fetched again on each redraw; the cell must not delete it. When it
  // is null, the price keeps its previous text.
  iapSubscritionProduct = iap ? iap->GetSubscriptionIAP() : nullptr;
  if (iapSubscritionProduct) SetText(priceText, iapSubscritionProduct->price);
  // Read once and used for both buttons, so exactly one of the two states is requested.
  const bool member = Member();
  SetActive(buyButtonGO, !member);
  SetActive(boughtButtonGO, member);
}

void MembershipOfferGUIItem::OnBuyButtonClick() {
  if (GUIManager* gui = Gui()) gui->ShowSubscriptionInfoPanel();
}

void PromoCardGUIItem::SetupScript(std::shared_ptr<Protocol::PromoCardProxy> card) {
  // Looked up before Redraw, which skips the blueprint when the reference is empty. A reference
  // that is already set is kept.
  if (!blueprintGUIItem) blueprintGUIItem = GetComponentInChildren<BlueprintGUIItem>(true);
  m_promoCard = std::move(card);
  Redraw();
  GDManager* gd = Director();
  if (CardsController* cards = gd ? gd->cardsController() : nullptr) {
    const eng::HandlerKey key = Key("promo-card", this);
    // The cars section calls SetupScript again on each enable, so the old handler goes first;
    // otherwise one update could redraw the cell several times.
    cards->onPromoCardUpdated.Remove(key);
    cards->onPromoCardUpdated.Add(
        key,
        [this](std::shared_ptr<Protocol::PromoCardProxy> updated) {
          // Each subscribed cell hears about each updated card and takes only the one for its own
          // car. The comparison uses the card held at that moment, not the one held when
          // subscribing.
          if (updated && m_promoCard && updated->carId == m_promoCard->carId) UpdateCardTotal(updated);
        },
        this);
    // Set only when a controller was there to subscribe to, so OnDisable knows whether there is a
    // handler to remove.
    subscribed_ = true;
  }
}

void PromoCardGUIItem::UpdateCardTotal(std::shared_ptr<Protocol::PromoCardProxy> card) {
  // The subscription needs no change even when the new card is for another car, because the
  // handler compares against m_promoCard, which now holds that card.
  m_promoCard = std::move(card);
  Redraw();
}

void PromoCardGUIItem::Redraw() {
  if (!m_promoCard) return;
  if (blueprintGUIItem) blueprintGUIItem->SetupItem(m_promoCard->carId);
  SetText(cardCostValueText, std::to_string(m_promoCard->costHard));
}

void PromoCardGUIItem::OnBuyPromoCardButtonClick() {
  GUIManager* gui = Gui();
  GDManager* gd = Director();
  if (!m_promoCard || !gui || !gd) return;
  // The callback captures the car's id by value and not the cell, so it still buys the card that
  // was tapped if the cell has meanwhile been given another card or destroyed. The controller is
  // looked up again when the callback runs.
  const int carId = m_promoCard->carId;
  gui->TryToSpendMoney(m_promoCard->costHard, false, [carId] {
    GDManager* director = Director();
    if (CardsController* cards = director ? director->cardsController() : nullptr) cards->BuyPromoCard(carId);
  }, nullptr);
}

void PromoCardGUIItem::OnDisable() {
  if (!subscribed_) return;
  GDManager* gd = Director();
  if (CardsController* cards = gd ? gd->cardsController() : nullptr)
    cards->onPromoCardUpdated.Remove(Key("promo-card", this));
  subscribed_ = false;
}

void FreeStoreStuffGUIItem::OnEnable() { Redraw(); }

void FreeStoreStuffGUIItem::Redraw() {
  using T = FreeStoreStuffGUIItemType;
  const bool likeOrAd = itemType == T::FB_LIKE || itemType == T::WATCH_AD;
  SetActive(watchAddOrFBLikePanelsGO, likeOrAd);
  SetActive(chestPanelGO, itemType == T::CHEST);
  // A chest cell needs only the panel switch above; the button, availability and reward amounts
  // below belong to the other two kinds.
  if (!likeOrAd) return;
  SetActive(fbLikePanelGO, itemType == T::FB_LIKE);
  SetActive(watchAdPanelGO, itemType == T::WATCH_AD);
  // Starts from the available state, which undoes what an earlier redraw or a tap on the like
  // button left behind. The video branch then disables the button again when no ad is ready.
  if (getBonusButton) getBonusButton->SetInteractable(true);
  SetActive(watchAdUnavailablePanelGO, false);
  const DB* db = Dictionary();
  const CommonSettings* common = db ? db->GetCommonSettings() : nullptr;
  int gems = 0, coins = 0;
  if (itemType == T::WATCH_AD) {
    if (!GuiNeighbours::ads().IsAdvertismentReady()) {
      if (getBonusButton) getBonusButton->SetInteractable(false);
      SetActive(watchAdUnavailablePanelGO, true);
    }
    if (getBonusButtonTextLoc) getBonusButtonTextLoc->SetKey("free_button_watch_ad");
    gems = common ? common->watchedAdRewardHard : 0;
    coins = common ? common->watchedAdRewardSoft : 0;
  } else {
    GDManager* gd = Director();
    // Once the like is recorded, the whole cell switches itself off and the reward part is not
    // drawn.
    if (gd && gd->userDataController()->hasMadeFbLike) {
      gameObject()->SetActive(false);
      return;
    }
    if (getBonusButtonTextLoc) getBonusButtonTextLoc->SetKey("free_button_like_us");
    gems = common ? common->fbLikeRewardHard : 0;
    coins = common ? common->fbLikeRewardSoft : 0;
  }
  // A reward of zero hides its panel: 5 gems and 0 coins show the gems alone. Without the settings
  // both amounts are 0 and both panels are hidden.
  SetActive(gemsRewardPanelGO, gems > 0);
  SetActive(coinsRewardPanelGO, coins > 0);
  SetText(gemsRewardText, std::to_string(gems));
  SetText(coinsRewardText, std::to_string(coins));
}

void FreeStoreStuffGUIItem::OnGetBonusButtonClick() {
  if (itemType == FreeStoreStuffGUIItemType::WATCH_AD) {
    if (GUIManager* gui = Gui()) gui->Show<FreeMoneyPanel>();
    return;
  }
  if (itemType != FreeStoreStuffGUIItemType::FB_LIKE) return;
  // Blocks a second tap during the delay and the request. The redraw after the answer enables the
  // button again.
  if (getBonusButton) getBonusButton->SetInteractable(false);
  UtilsCommon::OpenFBLink();
  // The cell can be destroyed during the ten-second delay or while the request is under way, so
  // the callbacks hold a reference that is tested before the answer is delivered, not a bare this.
  eng::Ref<FreeStoreStuffGUIItem> self(this);
  TimeHelper::AddCallback(kLikeRewardDelay, [self] {
    GDManager* gd = Director();
    if (!gd) return;
    gd->protocol().fbLikeRequest().Request(
        Protocol::EmptyProxy::instance(),
        {Key("fb-like", self.get()), [self](std::shared_ptr<Protocol::BonusResultProxy> answer) {
           if (self) self->OnLikeAnswer(std::move(answer));
         }});
  });
}

void FreeStoreStuffGUIItem::OnLikeAnswer(std::shared_ptr<Protocol::BonusResultProxy> answer) {
  eng::Log::Info("OnGetFBLikeResponce proxy=" + (answer ? answer->ToString() : std::string("null")));
  GDManager* gd = Director();
  if (answer && answer->success && gd) {
    // The balance is replaced by the money state in the answer, not increased by the reward. The
    // amounts in gotMoney only feed the reward window, which shows zeros when they are absent.
    gd->userDataController()->SetMoneyState(answer->moneyState);
    if (GUIManager* gui = Gui()) {
      const int soft = answer->gotMoney ? answer->gotMoney->soft : 0, hard = answer->gotMoney ? answer->gotMoney->hard : 0;
      gui->Show<EarnedRewardPanel>()->ShowRewardPanel(soft, hard, std::nullopt, false, false, false, false, nullptr);
    }
  }
  // Runs after a failed or empty answer too, so the like button can be used again unless the like
  // is already recorded.
  Redraw();
}

// --- sections ---------------------------------------------------------------------------------------

void ChestOrGoldStoreSectionSubpanel::OnEnable() {
  // Copies the matching items in dictionary order. With no dictionary the list stays empty, and
  // the grid shrinks to a height of 0.
  std::vector<ShopItem> items;
  const DB* db = Dictionary();
  if (const std::vector<ShopItem>* all = db ? db->GetAllShopItems() : nullptr)
    for (const ShopItem& item : *all)
      if (item.type == subpanelType) items.push_back(item);
  // Old cells are destroyed and the list object is replaced before building, so neither the parent
  // nor the new list starts out with cells from an earlier opening.
  RemoveChildren(childItemsParent);
  shopGUIItemsList = GUIList<ShopItem>();
  shopGUIItemsList.Initialize(cellTemplate.get(), childItemsParent ? childItemsParent->gameObject() : nullptr, items, true);
  SizeGrid(childItemsParent, int(items.size()));
}

void ChestOrGoldStoreSectionSubpanel::OnDisable() { RemoveChildren(childItemsParent); }

void GemsStoreSectionSubpanel::SetStatus(const std::string& text) {
  if (!statusTextGO) return;
  if (auto* t = statusTextGO->GetComponentInChildren<eng::Text>(true)) t->SetText(text);
  statusTextGO->SetActive(true);
}

void GemsStoreSectionSubpanel::OnEnable() {
  SetActive(alarmImageGO, false);
  // The waiting state must be set first: when the purchases are already initialised, the finish
  // handler is called directly below, and setting this afterwards would cover the packs with the
  // waiting text.
  SetStatus(kWaitText);
  SetActive(cellTemplate, false);
  if (IAPManager::IsInitialized()) {
    OnInitializationFinish(true);
    return;
  }
  IAPManager* iap = Purchases();
  if (!iap) {
    OnInitializationFinish(false);
    return;
  }
  // Subscribed before Initialize is called, so a result reported during that call is not missed.
  iap->onInitializationFinish.Remove(kSectionKey);
  iap->onInitializationFinish.Add(kSectionKey, [this](bool ok) { OnInitializationFinish(ok); }, this);
  iap->Initialize();
}

void GemsStoreSectionSubpanel::OnInitializationFinish(bool success) {
  if (!success) {
    if (childItemsParent) childItemsParent->gameObject()->SetActive(false);
    SetStatus(kFailText);
    SetActive(alarmImageGO, true);
    return;
  }
  // Undoes the hiding done by an earlier failure; without this, a later success would build its
  // cells under an inactive parent.
  if (childItemsParent) childItemsParent->gameObject()->SetActive(true);
  SetActive(statusTextGO, false);
  // Keeps hard-currency products only, since StoreIAPGUIItem logs an error and draws nothing for
  // the other types.
  std::vector<IAPProductMeta> packs;
  if (IAPManager* iap = Purchases())
    for (const IAPProductMeta& p : iap->GetAllAvailableIAPs())
      if (p.iapType == InappType::HardCurrency) packs.push_back(p);
  RemoveChildren(childItemsParent);
  iapsGUIItemsList = GUIList<IAPProductMeta>();
  iapsGUIItemsList.Initialize(cellTemplate.get(), childItemsParent ? childItemsParent->gameObject() : nullptr, packs, true);
  SizeGrid(childItemsParent, int(packs.size()));
}

void GemsStoreSectionSubpanel::OnDisable() {
  // If the section closes while initialisation is still running, this keeps a late result from
  // building cells in a closed section.
  if (IAPManager* iap = Purchases()) iap->onInitializationFinish.Remove(kSectionKey);
  RemoveChildren(childItemsParent);
}

void SpecialOfferStoreSectionSubpanel::OnEnable() {
  Rebuild();
  Subscribe(true);
}

void SpecialOfferStoreSectionSubpanel::OnDisable() {
  RemoveChildren(childItemsParent);
  Subscribe(false);
}

void SpecialOfferStoreSectionSubpanel::Subscribe(bool add) {
  // StorePanel listens to the same three events under a key of its own, so the removals here leave
  // its handlers alone. Both offer events and the membership change lead to a full rebuild.
  const eng::HandlerKey key = Key("store-offers", this);
  if (IAPManager* iap = Purchases())
    for (auto* event : {&iap->specialOfferController.onSpecialOfferAdded, &iap->specialOfferController.onSpecialOfferExpired}) {
      event->Remove(key);
      if (add) event->Add(key, [this](std::shared_ptr<SpecialOfferInstance>) { Rebuild(); }, this);
    }
  if (GDManager* gd = Director()) {
    gd->userDataController()->onSubscriptionStatusChanged.Remove(key);
    if (add) gd->userDataController()->onSubscriptionStatusChanged.Add(key, [this](bool, bool) { Rebuild(); }, this);
  }
}

void SpecialOfferStoreSectionSubpanel::Rebuild() {
  RemoveChildren(childItemsParent);
  // The membership cell is created before the offers, so it comes ahead of them among the
  // children.
  if (membershipTemplate && childItemsParent) {
    eng::GameObject* membership = eng::World::current().Instantiate(membershipTemplate.get(), childItemsParent.get());
    // The copy is switched on explicitly because the template is switched off right after, and
    // later rebuilds copy it in that state.
    membership->SetActive(true);
    membershipTemplate->SetActive(false);
  }
  std::vector<std::shared_ptr<SpecialOfferInstance>> offers;
  // Without a purchase manager the offers stay empty and the membership cell stands alone.
  if (IAPManager* iap = Purchases()) offers = iap->specialOfferController.specialOffers();
  specialOffersGUIItemsList = GUIList<std::shared_ptr<SpecialOfferInstance>>();
  specialOffersGUIItemsList.Initialize(specialOfferTemplate.get(), childItemsParent ? childItemsParent->gameObject() : nullptr,
                                       offers, true);
}

void CarsStoreSectionSubpanel::OnEnable() {
  GDManager* gd = Director();
  CardsController* cards = gd ? gd->cardsController() : nullptr;
  if (cards) {
    cards->onPromoCardsRerolled.Remove(kSectionKey);
    cards->onPromoCardsRerolled.Add(kSectionKey, [this](std::shared_ptr<Protocol::PromoCardsListProxy>) { OnPromoCardsRerolled(); },
                                    this);
  }
  // No cells are created here. The existing ones are collected afresh, and this has to come before
  // CheckCount and the pairing below, which both use the list.
  promoCardGUIItems.clear();
  for (PromoCardGUIItem* item : gameObject()->GetComponentsInChildren<PromoCardGUIItem>(false)) promoCardGUIItems.emplace_back(item);
  if (!cards) return;
  CheckCount();
  const auto& promo = cards->promoCards();
  // Pairs by position up to the shorter list: with 3 cells and 4 cards, the fourth card is not
  // shown; with 4 cells and 3 cards, the fourth cell is left as it was.
  for (size_t i = 0; i < promoCardGUIItems.size() && i < promo.size(); ++i)
    if (promoCardGUIItems[i]) promoCardGUIItems[i]->SetupScript(promo[i]);
}

void CarsStoreSectionSubpanel::CheckCount() const {
  GDManager* gd = Director();
  CardsController* cards = gd ? gd->cardsController() : nullptr;
  if (!cards) return;
  // Only reports the difference; the callers limit their own loops, so unequal lists are not read
  // past their end.
  if (cards->promoCards().size() != promoCardGUIItems.size())
    eng::Log::Error(ExtensionsCommon::TryFormat(
        "promo cards from server count deffefent with gui slots! fromServer={0}, guiSlots={1}",
        int(cards->promoCards().size()), int(promoCardGUIItems.size())));
}

void CarsStoreSectionSubpanel::OnPromoCardsRerolled() {
  GDManager* gd = Director();
  CardsController* cards = gd ? gd->cardsController() : nullptr;
  if (!cards) return;
  CheckCount();
  const auto& promo = cards->promoCards();
  // Hands over the new cards through UpdateCardTotal instead of SetupScript, which redraws the
  // cells and leaves their subscriptions alone.
  for (size_t i = 0; i < promoCardGUIItems.size() && i < promo.size(); ++i)
    if (promoCardGUIItems[i]) promoCardGUIItems[i]->UpdateCardTotal(promo[i]);
}

void CarsStoreSectionSubpanel::Update() {
  // The text is rebuilt only on frames divisible by 10, about six times a second at 60 frames per
  // second, which is enough for a countdown in seconds.
  if (eng::Time::frameCount() % kRerollFramePeriod != 0 || !rerollTimveLeftValueText) return;
  GDManager* gd = Director();
  CardsController* cards = gd ? gd->cardsController() : nullptr;
  if (cards) rerollTimveLeftValueText->SetText(UtilsCommon::SecondsToFormattedString(cards->promoCardsRerollTimeLeftSec(), true));
}

void CarsStoreSectionSubpanel::OnDisable() {
  GDManager* gd = Director();
  // Removes only the section's own handler; the cells drop theirs in their own OnDisable.
  if (CardsController* cards = gd ? gd->cardsController() : nullptr) cards->onPromoCardsRerolled.Remove(kSectionKey);
}

}  // namespace game

KV_COMPONENT(game::StoreChestGUIItem, "StoreChestGUIItem");
KV_COMPONENT(game::StoreSoftCurrencyGUIItem, "StoreSoftCurrencyGUIItem");
KV_COMPONENT(game::StoreIAPGUIItem, "StoreIAPGUIItem");
KV_COMPONENT(game::SpecialOfferGUIItem, "SpecialOfferGUIItem");
KV_COMPONENT(game::MembershipOfferGUIItem, "MembershipOfferGUIItem");
KV_COMPONENT(game::PromoCardGUIItem, "PromoCardGUIItem");
KV_COMPONENT(game::FreeStoreStuffGUIItem, "FreeStoreStuffGUIItem");
KV_COMPONENT(game::ChestOrGoldStoreSectionSubpanel, "ChestOrGoldStoreSectionSubpanel");
KV_COMPONENT(game::GemsStoreSectionSubpanel, "GemsStoreSectionSubpanel");
KV_COMPONENT(game::SpecialOfferStoreSectionSubpanel, "SpecialOfferStoreSectionSubpanel");
KV_COMPONENT(game::CarsStoreSectionSubpanel, "CarsStoreSectionSubpanel");
