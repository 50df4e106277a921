#include "server/game_rules.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/net/codec.h"
#include "game/progress/decals_data.h"
#include "server/server_log.h"
#include "server/offers.h"
#include "server/quest_book.h"
#include "server/seasons.h"
#include "server/promo_cards.h"
#include "server/store_rules.h"

namespace kvserver {

namespace {

using TO = eng::net::TypedObject;
using Money = Protocol::MoneyStateProxy;

/// The multipliers of the duel result screen's video bonus gauge.
constexpr std::int32_t kMinAdMultiplier = 2;
constexpr std::int32_t kMaxAdMultiplier = 4;

// A fresh snapshot of the balance, not the account's own money record. Later calls of Take or Give
// do not show in it, which is why rules fill moneyState once for a refusal and again after the
// last change.
std::shared_ptr<Money> Wallet(const Account& a) { return std::make_shared<Money>(a.state.moneyState->soft, a.state.moneyState->hard, a.state.moneyState->cup); }
std::shared_ptr<Money> Amount(std::int32_t soft, std::int32_t hard, std::int32_t cup = 0) { return std::make_shared<Money>(soft, hard, cup); }

/// The request as payload P; none when it does not read.
template <class P>
std::optional<P> Read(const TO& request) {
  // Decoding happens in the payload's constructor, which throws PayloadError on a request it
  // cannot read. Turning that into an empty optional lets a rule handle a malformed request in the
  // same test as a missing car or chest. Exceptions of other types still pass through.
  try {
    return P(request);
  } catch (const Protocol::PayloadError&) {
    return std::nullopt;
  }
}

// Packs a rule's reply. The flag is the rule's own word that the account was altered; nothing here
// compares the account before and after, so a new rule must pass true on each path that modified
// it.
template <class P>
RuleOutcome Answer(P payload, bool changed) {
  RuleOutcome out;
  out.answer = WritePayload(std::move(payload));
  out.changed = changed;
  return out;
}

// The amounts are 64-bit so that the summed price of a multi-item purchase can be compared without
// wrapping. Negative amounts are refused, since Take would turn them into a gift. Once this
// returns true both amounts fit the 32-bit balances, and callers may narrow them without loss.
bool Afford(const Account& a, std::int64_t soft, std::int64_t hard) {
  return soft >= 0 && hard >= 0 && a.state.moneyState->soft >= soft && a.state.moneyState->hard >= hard;
}
// Subtracts without any check, so Afford must have passed for the same amounts just before. Cups
// are not touched: no rule here spends them.
void Take(Account& a, std::int32_t soft, std::int32_t hard) {
  a.state.moneyState->soft -= soft;
  a.state.moneyState->hard -= hard;
}
// Adds to the balance with the sum formed in 64 bits and then clamped to 0..INT32_MAX. A balance
// of 2147483000 plus 1000 ends at 2147483647 instead of wrapping, and 100 with -300 ends at 0.
void Give(Account& a, std::int32_t soft, std::int32_t hard, std::int32_t cup = 0) {
  auto add = [](std::int32_t& v, std::int32_t d) {
    std::int64_t r = std::int64_t(v) + d;
    v = std::int32_t(std::clamp<std::int64_t>(r, 0, INT32_MAX));
  };
  add(a.state.moneyState->soft, soft);
  add(a.state.moneyState->hard, hard);
  add(a.state.moneyState->cup, cup);
  // The lifetime total grows by the amount granted, even when the clamp above cut the balance
  // short. A negative grant does not lower it.
  if (soft > 0) a.state.allTimeSoftMoney += soft;
}

// Doubles as the ownership test: null means the account does not have the car. The pointer shares
// the account's record, so writing through it changes the account directly, and rules must finish
// their checks before they do.
std::shared_ptr<Protocol::CarProxy> FindCar(Account& a, std::int32_t dictId) {
  for (auto& c : a.state.cars)
    if (c->dictId == dictId) return c;
  return nullptr;
}
std::shared_ptr<Protocol::ChestProxy> FindChest(Account& a, std::int32_t slotId) {
  for (auto& c : a.state.chests)
    if (c->slotId == slotId) return c;
  return nullptr;
}
// The chest and its unlock deadline go together, because the deadline is keyed by slot and the
// slot will be reused by another chest.
void RemoveChest(Account& a, std::int32_t slotId) {
  std::erase_if(a.state.chests, [&](const auto& c) { return c->slotId == slotId; });
  a.chestUnlockAt.erase(slotId);
}
// Adds an empty record to the account when the car has none, so it belongs on paths that are going
// to change the cards. Checks and refusals use CardCount, which leaves the account as it was.
std::shared_ptr<Protocol::CardProxy> CardsOf(Account& a, std::int32_t carId) {
  for (auto& c : a.state.cards)
    if (c->carId == carId) return c;
  auto c = std::make_shared<Protocol::CardProxy>();
  c->carId = carId;
  a.state.cards.push_back(c);
  return c;
}

/// The account's cards of the car (0 when it has none), without adding a record.
std::int32_t CardCount(const Account& a, std::int32_t carId) {
  for (const auto& c : a.state.cards)
    if (c->carId == carId) return c->count;
  return 0;
}

// A car record names the decal slots and layers it has: a record without them (0, as cars were
// stored before, and as the purchases still read them) gets the dictionary's defaults. True when
// anything changed.
bool GiveDecalDefaults(Protocol::CarProxy& car, const game::DB& db) {
  const auto* holder = db.dataHolder();
  if (!holder || !holder->decals) return false;
  const auto& d = *holder->decals;
  bool changed = false;
  if (car.slotsCount < d.defaultSlotsCount) {
    car.slotsCount = d.defaultSlotsCount;
    changed = true;
  }
  if (car.layersCount == 0) {
    car.layersCount = d.defaultLayersCount + d.softLayersPackSize * std::max(car.layerPacksSoft, 0) +
                      d.hardLayersPackSize * std::max(car.layerPacksHard, 0);
    changed = true;
  }
  return changed;
}

std::shared_ptr<Protocol::CarProxy> MakeCar(const game::DB& db, const Account& a, const game::VehicleMeta& v) {
  auto car = Complete<Protocol::CarProxy>();
  car->playerId = a.id;
  car->dictId = v.id;
  car->level = 1;
  GiveDecalDefaults(*car, db);
  if (v.customizationData) {
    car->frontRimDictId = v.customizationData->frontWheelRimId;
    car->rearRimDictId = v.customizationData->rearWheelRimId;
    car->bodyColorDictId = v.customizationData->bodyColorId;
    car->smokeDictId = v.customizationData->smokeColorId;
    car->frontWheelColorId = v.customizationData->frontWheelColorId;
    car->rearWheelColorId = v.customizationData->rearWheelColorId;
  }
  // Not set (-1): a new car rides on its own tuning until the player moves a slider.
  car->frontSuspensionRange = car->rearSuspensionRange = -1;
  car->frontAxelCamber = car->rearAxelCamber = -1;
  return car;
}

/// The slot that takes a chest of `chestDictId`: a free slot whose slot type lists the chest type.
std::optional<std::int32_t> FreeSlotFor(Account& a, const game::DB& db, std::int32_t chestDictId) {
  // Slots are tried in the account's order and the first match wins. The result is empty when the
  // dictionary is missing, when every slot that takes this chest is occupied, or when no slot type
  // lists it.
  const auto* holder = db.dataHolder();
  if (!holder) return std::nullopt;
  for (const auto& slot : a.state.slots) {
    // A slot counts as occupied as long as a chest lies in it, whether or not that chest is
    // unlocking.
    if (FindChest(a, slot->id)) continue;
    for (const auto& type : holder->slotTypes)
      if (type.id == slot->dictId &&
          std::find(type.chestTypes.begin(), type.chestTypes.end(), chestDictId) != type.chestTypes.end())
        return slot->id;
  }
  return std::nullopt;
}

// Does not test whether the slot is free; callers pass a slot that FreeSlotFor has just returned.
// The chest starts with its timer at rest: the time left equals the full duration, and no deadline
// exists until InitiateChestOpening sets one.
std::shared_ptr<Protocol::ChestProxy> PlaceChest(Account& a, std::int32_t slotId, const game::ChestTypeMeta& type) {
  auto chest = std::make_shared<Protocol::ChestProxy>();
  chest->slotId = slotId;
  chest->dictId = type.id;
  // Seconds are widened before the multiplication, as 32-bit milliseconds would overflow beyond
  // about 24 days. An unlock time of 10800 s becomes 10800000 ms.
  chest->totalOpenDuration = std::int64_t(type.unlockTimeSec) * 1000;
  chest->timeLeftToOpen = chest->totalOpenDuration;
  a.state.chests.push_back(chest);
  return chest;
}

/// "qdelta_evt" with the statuses that changed; none when nothing did.
void QuestDelta(RuleOutcome& out, QuestStatusList changed) {
  if (changed.empty()) return;
  out.events.push_back({"qdelta_evt", WritePayload(Protocol::QuestStatusArrayProxy(std::move(changed)))});
}

// ---- the rules ----

RuleOutcome UserState(RuleContext& ctx, const TO&) {
  bool changed = RollDailyQuestsIfDue(ctx.account, ctx.db, ctx.rng, ctx.nowMs);
  changed = DropEndedOffers(ctx.account, ctx.nowMs) || changed;
  if (ctx.account.freshLogin) {
    ctx.account.freshLogin = false;
    changed = StartLoginOffers(ctx.account, ctx.db, ctx.nowMs) || changed;
  }
  for (const auto& car : ctx.account.state.cars)
    if (car) changed = GiveDecalDefaults(*car, ctx.db) || changed;
  Protocol::UserStateProxy state = ctx.account.StateForClient(ctx.nowMs);
  state.serverSeasonState = std::make_shared<Protocol::SeasonStateProxy>(
      SeasonState(SeasonAt(ctx.db, ctx.settings.seasonStartMs, ctx.nowMs), ctx.nowMs));
  return Answer(std::move(state), changed);
}

// The season the account played in has ended: its reward for the account's league, and the
// account starts the running season at rating 0 in the first league.
RuleOutcome FinishSeason(RuleContext& ctx, const TO&) {
  Account& a = ctx.account;
  const SeasonNow now = SeasonAt(ctx.db, ctx.settings.seasonStartMs, ctx.nowMs);
  Protocol::SeasonRewardProxy out;
  out.serverSeasonState = std::make_shared<Protocol::SeasonStateProxy>(SeasonState(now, ctx.nowMs));
  out.reward = Amount(0, 0);
  out.moneyState = Wallet(a);
  out.newSpecialOffer = std::make_shared<Protocol::SpecialOfferProxy>();
  out.newSpecialOffer->dictId = -1;
  out.userSeason = a.state.userSeason;
  if (a.state.userSeason >= now.number) return Answer(out, false);
  const auto* reward = ctx.db.GetSeasonLeagueReward(SeasonDictIdOf(ctx.db, a.state.userSeason), a.state.league);
  std::int32_t soft = 0, hard = 0, cup = 0;
  if (reward) {
    soft = std::max(0, reward->softMoneyReward);
    hard = std::max(0, reward->hardMoneyReward);
    cup = std::max(0, reward->cupMoneyReward);
    if (reward->chestDictId > 0 && ctx.db.GetChestTypeById(reward->chestDictId)) {
      out.chests.push_back(std::make_shared<Protocol::ChestOpeningResultProxy>(OpenChest(ctx, reward->chestDictId, 0)));
    }
    if (const auto* v = reward->carDictId > 0 ? ctx.db.GetVehicleById(reward->carDictId) : nullptr) {
      if (!FindCar(a, v->id)) {
        auto car = Complete<Protocol::BuyCarResultProxy>();
        car->success = true;
        car->newCar = MakeCar(ctx.db, a, *v);
        a.state.cars.push_back(car->newCar);
        out.cars.push_back(car);
      } else {
        soft += std::max(0, reward->softCarCompensation);
        hard += std::max(0, reward->hardCarCompensation);
      }
    }
  }
  Give(a, soft, hard, cup);
  a.state.rating = 0;
  if (const auto* leagues = ctx.db.GetAllLeagues(); leagues && !leagues->empty()) a.state.league = leagues->front().id;
  a.state.userSeason = now.number;
  out.success = true;
  out.userSeason = now.number;
  out.reward = Amount(soft, hard, cup);
  out.moneyState = Wallet(a);
  for (auto& c : out.chests) c->moneyState = Wallet(a);
  for (auto& c : out.cars) c->moneyState = Wallet(a);
  return Answer(out, true);
}

RuleOutcome ChangeName(RuleContext& ctx, const TO& request) {
  auto req = Read<Protocol::StringProxy>(request);
  Protocol::NewNameProxy out;
  out.newName = ctx.account.state.name;
  if (!req || !req->str) return Answer(out, false);
  std::string name = *req->str;
  // The parameter is an unsigned char because the bytes of multi-byte UTF-8 characters are 0x80
  // and above. As signed values they would be negative, compare as smaller than a space and be
  // trimmed away. Tabs and other control bytes at the ends count as space.
  auto notSpace = [](unsigned char c) { return c > ' '; };
  name.erase(name.begin(), std::find_if(name.begin(), name.end(), notSpace));
  // base() of the reverse iterator points just past the last kept byte. For a name of nothing but
  // spaces the line before has already emptied the string, and this erases nothing.
  name.erase(std::find_if(name.rbegin(), name.rend(), notSpace).base(), name.end());
  bool control = std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < ' ' || c == 0x7f; });
  // Length is counted in bytes after trimming, not in characters: twelve two-byte letters make 24
  // and pass, thirteen make 26 and are refused. Control characters inside the name refuse it
  // instead of being removed.
  if (name.empty() || name.size() > 24 || control || !eng::net::IsValidUtf8(name)) return Answer(out, false);
  ctx.account.state.name = name;
  out.newName = name;
  out.success = true;
  return Answer(out, true);
}

RuleOutcome AcquireFreeChest(RuleContext& ctx, const TO&) {
  Account& a = ctx.account;
  Protocol::FreeChestAcquireProxy out;
  out.nextFreeChestIn = MsLeft(a.nextFreeChestAt, ctx.nowMs);
  // If the dictionary has several FREE chest types, the last one listed is used.
  const game::ChestTypeMeta* freeType = nullptr;
  if (const auto* all = ctx.db.GetAllChestTypes())
    for (const auto& t : *all)
      if (t.type == game::ChestType::FREE) freeType = &t;
  if (!freeType || ctx.nowMs < a.nextFreeChestAt) return Answer(out, false);
  auto slot = FreeSlotFor(a, ctx.db, freeType->id);
  // With no fitting slot free the timer is left expired, so the chest can be taken as soon as a
  // slot empties.
  if (!slot) return Answer(out, false);
  out.newChests.push_back(PlaceChest(a, *slot, *freeType));
  // The next interval counts from this claim and not from when the chest fell due, so waiting
  // longer does not pile up chests.
  a.nextFreeChestAt = ctx.nowMs + std::int64_t(ctx.settings.freeChestIntervalS) * 1000;
  out.success = true;
  out.nextFreeChestIn = MsLeft(a.nextFreeChestAt, ctx.nowMs);
  return Answer(out, true);
}

RuleOutcome Purchase(RuleContext& ctx, const TO& request) {
  auto req = Read<Protocol::IdProxy>(request);
  Protocol::PurchaseResultProxy out;
  out.shopItemId = req ? req->id : 0;
  out.moneyState = Wallet(ctx.account);
  const game::ShopItem* item = req ? ctx.db.GetShopItemById(req->id) : nullptr;
  // Affordability is tested before the item's type is known, so an item without enough hard
  // currency behind it is refused whatever it sells. A negative costHard is refused by Afford as
  // well.
  if (!item || !Afford(ctx.account, 0, item->costHard)) return Answer(out, false);
  if (item->type == game::PurchaseType::SOFT_MONEY) {
    Take(ctx.account, 0, item->costHard);
    Give(ctx.account, item->purchasedSoftCurrency, 0);
    out.softMoney = item->purchasedSoftCurrency;
  } else if (item->type == game::PurchaseType::CHEST && ctx.db.GetChestTypeById(item->purchasedChestId)) {
    Take(ctx.account, 0, item->costHard);
    // The loot goes straight to the account without needing a free slot, hence slot 0. Payment was
    // taken first, so the balance OpenChest reports already has the price deducted.
    out.chestLoot = std::make_shared<Protocol::ChestOpeningResultProxy>(OpenChest(ctx, item->purchasedChestId, 0));
  } else {
    return Answer(out, false);
  }
  out.success = true;
  out.purchaseType = item->type;
  out.moneyState = Wallet(ctx.account);
  if (out.chestLoot) out.chestLoot->moneyState = Wallet(ctx.account);
  return Answer(out, true);
}

// How long the unlock takes if it starts now. For members it is a percentage of the normal time:
// 10800 s at 50 percent gives 10800000 * 50 / 100 = 5400000 ms. InitiateChestOpening fixes the
// result as a deadline, so a membership that ends meanwhile does not lengthen a running unlock.
std::int64_t OpenDurationMs(const RuleContext& ctx, const game::ChestTypeMeta& type) {
  std::int64_t ms = std::int64_t(type.unlockTimeSec) * 1000;
  const auto* common = ctx.db.GetCommonSettings();
  if (ctx.account.membershipEndsAt > ctx.nowMs && common) ms = ms * common->subscriptionChestOpenTimePercent / 100;
  return ms;
}

RuleOutcome InitiateChestOpening(RuleContext& ctx, const TO& request) {
  Account& a = ctx.account;
  auto req = Read<Protocol::IdProxy>(request);
  auto chest = req ? FindChest(a, req->id) : nullptr;
  if (!chest) {
    // With no chest to show, the reply is a blank one that carries the requested slot id, or 0
    // when the request could not be read.
    Protocol::ChestProxy none;
    none.slotId = req ? req->id : 0;
    return Answer(none, false);
  }
  const auto* type = ctx.db.GetChestTypeById(chest->dictId);
  // Counts chests whose unlock has started, including those whose time is up but which have not
  // been opened yet. Such a chest holds its place in the limit until it is collected.
  int opening = int(std::count_if(a.state.chests.begin(), a.state.chests.end(), [](const auto& c) { return c->isOpening; }));
  const auto* common = ctx.db.GetCommonSettings();
  // One chest at a time when the dictionary has no common settings.
  int maxOpening = common ? common->maxSimultaneouslyOpenedChests : 1;
  if (!type || chest->isOpening || opening >= maxOpening) {
    // Builds a separate record from the chest's written form, so the reply is detached from the
    // one the account holds.
    Protocol::ChestProxy same(game::payload_io::Write(*chest));
    return Answer(same, false);
  }
  chest->isOpening = true;
  chest->totalOpenDuration = OpenDurationMs(ctx, *type);
  // The deadline is an absolute server time and is what FinishChestOpening compares with the
  // clock. timeLeftToOpen in the chest record only holds the duration as of the start.
  a.chestUnlockAt[chest->slotId] = ctx.nowMs + chest->totalOpenDuration;
  chest->timeLeftToOpen = chest->totalOpenDuration;
  return Answer(Protocol::ChestProxy(game::payload_io::Write(*chest)), true);
}

RuleOutcome FinishChestOpening(RuleContext& ctx, const TO& request) {
  Account& a = ctx.account;
  auto req = Read<Protocol::IdProxy>(request);
  Protocol::ChestOpeningResultProxy out;
  out.moneyState = Wallet(a);
  out.nextFreeChestIn = MsLeft(a.nextFreeChestAt, ctx.nowMs);
  auto chest = req ? FindChest(a, req->id) : nullptr;
  if (!chest) return Answer(out, false);
  const auto* type = ctx.db.GetChestTypeById(chest->dictId);
  // A chest type with no unlock time opens without having been started. For the others the
  // deadline must exist and have passed. The count test comes before the [] access, which would
  // otherwise insert a deadline of 0, a time long past.
  bool unlocked = type && (type->unlockTimeSec == 0 ||
                           (chest->isOpening && a.chestUnlockAt.count(chest->slotId) &&
                            ctx.nowMs >= a.chestUnlockAt[chest->slotId]));
  if (!unlocked) return Answer(out, false);
  // The ids are kept aside because the chest leaves its slot before the loot is drawn. A second
  // request for the same slot then finds no chest.
  std::int32_t dictId = chest->dictId, slotId = chest->slotId;
  RemoveChest(a, slotId);
  return Answer(OpenChest(ctx, dictId, slotId), true);
}

// Shared by the two instant-open commands: a hard currency price, or no price with a watched
// video. Unlike FinishChestOpening it ignores the deadline, so an unlock in progress can be cut
// short either way.
RuleOutcome InstantOpen(RuleContext& ctx, std::int32_t slotId, bool watchedAd) {
  Account& a = ctx.account;
  Protocol::ChestOpeningResultProxy out;
  out.moneyState = Wallet(a);
  out.nextFreeChestIn = MsLeft(a.nextFreeChestAt, ctx.nowMs);
  auto chest = FindChest(a, slotId);
  const auto* type = chest ? ctx.db.GetChestTypeById(chest->dictId) : nullptr;
  // The type is null both for an empty slot and for a chest type missing from the dictionary, so
  // this one test covers both, and chest is known to be non-null after it.
  if (!type) return Answer(out, false);
  std::int32_t cost = watchedAd ? 0 : type->instantUnlockHardCost;
  // A watched video opens a chest whose unlock has started, and only that chest: the chest leaves
  // its slot, so each chest is opened by a video at most once. An ad handed out meanwhile is used up.
  if (watchedAd && !chest->isOpening) return Answer(out, false);
  // For a video the cost is 0, which Afford accepts with any balance.
  if (!Afford(a, 0, cost)) return Answer(out, false);
  if (watchedAd) a.pendingAdId = 0;
  Take(a, 0, cost);
  std::int32_t dictId = chest->dictId;
  RemoveChest(a, slotId);
  return Answer(OpenChest(ctx, dictId, slotId), true);
}

RuleOutcome InstantlyOpenChest(RuleContext& ctx, const TO& request) {
  auto req = Read<Protocol::IdProxy>(request);
  // An unreadable request turns into slot -1. NewAccount numbers slots from 1, so no chest is
  // found there and the request is refused.
  return InstantOpen(ctx, req ? req->id : -1, false);
}

RuleOutcome InstantlyOpenChestNew(RuleContext& ctx, const TO& request) {
  auto req = Read<Protocol::InstantlyOpenChestProxy>(request);
  return InstantOpen(ctx, req ? req->slotId : -1, req && req->hasWatchedAd);
}

RuleOutcome BuyCar(RuleContext& ctx, const TO& request) {
  Account& a = ctx.account;
  auto req = Read<Protocol::BuyRequestProxy>(request);
  Protocol::BuyCarResultProxy out;
  out.moneyState = Wallet(a);
  const game::VehicleMeta* v = req ? ctx.db.GetVehicleById(req->dictId) : nullptr;
  // A membership car is sold only to members, and only the kind available during the membership.
  const bool member = a.membershipEndsAt > ctx.nowMs;
  if (!v || !v->enabled || FindCar(a, v->id) ||
      (v->subscriptionOnly() && !(member && v->subscriptionType == game::SubscriptionType::AvailableDuringSub)))
    return Answer(out, false);
  std::int32_t soft = req->buyForHard ? 0 : v->costSoft;
  std::int32_t hard = req->buyForHard ? v->costHard : 0;
  // A price in one currency is never paid in the other: a hard-priced car has no soft price.
  if (req->buyForHard ? v->costHard <= 0 : (v->costSoft <= 0 && v->costHard > 0)) return Answer(out, false);
  if (!Afford(a, soft, hard) || a.state.moneyState->cup < v->costCup) return Answer(out, false);
  Take(a, soft, hard);
  auto car = MakeCar(ctx.db, a, *v);
  a.state.cars.push_back(car);
  out.success = true;
  out.newCar = car;
  out.moneyState = Wallet(a);
  return Answer(out, true);
}

RuleOutcome UpgradeCar(RuleContext& ctx, const TO& request) {
  Account& a = ctx.account;
  auto req = Read<Protocol::IdProxy>(request);
  Protocol::UpgradeCarResultProxy out;
  out.moneyState = Wallet(a);
  auto car = req ? FindCar(a, req->id) : nullptr;
  const auto* v = car ? ctx.db.GetVehicleById(car->dictId) : nullptr;
  // Each lookup needs the one before it, so up is null for an unreadable request, a car not owned,
  // an unknown vehicle or an unknown level-up type, and a single test handles them all.
  const auto* up = v ? ctx.db.GetCarLevelUpTypeById(v->carLevelUpTypeId) : nullptr;
  if (!up) return Answer(out, false);
  // Filled in before the remaining checks, so a refusal for the top level or for lack of cards or
  // money still shows the client the car and cards as they are.
  out.changedCar = std::make_shared<Protocol::CarProxy>(game::payload_io::Write(*car));
  // The tables are indexed from level 1 at position 0, so a level 3 car reads entry 2. With nine
  // entries a level 10 car gets step 9, which is past the end, and level 10 is thereby the top. If
  // the two tables differ in length, the shorter one sets the limit.
  std::size_t step = std::size_t(std::max(0, car->level - 1));
  out.changedCard = std::make_shared<Protocol::CardProxy>(car->dictId, CardCount(a, car->dictId));
  if (step >= up->cardsCountPerLevel.size() || step >= up->softMoneyPerLevel.size()) return Answer(out, false);
  std::int32_t needCards = up->cardsCountPerLevel[step], needSoft = up->softMoneyPerLevel[step];
  if (CardCount(a, car->dictId) < needCards || !Afford(a, needSoft, 0)) return Answer(out, false);
  // CardsOf is called only after the check has passed, since it may add a record; that happens
  // here when the step needs no cards and the car has none.
  auto cards = CardsOf(a, car->dictId);
  cards->count -= needCards;
  Take(a, needSoft, 0);
  car->level += 1;
  out.success = true;
  out.changedCar = std::make_shared<Protocol::CarProxy>(game::payload_io::Write(*car));
  out.changedCard = std::make_shared<Protocol::CardProxy>(cards->carId, cards->count);
  out.moneyState = Wallet(a);
  RuleOutcome done = Answer(out, true);
  // The quest counters advance after the reply has been packed. Statuses that moved travel as a
  // separate event in the same outcome, not inside the upgrade result.
  QuestDelta(done, AdvanceQuests(a, ctx.db, game::QuestCounterType::UpgradeCarTimes, 1, car->dictId));
  return done;
}

/// An item's price in the currency asked for, into `soft` or `hard`; false for an item priced only in
/// the other currency, which is never given for nothing.
bool PriceInAskedCurrency(const game::CustomizationItem& item, bool payHard, std::int64_t& soft, std::int64_t& hard) {
  // Adds to the totals instead of setting them, so callers start at 0 and can sum over many items;
  // on false the totals are untouched. An item with costSoft 0 and costHard 30 fails when asked in
  // soft and adds 30 when asked in hard. An item priced in neither currency passes and adds
  // nothing.
  const bool priceless = payHard ? item.costHardCurrency <= 0 : item.costSoftCurrency <= 0;
  const bool pricedOtherwise = payHard ? item.costSoftCurrency > 0 : item.costHardCurrency > 0;
  if (priceless && pricedOtherwise) return false;
  soft += payHard ? 0 : std::max(0, item.costSoftCurrency);
  hard += payHard ? std::max(0, item.costHardCurrency) : 0;
  return true;
}

RuleOutcome BuyCustomization(RuleContext& ctx, const TO& request) {
  Account& a = ctx.account;
  auto req = Read<Protocol::BuyCustomizationProxy>(request);
  Protocol::BuyCustomizationResultProxy out;
  out.moneyState = Wallet(a);
  if (!req || !req->customization) return Answer(out, false);
  out.customization = req->customization;
  const auto* item = ctx.db.GetCustomizationItemById(req->customization->dictId);
  if (!item || !item->enabled || !FindCar(a, req->customization->carId)) return Answer(out, false);
  // Ownership is kept per pair of item and car, so an item bought for one car has to be bought
  // again for another.
  for (const auto& owned : a.state.customizations)
    if (owned->dictId == item->id && owned->carId == req->customization->carId) return Answer(out, false);
  std::int64_t soft = 0, hard = 0;
  if (!PriceInAskedCurrency(*item, req->payHardMoney, soft, hard) || !Afford(a, soft, hard)) return Answer(out, false);
  Take(a, std::int32_t(soft), std::int32_t(hard));
  auto owned = std::make_shared<Protocol::CustomizationProxy>(item->id, req->customization->carId);
  a.state.customizations.push_back(owned);
  out.success = true;
  out.customization = owned;
  out.moneyState = Wallet(a);
  return Answer(out, true);
}

RuleOutcome BuyCustomizationArray(RuleContext& ctx, const TO& request) {
  Account& a = ctx.account;
  auto req = Read<Protocol::BuyCustomizationArrayProxy>(request);
  Protocol::BuyCustomizationArrayResultProxy out;
  out.moneyState = Wallet(a);
  if (!req || req->toBuy.empty()) return Answer(out, false);
  // Every item is checked, and the sum priced, before anything is taken: all of them or none.
  std::int64_t soft = 0, hard = 0;
  Protocol::ProxyList<Protocol::CustomizationProxy> bought;
  // Looks through what the account has and what this request has collected so far. The second part
  // is what refuses a request that lists the same item for the same car twice, before it could be
  // charged twice.
  auto owned = [&](std::int32_t itemId, std::int32_t carId) {
    for (const auto& list : {std::cref(a.state.customizations), std::cref(bought)})
      for (const auto& c : list.get())
        if (c->dictId == itemId && c->carId == carId) return true;
    return false;
  };
  for (const auto& entry : req->toBuy) {
    if (!entry || !entry->customization) return Answer(out, false);
    const std::int32_t carId = entry->customization->carId;
    const auto* item = ctx.db.GetCustomizationItemById(entry->customization->dictId);
    if (!item || !item->enabled || !FindCar(a, carId) || owned(item->id, carId)) return Answer(out, false);
    if (!PriceInAskedCurrency(*item, entry->payHardMoney, soft, hard)) return Answer(out, false);
    bought.push_back(std::make_shared<Protocol::CustomizationProxy>(item->id, carId));
  }
  // The sum can exceed 32 bits: three items at 1500000000 make 4500000000, which is compared as it
  // is and refused. The casts below come after this test, when both sums are no larger than the
  // balances.
  if (!Afford(a, soft, hard)) return Answer(out, false);
  Take(a, std::int32_t(soft), std::int32_t(hard));
  // The records are added to the account before the list is moved into the reply; after the move,
  // bought must not be read any more.
  a.state.customizations.insert(a.state.customizations.end(), bought.begin(), bought.end());
  out.success = true;
  out.customization = std::move(bought);
  out.moneyState = Wallet(a);
  return Answer(out, true);
}

// Whether a part may be put on the car. Id 0 is open to everyone, and so is an item that costs
// nothing in both currencies; neither needs a purchase record. Anything else must have been bought
// for this very car, and an unknown id is not owned.
bool OwnsItem(Account& a, std::int32_t carId, std::int32_t itemId, const game::DB& db) {
  if (itemId == 0) return true;
  const auto* item = db.GetCustomizationItemById(itemId);
  if (!item) return false;
  if (item->costSoftCurrency == 0 && item->costHardCurrency == 0) return true;
  for (const auto& c : a.state.customizations)
    if (c->dictId == itemId && c->carId == carId) return true;
  return false;
}

RuleOutcome ChangeCustomization(RuleContext& ctx, const TO& request) {
  Account& a = ctx.account;
  auto req = Read<Protocol::ChangeCustomizationProxy>(request);
  auto car = req ? FindCar(a, req->carId) : nullptr;
  if (!car) return Answer(Protocol::CarProxy{}, false);
  // -1 keeps the car's value of that part (the client always sends the smoke so, and the record's
  // own -1 for a part it never set).
  const std::pair<std::int32_t, std::int32_t*> parts[] = {
      {req->frontRimDictId, &car->frontRimDictId},       {req->rearRimDictId, &car->rearRimDictId},
      {req->bodyColorDictId, &car->bodyColorDictId},     {req->frontWheelColorId, &car->frontWheelColorId},
      {req->rearWheelColorId, &car->rearWheelColorId},   {req->smokeDictId, &car->smokeDictId}};
  // All parts are checked before the first is written. One part that is not owned leaves the whole
  // look as it was, instead of applying the parts listed ahead of it.
  for (const auto& [id, field] : parts)
    if (id != -1 && !OwnsItem(a, car->dictId, id, ctx.db)) return Answer(Protocol::CarProxy(game::payload_io::Write(*car)), false);
  for (const auto& [id, field] : parts)
    if (id != -1) *field = id;
  return Answer(Protocol::CarProxy(game::payload_io::Write(*car)), true);
}

RuleOutcome ChangeSuspension(RuleContext& ctx, const TO& request) {
  Account& a = ctx.account;
  auto req = Read<Protocol::ChangeSuspensionProxy>(request);
  auto car = req ? FindCar(a, req->carId) : nullptr;
  if (!car) return Answer(Protocol::CarProxy{}, false);
  const auto* v = ctx.db.GetVehicleById(car->dictId);
  // The request holds thousandths and the dictionary holds floats. The extra half unit absorbs
  // float rounding before the cast cuts toward zero: bounds of -0.25 and 0.25 become -250.5 and
  // 250.5 and accept -250 to 250.
  auto inRange = [](std::int32_t value, float lo, float hi) { return value >= int(lo * 1000 - 0.5f) && value <= int(hi * 1000 + 0.5f); };
  // All four values must fit before any is stored. The -1 that MakeCar uses for a value not set
  // gets no exception here; it passes only if the range happens to contain it.
  if (!v || !inRange(req->frontSuspensionRange, v->customizationMinSuspensionRange, v->customizationMaxSuspensionRange) ||
      !inRange(req->rearSuspensionRange, v->customizationMinSuspensionRange, v->customizationMaxSuspensionRange) ||
      !inRange(req->frontAxelCamber, v->customizationMinWheelCamber, v->customizationMaxWheelCamber) ||
      !inRange(req->rearAxelCamber, v->customizationMinWheelCamber, v->customizationMaxWheelCamber))
    return Answer(Protocol::CarProxy(game::payload_io::Write(*car)), false);
  car->frontSuspensionRange = req->frontSuspensionRange;
  car->rearSuspensionRange = req->rearSuspensionRange;
  car->frontAxelCamber = req->frontAxelCamber;
  car->rearAxelCamber = req->rearAxelCamber;
  return Answer(Protocol::CarProxy(game::payload_io::Write(*car)), true);
}

RuleOutcome SpecialOfferStatus(RuleContext& ctx, const TO& request) {
  auto req = Read<Protocol::IdProxy>(request);
  Protocol::SpecialOfferProxy out;
  out.dictId = req ? req->id : 0;
  // Only reads the account. An offer that is not in the map keeps the default timeLeft of the
  // reply.
  auto it = req ? ctx.account.offerEndsAt.find(req->id) : ctx.account.offerEndsAt.end();
  if (it != ctx.account.offerEndsAt.end()) out.timeLeft = MsLeft(it->second, ctx.nowMs);
  return Answer(out, false);
}

RuleOutcome InitiateAdv(RuleContext& ctx, const TO&) {
  // The range starts at 1 because 0 stands for no ad pending. Asking again replaces the earlier
  // id, so at most one ad can be redeemed at a time.
  std::uniform_int_distribution<std::int32_t> pick(1, 1 << 30);
  ctx.account.pendingAdId = pick(ctx.rng);
  return Answer(Protocol::IdProxy(ctx.account.pendingAdId), true);
}

/// An ad bonus: granted once per ad handed out by "initiate_adv_request".
RuleOutcome AdBonus(RuleContext& ctx, std::int32_t soft, std::int32_t hard) {
  Account& a = ctx.account;
  Protocol::BonusResultProxy out;
  out.moneyState = Wallet(a);
  if (a.pendingAdId == 0) return Answer(out, false);
  // Cleared before the money is given, so the same ad id cannot pay twice; the next bonus needs a
  // new id from InitiateAdv.
  a.pendingAdId = 0;
  Give(a, soft, hard);
  out.success = true;
  out.gotMoney = Amount(soft, hard);
  out.moneyState = Wallet(a);
  return Answer(out, true);
}

// The id sent back must be the ad id handed out, combined with the deployment's ad-ticket mask;
// any other id (or none, or no mask set) is refused and leaves the ad id to be handed back.
RuleOutcome FinishAdv(RuleContext& ctx, const TO& request) {
  const auto req = Read<Protocol::IdProxy>(request);
  const auto& mask = ctx.settings.adTicketMask;
  // The mask is applied with an exclusive or: for a pending id of 12 and a mask of 10 the request
  // must carry 6. The test for 0 comes ahead of the comparison because with no ad pending the
  // expected value would be the mask itself.
  if (!req || !mask || ctx.account.pendingAdId == 0 || req->id != (ctx.account.pendingAdId ^ *mask)) {
    Protocol::BonusResultProxy out;
    out.moneyState = Wallet(ctx.account);
    return Answer(out, false);
  }
  const auto* c = ctx.db.GetCommonSettings();
  return AdBonus(ctx, c ? c->watchedAdRewardSoft : 0, c ? c->watchedAdRewardHard : 0);
}

/// The video bonus of a finished ride: granted once per ride, and only after one has finished.
RuleOutcome RideAdBonus(RuleContext& ctx, std::optional<AdBonusTicket>& ticket, std::int32_t multiplier = 2) {
  Account& a = ctx.account;
  Protocol::BonusResultProxy out;
  out.moneyState = Wallet(a);
  if (!ticket) return Answer(out, false);
  // The ticket's soft money is paid multiplier - 1 times, while its hard money is paid once
  // whatever the multiplier. A ticket of 150 soft and 5 hard pays 150 and 5 at the default of 2,
  // and 450 and 5 at 4. Both are read before the reset, which destroys the ticket.
  const std::int32_t soft = (multiplier - 1) * ticket->soft, hard = ticket->hard;
  // The parameter is a reference to the account's own ticket, so this reset is what makes a second
  // request for the same ride fail.
  ticket.reset();
  Give(a, soft, hard);
  out.success = true;
  out.gotMoney = Amount(soft, hard);
  out.moneyState = Wallet(a);
  return Answer(out, true);
}

RuleOutcome GrindAdBonus(RuleContext& ctx, const TO&) { return RideAdBonus(ctx, ctx.account.grindAdBonus); }

RuleOutcome MultiplayerAdBonus(RuleContext& ctx, const TO& request) {
  // The multiplier the player stopped the result screen's gauge on; one the gauge cannot show is
  // refused and leaves the bonus to take.
  auto req = Read<Protocol::IdProxy>(request);
  if (!req || req->id < kMinAdMultiplier || req->id > kMaxAdMultiplier) {
    Protocol::BonusResultProxy out;
    out.moneyState = Wallet(ctx.account);
    return Answer(out, false);
  }
  return RideAdBonus(ctx, ctx.account.duelAdBonus, req->id);
}

RuleOutcome MissionAdBonus(RuleContext& ctx, const TO&) {
  Account& a = ctx.account;
  Protocol::MissionRewardProxy out;
  out.moneyState = Wallet(a);
  if (!a.missionAdBonus) return Answer(out, false);
  // Copied out because the reset on the next line ends the life of the stored ticket, while its
  // amounts are still needed for the grant and the reply.
  const AdBonusTicket bonus = *a.missionAdBonus;
  a.missionAdBonus.reset();
  Give(a, bonus.soft, bonus.hard);
  out.success = true;
  out.softMoney = bonus.soft;
  out.hardMoney = bonus.hard;
  out.moneyState = Wallet(a);
  return Answer(out, true);
}

// The flag is passed by reference and lives in the account's state. Setting it here is what turns
// every later request for the same bonus into a refusal, so callers must hand over the stored flag
// and not a copy.
RuleOutcome OnceBonus(RuleContext& ctx, bool& taken, std::int32_t soft, std::int32_t hard) {
  Account& a = ctx.account;
  Protocol::BonusResultProxy out;
  out.moneyState = Wallet(a);
  if (taken) return Answer(out, false);
  taken = true;
  Give(a, soft, hard);
  out.success = true;
  out.gotMoney = Amount(soft, hard);
  out.moneyState = Wallet(a);
  return Answer(out, true);
}

RuleOutcome CrossPromo(RuleContext& ctx, const TO&) {
  const auto* c = ctx.db.GetCommonSettings();
  return OnceBonus(ctx, ctx.account.state.hasReceivedCrossPromoReward, 0, c ? c->crossPromoRewardHard : 0);
}

RuleOutcome FbLike(RuleContext& ctx, const TO&) {
  const auto* c = ctx.db.GetCommonSettings();
  return OnceBonus(ctx, ctx.account.state.hasMadeFbLike, c ? c->fbLikeRewardSoft : 0, c ? c->fbLikeRewardHard : 0);
}

RuleOutcome ChangeUserIcon(RuleContext& ctx, const TO& request) {
  auto req = Read<Protocol::IdProxy>(request);
  // Stays false for an unreadable request too, so past the refusal below the request is known to
  // be there and may be dereferenced.
  bool known = false;
  if (const auto* icons = ctx.db.GetAllUserIcons())
    for (const auto& i : *icons) known = known || (req && i.id == req->id);
  if (!known) return Answer(Protocol::IdProxy(ctx.account.state.iconDictId), false);
  ctx.account.state.iconDictId = req->id;
  return Answer(Protocol::IdProxy(req->id), true);
}

RuleOutcome MissionComplete(RuleContext& ctx, const TO& request) {
  Account& a = ctx.account;
  auto req = Read<Protocol::MissionCompleteProxy>(request);
  Protocol::MissionRewardProxy out;
  out.moneyState = Wallet(a);
  if (!req) return Answer(out, false);
  out.carId = req->carId;
  out.missionId = req->missionId;
  const game::CarMissionsListMeta* list = nullptr;
  const auto* mission = ctx.db.GetCarMissionById(req->missionId, list);
  auto car = FindCar(a, req->carId);
  // The mission must belong to the car named in the request, so one car's missions cannot be
  // credited to another that the account owns.
  if (!mission || !list || mission->carId() != req->carId || !car || car->level < mission->minCarLevel)
    return Answer(out, false);
  // The car remembers only the highest mission id it has completed. After mission 7, completing
  // mission 5 counts as a repeat and pays the second reward, and the remembered id stays 7.
  bool first = car->lastCompletedMissionId < mission->id;
  const game::MissionReward reward =
      (first ? mission->firstCompletedReward : mission->secondPlusCompletedReward).value_or(game::MissionReward{});
  Give(a, reward.softCurrency, reward.hardCurrency);
  if (first) car->lastCompletedMissionId = mission->id;
  // The previous mission's bonus is dropped even if it was never taken, and even if this mission
  // has none. MissionAdBonus therefore can only pay for the latest mission.
  a.missionAdBonus.reset();
  if (mission->adBonus) a.missionAdBonus = AdBonusTicket{mission->adBonus->softCurrency, mission->adBonus->hardCurrency};
  out.success = true;
  out.softMoney = reward.softCurrency;
  out.hardMoney = reward.hardCurrency;
  // The reward chest needs a fitting free slot. With none the mission still succeeds and pays its
  // money, but no chest is placed and newChest stays unset.
  if (const auto* chestType = reward.chestDictId ? ctx.db.GetChestTypeById(reward.chestDictId) : nullptr)
    if (auto slot = FreeSlotFor(a, ctx.db, chestType->id)) out.newChest = PlaceChest(a, *slot, *chestType);
  out.moneyState = Wallet(a);
  RuleOutcome done = Answer(out, true);
  QuestDelta(done, AdvanceQuests(a, ctx.db, game::QuestCounterType::CompleteSingleMissions, 1, req->carId));
  return done;
}

RuleOutcome SubscriptionStatus(RuleContext& ctx, const TO&) {
  return Answer(*ctx.account.StateForClient(ctx.nowMs).subscriptionStatus, false);
}

RuleOutcome DailyBonus(RuleContext& ctx, const TO&) {
  Account& a = ctx.account;
  Protocol::DailyBonusResultProxy out;
  out.moneyState = Wallet(a);
  const auto* all = ctx.db.GetAllDailyBonuses();
  if (!all || all->empty() || ctx.nowMs < a.nextDailyBonusAt) return Answer(out, false);
  int day = a.dailyBonusDay % int(all->size());
  game::DailyBonusMeta bonus = ctx.db.GetDailyBonusByDayNum(day);
  std::int32_t soft = bonus.softMoneyReward, hard = bonus.hardMoneyReward;
  out.addedCar = Complete<Protocol::BuyCarResultProxy>();
  if (bonus.carDictId != 0) {
    const auto* v = ctx.db.GetVehicleById(bonus.carDictId);
    if (v && !FindCar(a, v->id)) {
      auto car = MakeCar(ctx.db, a, *v);
      a.state.cars.push_back(car);
      out.addedCar->success = true;
      out.addedCar->newCar = car;
    } else {
      soft += bonus.softCarCompensation;
      hard += bonus.hardCarCompensation;
    }
  }
  Give(a, soft, hard);
  const auto* common = ctx.db.GetCommonSettings();
  a.nextDailyBonusAt = ctx.nowMs + std::int64_t(common ? common->minDailyBonusIntervalS : 72000) * 1000;
  a.dailyBonusDay = day + 1;
  out.success = true;
  out.dayNum = day;
  out.gotMoney = Amount(soft, hard);
  out.moneyState = Wallet(a);
  out.addedCar->moneyState = Wallet(a);
  return Answer(out, true);
}

// Sells either the next decal slot or the next pack of layers for the car named by dictId. First
// the price is found in a list indexed by what the car already has, with the end of the list
// meaning nothing more is for sale; only after payment are the car's counts raised.
RuleOutcome DecalPurchase(RuleContext& ctx, const TO& request, bool slot) {
  Account& a = ctx.account;
  auto req = Read<Protocol::BuyRequestProxy>(request);
  Protocol::UpgradeCarResultProxy out;
  out.moneyState = Wallet(a);
  auto car = req ? FindCar(a, req->dictId) : nullptr;
  const auto* holder = ctx.db.dataHolder();
  if (!car || !holder || !holder->decals) return Answer(out, false);
  const auto& d = *holder->decals;
  out.changedCar = std::make_shared<Protocol::CarProxy>(game::payload_io::Write(*car));
  out.changedCard = std::make_shared<Protocol::CardProxy>(car->dictId, CardCount(a, car->dictId));
  std::int32_t soft = 0, hard = 0;
  if (slot) {
    // A car that never bought a slot may hold a count below the default, so the default is the
    // floor. The cost list is indexed by the number of slots held: with a default of 2 and a
    // stored 0, entry 2 is charged and the car ends up with 3.
    std::size_t next = std::size_t(std::max(car->slotsCount, d.defaultSlotsCount));
    if (next >= d.additionalSlotsCosts.size()) return Answer(out, false);
    hard = d.additionalSlotsCosts[next];
  } else if (req->buyForHard) {
    // Packs for hard and for soft currency have separate counters and separate price lists, so
    // buying one kind does not raise the price of the other. A negative counter would become a
    // huge index in the cast and be refused.
    if (std::size_t(car->layerPacksHard) >= d.hardLayersPacksCosts.size()) return Answer(out, false);
    hard = d.hardLayersPacksCosts[std::size_t(car->layerPacksHard)];
  } else {
    if (std::size_t(car->layerPacksSoft) >= d.softLayersPacksCosts.size()) return Answer(out, false);
    soft = d.softLayersPacksCosts[std::size_t(car->layerPacksSoft)];
  }
  if (!Afford(a, soft, hard)) return Answer(out, false);
  Take(a, soft, hard);
  // A stored 0 stands for the default number of layers, so it is filled in before a pack is added.
  // With a default of 10 and a pack of 5 the car gets 15; without this line it would get 5 and
  // lose its default layers.
  if (car->layersCount == 0) car->layersCount = d.defaultLayersCount;
  if (slot) {
    car->slotsCount = std::max(car->slotsCount, d.defaultSlotsCount) + 1;
  } else if (req->buyForHard) {
    car->layerPacksHard += 1;
    car->layersCount += d.hardLayersPackSize;
  } else {
    car->layerPacksSoft += 1;
    car->layersCount += d.softLayersPackSize;
  }
  out.success = true;
  out.changedCar = std::make_shared<Protocol::CarProxy>(game::payload_io::Write(*car));
  out.moneyState = Wallet(a);
  return Answer(out, true);
}

RuleOutcome BuyDecalSlot(RuleContext& ctx, const TO& r) { return DecalPurchase(ctx, r, true); }
RuleOutcome BuyDecalLayers(RuleContext& ctx, const TO& r) { return DecalPurchase(ctx, r, false); }

// The first decal of a design the account may not wear on the car, or nullopt: every layer's decal
// (of every slot) must be owned for the car, free, or on a membership car while a member; a layer
// without a decal (an id of 0 or less) shows nothing and passes.
std::optional<std::int32_t> UnownedDecal(RuleContext& ctx, const Protocol::CarProxy& car, const game::DecalsData& design) {
  const game::VehicleMeta* v = ctx.db.GetVehicleById(car.dictId);
  if (v && v->subscriptionOnly() && ctx.account.membershipEndsAt > ctx.nowMs) return std::nullopt;
  if (design.slots)
    for (const auto& slot : *design.slots)
      for (const auto& layer : slot.layers())
        if (layer && layer->customizationItemId > 0 && !OwnsItem(ctx.account, car.dictId, layer->customizationItemId, ctx.db))
          return layer->customizationItemId;
  return std::nullopt;
}

// A car's compressed decals, read with the client's bounds (1 MiB unpacked, depth 16, finite
// floats, colour bytes, the dictionary's slot and layer limits), stored as sent under the car's next
// decal version. The car must be the account's, and so must every decal it wears.
RuleOutcome SetDecalData(RuleContext& ctx, const TO& request) {
  Account& a = ctx.account;
  auto req = Read<Protocol::DecalDataProxy>(request);
  auto car = req ? FindCar(a, req->carId) : nullptr;
  Protocol::DecalUpdateResultProxy out;
  if (req) out.carDictId = req->carId;
  if (car) out.decalVersion = car->decalsVersion;
  if (!car || !req->data || !ctx.store) return Answer(out, false);
  const auto* holder = ctx.db.dataHolder();
  auto read = game::DecalsData::ReadServerDecals(*req->data, holder && holder->decals ? &*holder->decals : nullptr);
  if (!read) {
    Log(LogLevel::Warn, "decals_refused", {{"car", std::to_string(req->carId)}, {"why", read.error().substr(0, 200)}});
    return Answer(out, false);
  }
  if (const auto unowned = UnownedDecal(ctx, *car, *read)) {
    Log(LogLevel::Warn, "decals_refused",
        {{"car", std::to_string(req->carId)}, {"why", "decal " + std::to_string(*unowned) + " not owned for the car"}});
    return Answer(out, false);
  }
  car->decalsVersion = car->decalsVersion < INT32_MAX ? std::max(car->decalsVersion, 0) + 1 : 1;
  out.success = true;
  out.decalVersion = car->decalsVersion;
  RuleOutcome outcome = Answer(out, true);
  outcome.decals = StoredDecals{a.id, car->dictId, car->decalsVersion, std::move(*req->data)};
  return outcome;
}

// Any player's car: its stored decals with their version; no data and version 0 when none are stored.
RuleOutcome GetDecalData(RuleContext& ctx, const TO& r) {
  Protocol::FullDecalDataProxy out;
  if (auto req = Read<Protocol::DecalRequestProxy>(r)) {
    out.userId = req->userId;
    out.carId = req->carId;
    if (ctx.store)
      if (auto stored = ctx.store->LoadDecals(req->userId, req->carId)) {
        out.decalVersion = stored->version;
        out.data = std::move(stored->data);
      }
  }
  return Answer(out, false);
}

RuleOutcome ListQuests(RuleContext& ctx, const TO&) {
  Protocol::QuestStatusArrayProxy out;
  // The daily statuses come from the view prepared for the client, the regular ones straight from
  // the account. Dailies are first in the list.
  out.qsarray = ctx.account.StateForClient(ctx.nowMs).dailyQuests;
  for (const auto& q : ctx.account.quests) out.qsarray.push_back(q);
  return Answer(out, false);
}

// The client reports the two counters only it sees, one at a time.
RuleOutcome RecordQuestProgress(RuleContext& ctx, const TO& request) {
  auto req = Read<Protocol::QuestProgressReqProxy>(request);
  Protocol::QuestStatusArrayProxy out;
  // An unreadable request gives None, which the type test below would refuse too. The number from
  // the client is only cast here; it has no effect until it has been compared with the two
  // permitted counters.
  const auto type = req ? game::QuestCounterType(req->counterType) : game::QuestCounterType::None;
  if (!req || req->addedProgress != 1 ||
      (type != game::QuestCounterType::WatchAds && type != game::QuestCounterType::RateGame))
    return Answer(out, false);
  out.qsarray = AdvanceQuests(ctx.account, ctx.db, type, 1);
  // An empty list is a normal result when no quest uses the counter or none moved; the account
  // then counts as unchanged.
  const bool changed = !out.qsarray.empty();
  return Answer(out, changed);
}

// The common refusal of the quest and battle pass claims. It shows the balance and a detached copy
// of the pass as they stand, so the client can correct its own view.
Protocol::PrizeResultProxy PrizeRefusal(const Account& a) {
  Protocol::PrizeResultProxy out;
  out.moneyState = Wallet(a);
  out.battlePassState = std::make_shared<Protocol::BattlePassStatusProxy>(game::payload_io::Write(*a.state.battlePassState));
  return out;
}

RuleOutcome ClaimQuestReward(RuleContext& ctx, const TO& request) {
  Account& a = ctx.account;
  auto req = Read<Protocol::DoubleIdProxy>(request);
  auto status = req ? FindQuestStatus(a, ctx.db, req->firstId, req->secondId, false) : nullptr;
  const game::QuestDictEntity* quest = nullptr;
  if (const auto* holder = ctx.db.dataHolder(); holder && status)
    for (const auto& q : holder->quests)
      if (q.id == req->firstId) quest = &q;
  // Steps are claimed one at a time and in order. With three steps completed and one claimed, this
  // request pays the step at index 1 and the next one pays index 2. The last test keeps the index
  // inside the dictionary's list, should a stored status count more steps than the quest has.
  if (!quest || status->completedSteps <= status->claimedSteps || status->claimedSteps >= int(quest->steps.size()))
    return Answer(PrizeRefusal(a), false);
  const auto& reward = quest->steps[std::size_t(status->claimedSteps)].reward;
  status->claimedSteps += 1;
  // A copy taken after the count was raised and before the prizes are granted, so the event
  // reports the claim itself.
  auto claimed = std::make_shared<Protocol::QuestStatusProxy>(game::payload_io::Write(*status));
  RuleOutcome done = Answer(GrantPrizes(ctx, reward, a.state.battlePassState->isVipActive), true);
  QuestDelta(done, {claimed});
  return done;
}

/// The experience at which substep `i` of level `level` is reached.
std::int64_t SubstepPoint(int expPerLevel, int level, int i) {
  // The step is rounded to whole points and the last substep is capped at the end of the level.
  // With expPerLevel 500 and, say, three substeps, the step is 167; at level 2 the points are
  // 1167, 1334 and 1500, where 1501 is cut to 1500.
  const int step = int(std::nearbyint(float(expPerLevel) / float(game::BattlePassDictEntity::SubstepsPerLevel)));
  return std::int64_t(level) * expPerLevel + std::min((i + 1) * step, expPerLevel);
}

RuleOutcome ClaimBattlePassReward(RuleContext& ctx, const TO&) {
  Account& a = ctx.account;
  auto& pass = *a.state.battlePassState;
  const auto* holder = ctx.db.dataHolder();
  const game::BattlePassDictEntity* dict = holder && holder->battlePass ? &*holder->battlePass : nullptr;
  const auto* level = dict ? dict->getLevel(pass.claimedLevel) : nullptr;
  const int i = pass.claimedSubstep;
  // A level can only be found through dict, so once level is non-null the later conditions may
  // dereference dict. The bounds of i are tested before it is used as an index further down.
  if (!level || i < 0 || i >= int(level->substeps.size()) ||
      pass.expCount < SubstepPoint(dict->expPerLevel, pass.claimedLevel, i) ||
      !(pass.claimedLevel < dict->levelToStartInevitablyWatchAd || pass.isBPAdWatched || pass.isVipActive))
    return Answer(PrizeRefusal(a), false);
  const auto& step = level->substeps[std::size_t(i)];
  std::vector<game::Prize> prizes;
  if (step.common) {
    // The prize is copied into the list, so raising its amount for VIP on the next line leaves the
    // dictionary untouched.
    prizes.push_back(*step.common);
    if (pass.isVipActive) prizes.back().amount = dict->calcIncreasedReward(prizes.back().type, prizes.back().amount);
  }
  if (step.vipOnly && pass.isVipActive) prizes.push_back(*step.vipOnly);
  pass.claimedSubstep += 1;
  // After the last substep the claim position moves to the start of the next level and the ad flag
  // is cleared. From levelToStartInevitablyWatchAd on, each level therefore asks for its own ad
  // unless the VIP pass is active.
  if (pass.claimedSubstep >= int(level->substeps.size())) {
    pass.claimedLevel += 1;
    pass.claimedSubstep = 0;
    pass.isBPAdWatched = false;
  }
  // Passes false where ClaimQuestReward passes the VIP flag: the common prize has been raised
  // above already, and the vipOnly prize is meant to stay as it is.
  return Answer(GrantPrizes(ctx, prizes, false), true);
}

RuleOutcome BattlePassAdv(RuleContext& ctx, const TO&) {
  Account& a = ctx.account;
  auto& pass = *a.state.battlePassState;
  const auto* holder = ctx.db.dataHolder();
  const game::BattlePassDictEntity* dict = holder && holder->battlePass ? &*holder->battlePass : nullptr;
  // The ad counts for the level being claimed, and only once that level has been completed.
  // ClaimBattlePassReward clears isBPAdWatched when it moves on, which makes the next level's ad
  // available.
  if (!dict || pass.isBPAdWatched || !dict->getLevel(pass.claimedLevel) || pass.completedLevel < pass.claimedLevel)
    return Answer(PrizeRefusal(a), false);
  // Set even when the dictionary has no ad reward, because the flag is also what lets
  // ClaimBattlePassReward pay out the levels that require an ad.
  pass.isBPAdWatched = true;
  std::vector<game::Prize> prizes;
  if (dict->newLevelAdReward) prizes.push_back(*dict->newLevelAdReward);
  return Answer(GrantPrizes(ctx, prizes, false), true);
}

RuleOutcome DailyQuestsRefresh(RuleContext& ctx, const TO& request) {
  Account& a = ctx.account;
  auto req = Read<Protocol::DailyQuestsRefreshReqProxy>(request);
  const auto* common = ctx.db.GetCommonSettings();
  const int free = common ? common->freeDailyQuestsRefreshCount : 0;
  const int paid = common ? common->paidDailyQuestsRefreshCount : 0;
  const int cost = common ? common->paidDailyQuestsRefreshCostHard : 0;
  // A reference to the stored counter, so the answer lambda reports the value after any increase
  // made below.
  std::int32_t& used = a.state.dailyQuestsRefreshCounter;
  // Builds the reply from the account as it is at the moment of the call, so it has to be called
  // after the changes. Success and changed are the same thing in this rule.
  auto answer = [&](bool success) {
    Protocol::DailyQuestsRefreshResProxy out;
    out.success = success;
    out.dailyQuestsRefreshCounter = used;
    out.dailyQuestsRefreshIn = MsLeft(a.dailyQuestsRefreshAt, ctx.nowMs);
    out.moneyState = Wallet(a);
    out.dailies = std::make_shared<Protocol::QuestStatusArrayProxy>(a.state.dailyQuests);
    return Answer(out, success);
  };
  if (!req) return answer(false);
  // Tried ahead of the counter so that a roll which is due anyway costs neither a free re-roll nor
  // money.
  if (RollDailyQuestsIfDue(a, ctx.db, ctx.rng, ctx.nowMs)) return answer(true);  // the timed roll
  // One counter runs through the free re-rolls first and then the paid ones. With 1 free and 2
  // paid, a count of 0 is free, 1 and 2 cost hard currency, and 3 is refused until the timed roll.
  if (used < free) {
    used += 1;
  } else if (req->payMoney && used < free + paid && Afford(a, 0, cost)) {
    Take(a, 0, cost);
    used += 1;
  } else {
    return answer(false);
  }
  RollDailyQuests(a, ctx.db, ctx.rng);
  return answer(true);
}

// clang-format off
const RuleRow kRules[] = {
  {"user_state_request", &UserState, "the account's state with the running season; durations counted from the server clock; first new daily quests when their re-roll time has come, ended offers dropped, and at the first state of a login the OnEveryLogin offers started that are not running"},
  {"change_name_request", &ChangeName, "trimmed name of 1..24 bytes of valid UTF-8 without control characters; else refused with the old name"},
  {"acquire_free_chest_request", &AcquireFreeChest, "a FREE chest into a free slot of a slot type that takes it, when the free-chest timer has run out; the timer restarts (server setting, 4 h)"},
  {"purchase_request", &Purchase, "shop item by id: costHard checked and taken; SOFT_MONEY adds purchasedSoftCurrency, CHEST opens purchasedChestId at once; unknown id or too little money refused"},
  {"initiate_chest_opening_request", &InitiateChestOpening, "the chest in the slot starts unlocking for unlockTimeSec (members: subscriptionChestOpenTimePercent) when fewer than maxSimultaneouslyOpenedChests are unlocking; else the chest unchanged"},
  {"finish_chest_opening_request", &FinishChestOpening, "opens the chest when its unlock time has passed on the server clock (or it needs none); loot below"},
  {"instantly_open_chest_request", &InstantlyOpenChest, "opens the chest at once for instantUnlockHardCost hard currency"},
  {"instantly_open_chest_new_request", &InstantlyOpenChestNew, "as above; hasWatchedAd opens an unlocking chest free (and uses up an ad handed out)"},
  {"buy_car_request", &BuyCar, "an enabled, not owned car (membership cars: AvailableDuringSub ones to members only) for costSoft (or costHard with buyForHard), cups at least costCup (not taken); level 1 with its default look"},
  {"upgrade_car_request", &UpgradeCar, "owned car: cardsCountPerLevel[level-1] cards and softMoneyPerLevel[level-1] soft taken, level + 1 (UpgradeCarTimes quests + 1); refused at the top level or short of either"},
  {"buy_customization_request", &BuyCustomization, "an enabled item not yet owned for that owned car, costSoftCurrency (or costHardCurrency with payHardMoney); an item priced only in the other currency is refused"},
  {"buy_cusarr_request", &BuyCustomizationArray, "several items in one purchase, each by the rules of buy_customization_request in the currency asked for it (an item with a price only in the other currency is refused), no pair twice: every item and the summed price, or nothing"},
  {"change_customization_request", &ChangeCustomization, "every item id 0, free, or owned for the car, -1 keeping the car's value; else the car unchanged"},
  {"change_suspension_request", &ChangeSuspension, "values in thousandths inside the car's slider ranges; else the car unchanged"},
  {"get_special_offer_status_request", &SpecialOfferStatus, "the offer's time left on the server clock (0 when not running)"},
  {"initiate_adv_request", &InitiateAdv, "hands out a new ad id (one at a time)"},
  {"finish_adv_request", &FinishAdv, "watchedAdRewardSoft/Hard once per ad handed out, for the ad id combined with the ad-ticket mask"},
  {"get_cpromo_reward_request", &CrossPromo, "crossPromoRewardHard once per account"},
  {"change_user_icon_request", &ChangeUserIcon, "an icon of the dictionary; else the current icon"},
  {"mission_complete_request", &MissionComplete, "a mission of the owned car at or above minCarLevel: first reward the first time, the other after; a reward chest into a free slot; CompleteSingleMissions quests + 1"},
  {"mission_ad_bonus_request", &MissionAdBonus, "the adBonus of the mission completed last in this session, once"},
  {"grind_ad_bonus_request", &GrindAdBonus, "the Grind mode's adBonusSoft/Hard once per grind ride finished in this session"},
  {"multiplayer_ad_bonus_request", &MultiplayerAdBonus, "once per league duel finished in this session: (id - 1) times its pendingAdReward soft and its hard, for a multiplier id of 2..4; another id is refused"},
  {"fb_like_request", &FbLike, "fbLikeRewardSoft/Hard once per account"},
  {"subscription_status_request", &SubscriptionStatus, "membership status on the server clock"},
  {"daily_bonus_request", &DailyBonus, "when minDailyBonusIntervalS has passed since the last: the day's bonus (days wrap); a car already owned pays its compensation"},
  {"buydecslot_req", &BuyDecalSlot, "the next decal slot for additionalSlotsCosts[slots] hard"},
  {"buydeclay_req", &BuyDecalLayers, "the next layer pack: softLayersPacksCosts or (buyForHard) hardLayersPacksCosts, adds its pack size"},
  {"finish_season_request", &FinishSeason, "when the account's season (userSeason) has ended: the season's rewards for the account's league (softMoneyReward, hardMoneyReward, cupMoneyReward, the chest chestDictId opened, the car carDictId or, when owned, its compensation), rating 0, the first league, the running season; else refused with the running season (seasons back to back from the server setting seasonStartMs, each durationS, then nextSeasonTypeDictId)"},
  {"qlist_req", &ListQuests, "the daily quests and every regular quest that has moved"},
  {"q_prog_req", &RecordQuestProgress, "WatchAds or RateGame by exactly 1 on every quest of that counter (answer: the statuses that changed); else an empty list"},
  {"claimq_req", &ClaimQuestReward, "the quest's next completed, unclaimed step: its reward prizes (raised by the VIP percents with the VIP pass); then \"qdelta_evt\" with the claimed status"},
  {"claimbp_req", &ClaimBattlePassReward, "the next substep of the claimed level once expCount reaches its point, from levelToStartInevitablyWatchAd on only after the level's ad or with the VIP pass: its common prize (VIP: raised by the VIP percents, and its vipOnly prize as it is); the last substep moves to the next level"},
  {"bpadv_req", &BattlePassAdv, "newLevelAdReward once per claimed level"},
  {"dqr_req", &DailyQuestsRefresh, "at the re-roll time (next UTC midnight) new daily quests and the counter back to 0; else freeDailyQuestsRefreshCount free re-rolls, then paidDailyQuestsRefreshCount for paidDailyQuestsRefreshCostHard with payMoney"},
  {"store_receipt_request", &ApplyStoreReceipt, "this server's own command for store purchases: a receipt of the local store naming the product, never applied before (by any account); the product by its iapType: HardCurrency purchasedHardMoney (members + subscriptionHardBonusIapPercent), SpecialOffer the running offer's money, chest and car (the offer ends), Subscription membershipDays (server setting, 7) more and the GrantedOnSub cars, BattlePassVIP the VIP pass with the missed VIP bonus and vipOnly prizes of the claimed substeps; MakeInappPurchases quests + 1; answered \"store_receipt_response\" (PrizeResultProxy)"},
  {"list_promo_cards_request", &ListPromoCards, "the day's promo cards of the account (promo_cards.h): kPromoCardsPerDay cards of different cars at their prices, and the time to the next midnight (UTC) of the server clock"},
  {"buy_promo_card_request", &BuyPromoCard, "one card of a car on the day's offer for its price in gems; the next card of that car the same day costs its base price more"},
  {"sdecal_req", &SetDecalData, "an owned car's compressed decals that read within 1 MiB unpacked, depth 16, finite floats and the dictionary's slot and layer limits, every decal owned for the car (or free, or a member's on a membership car): stored as sent under decalsVersion + 1 (the car record's too); else refused with the version unchanged"},
  {"gdecal_req", &GetDecalData, "any user's car: its stored decals and their version; no data and version 0 when none are stored"},
};
// clang-format on

}  // namespace

// The span views a constant array with static lifetime, so it stays valid for the whole run.
std::span<const RuleRow> RulesTable() { return kRules; }

// Exact match by a scan in table order, so the first row wins if a command were listed twice. Null
// means no rule has that command, and the caller must check for it.
const RuleRow* FindRule(std::string_view command) {
  for (const auto& r : kRules)
    if (r.command == command) return &r;
  return nullptr;
}

// Gives code outside this unit the same clamped addition and lifetime total that the rules use, so
// money should be granted through it instead of by writing the balance.
void GiveMoney(Account& account, std::int32_t soft, std::int32_t hard, std::int32_t cup) { Give(account, soft, hard, cup); }

std::shared_ptr<Protocol::CarProxy> NewCar(const game::DB& db, const Account& account, const game::VehicleMeta& vehicle) {
  return MakeCar(db, account, vehicle);
}

// Draws a chest's loot and adds it to the account. It checks neither ownership, unlock time nor
// payment and removes nothing from a slot: callers do all that first. An unknown chest type still
// returns success, with no cards and no money, so callers look the type up beforehand.
Protocol::ChestOpeningResultProxy OpenChest(RuleContext& ctx, std::int32_t chestDictId, std::int32_t slotId) {
  Account& a = ctx.account;
  Protocol::ChestOpeningResultProxy out;
  out.success = true;
  out.openedChestSlotId = slotId;
  out.openedChestDictId = chestDictId;
  const auto* type = ctx.db.GetChestTypeById(chestDictId);
  // Collects the draws per car, so a car drawn three times is reported as one entry with a count
  // of 3, and the loot is listed in order of car id.
  std::map<std::int32_t, std::int32_t> cards;
  std::int32_t soft = 0;
  if (type) {
    std::vector<std::int32_t> pool[3];
    if (const auto* holder = ctx.db.dataHolder())
      for (const auto& card : holder->cards) pool[std::clamp(int(card.rarity), 0, 2)].push_back(card.carId);
    auto draw = [&](int rarity, int count) {
      // A rarity without any cards falls back to the common pool, so the player still gets the
      // promised number of cards.
      auto& p = pool[rarity].empty() ? pool[0] : pool[rarity];
      // Must precede the distribution: with an empty pool, size() - 1 would wrap around to a huge
      // upper bound.
      if (p.empty()) return;
      std::uniform_int_distribution<std::size_t> pick(0, p.size() - 1);
      // Each draw is independent and leaves the pool as it is, so the same car may come up
      // repeatedly.
      for (int i = 0; i < count; ++i) cards[p[pick(ctx.rng)]] += 1;
    };
    draw(0, type->lootCards);
    draw(1, type->lootCardsRare);
    draw(2, type->lootCardsEpic);
    // Money follows from the type's card numbers and not from the draw: 10 common, 2 rare and 1
    // epic give 50 * (10 + 6 + 10) = 1300 soft.
    soft = 50 * (type->lootCards + 3 * type->lootCardsRare + 10 * type->lootCardsEpic);
  }
  Give(a, soft, 0);
  for (const auto& [carId, n] : cards) {
    CardsOf(a, carId)->count += n;
    out.lootedCards.push_back(std::make_shared<Protocol::CardProxy>(carId, n));
  }
  out.lootedMoney = Amount(soft, 0);
  // The balance right after the loot. A caller that gives more money afterwards, as FinishSeason
  // does, has to refresh it.
  out.moneyState = Wallet(a);
  out.nextFreeChestIn = MsLeft(a.nextFreeChestAt, ctx.nowMs);
  FillNones(out);
  return out;
}

Account NewAccount(const game::DB& db, const ServerSettings& settings, std::int64_t nowMs) {
  Account a;
  FillNones(a.state);
  a.state.moneyState->soft = settings.startSoft;
  a.state.moneyState->hard = settings.startHard;
  a.state.name = "Driver";
  if (const auto* icons = db.GetAllUserIcons(); icons && !icons->empty()) a.state.iconDictId = icons->front().id;
  if (const auto* leagues = db.GetAllLeagues(); leagues && !leagues->empty()) a.state.league = leagues->front().id;
  for (const auto* v : db.GetAllVehicles())
    if (v->unlockedByDefault) a.state.cars.push_back(MakeCar(db, a, *v));
  if (const auto* holder = db.dataHolder()) {
    std::int32_t slotId = 1;
    for (const auto& type : holder->slotTypes)
      for (int i = 0; i < type.count; ++i) {
        auto slot = std::make_shared<Protocol::SlotProxy>();
        slot->id = slotId++;
        slot->dictId = type.id;
        a.state.slots.push_back(slot);
      }
  }
  a.nextFreeChestAt = nowMs;
  a.nextDailyBonusAt = nowMs;
  a.state.userSeason = SeasonAt(db, settings.seasonStartMs, nowMs).number;
  return a;
}

}  // namespace kvserver
