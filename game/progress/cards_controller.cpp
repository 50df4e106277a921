/*
 * Keeps the card records in step with server answers and runs the refresh cycle of the promo
 * offer. InitDictionaryInfo has to come first: it attaches the reply handlers and lets UpdateState
 * run. The countdown and the waiting flag together drive the cycle, the frame step leading to a
 * delayed request and the reply restarting the countdown. Purchases change nothing locally until
 * their answer arrives.
 */
#include "game/progress/cards_controller.h"

#include "engine/core/log.h"
#include "game/core/extensions_common.h"
#include "game/core/time_helper.h"
#include "game/physics/extensions.h"
#include "game/progress/cars_controller.h"
#include "game/progress/payload_text.h"
#include "game/progress/progress_neighbours.h"
#include "game/progress/user_data_controller.h"

namespace game {

CardsController::CardsController(Protocol& protocol, UserDataController& user, IProgressAnalytics& analytics)
    : protocol_(protocol), user_(user), analytics_(analytics) {}

// The delayed refresh and the three reply subscriptions are all bound to this object, so they are
// taken back before it goes.
CardsController::~CardsController() {
  TimeHelper::RemoveCallback(this, &CardsController::UpdatePromoCards);
  protocol_.buyPromoCardRequest().onGetResponce().Remove(this, &CardsController::BuyPromoCardRequest_onGetResponce);
  protocol_.listPromoCardsRequest().onGetResponce().Remove(this, &CardsController::ListPromoCardsRequest_onGetResponce);
  protocol_.listPromoCardsRequest().onGetFailResponce().Remove(this,
                                                               &CardsController::ListPromoCardsRequest_onGetFailResponce);
}

// Removing each handler before adding it keeps a second call from handling every answer twice.
void CardsController::InitDictionaryInfo(DB& db) {
  db_ = &db;
  auto buy = protocol_.buyPromoCardRequest().onGetResponce();
  buy.Remove(this, &CardsController::BuyPromoCardRequest_onGetResponce);
  buy.Add(this, &CardsController::BuyPromoCardRequest_onGetResponce);
  auto list = protocol_.listPromoCardsRequest().onGetResponce();
  list.Remove(this, &CardsController::ListPromoCardsRequest_onGetResponce);
  list.Add(this, &CardsController::ListPromoCardsRequest_onGetResponce);
  auto listFail = protocol_.listPromoCardsRequest().onGetFailResponce();
  listFail.Remove(this, &CardsController::ListPromoCardsRequest_onGetFailResponce);
  listFail.Add(this, &CardsController::ListPromoCardsRequest_onGetFailResponce);
  initialized_ = true;
}

// Null entries are dropped here, and UpdateCard and AddCards do not store any either; GetCardById
// relies on that when it reads each record unchecked.
void CardsController::SetCards(const Protocol::ProxyList<Protocol::CardProxy>& cards) {
  cards_.clear();
  for (const auto& card : cards)
    if (card) cards_.push_back(card);
  UpdatePromoCards();
}

void CardsController::UpdatePromoCards() {
  eng::Log::Info("UpdatePromoCards");
  // Raised before the request, so a reply handled inside the call would still leave the flag
  // cleared.
  isWaitingForPromoCardsUpdateResponce_ = true;
  protocol_.listPromoCardsRequest().Request(Protocol::EmptyProxy::instance());
}

void CardsController::UpdateState() {
  if (!initialized_) return;
  ProcessPromoCardsReroll();
}

void CardsController::ProcessPromoCardsReroll() {
  if (isWaitingForPromoCardsUpdateResponce_) return;
  if (promoCardsRerollTimeLeftSec_ < 0.0f) return;
  promoCardsRerollTimeLeftSec_ -= TimeHelper::updateDeltaRealtime();
  if (promoCardsRerollTimeLeftSec_ > 0.0f) return;
  // Held at exactly 0, because a negative value means no countdown: with 0.01 s left and a 0.016 s
  // frame the sum is -0.006, which would block the retry after a failed request.
  promoCardsRerollTimeLeftSec_ = 0.0f;
  // Raised already for the 1 s delay; otherwise each frame in that second would queue another
  // UpdatePromoCards.
  isWaitingForPromoCardsUpdateResponce_ = true;
  TimeHelper::AddCallback(1.0f, this, &CardsController::UpdatePromoCards);
}

void CardsController::BuyPromoCard(int carId) {
  protocol_.buyPromoCardRequest().Request(std::make_shared<Protocol::IdProxy>(carId));
}

void CardsController::ListPromoCardsRequest_onGetResponce(std::shared_ptr<Protocol::PromoCardsListProxy> answer) {
  isWaitingForPromoCardsUpdateResponce_ = false;
  if (!answer) return;
  promoCards_ = answer->promoCards;
  // Milliseconds to seconds, so 90000 gives 90. An answer of 0 stays 0 and runs out on the next
  // frame step.
  promoCardsRerollTimeLeftSec_ = float(double(answer->promoRerollIn) * 0.001);
  if (promoCardsRerollTimeLeftSec_ < 0.0f) promoCardsRerollTimeLeftSec_ = 2.0f;
  Extensions::SafeCall(onPromoCardsRerolled, answer);
}

void CardsController::ListPromoCardsRequest_onGetFailResponce() {
  eng::Log::Info("ListPromoCardsRequest_onGetFailResponce");
  isWaitingForPromoCardsUpdateResponce_ = false;
}

void CardsController::BuyPromoCardRequest_onGetResponce(std::shared_ptr<Protocol::BuyPromoCardResultProxy> answer) {
  eng::Log::Info("BuyPromoCardRequest_onGetResponce " + PayloadText(answer.get()));
  if (!answer || !answer->success) {
    eng::Log::Error("BuyPromoCardRequest_onGetResponce success=false!!11");
    return;
  }
  // Count and wallet are updated before the event, so its listeners read the new state.
  UpdateCard(answer->changedCard);
  user_.SetMoneyState(answer->moneyState);
  Extensions::SafeCall(onPromoCardUpdated, answer->changedPromoCard);
  if (answer->changedCard) analytics_.SendBuyPromoCard(*answer->changedCard);
}

void CardsController::UpdateCard(const std::shared_ptr<Protocol::CardProxy>& card) {
  if (!card) {
    eng::Log::Error("UpdateCard cardProxy==null!");
    return;
  }
  if (auto held = GetCardById(card->carId)) {
    // The server's count replaces the held one, while AddCards adds to it. Writing into the
    // existing record lets everyone who shares it see the change.
    held->count = card->count;
    return;
  }
  cards_.push_back(card);
}

void CardsController::UpdateCards(const Protocol::ProxyList<Protocol::CardProxy>& cards) {
  for (const auto& card : cards) UpdateCard(card);
}

void CardsController::AddCards(const Protocol::ProxyList<Protocol::CardProxy>& lootedCards) {
  for (const auto& looted : lootedCards) {
    if (!looted) continue;
    if (auto held = GetCardById(looted->carId)) {
      held->count += looted->count;
      continue;
    }
    // A fresh record, since later additions write into it and would otherwise alter the looted
    // list. Two entries of 2 and 3 for a new car end as one record of 5.
    cards_.push_back(std::make_shared<Protocol::CardProxy>(looted->carId, looted->count));
  }
}

void CardsController::RemoveCards(const Protocol::ProxyList<Protocol::CardProxy>& cards) {
  for (const auto& card : cards) {
    if (!card) continue;
    auto held = GetCardById(card->carId);
    if (!held) {
      eng::Log::Error(ExtensionsCommon::TryFormat("Cant find cardId={0}", card->carId));
      continue;
    }
    // Holding 3 and removing 5 gives -2, which is logged and set to 0. The record stays in the
    // list even at 0.
    held->count -= card->count;
    if (held->count < 0) {
      eng::Log::Error(ExtensionsCommon::TryFormat("Cards count of car {0} went below 0; set to 0", card->carId));
      held->count = 0;
    }
  }
}

std::shared_ptr<Protocol::CardProxy> CardsController::GetCardById(int carId) const {
  for (const auto& card : cards_)
    if (card->carId == carId) return card;
  return nullptr;
}

int CardsController::GetCardsCountById(int carId) const {
  const auto card = GetCardById(carId);
  return card ? card->count : 0;
}

std::vector<int> CardsController::GetNewAvailableCarIdsFromLootedCards(
    const Protocol::ProxyList<Protocol::CardProxy>& lootedCards) const {
  std::vector<int> ids;
  for (const auto& looted : lootedCards) {
    if (!looted || looted->count <= 0) continue;
    // Without a cars controller no car counts as owned, so each entry with a positive count
    // passes. A car looted twice is listed twice.
    if (cars_ && cars_->IsCarBought(looted->carId)) continue;
    ids.push_back(looted->carId);
  }
  return ids;
}

}  // namespace game
