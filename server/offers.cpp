/*
 * Moves two parts of an account on the server clock: its timed special offers and its league. An
 * offer is held twice, as an end time in offerEndsAt and as the entry in state.specialOffers that
 * carries timeLeft, and both are changed together. StartLoginOffers and ClimbLeague pick offers by
 * activation type and pass them to StartOffer, which refuses one still running.
 */
#include "server/offers.h"

#include <algorithm>

#include "game/content/special_offer_meta.h"
#include "server/game_rules.h"
#include "server/seasons.h"

namespace kvserver {

std::shared_ptr<Protocol::SpecialOfferProxy> StartOffer(Account& a, const game::SpecialOfferMeta& offer, std::int64_t nowMs) {
  // An end equal to nowMs counts as over, which matches the <= in DropEndedOffers.
  if (auto it = a.offerEndsAt.find(offer.id); it != a.offerEndsAt.end() && it->second > nowMs) return nullptr;
  const std::int64_t endsAt = nowMs + std::int64_t(std::max(offer.durationS, 0)) * 1000;
  a.offerEndsAt[offer.id] = endsAt;
  // An ended run may have left its entry here, so it goes first and the id stays listed once.
  std::erase_if(a.state.specialOffers, [&](const auto& o) { return o->dictId == offer.id; });
  auto proxy = std::make_shared<Protocol::SpecialOfferProxy>();
  proxy->dictId = offer.id;
  proxy->timeLeft = endsAt - nowMs;
  a.state.specialOffers.push_back(proxy);
  return std::make_shared<Protocol::SpecialOfferProxy>(*proxy);
}

bool StartLoginOffers(Account& a, const game::DB& db, std::int64_t nowMs) {
  bool started = false;
  if (const auto* all = db.GetAllSpecialOffers())
    for (const auto& offer : *all)
      if (offer.enabledToActivate && offer.durationS > 0 &&
          offer.activationType == game::SpecialOfferActivationType::OnEveryLogin)
        started = StartOffer(a, offer, nowMs) != nullptr || started;
  return started;
}

bool DropEndedOffers(Account& a, std::int64_t nowMs) {
  const std::size_t before = a.state.specialOffers.size() + a.offerEndsAt.size();
  // Ends go first, because the next line keeps just the entries that still have one.
  std::erase_if(a.offerEndsAt, [&](const auto& e) { return e.second <= nowMs; });
  std::erase_if(a.state.specialOffers, [&](const auto& o) { return a.offerEndsAt.count(o->dictId) == 0; });
  return a.state.specialOffers.size() + a.offerEndsAt.size() != before;
}

LeagueClimb ClimbLeague(Account& a, const game::DB& db, const ServerSettings& settings, std::int64_t nowMs) {
  LeagueClimb climb;
  const auto* leagues = db.GetAllLeagues();
  const auto* current = db.GetLeagueById(a.state.league);
  if (!leagues) return climb;
  const game::LeagueMeta* reached = nullptr;
  // The strict comparison keeps the first of two leagues with equal thresholds. With thresholds 0,
  // 500 and 1000, a rating of 700 reaches the one at 500.
  for (const auto& l : *leagues)
    if (a.state.rating >= l.unlockRatingPoints && (!reached || l.unlockRatingPoints > reached->unlockRatingPoints))
      reached = &l;
  if (!reached || reached->id == a.state.league || (current && reached->unlockRatingPoints <= current->unlockRatingPoints))
    return climb;
  a.state.league = reached->id;
  climb.leagueId = reached->id;
  const std::int32_t season = SeasonAt(db, settings.seasonStartMs, nowMs).dictId;
  // Only the league reached pays; leagues jumped over in one climb pay nothing.
  if (const auto* money = db.GetSeasonLeagueReward(season, reached->id)) {
    climb.soft = std::max(0, money->enteringLeagueSoftMoney);
    climb.hard = std::max(0, money->enteringLeagueHardMoney);
    GiveMoney(a, climb.soft, climb.hard);
  }
  if (const auto* all = db.GetAllSpecialOffers())
    for (const auto& offer : *all)
      if (offer.enabledToActivate && offer.durationS > 0 && offer.activateOnEnterLeagueId == reached->id &&
          offer.activationType == game::SpecialOfferActivationType::LeaguePromotion)
        if (auto started = StartOffer(a, offer, nowMs); started && !climb.offer) climb.offer = started;
  return climb;
}

}  // namespace kvserver
