#include "server/store_rules.h"

#include <algorithm>
#include <array>

#include "game/content/common_settings.h"
#include "game/content/iap_product_meta.h"
#include "game/content/special_offer_meta.h"
#include "server/quest_book.h"
#include "server/store_receipt.h"

namespace kvserver {

namespace {

constexpr std::array<std::string_view, 1> kAcceptedStores = {"LocalStore"};
// The limit is inclusive: an id of 128 bytes passes, one of 129 is refused before it is looked up.
constexpr std::size_t kMaxProductIdBytes = 128;

bool Owns(const Account& a, std::int32_t carId) {
  return std::any_of(a.state.cars.begin(), a.state.cars.end(), [&](const auto& c) { return c->dictId == carId; });
}

// Both states are dereferenced, so the account must hold a wallet and a battle pass even when the
// answer is no.
Protocol::PrizeResultProxy Refusal(const Account& a) {
  Protocol::PrizeResultProxy out;
  out.moneyState = std::make_shared<Protocol::MoneyStateProxy>(game::payload_io::Write(*a.state.moneyState));
  out.battlePassState = std::make_shared<Protocol::BattlePassStatusProxy>(game::payload_io::Write(*a.state.battlePassState));
  return out;
}

RuleOutcome Refuse(const Account& a) {
  RuleOutcome out;
  out.answer = StoreRefusal(a);
  return out;
}

}  // namespace

eng::net::TypedObject StoreRefusal(const Account& account) { return WritePayload(Refusal(account)); }

Protocol::SubscriptionStatusProxy MembershipStatus(RuleContext& ctx, Protocol::ProxyList<Protocol::CarProxy> added,
                                                   Protocol::ProxyList<Protocol::CarProxy> removed) {
  Protocol::SubscriptionStatusProxy s(game::payload_io::Write(*ctx.account.StateForClient(ctx.nowMs).subscriptionStatus));
  // An empty money state rather than a null pointer: this status carries cars, not money.
  s.addedMoney = std::make_shared<Protocol::MoneyStateProxy>();
  s.addedCars = std::move(added);
  s.removedCars = std::move(removed);
  return s;
}

std::optional<RuleEvent> EndLapsedMembership(RuleContext& ctx) {
  Account& a = ctx.account;
  // The end is exclusive: at nowMs == membershipEndsAt the membership is over, which agrees with
  // the "> nowMs" tests in ApplyStoreReceipt.
  if (!a.membershipActive || ctx.nowMs < a.membershipEndsAt) return std::nullopt;
  // With the flag down the next call returns at once, so a lapse is reported once.
  a.membershipActive = false;
  Protocol::ProxyList<Protocol::CarProxy> removed;
  std::erase_if(a.state.cars, [&](const auto& car) {
    const auto* v = ctx.db.GetVehicleById(car->dictId);
    // A car whose vehicle is not in the database stays with the player, since nothing shows it
    // came from the membership.
    if (!v || !v->subscriptionOnly()) return false;
    removed.push_back(car);
    return true;
  });
  // Written after the erase, so the status is taken from the account without those cars.
  return RuleEvent{"subscription_status_change_event", WritePayload(MembershipStatus(ctx, {}, std::move(removed)))};
}

RuleOutcome ApplyStoreReceipt(RuleContext& ctx, const eng::net::TypedObject& request) {
  Account& a = ctx.account;
  const auto* productText = request.TryGetString("productId");
  const auto* receiptText = request.TryGetString("receipt");
  if (!productText || !*productText || !receiptText || !*receiptText || (*productText)->size() > kMaxProductIdBytes)
    return Refuse(a);
  const std::string& productId = **productText;
  const auto* common = ctx.db.GetCommonSettings();
  const auto* product = ctx.db.GetIAPProductById(productId);
  auto receipt = ReadStoreReceipt(**receiptText, kAcceptedStores, ctx.settings.storeReceiptKey);
  if (!common || !common->iapsEnabled || !product || !product->enabled || !receipt || receipt->productId != productId)
    return Refuse(a);

  std::vector<game::Prize> prizes;
  bool membership = false;
  auto& pass = *a.state.battlePassState;
  const auto* holder = ctx.db.dataHolder();
  switch (product->iapType) {
    case game::InappType::HardCurrency: {
      std::int64_t hard = product->purchasedHardMoney;
      if (a.membershipEndsAt > ctx.nowMs) hard += hard * common->subscriptionHardBonusIapPercent / 100;
      prizes.emplace_back(game::PrizeType::HardMoney, int(std::clamp<std::int64_t>(hard, 0, INT32_MAX)), 0);
      break;
    }
    case game::InappType::SpecialOffer: {
      const auto* offer = ctx.db.GetSpecialOfferById(product->purchasedSpecialOfferDictId);
      auto running = a.offerEndsAt.find(product->purchasedSpecialOfferDictId);
      if (!offer || !offer->enabledToUse || running == a.offerEndsAt.end() || running->second <= ctx.nowMs) return Refuse(a);
      a.offerEndsAt.erase(running);
      std::erase_if(a.state.specialOffers, [&](const auto& o) { return o->dictId == offer->id; });
      if (offer->softCurrency > 0) prizes.emplace_back(game::PrizeType::SoftMoney, offer->softCurrency, 0);
      if (offer->hardCurrency > 0) prizes.emplace_back(game::PrizeType::HardMoney, offer->hardCurrency, 0);
      if (offer->chestTypeId > 0) prizes.emplace_back(game::PrizeType::Chest, 1, offer->chestTypeId);
      if (offer->carTypeId > 0) prizes.emplace_back(game::PrizeType::Car, 1, offer->carTypeId);
      break;
    }
    case game::InappType::Subscription: {
      // From now, or from the end of the running membership; a new one brings its cars.
      const bool running = a.membershipEndsAt > ctx.nowMs;
      a.membershipEndsAt = std::max(a.membershipEndsAt, ctx.nowMs) + std::int64_t(ctx.settings.membershipDays) * 24 * 3600 * 1000;
      a.membershipActive = true;
      if (!running)
        for (const auto* v : ctx.db.GetAllVehicles())
          if (v->enabled && v->subscriptionType == game::SubscriptionType::GrantedOnSub && !Owns(a, v->id))
            prizes.emplace_back(game::PrizeType::Car, 1, v->id);
      membership = true;
      break;
    }
    case game::InappType::BattlePassVIP: {
      if (pass.isVipActive || !holder || !holder->battlePass) return Refuse(a);
      const auto& dict = *holder->battlePass;
      for (const auto& p : dict.getCumulativeBPVipBonus(false, pass.claimedLevel, pass.claimedSubstep))
        if (p.amount > 0) prizes.push_back(p);
      dict.addVipPrizesUpTo(prizes, pass.claimedLevel, pass.claimedSubstep);
      pass.isVipActive = true;
      break;
    }
  }
  Protocol::PrizeResultProxy result = GrantPrizes(ctx, prizes, false);
  RuleOutcome out;
  out.answer = WritePayload(result);
  out.changed = true;
  out.storeTransaction = receipt->store + ":" + receipt->transactionId;
  if (membership) {
    Protocol::ProxyList<Protocol::CarProxy> added;
    for (const auto& part : result.prizes)
      for (const auto& car : part->newCars) added.push_back(car);
    out.events.push_back({"subscription_status_change_event", WritePayload(MembershipStatus(ctx, std::move(added), {}))});
  }
  auto moved = AdvanceQuests(a, ctx.db, game::QuestCounterType::MakeInappPurchases, 1);
  if (!moved.empty()) out.events.push_back({"qdelta_evt", WritePayload(Protocol::QuestStatusArrayProxy(std::move(moved)))});
  return out;
}

}  // namespace kvserver
