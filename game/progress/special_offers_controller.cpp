/*
 * Holds the granted offers, steps their countdowns and tells subscribers when one arrives or ends.
 * Events are raised while walking a copy of the list, because a subscriber may change the list
 * itself.
 */
#include "game/progress/special_offers_controller.h"

#include "game/content/iap_product_meta.h"
#include "game/core/time_helper.h"
#include "game/physics/extensions.h"

namespace game {

void SpecialOffersController::Initialize(const DB& db) {
  if (initializaed_) return;
  db_ = &db;
  initializaed_ = true;
}

// The old offers are still in the list while their expiry events run. Whatever a subscriber adds
// during those events is removed by the clear that follows.
void SpecialOffersController::SetSpecialOffers(const Protocol::ProxyList<Protocol::SpecialOfferProxy>& offers) {
  const auto held = specialOffers_;
  for (const auto& offer : held) Extensions::SafeCall(onSpecialOfferExpired, offer);
  specialOffers_.clear();
  for (const auto& offer : offers) AddSpecialOffer(offer);
}

void SpecialOffersController::AddSpecialOffer(const std::shared_ptr<Protocol::SpecialOfferProxy>& offer) {
  if (!offer || offer->dictId < 0) return;
  // Before Initialize db_ is null, so the instance gets no record, counts as inactive and is
  // dropped at the next processing step.
  auto instance = std::make_shared<SpecialOfferInstance>(offer, db_);
  // Added before the event, so a subscriber already finds the offer in the list. Offers with the
  // same dictId are not merged.
  specialOffers_.push_back(instance);
  Extensions::SafeCall(onSpecialOfferAdded, instance);
}

void SpecialOffersController::ProcessSpecialOffers() { ProcessSpecialOffers(TimeHelper::updateDeltaRealtime()); }

void SpecialOffersController::ProcessSpecialOffers(float delta) {
  const auto held = specialOffers_;  // a subscriber may add or replace offers
  for (const auto& offer : held)
    if (offer->TickTimeLeft(delta)) Extensions::SafeCall(onSpecialOfferExpired, offer);
  // Goes from the back so that an erase moves only entries already checked: removing index 2 of 4
  // shifts index 3, which has been visited.
  for (std::size_t i = specialOffers_.size(); i-- > 0;)
    if (!specialOffers_[i]->isActive()) specialOffers_.erase(specialOffers_.begin() + std::ptrdiff_t(i));
}

bool SpecialOffersController::IsSpecialOfferForIAPActive(const IAPProductMeta& product) const {
  for (const auto& offer : specialOffers_)
    if (offer->specialOfferProxy && offer->specialOfferProxy->dictId == product.purchasedSpecialOfferDictId)
      return offer->isActive();
  return false;
}

}  // namespace game
