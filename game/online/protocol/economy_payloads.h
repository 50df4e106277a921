#pragma once
// Economy payloads: chests, shop purchases, cars and upgrades, promo cards, customisation purchases
// and changes, prizes, bonuses, the daily bonus, car missions and seasons. Most are results: a success
// flag, the changed records and the wallet after the change (every `moneyState` key); a result with
// `success` false still carries every object and list key. Durations marked ms are 64-bit millisecond
// counts counted down from receipt.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/net/typed_object.h"
#include "game/core/payload_enums.h"
#include "game/core/protocol_payloads.h"

namespace game {

/// Received with "acquire_free_chest_response", the answer to "acquire_free_chest_request" (empty body).
class ProtocolPayloads::FreeChestAcquireProxy final : public ProtocolPayloads::BaseProxy {
 public:
  bool success = false;  ///< a free chest was granted
  std::int64_t nextFreeChestIn = 0;  ///< ms until the next free chest
  ProxyList<ChestProxy> newChests;  ///< the chests placed in slots

  FreeChestAcquireProxy() = default;
  FreeChestAcquireProxy(bool success, std::int64_t nextFreeChestIn, ProxyList<ChestProxy> newChests)
      : success(success), nextFreeChestIn(nextFreeChestIn), newChests(std::move(newChests)) {}
  explicit FreeChestAcquireProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("success", &FreeChestAcquireProxy::success);
    v("nextFreeChestIn", &FreeChestAcquireProxy::nextFreeChestIn);
    v("newChests", &FreeChestAcquireProxy::newChests);
  }
};

/// Sent with "instantly_open_chest_new_request" ("instantly_open_chest_request" sends an IdProxy with
/// the slot id instead).
class ProtocolPayloads::InstantlyOpenChestProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t slotId = 0;  ///< the slot of the chest to open at once
  /// true: the opening is paid by a rewarded ad just watched; false: it is paid with hard currency
  bool hasWatchedAd = false;

  InstantlyOpenChestProxy() = default;
  InstantlyOpenChestProxy(std::int32_t slotId, bool hasWatchedAd)
      : slotId(slotId), hasWatchedAd(hasWatchedAd) {}
  explicit InstantlyOpenChestProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("slotId", &InstantlyOpenChestProxy::slotId);
    v("hasWatchedAd", &InstantlyOpenChestProxy::hasWatchedAd);
  }
};

/// Received with "finish_chest_opening_response", "instantly_open_chest_response" and
/// "instantly_open_chest_new_response"; nested as PurchaseResultProxy.chestLoot and as the elements of
/// SeasonRewardProxy.chests.
class ProtocolPayloads::ChestOpeningResultProxy final : public ProtocolPayloads::BaseProxy {
 public:
  bool success = false;  ///< the chest was opened
  std::int32_t openedChestSlotId = 0;  ///< the slot that held it (the chest leaves the slot)
  /// chest type, dictionary id; 0 or less: no chest was opened and nothing is applied
  std::int32_t openedChestDictId = 0;
  std::int64_t nextFreeChestIn = 0;  ///< ms until the next free chest
  std::shared_ptr<MoneyStateProxy> moneyState;  ///< the wallet after the opening
  std::shared_ptr<MoneyStateProxy> lootedMoney;  ///< money found in the chest
  ProxyList<CardProxy> lootedCards;  ///< cards found, counts gained
  ProxyList<CustomizationProxy> lootedCustomizations;  ///< customisation items found

  ChestOpeningResultProxy() = default;
  ChestOpeningResultProxy(bool success, std::int32_t openedChestSlotId, std::int32_t openedChestDictId,
                          std::int64_t nextFreeChestIn, std::shared_ptr<MoneyStateProxy> moneyState,
                          std::shared_ptr<MoneyStateProxy> lootedMoney, ProxyList<CardProxy> lootedCards,
                          ProxyList<CustomizationProxy> lootedCustomizations)
      : success(success), openedChestSlotId(openedChestSlotId), openedChestDictId(openedChestDictId),
        nextFreeChestIn(nextFreeChestIn), moneyState(std::move(moneyState)),
        lootedMoney(std::move(lootedMoney)), lootedCards(std::move(lootedCards)),
        lootedCustomizations(std::move(lootedCustomizations)) {}
  explicit ChestOpeningResultProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("success", &ChestOpeningResultProxy::success);
    v("openedChestSlotId", &ChestOpeningResultProxy::openedChestSlotId);
    v("openedChestDictId", &ChestOpeningResultProxy::openedChestDictId);
    v("nextFreeChestIn", &ChestOpeningResultProxy::nextFreeChestIn);
    v("moneyState", &ChestOpeningResultProxy::moneyState);
    v("lootedMoney", &ChestOpeningResultProxy::lootedMoney);
    v("lootedCards", &ChestOpeningResultProxy::lootedCards);
    v("lootedCustomizations", &ChestOpeningResultProxy::lootedCustomizations);
  }
};

/// Received with "purchase_response", the answer to "purchase_request" (a IdProxy with the shop item id). The
/// client logs "PurchaseRequest_onGetResponce proxy=" followed by the payload's dump. For a chest item it
/// applies chestLoot (its wallet, cards and the opening screen); for any other item it applies moneyState.
class ProtocolPayloads::PurchaseResultProxy final : public ProtocolPayloads::BaseProxy {
 public:
  bool success = false;  ///< the purchase went through
  std::int32_t shopItemId = 0;  ///< the shop item bought
  std::shared_ptr<MoneyStateProxy> moneyState;  ///< the wallet after a money purchase
  /// PurchaseType: UNKNOWN 0, SOFT_MONEY 1, CHEST 2; the client goes by its own shop item record instead
  PurchaseType purchaseType = PurchaseType::UNKNOWN;
  /// the opened chest of a chest purchase (present in every answer)
  std::shared_ptr<ChestOpeningResultProxy> chestLoot;
  std::int32_t softMoney = 0;  ///< soft money bought; not read by the client

  PurchaseResultProxy() = default;
  PurchaseResultProxy(bool success, std::int32_t shopItemId, std::shared_ptr<MoneyStateProxy> moneyState,
                      PurchaseType purchaseType, std::shared_ptr<ChestOpeningResultProxy> chestLoot,
                      std::int32_t softMoney)
      : success(success), shopItemId(shopItemId), moneyState(std::move(moneyState)),
        purchaseType(purchaseType), chestLoot(std::move(chestLoot)), softMoney(softMoney) {}
  explicit PurchaseResultProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("success", &PurchaseResultProxy::success);
    v("shopItemId", &PurchaseResultProxy::shopItemId);
    v("moneyState", &PurchaseResultProxy::moneyState);
    v("purchaseType", &PurchaseResultProxy::purchaseType);
    v("chestLoot", &PurchaseResultProxy::chestLoot);
    v("softMoney", &PurchaseResultProxy::softMoney);
  }
};

/// Sent with "buy_car_request", "buydecslot_req" and "buydeclay_req".
class ProtocolPayloads::BuyRequestProxy final : public ProtocolPayloads::BaseProxy {
 public:
  /// the car, vehicle dictionary id (for the two decal commands, the car that gets the decal slot or layer
  /// pack)
  std::int32_t dictId = 0;
  /// pay with hard currency instead of soft; the client always sends true with "buydecslot_req"
  bool buyForHard = false;

  BuyRequestProxy() = default;
  BuyRequestProxy(std::int32_t dictId, bool buyForHard) : dictId(dictId), buyForHard(buyForHard) {}
  explicit BuyRequestProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("dictId", &BuyRequestProxy::dictId);
    v("buyForHard", &BuyRequestProxy::buyForHard);
  }
};

/// Received with "buy_car_response"; nested as DailyBonusResultProxy.addedCar, MissionRewardProxy.newCar and
/// as the elements of SeasonRewardProxy.cars (in those three it is a car granted as a reward).
class ProtocolPayloads::BuyCarResultProxy final : public ProtocolPayloads::BaseProxy {
 public:
  bool success = false;  ///< the car was bought or granted
  std::shared_ptr<CarProxy> newCar;  ///< the new car record; dictId 0 or less: no car, nothing is added
  ProxyList<CustomizationProxy> newCustomizations;  ///< the customisation items that come with the car
  std::shared_ptr<MoneyStateProxy> moneyState;  ///< the wallet after the purchase

  BuyCarResultProxy() = default;
  BuyCarResultProxy(bool success, std::shared_ptr<CarProxy> newCar,
                    ProxyList<CustomizationProxy> newCustomizations,
                    std::shared_ptr<MoneyStateProxy> moneyState)
      : success(success), newCar(std::move(newCar)), newCustomizations(std::move(newCustomizations)),
        moneyState(std::move(moneyState)) {}
  explicit BuyCarResultProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("success", &BuyCarResultProxy::success);
    v("newCar", &BuyCarResultProxy::newCar);
    v("newCustomizations", &BuyCarResultProxy::newCustomizations);
    v("moneyState", &BuyCarResultProxy::moneyState);
  }
};

/// Received with "upgrade_car_response" (answer to "upgrade_car_request" with an IdProxy car id),
/// "buydecslot_resp" and "buydeclay_resp".
class ProtocolPayloads::UpgradeCarResultProxy final : public ProtocolPayloads::BaseProxy {
 public:
  bool success = false;  ///< the operation went through
  /// the car after the change; the client copies from it the level (upgrade), the level and slotsCount (decal
  /// slot), layerPacksHard, layerPacksSoft and layersCount (layer pack) into its own record of that car
  std::shared_ptr<CarProxy> changedCar;
  std::shared_ptr<CardProxy> changedCard;  ///< the car's cards after an upgrade (total count)
  std::shared_ptr<MoneyStateProxy> moneyState;  ///< the wallet after the operation

  UpgradeCarResultProxy() = default;
  UpgradeCarResultProxy(bool success, std::shared_ptr<CarProxy> changedCar,
                        std::shared_ptr<CardProxy> changedCard, std::shared_ptr<MoneyStateProxy> moneyState)
      : success(success), changedCar(std::move(changedCar)), changedCard(std::move(changedCard)),
        moneyState(std::move(moneyState)) {}
  explicit UpgradeCarResultProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("success", &UpgradeCarResultProxy::success);
    v("changedCar", &UpgradeCarResultProxy::changedCar);
    v("changedCard", &UpgradeCarResultProxy::changedCard);
    v("moneyState", &UpgradeCarResultProxy::moneyState);
  }
};

/// Received with "list_promo_cards_response", the answer to "list_promo_cards_request" (empty body).
class ProtocolPayloads::PromoCardsListProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int64_t promoRerollIn = 0;  ///< ms until the server rolls new promo cards
  ProxyList<PromoCardProxy> promoCards;  ///< the cards on offer

  PromoCardsListProxy() = default;
  PromoCardsListProxy(std::int64_t promoRerollIn, ProxyList<PromoCardProxy> promoCards)
      : promoRerollIn(promoRerollIn), promoCards(std::move(promoCards)) {}
  explicit PromoCardsListProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("promoRerollIn", &PromoCardsListProxy::promoRerollIn);
    v("promoCards", &PromoCardsListProxy::promoCards);
  }
};

/// One card on offer; an element of promoCards, nested as BuyPromoCardResultProxy.changedPromoCard.
class ProtocolPayloads::PromoCardProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t carId = 0;  ///< the car whose card is offered, vehicle dictionary id
  std::int32_t costHard = 0;  ///< price in hard currency

  PromoCardProxy() = default;
  PromoCardProxy(std::int32_t carId, std::int32_t costHard) : carId(carId), costHard(costHard) {}
  explicit PromoCardProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("carId", &PromoCardProxy::carId);
    v("costHard", &PromoCardProxy::costHard);
  }
};

/// Received with "buy_promo_card_response", the answer to "buy_promo_card_request" (a IdProxy with the card's
/// car id).
class ProtocolPayloads::BuyPromoCardResultProxy final : public ProtocolPayloads::BaseProxy {
 public:
  bool success = false;  ///< the card was bought
  std::shared_ptr<CardProxy> changedCard;  ///< the car's cards after the purchase (total count)
  std::shared_ptr<PromoCardProxy> changedPromoCard;  ///< the offer after the purchase
  std::shared_ptr<MoneyStateProxy> moneyState;  ///< the wallet after the purchase

  BuyPromoCardResultProxy() = default;
  BuyPromoCardResultProxy(bool success, std::shared_ptr<CardProxy> changedCard,
                          std::shared_ptr<PromoCardProxy> changedPromoCard,
                          std::shared_ptr<MoneyStateProxy> moneyState)
      : success(success), changedCard(std::move(changedCard)), changedPromoCard(std::move(changedPromoCard)),
        moneyState(std::move(moneyState)) {}
  explicit BuyPromoCardResultProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("success", &BuyPromoCardResultProxy::success);
    v("changedCard", &BuyPromoCardResultProxy::changedCard);
    v("changedPromoCard", &BuyPromoCardResultProxy::changedPromoCard);
    v("moneyState", &BuyPromoCardResultProxy::moneyState);
  }
};

/// Sent with "buy_customization_request"; also the element of BuyCustomizationArrayProxy.toBuy.
class ProtocolPayloads::BuyCustomizationProxy final : public ProtocolPayloads::BaseProxy {
 public:
  bool payHardMoney = false;  ///< pay with hard currency instead of soft
  std::shared_ptr<CustomizationProxy> customization;  ///< the item and the car it is for

  BuyCustomizationProxy() = default;
  BuyCustomizationProxy(bool payHardMoney, std::shared_ptr<CustomizationProxy> customization)
      : payHardMoney(payHardMoney), customization(std::move(customization)) {}
  explicit BuyCustomizationProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("payHardMoney", &BuyCustomizationProxy::payHardMoney);
    v("customization", &BuyCustomizationProxy::customization);
  }
};

/// Sent with "buy_cusarr_request" (several items in one purchase).
class ProtocolPayloads::BuyCustomizationArrayProxy final : public ProtocolPayloads::BaseProxy {
 public:
  ProxyList<BuyCustomizationProxy> toBuy;  ///< the items, in order

  BuyCustomizationArrayProxy() = default;
  explicit BuyCustomizationArrayProxy(ProxyList<BuyCustomizationProxy> toBuy) : toBuy(std::move(toBuy)) {}
  explicit BuyCustomizationArrayProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("toBuy", &BuyCustomizationArrayProxy::toBuy);
  }
};

/// Received with "buy_customization_response".
class ProtocolPayloads::BuyCustomizationResultProxy final : public ProtocolPayloads::BaseProxy {
 public:
  bool success = false;  ///< the item was bought
  std::shared_ptr<CustomizationProxy> customization;  ///< the item now owned
  std::shared_ptr<MoneyStateProxy> moneyState;  ///< the wallet after the purchase

  BuyCustomizationResultProxy() = default;
  BuyCustomizationResultProxy(bool success, std::shared_ptr<CustomizationProxy> customization,
                              std::shared_ptr<MoneyStateProxy> moneyState)
      : success(success), customization(std::move(customization)), moneyState(std::move(moneyState)) {}
  explicit BuyCustomizationResultProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("success", &BuyCustomizationResultProxy::success);
    v("customization", &BuyCustomizationResultProxy::customization);
    v("moneyState", &BuyCustomizationResultProxy::moneyState);
  }
};

/// Received with "buy_cusarr_response". Its list key has the singular name customization.
class ProtocolPayloads::BuyCustomizationArrayResultProxy final : public ProtocolPayloads::BaseProxy {
 public:
  bool success = false;  ///< the items were bought
  ProxyList<CustomizationProxy> customization;  ///< the items now owned
  std::shared_ptr<MoneyStateProxy> moneyState;  ///< the wallet after the purchase

  BuyCustomizationArrayResultProxy() = default;
  BuyCustomizationArrayResultProxy(bool success, ProxyList<CustomizationProxy> customization,
                                   std::shared_ptr<MoneyStateProxy> moneyState)
      : success(success), customization(std::move(customization)), moneyState(std::move(moneyState)) {}
  explicit BuyCustomizationArrayResultProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("success", &BuyCustomizationArrayResultProxy::success);
    v("customization", &BuyCustomizationArrayResultProxy::customization);
    v("moneyState", &BuyCustomizationArrayResultProxy::moneyState);
  }
};

/// Sent with "change_customization_request"; the answer "change_customization_response" carries the changed
/// CarProxy. The client fills every id, taking the car record's current value for those it does not change,
/// and always sends smokeDictId -1 (smoke is not changed this way).
class ProtocolPayloads::ChangeCustomizationProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t carId = 0;  ///< the car, vehicle dictionary id
  std::int32_t frontRimDictId = 0;  ///< front rims, customisation item id
  std::int32_t rearRimDictId = 0;  ///< rear rims
  std::int32_t bodyColorDictId = 0;  ///< body colour
  std::int32_t frontWheelColorId = 0;  ///< front wheel colour
  std::int32_t rearWheelColorId = 0;  ///< rear wheel colour
  std::int32_t smokeDictId = 0;  ///< tyre smoke colour; -1

  ChangeCustomizationProxy() = default;
  ChangeCustomizationProxy(std::int32_t carId, std::int32_t frontRimDictId, std::int32_t rearRimDictId,
                           std::int32_t bodyColorDictId, std::int32_t frontWheelColorId,
                           std::int32_t rearWheelColorId, std::int32_t smokeDictId)
      : carId(carId), frontRimDictId(frontRimDictId), rearRimDictId(rearRimDictId),
        bodyColorDictId(bodyColorDictId), frontWheelColorId(frontWheelColorId),
        rearWheelColorId(rearWheelColorId), smokeDictId(smokeDictId) {}
  explicit ChangeCustomizationProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("carId", &ChangeCustomizationProxy::carId);
    v("frontRimDictId", &ChangeCustomizationProxy::frontRimDictId);
    v("rearRimDictId", &ChangeCustomizationProxy::rearRimDictId);
    v("bodyColorDictId", &ChangeCustomizationProxy::bodyColorDictId);
    v("frontWheelColorId", &ChangeCustomizationProxy::frontWheelColorId);
    v("rearWheelColorId", &ChangeCustomizationProxy::rearWheelColorId);
    v("smokeDictId", &ChangeCustomizationProxy::smokeDictId);
  }
};

/// Sent with "change_suspension_request"; the answer "change_suspension_response" carries the changed
/// CarProxy. Values have the form of the same keys of CarProxy (thousandths; camber with the sign reversed).
class ProtocolPayloads::ChangeSuspensionProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t carId = 0;  ///< the car, vehicle dictionary id
  std::int32_t frontSuspensionRange = 0;  ///< front suspension travel
  std::int32_t rearSuspensionRange = 0;  ///< rear suspension travel
  std::int32_t frontAxelCamber = 0;  ///< front camber
  std::int32_t rearAxelCamber = 0;  ///< rear camber

  ChangeSuspensionProxy() = default;
  ChangeSuspensionProxy(std::int32_t carId, std::int32_t frontSuspensionRange,
                        std::int32_t rearSuspensionRange, std::int32_t frontAxelCamber,
                        std::int32_t rearAxelCamber)
      : carId(carId), frontSuspensionRange(frontSuspensionRange), rearSuspensionRange(rearSuspensionRange),
        frontAxelCamber(frontAxelCamber), rearAxelCamber(rearAxelCamber) {}
  explicit ChangeSuspensionProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("carId", &ChangeSuspensionProxy::carId);
    v("frontSuspensionRange", &ChangeSuspensionProxy::frontSuspensionRange);
    v("rearSuspensionRange", &ChangeSuspensionProxy::rearSuspensionRange);
    v("frontAxelCamber", &ChangeSuspensionProxy::frontAxelCamber);
    v("rearAxelCamber", &ChangeSuspensionProxy::rearAxelCamber);
  }
};

/// Received with "claimq_resp" (quest reward, asked by "claimq_req" with a DoubleIdProxy), "claimbp_resp"
/// (battle-pass reward, "claimbp_req") and "bpadv_resp" (battle-pass ad reward, "bpadv_req"). On success the
/// game director applies the wallet, the battle-pass state and, for each prize part, its cars, cards and
/// customisation items.
class ProtocolPayloads::PrizeResultProxy final : public ProtocolPayloads::BaseProxy {
 public:
  bool success = false;  ///< the reward was granted
  ProxyList<PrizePartProxy> prizes;  ///< what was granted, one part per prize
  std::shared_ptr<MoneyStateProxy> moneyState;  ///< the wallet after the grant
  std::shared_ptr<BattlePassStatusProxy> battlePassState;  ///< the battle pass after the claim

  PrizeResultProxy() = default;
  PrizeResultProxy(bool success, ProxyList<PrizePartProxy> prizes,
                   std::shared_ptr<MoneyStateProxy> moneyState,
                   std::shared_ptr<BattlePassStatusProxy> battlePassState)
      : success(success), prizes(std::move(prizes)), moneyState(std::move(moneyState)),
        battlePassState(std::move(battlePassState)) {}
  explicit PrizeResultProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("success", &PrizeResultProxy::success);
    v("prizes", &PrizeResultProxy::prizes);
    v("moneyState", &PrizeResultProxy::moneyState);
    v("battlePassState", &PrizeResultProxy::battlePassState);
  }
};

/// Sent with "store_receipt_request" (answered with "store_receipt_response", a PrizeResultProxy):
/// a purchase the platform's store reported as done, as the store handed it to the game.
class ProtocolPayloads::StoreReceiptProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::optional<std::string> productId;  ///< the store product id (an IAPProductMeta id)
  std::optional<std::string> receipt;    ///< the store's receipt text of the purchase, unchanged

  StoreReceiptProxy() = default;
  StoreReceiptProxy(std::optional<std::string> productId, std::optional<std::string> receipt)
      : productId(std::move(productId)), receipt(std::move(receipt)) {}
  explicit StoreReceiptProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("productId", &StoreReceiptProxy::productId);
    v("receipt", &StoreReceiptProxy::receipt);
  }
};

/// One granted prize and what it added; an element of PrizeResultProxy.prizes.
class ProtocolPayloads::PrizePartProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::shared_ptr<PrizeProxy> prize;  ///< the prize that was granted
  std::shared_ptr<MoneyStateProxy> addedMoney;  ///< money added
  ProxyList<CustomizationProxy> newCustomizations;  ///< customisation items added
  ProxyList<CarProxy> newCars;  ///< cars added
  ProxyList<CardProxy> lootedCards;  ///< cards added, counts gained

  PrizePartProxy() = default;
  PrizePartProxy(std::shared_ptr<PrizeProxy> prize, std::shared_ptr<MoneyStateProxy> addedMoney,
                 ProxyList<CustomizationProxy> newCustomizations, ProxyList<CarProxy> newCars,
                 ProxyList<CardProxy> lootedCards)
      : prize(std::move(prize)), addedMoney(std::move(addedMoney)),
        newCustomizations(std::move(newCustomizations)), newCars(std::move(newCars)),
        lootedCards(std::move(lootedCards)) {}
  explicit PrizePartProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("prize", &PrizePartProxy::prize);
    v("addedMoney", &PrizePartProxy::addedMoney);
    v("newCustomizations", &PrizePartProxy::newCustomizations);
    v("newCars", &PrizePartProxy::newCars);
    v("lootedCards", &PrizePartProxy::lootedCards);
  }
};

/// One prize; nested as PrizePartProxy.prize and as the elements of BattlePassStatusProxy.cumulativeBonus.
/// type takes the values of PrizeType: SoftMoney 0, HardMoney 1, Chest 2, Car 3, BattlePassExp 4.
class ProtocolPayloads::PrizeProxy final : public ProtocolPayloads::BaseProxy {
 public:
  PrizeType type = PrizeType::SoftMoney;
  std::int32_t amount = 0;  ///< the quantity (the currency or battle-pass experience of those types)
  /// the dictionary id of the prized item: the chest type of a Chest prize (0 or less: no chest is shown)
  std::int32_t dictId = 0;

  PrizeProxy() = default;
  PrizeProxy(PrizeType type, std::int32_t amount, std::int32_t dictId)
      : type(type), amount(amount), dictId(dictId) {}
  explicit PrizeProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("type", &PrizeProxy::type);
    v("amount", &PrizeProxy::amount);
    v("dictId", &PrizeProxy::dictId);
  }
};

/// Received with "fb_like_response" (social-page like, "fb_like_request"), "finish_adv_response" (rewarded ad
/// watched, "finish_adv_request"), "get_cpromo_reward_response" (cross-promotion reward,
/// "get_cpromo_reward_request"), "grind_ad_bonus_response" ("grind_ad_bonus_request") and
/// "multiplayer_ad_bonus_response" ("multiplayer_ad_bonus_request").
class ProtocolPayloads::BonusResultProxy final : public ProtocolPayloads::BaseProxy {
 public:
  bool success = false;  ///< the bonus was granted
  std::shared_ptr<MoneyStateProxy> gotMoney;  ///< money granted (shown on the reward screen)
  std::shared_ptr<MoneyStateProxy> moneyState;  ///< the wallet after the grant

  BonusResultProxy() = default;
  BonusResultProxy(bool success, std::shared_ptr<MoneyStateProxy> gotMoney,
                   std::shared_ptr<MoneyStateProxy> moneyState)
      : success(success), gotMoney(std::move(gotMoney)), moneyState(std::move(moneyState)) {}
  explicit BonusResultProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("success", &BonusResultProxy::success);
    v("gotMoney", &BonusResultProxy::gotMoney);
    v("moneyState", &BonusResultProxy::moneyState);
  }
};

/// Received with "daily_bonus_response", the answer to "daily_bonus_request" (empty body).
class ProtocolPayloads::DailyBonusResultProxy final : public ProtocolPayloads::BaseProxy {
 public:
  bool success = false;  ///< the bonus was granted
  /// the day of the bonus sequence just received, counted from 0 (the daily bonus screen marks it as the
  /// selected day)
  std::int32_t dayNum = 0;
  std::shared_ptr<MoneyStateProxy> gotMoney;  ///< money granted
  std::shared_ptr<MoneyStateProxy> moneyState;  ///< the wallet after the grant
  /// a car granted on this day with its customisation items; the key must be present in every answer, and a
  /// newCar with dictId 0 or less adds no car
  std::shared_ptr<BuyCarResultProxy> addedCar;

  DailyBonusResultProxy() = default;
  DailyBonusResultProxy(bool success, std::int32_t dayNum, std::shared_ptr<MoneyStateProxy> gotMoney,
                        std::shared_ptr<MoneyStateProxy> moneyState,
                        std::shared_ptr<BuyCarResultProxy> addedCar)
      : success(success), dayNum(dayNum), gotMoney(std::move(gotMoney)), moneyState(std::move(moneyState)),
        addedCar(std::move(addedCar)) {}
  explicit DailyBonusResultProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("success", &DailyBonusResultProxy::success);
    v("dayNum", &DailyBonusResultProxy::dayNum);
    v("gotMoney", &DailyBonusResultProxy::gotMoney);
    v("moneyState", &DailyBonusResultProxy::moneyState);
    v("addedCar", &DailyBonusResultProxy::addedCar);
  }
};

/// Sent with "mission_complete_request" when a car-mission ride ends with the mission completed.
class ProtocolPayloads::MissionCompleteProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t carId = 0;  ///< the car the mission belongs to, vehicle dictionary id
  std::int32_t missionId = 0;  ///< the mission, dictionary id

  MissionCompleteProxy() = default;
  MissionCompleteProxy(std::int32_t carId, std::int32_t missionId) : carId(carId), missionId(missionId) {}
  explicit MissionCompleteProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("carId", &MissionCompleteProxy::carId);
    v("missionId", &MissionCompleteProxy::missionId);
  }
};

/// Received with "mission_complete_response" and "mission_ad_bonus_response" (the ad bonus of a mission,
/// "mission_ad_bonus_request" with an empty body). After "mission_complete_response" the client records
/// missionId as the car's last completed mission when it is greater than the stored one.
class ProtocolPayloads::MissionRewardProxy final : public ProtocolPayloads::BaseProxy {
 public:
  bool success = false;  ///< the reward was granted
  std::int32_t carId = 0;  ///< the car, vehicle dictionary id
  std::int32_t missionId = 0;  ///< the mission, dictionary id
  std::int32_t softMoney = 0;  ///< soft currency granted (shown)
  std::int32_t hardMoney = 0;  ///< hard currency granted (shown)
  std::shared_ptr<MoneyStateProxy> moneyState;  ///< the wallet after the grant
  std::shared_ptr<ChestProxy> newChest;  ///< a chest granted; dictId 0 or less: none
  std::shared_ptr<BuyCarResultProxy> newCar;  ///< a car granted; a newCar record with dictId 0 or less: none

  MissionRewardProxy() = default;
  MissionRewardProxy(bool success, std::int32_t carId, std::int32_t missionId, std::int32_t softMoney,
                     std::int32_t hardMoney, std::shared_ptr<MoneyStateProxy> moneyState,
                     std::shared_ptr<ChestProxy> newChest, std::shared_ptr<BuyCarResultProxy> newCar)
      : success(success), carId(carId), missionId(missionId), softMoney(softMoney), hardMoney(hardMoney),
        moneyState(std::move(moneyState)), newChest(std::move(newChest)), newCar(std::move(newCar)) {}
  explicit MissionRewardProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("success", &MissionRewardProxy::success);
    v("carId", &MissionRewardProxy::carId);
    v("missionId", &MissionRewardProxy::missionId);
    v("softMoney", &MissionRewardProxy::softMoney);
    v("hardMoney", &MissionRewardProxy::hardMoney);
    v("moneyState", &MissionRewardProxy::moneyState);
    v("newChest", &MissionRewardProxy::newChest);
    v("newCar", &MissionRewardProxy::newCar);
  }
};

/// The server's season; nested as UserStateProxy.serverSeasonState and SeasonRewardProxy.serverSeasonState.
class ProtocolPayloads::SeasonStateProxy final : public ProtocolPayloads::BaseProxy {
 public:
  bool active = false;  ///< a season is running; not read by the client
  std::int32_t seasonId = 0;  ///< the season's id
  std::int32_t seasonGuiNum = 0;  ///< the season number shown to the player
  std::int64_t timeSinceStart = 0;  ///< ms since the season began; not read by the client
  std::int64_t timeLeft = 0;  ///< ms until the season ends
  std::int32_t seasonDictId = 0;  ///< the season, dictionary id; not read by the client

  SeasonStateProxy() = default;
  SeasonStateProxy(bool active, std::int32_t seasonId, std::int32_t seasonGuiNum, std::int64_t timeSinceStart,
                   std::int64_t timeLeft, std::int32_t seasonDictId)
      : active(active), seasonId(seasonId), seasonGuiNum(seasonGuiNum), timeSinceStart(timeSinceStart),
        timeLeft(timeLeft), seasonDictId(seasonDictId) {}
  explicit SeasonStateProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("active", &SeasonStateProxy::active);
    v("seasonId", &SeasonStateProxy::seasonId);
    v("seasonGuiNum", &SeasonStateProxy::seasonGuiNum);
    v("timeSinceStart", &SeasonStateProxy::timeSinceStart);
    v("timeLeft", &SeasonStateProxy::timeLeft);
    v("seasonDictId", &SeasonStateProxy::seasonDictId);
  }
};

/// Received with "finish_season_response", the answer to "finish_season_request" (empty body), which the
/// client sends when the user state's userSeason differs from the server season's seasonId. On success the
/// client adds the cars and the special offer, applies the wallet, resets the player's rating to 0 and league
/// to 1.
class ProtocolPayloads::SeasonRewardProxy final : public ProtocolPayloads::BaseProxy {
 public:
  bool success = false;  ///< the season's rewards were granted
  std::int32_t userSeason = 0;  ///< the season now current for the player
  std::shared_ptr<SeasonStateProxy> serverSeasonState;  ///< the new season
  std::shared_ptr<MoneyStateProxy> reward;  ///< money granted for the finished season
  std::shared_ptr<MoneyStateProxy> moneyState;  ///< the wallet after the grant
  /// an offer opened by the new season; negative dictId: none
  std::shared_ptr<SpecialOfferProxy> newSpecialOffer;
  /// chests granted and opened as season rewards (the first is shown when there is no money or car reward)
  ProxyList<ChestOpeningResultProxy> chests;
  ProxyList<BuyCarResultProxy> cars;  ///< cars granted

  SeasonRewardProxy() = default;
  SeasonRewardProxy(bool success, std::int32_t userSeason,
                    std::shared_ptr<SeasonStateProxy> serverSeasonState,
                    std::shared_ptr<MoneyStateProxy> reward, std::shared_ptr<MoneyStateProxy> moneyState,
                    std::shared_ptr<SpecialOfferProxy> newSpecialOffer,
                    ProxyList<ChestOpeningResultProxy> chests, ProxyList<BuyCarResultProxy> cars)
      : success(success), userSeason(userSeason), serverSeasonState(std::move(serverSeasonState)),
        reward(std::move(reward)), moneyState(std::move(moneyState)),
        newSpecialOffer(std::move(newSpecialOffer)), chests(std::move(chests)), cars(std::move(cars)) {}
  explicit SeasonRewardProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("success", &SeasonRewardProxy::success);
    v("userSeason", &SeasonRewardProxy::userSeason);
    v("serverSeasonState", &SeasonRewardProxy::serverSeasonState);
    v("reward", &SeasonRewardProxy::reward);
    v("moneyState", &SeasonRewardProxy::moneyState);
    v("newSpecialOffer", &SeasonRewardProxy::newSpecialOffer);
    v("chests", &SeasonRewardProxy::chests);
    v("cars", &SeasonRewardProxy::cars);
  }
};

}  // namespace game
