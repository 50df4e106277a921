#include "server/promo_cards.h"

#include <algorithm>
#include <random>
#include <vector>

#include "game/content/json_data_holder.h"

namespace kvserver {

namespace {

constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

std::int64_t DayOf(std::int64_t nowMs) { return nowMs >= 0 ? nowMs / kDayMs : (nowMs - kDayMs + 1) / kDayMs; }

struct Offered {
  std::int32_t carId = 0;
  game::RarityType rarity = game::RarityType::COMMON;
};

std::vector<Offered> DrawOffer(const Account& a, const game::DB& db, std::int64_t day) {
  std::vector<Offered> pool;
  if (const auto* holder = db.dataHolder())
    for (const auto& card : holder->cards) {
      const auto* v = db.GetVehicleById(card.carId);
      if (!v || !v->enabled || v->subscriptionOnly()) continue;
      if (std::any_of(pool.begin(), pool.end(), [&](const Offered& o) { return o.carId == card.carId; })) continue;
      pool.push_back({card.carId, card.rarity});
    }
  std::sort(pool.begin(), pool.end(), [](const Offered& x, const Offered& y) { return x.carId < y.carId; });
  std::seed_seq seed{std::uint32_t(a.id), std::uint32_t(std::uint64_t(a.id) >> 32), std::uint32_t(day),
                     std::uint32_t(std::uint64_t(day) >> 32)};
  std::mt19937 rng(seed);
  // Fisher-Yates with the generator's own numbers (the library's shuffle may differ between builds).
  for (std::size_t i = pool.size(); i > 1; --i) std::swap(pool[i - 1], pool[rng() % i]);
  if (pool.size() > std::size_t(kPromoCardsPerDay)) pool.resize(kPromoCardsPerDay);
  return pool;
}

/// The bought counts of the account for `day`: those stored when they are of that day, else none.
std::int32_t BoughtToday(const Account& a, std::int64_t day, std::int32_t carId) {
  if (a.promoDay != day) return 0;
  auto it = a.promoBought.find(carId);
  return it == a.promoBought.end() ? 0 : it->second;
}

std::int32_t PriceOf(const Account& a, std::int64_t day, const Offered& o) {
  const std::int64_t base = kPromoCardBaseHard[std::size_t(std::clamp(int(o.rarity), 0, 2))];
  const std::int64_t price = base * (std::int64_t(BoughtToday(a, day, o.carId)) + 1);
  return std::int32_t(std::min<std::int64_t>(price, INT32_MAX));
}

}  // namespace

Protocol::PromoCardsListProxy PromoCardsOffer(const Account& account, const game::DB& db, std::int64_t nowMs) {
  const std::int64_t day = DayOf(nowMs);
  Protocol::PromoCardsListProxy out;
  out.promoRerollIn = (day + 1) * kDayMs - nowMs;
  for (const Offered& o : DrawOffer(account, db, day))
    out.promoCards.push_back(std::make_shared<Protocol::PromoCardProxy>(o.carId, PriceOf(account, day, o)));
  return out;
}

RuleOutcome ListPromoCards(RuleContext& ctx, const eng::net::TypedObject&) {
  RuleOutcome out;
  out.answer = WritePayload(PromoCardsOffer(ctx.account, ctx.db, ctx.nowMs));
  return out;
}

RuleOutcome BuyPromoCard(RuleContext& ctx, const eng::net::TypedObject& request) {
  Account& a = ctx.account;
  const std::int64_t day = DayOf(ctx.nowMs);
  std::int32_t carId = 0;
  try {
    carId = Protocol::IdProxy(request).id;
  } catch (const Protocol::PayloadError&) {
    carId = 0;
  }
  auto cardOf = [&](std::int32_t id) {
    for (const auto& c : a.state.cards)
      if (c->carId == id) return std::make_shared<Protocol::CardProxy>(c->carId, c->count);
    return std::make_shared<Protocol::CardProxy>(id, 0);
  };
  Protocol::BuyPromoCardResultProxy result;
  result.changedCard = cardOf(carId);
  result.changedPromoCard = std::make_shared<Protocol::PromoCardProxy>(carId, 0);
  auto& wallet = *a.state.moneyState;
  result.moneyState = std::make_shared<Protocol::MoneyStateProxy>(wallet.soft, wallet.hard, wallet.cup);
  RuleOutcome out;
  const auto offer = DrawOffer(a, ctx.db, day);
  const auto it = std::find_if(offer.begin(), offer.end(), [&](const Offered& o) { return o.carId == carId; });
  if (it == offer.end()) {
    out.answer = WritePayload(result);
    return out;
  }
  const std::int32_t price = PriceOf(a, day, *it);
  result.changedPromoCard->costHard = price;
  if (wallet.hard < price) {
    out.answer = WritePayload(result);
    return out;
  }
  wallet.hard -= price;
  if (a.promoDay != day) {
    a.promoDay = day;
    a.promoBought.clear();
  }
  a.promoBought[carId] += 1;
  bool held = false;
  for (auto& c : a.state.cards)
    if (c->carId == carId) {
      c->count += 1;
      held = true;
    }
  if (!held) a.state.cards.push_back(std::make_shared<Protocol::CardProxy>(carId, 1));
  result.success = true;
  result.changedCard = cardOf(carId);
  result.changedPromoCard->costHard = PriceOf(a, day, *it);
  result.moneyState = std::make_shared<Protocol::MoneyStateProxy>(wallet.soft, wallet.hard, wallet.cup);
  out.answer = WritePayload(result);
  out.changed = true;
  return out;
}

}  // namespace kvserver
