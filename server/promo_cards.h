#pragma once
// The store's promo cards: each day (UTC, on the server clock) an account is offered
// kPromoCardsPerDay cards of different cars for gems, one card each per purchase.
//
// The offer of a day is drawn, without being stored, from the account id and the day: the cards
// of the dictionary whose car is enabled and not a membership car, in car id order, shuffled by a
// generator seeded with both, the first kPromoCardsPerDay taken (fewer when fewer cars qualify).
// A card's price is its rarity's base price (kPromoCardBaseHard) times one more than the number
// of that card the account bought the same day, so a second card of the same car costs twice as
// much; the counts start again at the next day. "list_promo_cards_request" answers the offer and
// the time to the next midnight; "buy_promo_card_request" (the car id) sells one card of the
// offer at its price: the account's card count of the car grows by one, the wallet loses the price,
// and the answer carries the card after the purchase (total count), the offer's card with its next
// price and the wallet. A car not on today's offer, or too few gems, is refused unchanged.
//
// Network thread only.
#include <array>
#include <cstdint>

#include "engine/net/typed_object.h"
#include "server/game_rules.h"

namespace kvserver {

inline constexpr int kPromoCardsPerDay = 3;
/// Base price in gems by rarity: COMMON, RARE, EPIC.
inline constexpr std::array<std::int32_t, 3> kPromoCardBaseHard = {10, 25, 60};

/// Today's offer of the account at `nowMs`, each card at its current price.
Protocol::PromoCardsListProxy PromoCardsOffer(const Account& account, const game::DB& db, std::int64_t nowMs);

RuleOutcome ListPromoCards(RuleContext& ctx, const eng::net::TypedObject& request);
RuleOutcome BuyPromoCard(RuleContext& ctx, const eng::net::TypedObject& request);

}  // namespace kvserver
