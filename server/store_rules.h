#pragma once
// The account rules of real-money products and of the membership, apart from the rules table for
// their size (the table in game_rules.cpp holds their rows).
//
// "store_receipt_request" (this server's own command; the command table has none for store
// purchases) carries { "productId": text, "receipt": text } as the store handed them to the game;
// it is answered with "store_receipt_response" and a PrizeResultProxy: the parts the product gave
// (HardMoney, the offer's money, chest and car, the VIP pass's missed bonus), the wallet and the
// battle-pass state. The receipt must read (store_receipt.h), name the product, and be new: its
// transaction is recorded with the commit, and one seen before (by any account) is refused. What
// a product gives, by its iapType:
//   HardCurrency  purchasedHardMoney, members subscriptionHardBonusIapPercent more
//   SpecialOffer  the running offer purchasedSpecialOfferDictId: its soft and hard currency, its
//                 chest opened, its car; the offer ends
//   Subscription  membership for ServerSettings::membershipDays more (from now, or from its end when
//                 running); a new membership adds the GrantedOnSub cars; "subscription_status_change_event"
//   BattlePassVIP the VIP pass: the VIP bonus of the substeps already claimed and their vipOnly prizes
// Every product counts 1 for MakeInappPurchases quests ("qdelta_evt"). With iapsEnabled false,
// for a disabled or unknown product, an offer that is not running, or the VIP pass when active, the
// answer is a refusal.
//
// Network thread only.
#include <optional>

#include "engine/net/typed_object.h"
#include "server/game_rules.h"

namespace kvserver {

inline constexpr std::string_view kStoreReceiptCommand = "store_receipt_request";
inline constexpr std::string_view kStoreReceiptAnswer = "store_receipt_response";

RuleOutcome ApplyStoreReceipt(RuleContext& ctx, const eng::net::TypedObject& request);
/// The refusal of "store_receipt_request": success false, the account's wallet and battle pass.
eng::net::TypedObject StoreRefusal(const Account& account);

/// A membership whose end has passed on the server clock ends: its membership cars (GrantedOnSub
/// and AvailableDuringSub) are taken back; "subscription_status_change_event" says so. None when
/// nothing changed.
std::optional<RuleEvent> EndLapsedMembership(RuleContext& ctx);

/// The membership status payload for the account now, with the cars added and taken.
Protocol::SubscriptionStatusProxy MembershipStatus(RuleContext& ctx, Protocol::ProxyList<Protocol::CarProxy> added,
                                                   Protocol::ProxyList<Protocol::CarProxy> removed);

}  // namespace kvserver
