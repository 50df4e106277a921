#pragma once
// Account-state payloads: the user state sent after every login, the records it is made of (cars,
// cards, chest slots, chests, customisation items, money, special offers, membership) and the
// player-to-player messages. Durations marked ms are 64-bit millisecond counts that the receiver counts
// down from the moment of receipt; a dictionary id is the id of a record of the game dictionary.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/net/typed_object.h"
#include "game/core/payload_enums.h"
#include "game/core/protocol_payloads.h"

namespace game {

/// Received with "user_state_response", the answer to "user_state_request" that the client sends after a
/// login and after a reconnect; the game director spreads it over the account controllers. 30 keys.
class ProtocolPayloads::UserStateProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int64_t id = 0;  ///< the player's server user id
  std::optional<std::string> name;  ///< player name
  std::int32_t iconDictId = 0;  ///< the player's icon, dictionary id
  std::int32_t rating = 0;  ///< rating points
  std::shared_ptr<SubscriptionStatusProxy> subscriptionStatus;  ///< membership status
  std::shared_ptr<MoneyStateProxy> moneyState;  ///< the wallet
  std::int32_t comboPoints = 0;  ///< combo points towards the combo chest
  std::int32_t league = 0;  ///< the player's league, dictionary id
  /// the season the player's progress belongs to; when it differs from serverSeasonState.seasonId the client
  /// asks the server to finish the season
  std::int32_t userSeason = 0;
  std::int32_t winStreak = 0;  ///< current win streak
  std::int64_t allTimeSoftMoney = 0;  ///< soft money earned over the account's life
  std::int32_t allTimeMatches = 0;  ///< battles played
  std::int32_t allTimeWins = 0;  ///< battles won
  std::int32_t allTimeMaxWinStreak = 0;  ///< longest win streak
  std::int64_t nextFreeChestIn = 0;  ///< ms until the next free chest
  std::int64_t nextComboChestIn = 0;  ///< ms until the next combo chest
  std::int64_t nextDailyBonusIn = 0;  ///< ms until the next daily bonus
  bool hasMadeFbLike = false;  ///< the social-page like bonus was already claimed
  bool hasReceivedCrossPromoReward = false;  ///< the cross-promotion reward was already received
  ProxyList<SpecialOfferProxy> specialOffers;  ///< running special offers
  ProxyList<SlotProxy> slots;  ///< chest slots
  ProxyList<ChestProxy> chests;  ///< chests in the slots
  ProxyList<CardProxy> cards;  ///< card counts per car
  ProxyList<CarProxy> cars;  ///< owned cars
  ProxyList<CustomizationProxy> customizations;  ///< owned customisation items
  std::shared_ptr<SeasonStateProxy> serverSeasonState;  ///< the server's current season
  std::shared_ptr<BattlePassStatusProxy> battlePassState;  ///< battle-pass progress
  std::int32_t dailyQuestsRefreshCounter = 0;  ///< daily-quest re-rolls used
  std::int64_t dailyQuestsRefreshIn = 0;  ///< ms until the server rolls new daily quests
  ProxyList<QuestStatusProxy> dailyQuests;  ///< today's daily quests

  UserStateProxy() = default;
  UserStateProxy(std::int64_t id, std::optional<std::string> name, std::int32_t iconDictId,
                 std::int32_t rating, std::shared_ptr<SubscriptionStatusProxy> subscriptionStatus,
                 std::shared_ptr<MoneyStateProxy> moneyState, std::int32_t comboPoints, std::int32_t league,
                 std::int32_t userSeason, std::int32_t winStreak, std::int64_t allTimeSoftMoney,
                 std::int32_t allTimeMatches, std::int32_t allTimeWins, std::int32_t allTimeMaxWinStreak,
                 std::int64_t nextFreeChestIn, std::int64_t nextComboChestIn, std::int64_t nextDailyBonusIn,
                 bool hasMadeFbLike, bool hasReceivedCrossPromoReward,
                 ProxyList<SpecialOfferProxy> specialOffers, ProxyList<SlotProxy> slots,
                 ProxyList<ChestProxy> chests, ProxyList<CardProxy> cards, ProxyList<CarProxy> cars,
                 ProxyList<CustomizationProxy> customizations,
                 std::shared_ptr<SeasonStateProxy> serverSeasonState,
                 std::shared_ptr<BattlePassStatusProxy> battlePassState,
                 std::int32_t dailyQuestsRefreshCounter, std::int64_t dailyQuestsRefreshIn,
                 ProxyList<QuestStatusProxy> dailyQuests)
      : id(id), name(std::move(name)), iconDictId(iconDictId), rating(rating),
        subscriptionStatus(std::move(subscriptionStatus)), moneyState(std::move(moneyState)),
        comboPoints(comboPoints), league(league), userSeason(userSeason), winStreak(winStreak),
        allTimeSoftMoney(allTimeSoftMoney), allTimeMatches(allTimeMatches), allTimeWins(allTimeWins),
        allTimeMaxWinStreak(allTimeMaxWinStreak), nextFreeChestIn(nextFreeChestIn),
        nextComboChestIn(nextComboChestIn), nextDailyBonusIn(nextDailyBonusIn), hasMadeFbLike(hasMadeFbLike),
        hasReceivedCrossPromoReward(hasReceivedCrossPromoReward), specialOffers(std::move(specialOffers)),
        slots(std::move(slots)), chests(std::move(chests)), cards(std::move(cards)), cars(std::move(cars)),
        customizations(std::move(customizations)), serverSeasonState(std::move(serverSeasonState)),
        battlePassState(std::move(battlePassState)), dailyQuestsRefreshCounter(dailyQuestsRefreshCounter),
        dailyQuestsRefreshIn(dailyQuestsRefreshIn), dailyQuests(std::move(dailyQuests)) {}
  explicit UserStateProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("id", &UserStateProxy::id);
    v("name", &UserStateProxy::name);
    v("iconDictId", &UserStateProxy::iconDictId);
    v("rating", &UserStateProxy::rating);
    v("subscriptionStatus", &UserStateProxy::subscriptionStatus);
    v("moneyState", &UserStateProxy::moneyState);
    v("comboPoints", &UserStateProxy::comboPoints);
    v("league", &UserStateProxy::league);
    v("userSeason", &UserStateProxy::userSeason);
    v("winStreak", &UserStateProxy::winStreak);
    v("allTimeSoftMoney", &UserStateProxy::allTimeSoftMoney);
    v("allTimeMatches", &UserStateProxy::allTimeMatches);
    v("allTimeWins", &UserStateProxy::allTimeWins);
    v("allTimeMaxWinStreak", &UserStateProxy::allTimeMaxWinStreak);
    v("nextFreeChestIn", &UserStateProxy::nextFreeChestIn);
    v("nextComboChestIn", &UserStateProxy::nextComboChestIn);
    v("nextDailyBonusIn", &UserStateProxy::nextDailyBonusIn);
    v("hasMadeFbLike", &UserStateProxy::hasMadeFbLike);
    v("hasReceivedCrossPromoReward", &UserStateProxy::hasReceivedCrossPromoReward);
    v("specialOffers", &UserStateProxy::specialOffers);
    v("slots", &UserStateProxy::slots);
    v("chests", &UserStateProxy::chests);
    v("cards", &UserStateProxy::cards);
    v("cars", &UserStateProxy::cars);
    v("customizations", &UserStateProxy::customizations);
    v("serverSeasonState", &UserStateProxy::serverSeasonState);
    v("battlePassState", &UserStateProxy::battlePassState);
    v("dailyQuestsRefreshCounter", &UserStateProxy::dailyQuestsRefreshCounter);
    v("dailyQuestsRefreshIn", &UserStateProxy::dailyQuestsRefreshIn);
    v("dailyQuests", &UserStateProxy::dailyQuests);
  }
};

/// The wallet or an amount of money; nested in 25 places (the user state, every result that changes the
/// wallet, and every reward). As a wallet (keys named moneyState) it replaces the player's balances, except
/// that a money state whose soft or hard is -1 is ignored there. As an amount (reward, gotMoney, addedMoney,
/// lootedMoney, leagueUpReward, pendingAdReward) it is what was gained or can be gained, for the reward
/// screens.
class ProtocolPayloads::MoneyStateProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t soft = 0;  ///< soft currency
  std::int32_t hard = 0;  ///< hard currency
  std::int32_t cup = 0;  ///< cups

  MoneyStateProxy() = default;
  MoneyStateProxy(std::int32_t soft, std::int32_t hard, std::int32_t cup)
      : soft(soft), hard(hard), cup(cup) {}
  explicit MoneyStateProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("soft", &MoneyStateProxy::soft);
    v("hard", &MoneyStateProxy::hard);
    v("cup", &MoneyStateProxy::cup);
  }
};

/// One car of a player; an element of UserStateProxy.cars, SubscriptionStatusProxy.addedCars and removedCars,
/// PrizePartProxy.newCars; nested as BuyCarResultProxy.newCar, UpgradeCarResultProxy.changedCar,
/// PlayerInfoProxy.car; received alone with "change_customization_response" and "change_suspension_response".
/// 20 keys. For the six customisation ids a negative value means the vehicle's dictionary default; for the
/// four suspension values -1 means not set.
class ProtocolPayloads::CarProxy final : public ProtocolPayloads::BaseProxy {
 public:
  /// server user id of the car's owner (the decals of a car are looked up by owner and car)
  std::int64_t playerId = 0;
  /// the car, vehicle dictionary id; 0 or less: no car (the cars controller ignores such a record)
  std::int32_t dictId = 0;
  std::int32_t level = 0;  ///< car level
  std::int32_t usesCount = 0;  ///< the server's count of the car's uses; the game does not read it
  std::int32_t decalsVersion = 0;  ///< version of the car's decal data on the server
  std::int32_t slotsCount = 0;  ///< decal slots bought
  std::int32_t layersCount = 0;  ///< decal layers available
  std::int32_t layerPacksSoft = 0;  ///< decal layer packs bought with soft currency
  std::int32_t layerPacksHard = 0;  ///< decal layer packs bought with hard currency
  std::int32_t lastCompletedMissionId = 0;  ///< id of the last completed car mission
  std::int32_t frontRimDictId = 0;  ///< front rims, customisation item id
  std::int32_t rearRimDictId = 0;  ///< rear rims, customisation item id
  std::int32_t bodyColorDictId = 0;  ///< body colour, customisation item id
  std::int32_t frontWheelColorId = 0;  ///< front wheel colour, customisation item id
  std::int32_t rearWheelColorId = 0;  ///< rear wheel colour, customisation item id
  std::int32_t smokeDictId = 0;  ///< tyre smoke colour, customisation item id
  /// front suspension travel in thousandths (applied as value × 0.001)
  std::int32_t frontSuspensionRange = 0;
  std::int32_t rearSuspensionRange = 0;  ///< rear suspension travel in thousandths
  /// front camber in thousandths with the sign reversed (applied as value × -0.001)
  std::int32_t frontAxelCamber = 0;
  std::int32_t rearAxelCamber = 0;  ///< rear camber, same form

  CarProxy() = default;
  CarProxy(std::int64_t playerId, std::int32_t dictId, std::int32_t level, std::int32_t usesCount,
           std::int32_t decalsVersion, std::int32_t slotsCount, std::int32_t layersCount,
           std::int32_t layerPacksSoft, std::int32_t layerPacksHard, std::int32_t lastCompletedMissionId,
           std::int32_t frontRimDictId, std::int32_t rearRimDictId, std::int32_t bodyColorDictId,
           std::int32_t frontWheelColorId, std::int32_t rearWheelColorId, std::int32_t smokeDictId,
           std::int32_t frontSuspensionRange, std::int32_t rearSuspensionRange, std::int32_t frontAxelCamber,
           std::int32_t rearAxelCamber)
      : playerId(playerId), dictId(dictId), level(level), usesCount(usesCount), decalsVersion(decalsVersion),
        slotsCount(slotsCount), layersCount(layersCount), layerPacksSoft(layerPacksSoft),
        layerPacksHard(layerPacksHard), lastCompletedMissionId(lastCompletedMissionId),
        frontRimDictId(frontRimDictId), rearRimDictId(rearRimDictId), bodyColorDictId(bodyColorDictId),
        frontWheelColorId(frontWheelColorId), rearWheelColorId(rearWheelColorId), smokeDictId(smokeDictId),
        frontSuspensionRange(frontSuspensionRange), rearSuspensionRange(rearSuspensionRange),
        frontAxelCamber(frontAxelCamber), rearAxelCamber(rearAxelCamber) {}
  explicit CarProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("playerId", &CarProxy::playerId);
    v("dictId", &CarProxy::dictId);
    v("level", &CarProxy::level);
    v("usesCount", &CarProxy::usesCount);
    v("decalsVersion", &CarProxy::decalsVersion);
    v("slotsCount", &CarProxy::slotsCount);
    v("layersCount", &CarProxy::layersCount);
    v("layerPacksSoft", &CarProxy::layerPacksSoft);
    v("layerPacksHard", &CarProxy::layerPacksHard);
    v("lastCompletedMissionId", &CarProxy::lastCompletedMissionId);
    v("frontRimDictId", &CarProxy::frontRimDictId);
    v("rearRimDictId", &CarProxy::rearRimDictId);
    v("bodyColorDictId", &CarProxy::bodyColorDictId);
    v("frontWheelColorId", &CarProxy::frontWheelColorId);
    v("rearWheelColorId", &CarProxy::rearWheelColorId);
    v("smokeDictId", &CarProxy::smokeDictId);
    v("frontSuspensionRange", &CarProxy::frontSuspensionRange);
    v("rearSuspensionRange", &CarProxy::rearSuspensionRange);
    v("frontAxelCamber", &CarProxy::frontAxelCamber);
    v("rearAxelCamber", &CarProxy::rearAxelCamber);
  }
};

/// The cards of one car; an element of UserStateProxy.cards, ChestOpeningResultProxy.lootedCards,
/// PrizePartProxy.lootedCards; nested as UpgradeCarResultProxy.changedCard and
/// BuyPromoCardResultProxy.changedCard. In a user state or a changed card count is the total; in loot it is
/// the number gained.
class ProtocolPayloads::CardProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t carId = 0;  ///< the car, vehicle dictionary id
  std::int32_t count = 0;  ///< number of cards

  CardProxy() = default;
  CardProxy(std::int32_t carId, std::int32_t count) : carId(carId), count(count) {}
  explicit CardProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("carId", &CardProxy::carId);
    v("count", &CardProxy::count);
  }
};

/// One owned customisation item; an element of UserStateProxy.customizations,
/// ChestOpeningResultProxy.lootedCustomizations, BuyCarResultProxy.newCustomizations,
/// BuyCustomizationArrayResultProxy.customization, PrizePartProxy.newCustomizations; nested as
/// BuyCustomizationProxy.customization and BuyCustomizationResultProxy.customization.
class ProtocolPayloads::CustomizationProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t dictId = 0;  ///< the item, customisation dictionary id
  std::int32_t carId = 0;  ///< the car the item belongs to, vehicle dictionary id

  CustomizationProxy() = default;
  CustomizationProxy(std::int32_t dictId, std::int32_t carId) : dictId(dictId), carId(carId) {}
  explicit CustomizationProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("dictId", &CustomizationProxy::dictId);
    v("carId", &CustomizationProxy::carId);
  }
};

/// One chest slot; an element of UserStateProxy.slots.
class ProtocolPayloads::SlotProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t id = 0;  ///< slot id
  std::int32_t dictId = 0;  ///< slot type, dictionary id

  SlotProxy() = default;
  SlotProxy(std::int32_t id, std::int32_t dictId) : id(id), dictId(dictId) {}
  explicit SlotProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("id", &SlotProxy::id);
    v("dictId", &SlotProxy::dictId);
  }
};

/// One chest in a slot; an element of UserStateProxy.chests, FreeChestAcquireProxy.newChests,
/// BattleRewardProxy.chests; nested as MissionRewardProxy.newChest; received alone with
/// "initiate_chest_opening_response".
class ProtocolPayloads::ChestProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t slotId = 0;  ///< the slot holding the chest
  /// chest type, dictionary id; 0 or less: no chest (ignored by the chests controller)
  std::int32_t dictId = 0;
  bool isOpening = false;  ///< the chest is unlocking
  std::int64_t timeLeftToOpen = 0;  ///< ms until the chest is unlocked
  std::int64_t totalOpenDuration = 0;  ///< ms that the whole unlock takes

  ChestProxy() = default;
  ChestProxy(std::int32_t slotId, std::int32_t dictId, bool isOpening, std::int64_t timeLeftToOpen,
             std::int64_t totalOpenDuration)
      : slotId(slotId), dictId(dictId), isOpening(isOpening), timeLeftToOpen(timeLeftToOpen),
        totalOpenDuration(totalOpenDuration) {}
  explicit ChestProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("slotId", &ChestProxy::slotId);
    v("dictId", &ChestProxy::dictId);
    v("isOpening", &ChestProxy::isOpening);
    v("timeLeftToOpen", &ChestProxy::timeLeftToOpen);
    v("totalOpenDuration", &ChestProxy::totalOpenDuration);
  }
};

/// One special offer; an element of UserStateProxy.specialOffers; nested as BattleRewardProxy.newSpecialOffer
/// and SeasonRewardProxy.newSpecialOffer; received alone with "get_special_offer_status_response", the answer
/// to "get_special_offer_status_request" sent before a special offer is bought.
class ProtocolPayloads::SpecialOfferProxy final : public ProtocolPayloads::BaseProxy {
 public:
  /// the offer, dictionary id; negative: no offer (the offers controller ignores it)
  std::int32_t dictId = 0;
  std::int64_t timeLeft = 0;  ///< ms until the offer ends

  SpecialOfferProxy() = default;
  SpecialOfferProxy(std::int32_t dictId, std::int64_t timeLeft) : dictId(dictId), timeLeft(timeLeft) {}
  explicit SpecialOfferProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("dictId", &SpecialOfferProxy::dictId);
    v("timeLeft", &SpecialOfferProxy::timeLeft);
  }
};

/// The membership status; nested as UserStateProxy.subscriptionStatus; received alone with
/// "subscription_status_response" (answer to "subscription_status_request") and with the server event
/// "subscription_status_change_event".
class ProtocolPayloads::SubscriptionStatusProxy final : public ProtocolPayloads::BaseProxy {
 public:
  bool isActive = false;  ///< the membership is active
  std::int64_t endsIn = 0;  ///< ms until the membership ends
  std::shared_ptr<MoneyStateProxy> addedMoney;  ///< money granted by this change (an amount)
  std::shared_ptr<MoneyStateProxy> moneyState;  ///< the wallet after the change
  ProxyList<CarProxy> addedCars;  ///< cars granted by the membership
  ProxyList<CarProxy> removedCars;  ///< cars taken back when it ended

  SubscriptionStatusProxy() = default;
  SubscriptionStatusProxy(bool isActive, std::int64_t endsIn, std::shared_ptr<MoneyStateProxy> addedMoney,
                          std::shared_ptr<MoneyStateProxy> moneyState, ProxyList<CarProxy> addedCars,
                          ProxyList<CarProxy> removedCars)
      : isActive(isActive), endsIn(endsIn), addedMoney(std::move(addedMoney)),
        moneyState(std::move(moneyState)), addedCars(std::move(addedCars)),
        removedCars(std::move(removedCars)) {}
  explicit SubscriptionStatusProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("isActive", &SubscriptionStatusProxy::isActive);
    v("endsIn", &SubscriptionStatusProxy::endsIn);
    v("addedMoney", &SubscriptionStatusProxy::addedMoney);
    v("moneyState", &SubscriptionStatusProxy::moneyState);
    v("addedCars", &SubscriptionStatusProxy::addedCars);
    v("removedCars", &SubscriptionStatusProxy::removedCars);
  }
};

/// The public profile of a player; nested as MessageEventProxy.from and PlayerInfoProxy.info. league is a
/// long here, unlike the int league of the user state.
class ProtocolPayloads::UserInfoProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int64_t id = 0;  ///< the player's server user id
  std::int64_t league = 0;  ///< the player's league, dictionary id
  std::int32_t iconDictId = 0;  ///< the player's icon, dictionary id
  std::optional<std::string> name;  ///< player name

  UserInfoProxy() = default;
  UserInfoProxy(std::int64_t id, std::int64_t league, std::int32_t iconDictId,
                std::optional<std::string> name)
      : id(id), league(league), iconDictId(iconDictId), name(std::move(name)) {}
  explicit UserInfoProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("id", &UserInfoProxy::id);
    v("league", &UserInfoProxy::league);
    v("iconDictId", &UserInfoProxy::iconDictId);
    v("name", &UserInfoProxy::name);
  }
};

/// Sent with "send_message_request". The battle result screen sends RerideInvite with inviteResponse Unused
/// when the player asks for a rematch, InviteResponse with Accept when the opponent has already invited the
/// player, and InviteResponse with DeclineManual when the screen closes with the opponent's invitation still
/// open; always with phraseDictId 0, the opponent's id and the text "test".
class ProtocolPayloads::SendMessageProxy final : public ProtocolPayloads::BaseProxy {
 public:
  UserMessageType type = UserMessageType::Unused;
  InviteResponseType inviteResponse = InviteResponseType::Unused;
  std::int32_t phraseDictId = 0;  ///< the phrase for DictPhrase, dictionary id
  std::int64_t targetPlayerId = 0;  ///< the receiver's server user id
  std::optional<std::string> freeText;  ///< the text for FreeText

  SendMessageProxy() = default;
  SendMessageProxy(UserMessageType type, InviteResponseType inviteResponse, std::int32_t phraseDictId,
                   std::int64_t targetPlayerId, std::optional<std::string> freeText)
      : type(type), inviteResponse(inviteResponse), phraseDictId(phraseDictId),
        targetPlayerId(targetPlayerId), freeText(std::move(freeText)) {}
  explicit SendMessageProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("type", &SendMessageProxy::type);
    v("inviteResponse", &SendMessageProxy::inviteResponse);
    v("phraseDictId", &SendMessageProxy::phraseDictId);
    v("targetPlayerId", &SendMessageProxy::targetPlayerId);
    v("freeText", &SendMessageProxy::freeText);
  }
};

/// Received with "send_message_response".
class ProtocolPayloads::SendMessageResultProxy final : public ProtocolPayloads::BaseProxy {
 public:
  bool success = false;  ///< the server accepted the message
  /// server user ids of the players whose invitations are still open; the game does not read it
  ProxyList<LongIdProxy> pendingInvites;

  SendMessageResultProxy() = default;
  SendMessageResultProxy(bool success, ProxyList<LongIdProxy> pendingInvites)
      : success(success), pendingInvites(std::move(pendingInvites)) {}
  explicit SendMessageResultProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("success", &SendMessageResultProxy::success);
    v("pendingInvites", &SendMessageResultProxy::pendingInvites);
  }
};

/// Received with the server event "message_event". The battle result screen reacts only to RerideInvite and
/// InviteResponse messages from its opponent.
class ProtocolPayloads::MessageEventProxy final : public ProtocolPayloads::BaseProxy {
 public:
  UserMessageType type = UserMessageType::Unused;
  std::shared_ptr<UserInfoProxy> from;  ///< the sender
  InviteResponseType inviteResponse = InviteResponseType::Unused;
  std::int32_t phraseDictId = 0;  ///< the phrase for DictPhrase, dictionary id
  std::optional<std::string> freeText;  ///< the text for FreeText

  MessageEventProxy() = default;
  MessageEventProxy(UserMessageType type, std::shared_ptr<UserInfoProxy> from,
                    InviteResponseType inviteResponse, std::int32_t phraseDictId,
                    std::optional<std::string> freeText)
      : type(type), from(std::move(from)), inviteResponse(inviteResponse), phraseDictId(phraseDictId),
        freeText(std::move(freeText)) {}
  explicit MessageEventProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("type", &MessageEventProxy::type);
    v("from", &MessageEventProxy::from);
    v("inviteResponse", &MessageEventProxy::inviteResponse);
    v("phraseDictId", &MessageEventProxy::phraseDictId);
    v("freeText", &MessageEventProxy::freeText);
  }
};

}  // namespace game
