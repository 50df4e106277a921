#pragma once
// `SpecialOffersController`: the offers the server granted, in order of arrival, counting down on
// the scheduler's real-time frame delta (so they go on while the game is paused). An offer that
// runs out raises onSpecialOfferExpired once and leaves the list in the same step; one whose
// record is missing or not enabled to use leaves silently. A new user state replaces the list:
// every held offer expires (events first) before the new ones are added.
//
// Main thread only; ProcessSpecialOffers from the in-app purchase manager's frame callback.
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "game/online/protocol/protocol.h"
#include "game/progress/special_offer_instance.h"

namespace game {

class DB;
struct IAPProductMeta;

class SpecialOffersController {
 public:
  /// Once: the dictionary for the offers' records (later calls do nothing).
  void Initialize(const DB& db);
  void SetSpecialOffers(const Protocol::ProxyList<Protocol::SpecialOfferProxy>& offers);
  /// Ignored for none or a dictId below 0.
  void AddSpecialOffer(const std::shared_ptr<Protocol::SpecialOfferProxy>& offer);
  /// One countdown step of TimeHelper's real-time frame delta.
  void ProcessSpecialOffers();
  /// The same step by `delta` real seconds.
  void ProcessSpecialOffers(float delta);
  void UpdateState() { ProcessSpecialOffers(); }
  /// The first held offer of the product's special offer is active.
  bool IsSpecialOfferForIAPActive(const IAPProductMeta& product) const;

  const std::vector<std::shared_ptr<SpecialOfferInstance>>& specialOffers() const { return specialOffers_; }
  bool initializaed() const { return initializaed_; }

  eng::Event<std::shared_ptr<SpecialOfferInstance>> onSpecialOfferAdded;
  eng::Event<std::shared_ptr<SpecialOfferInstance>> onSpecialOfferExpired;

 private:
  const DB* db_ = nullptr;
  std::vector<std::shared_ptr<SpecialOfferInstance>> specialOffers_;
  bool initializaed_ = false;
};

}  // namespace game
