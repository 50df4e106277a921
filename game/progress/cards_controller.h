#pragma once
// `CardsController`: the cards of each car the player holds and the promo-card offer. Counts come
// from the server: the login state and the upgrade and promo-card answers set a car's count
// (`UpdateCard`), looted cards (chests, prizes, shop) are added to it (`AddCards`).
//
// Promo cards: the offer is asked for at login ("list_promo_cards_request"); each answer starts a
// countdown of promoRerollIn ms (2 s when negative) on real time (`TimeHelper::updateDeltaRealtime`,
// so it runs on while the game is paused); when it reaches 0 the list is asked for again 1 s later.
// A failed request clears the waiting flag: a countdown that had run out asks again a frame and 1 s
// later; one that never started waits for the next login.
//
// Main thread only. Owned by the game director; tests make it directly.
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "game/online/protocol/protocol.h"

namespace game {

class DB;
class CarsController;
class UserDataController;
class IProgressAnalytics;

class CardsController {
 public:
  CardsController(Protocol& protocol, UserDataController& user, IProgressAnalytics& analytics);
  ~CardsController();
  CardsController(const CardsController&) = delete;
  CardsController& operator=(const CardsController&) = delete;

  /// The cars controller, for the cars the player already owns (set by the director at login).
  void SetCarsController(CarsController* cars) { cars_ = cars; }

  /// Keeps the dictionary and subscribes the reply handlers (each removed before it is added).
  void InitDictionaryInfo(DB& db);
  /// Login and reconnect: the held cards become the given ones; then the offer is asked for.
  void SetCards(const Protocol::ProxyList<Protocol::CardProxy>& cards);
  /// Asks the server for the promo-card offer.
  void UpdatePromoCards();
  /// The per-frame step: the promo-card countdown (nothing before InitDictionaryInfo).
  void UpdateState();
  /// Sends "buy_promo_card_request" for the car's card; the screen has checked the wallet.
  void BuyPromoCard(int carId);

  /// The held record of the card's car takes its count; a new car's record is appended.
  void UpdateCard(const std::shared_ptr<Protocol::CardProxy>& card);
  void UpdateCards(const Protocol::ProxyList<Protocol::CardProxy>& cards);
  /// Looted cards: added to the held count (a new record, a copy, for a car without one).
  void AddCards(const Protocol::ProxyList<Protocol::CardProxy>& lootedCards);
  /// Subtracts each count (never below 0, with an error).
  void RemoveCards(const Protocol::ProxyList<Protocol::CardProxy>& cards);

  std::shared_ptr<Protocol::CardProxy> GetCardById(int carId) const;
  /// 0 when no record is held.
  int GetCardsCountById(int carId) const;
  /// Car ids of looted cards with count > 0 whose car is not owned, in looted order.
  std::vector<int> GetNewAvailableCarIdsFromLootedCards(const Protocol::ProxyList<Protocol::CardProxy>& lootedCards) const;

  const Protocol::ProxyList<Protocol::CardProxy>& cards() const { return cards_; }
  const Protocol::ProxyList<Protocol::PromoCardProxy>& promoCards() const { return promoCards_; }
  /// Seconds until the next offer; negative: no countdown.
  float promoCardsRerollTimeLeftSec() const { return promoCardsRerollTimeLeftSec_; }
  bool isWaitingForPromoCardsUpdateResponce() const { return isWaitingForPromoCardsUpdateResponce_; }

  /// After a promo card was bought, with the offer's new state.
  eng::Event<std::shared_ptr<Protocol::PromoCardProxy>> onPromoCardUpdated;
  /// When a promo-card list arrives.
  eng::Event<std::shared_ptr<Protocol::PromoCardsListProxy>> onPromoCardsRerolled;

 private:
  void ProcessPromoCardsReroll();
  void ListPromoCardsRequest_onGetResponce(std::shared_ptr<Protocol::PromoCardsListProxy> answer);
  void ListPromoCardsRequest_onGetFailResponce();
  void BuyPromoCardRequest_onGetResponce(std::shared_ptr<Protocol::BuyPromoCardResultProxy> answer);

  Protocol& protocol_;
  UserDataController& user_;
  IProgressAnalytics& analytics_;
  CarsController* cars_ = nullptr;
  DB* db_ = nullptr;
  bool initialized_ = false;
  Protocol::ProxyList<Protocol::PromoCardProxy> promoCards_;
  float promoCardsRerollTimeLeftSec_ = -1.0f;
  Protocol::ProxyList<Protocol::CardProxy> cards_;
  bool isWaitingForPromoCardsUpdateResponce_ = false;
};

}  // namespace game
