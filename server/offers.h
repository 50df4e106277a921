#pragma once
// Special offers and league climbing of an account, as the rules and the battle hall move them.
//
// An offer runs from its start for its durationS on the server clock; one running is not started
// again. OnEveryLogin offers (enabledToActivate) start at the first user state of every login;
// LeaguePromotion offers start when the account enters their activateOnEnterLeagueId. Offers whose
// end has passed are dropped from the account.
//
// Leagues: after a battle the account enters the highest league whose unlockRatingPoints its rating
// reaches, when that is above its league (leagues are not left downwards within a season); entering
// pays the running season's enteringLeagueSoftMoney and enteringLeagueHardMoney for that league.
//
// Network thread only; times in ms on the server clock.
#include <cstdint>
#include <memory>

#include "game/content/db.h"
#include "server/account.h"
#include "server/server_settings.h"

namespace kvserver {

/// Starts the offer when it is not running; the offer as the client reads it, or null when it was
/// running already.
std::shared_ptr<Protocol::SpecialOfferProxy> StartOffer(Account& account, const game::SpecialOfferMeta& offer,
                                                        std::int64_t nowMs);
/// Starts every OnEveryLogin offer not running; true when one started.
bool StartLoginOffers(Account& account, const game::DB& db, std::int64_t nowMs);
/// Drops the offers whose end has passed; true when one was dropped.
bool DropEndedOffers(Account& account, std::int64_t nowMs);

struct LeagueClimb {
  std::int32_t leagueId = 0;  ///< the league entered; 0: none
  std::int32_t soft = 0, hard = 0;  ///< the entering money paid
  std::shared_ptr<Protocol::SpecialOfferProxy> offer;  ///< an offer the new league started; null: none
};
/// Moves the account up to the league its rating reaches, paying its entering money.
LeagueClimb ClimbLeague(Account& account, const game::DB& db, const ServerSettings& settings, std::int64_t nowMs);

}  // namespace kvserver
