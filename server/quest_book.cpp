#include "server/quest_book.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvserver {

namespace {

constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

const game::QuestDictEntity* QuestById(const game::DB& db, std::int32_t id) {
  if (const auto* holder = db.dataHolder())
    for (const auto& q : holder->quests)
      if (q.id == id) return &q;
  return nullptr;
}

// The second id is the car or track a dependent quest is counted for, and 0 for a quest without
// dependency.
std::shared_ptr<Protocol::QuestStatusProxy> ZeroStatus(std::int32_t firstId, std::int32_t secondId) {
  return std::make_shared<Protocol::QuestStatusProxy>(std::make_shared<Protocol::DoubleIdProxy>(firstId, secondId), 0, 0, 0);
}

// Goes through the written form to make a separate object, so later progress on the account does
// not alter a status already returned.
std::shared_ptr<Protocol::QuestStatusProxy> Copy(const Protocol::QuestStatusProxy& s) {
  return std::make_shared<Protocol::QuestStatusProxy>(game::payload_io::Write(s));
}

bool Is(const Protocol::QuestStatusProxy& s, std::int32_t firstId, std::int32_t secondId) {
  return s.questDictId && s.questDictId->firstId == firstId && s.questDictId->secondId == secondId;
}

/// Moves one status by `amount`; true when it changed.
bool Advance(Protocol::QuestStatusProxy& s, const game::QuestDictEntity& q, std::int32_t amount) {
  const int steps = int(q.steps.size());
  // Also stops a quest without steps, so the step lookups below stay in range.
  if (amount <= 0 || s.completedSteps >= steps) return false;
  const std::int64_t counter = std::min<std::int64_t>(std::int64_t(s.counterValue) + amount, std::numeric_limits<std::int32_t>::max());
  // The counter runs on through the steps here, so one call can finish several: with steps at 10,
  // 20 and 50, a counter of 5 moved by 18 becomes 23 and completes two.
  if (q.progressType == game::QuestProgressType::KeepCounterOnStepCompletion) {
    s.counterValue = std::int32_t(counter);
    while (s.completedSteps < steps && s.counterValue >= q.steps[std::size_t(s.completedSteps)].requiredCounterValue)
      s.completedSteps += 1;
  } else if (counter >= q.steps[std::size_t(s.completedSteps)].requiredCounterValue) {
    // At most one step per call, and the surplus is dropped: 8 plus 5 against a requirement of 10
    // completes the step and leaves 0, not 3.
    s.completedSteps += 1;
    s.counterValue = 0;
  } else {
    s.counterValue = std::int32_t(counter);
  }
  return true;
}

/// The id a quest of `q` is counted under for this car and track; none for a dependent quest
/// without its car or track.
std::optional<std::int32_t> SecondIdFor(const game::QuestDictEntity& q, std::int32_t carId, std::int32_t trackId) {
  switch (q.dependencyType) {
    case game::QuestDependencyType::Car: return carId > 0 ? std::optional(carId) : std::nullopt;
    case game::QuestDependencyType::Track: return trackId > 0 ? std::optional(trackId) : std::nullopt;
    default: return 0;
  }
}

int SubstepExp(int expPerLevel) {
  return int(std::nearbyint(float(expPerLevel) / float(game::BattlePassDictEntity::SubstepsPerLevel)));
}

}  // namespace

std::int64_t NextUtcMidnight(std::int64_t nowMs) {
  // The second modulo keeps the remainder non-negative for times before 1970. For 90000000 the
  // remainder is 3600000 and the result 172800000; a time exactly at midnight gives the midnight
  // after it.
  const std::int64_t intoDay = ((nowMs % kDayMs) + kDayMs) % kDayMs;
  return nowMs - intoDay + kDayMs;
}

QuestStatusList AdvanceQuests(Account& a, const game::DB& db, game::QuestCounterType counter, std::int32_t amount,
                              std::int32_t carId, std::int32_t trackId) {
  QuestStatusList changed;
  const auto* holder = db.dataHolder();
  if (!holder || amount <= 0) return changed;
  for (auto& s : a.state.dailyQuests) {
    const auto* q = s->questDictId ? QuestById(db, s->questDictId->firstId) : nullptr;
    if (!q || q->counterType != counter) continue;
    auto second = SecondIdFor(*q, carId, trackId);
    // A daily quest on a car or track moves only for the one it was rolled with.
    if (second && *second == s->questDictId->secondId && Advance(*s, *q, amount)) changed.push_back(Copy(*s));
  }
  for (const auto& q : holder->quests) {
    if (q.type != game::QuestType::Regular || q.counterType != counter || q.steps.empty()) continue;
    auto second = SecondIdFor(q, carId, trackId);
    if (!second) continue;
    auto s = FindQuestStatus(a, db, q.id, *second, true);
    if (s && Advance(*s, q, amount)) changed.push_back(Copy(*s));
  }
  return changed;
}

void RollDailyQuests(Account& a, const game::DB& db, std::mt19937_64& rng) {
  a.state.dailyQuests.clear();
  const auto* holder = db.dataHolder();
  if (!holder) return;
  std::vector<const game::QuestDictEntity*> pool;
  for (const auto& q : holder->quests)
    if (q.type == game::QuestType::Daily && !q.steps.empty()) pool.push_back(&q);
  std::shuffle(pool.begin(), pool.end(), rng);
  const auto* common = db.GetCommonSettings();
  // Three without common settings, and never more than the pool holds; a negative setting gives
  // none.
  const std::size_t count = std::min(pool.size(), std::size_t(std::max(0, common ? common->dailyQuestsCount : 3)));
  for (std::size_t i = 0; i < count; ++i) {
    const auto& q = *pool[i];
    std::int32_t second = 0;
    if (q.dependencyType == game::QuestDependencyType::Car && !a.state.cars.empty()) {
      std::uniform_int_distribution<std::size_t> pick(0, a.state.cars.size() - 1);
      second = a.state.cars[pick(rng)]->dictId;
    } else if (q.dependencyType == game::QuestDependencyType::Track) {
      auto tracks = db.GetAllTracks();
      if (!tracks.empty()) {
        std::uniform_int_distribution<std::size_t> pick(0, tracks.size() - 1);
        second = tracks[pick(rng)]->id;
      }
    }
    // Without a car or track to count for, the quest is left out and not replaced, so the day can
    // have fewer quests than count.
    if (q.dependencyType != game::QuestDependencyType::None && second == 0) continue;
    a.state.dailyQuests.push_back(ZeroStatus(q.id, second));
  }
}

bool RollDailyQuestsIfDue(Account& a, const game::DB& db, std::mt19937_64& rng, std::int64_t nowMs) {
  if (nowMs < a.dailyQuestsRefreshAt) return false;
  RollDailyQuests(a, db, rng);
  a.state.dailyQuestsRefreshCounter = 0;
  // Set from the current time, not from the missed refresh, so an account away for three days
  // rolls once.
  a.dailyQuestsRefreshAt = NextUtcMidnight(nowMs);
  return true;
}

std::shared_ptr<Protocol::QuestStatusProxy> FindQuestStatus(Account& a, const game::DB& db, std::int32_t firstId,
                                                            std::int32_t secondId, bool create, bool* daily) {
  if (daily) *daily = false;
  for (auto& s : a.state.dailyQuests)
    if (Is(*s, firstId, secondId)) {
      if (daily) *daily = true;
      return s;
    }
  for (auto& s : a.quests)
    if (Is(*s, firstId, secondId)) return s;
  const auto* q = QuestById(db, firstId);
  // Daily statuses come only from RollDailyQuests, so a missing one is not created here.
  if (!create || !q || q->type != game::QuestType::Regular) return nullptr;
  // Only the ids the client lists: one per car or per track of the dictionary for dependent quests.
  bool known = q->dependencyType == game::QuestDependencyType::None && secondId == 0;
  if (q->dependencyType == game::QuestDependencyType::Car) known = db.GetVehicleById(secondId) != nullptr;
  if (q->dependencyType == game::QuestDependencyType::Track) known = db.GetTrackById(secondId) != nullptr;
  if (!known) return nullptr;
  a.quests.push_back(ZeroStatus(firstId, secondId));
  return a.quests.back();
}

void AddPassExperience(Account& a, const game::DB& db, std::int32_t exp) {
  auto& pass = *a.state.battlePassState;
  // Summed in 64 bits and clamped, so the total neither wraps nor falls below zero. It is stored
  // even when the dictionary has no pass.
  pass.expCount = std::int32_t(std::clamp<std::int64_t>(std::int64_t(pass.expCount) + exp, 0, std::numeric_limits<std::int32_t>::max()));
  const auto* holder = db.dataHolder();
  if (!holder || !holder->battlePass || holder->battlePass->expPerLevel <= 0) return;
  const auto& dict = *holder->battlePass;
  const int perLevel = dict.expPerLevel;
  const int levels = int(dict.unrolledLevels.size());
  // The level follows from the total alone: at 100 per level, 250 gives level 2 with 50 left over
  // for substeps.
  const int level = pass.expCount / perLevel;
  if (level >= levels) {
    pass.completedLevel = levels;
    pass.completedSubstep = 0;
    return;
  }
  pass.completedLevel = level;
  pass.completedSubstep = 0;
  const int within = pass.expCount - level * perLevel;
  // Rounded substeps can add up to more than a level, so each threshold is capped at perLevel. The
  // value within is below perLevel, so a substep capped there shows up as the next level instead.
  if (const auto* l = dict.getLevel(level))
    for (int i = 0; i < int(l->substeps.size()); ++i)
      if (std::min((i + 1) * SubstepExp(perLevel), perLevel) <= within) pass.completedSubstep = i + 1;
}

void RefreshPassBonus(Account& a, const game::DB& db) {
  auto& pass = *a.state.battlePassState;
  pass.cumulativeBonus.clear();
  const auto* holder = db.dataHolder();
  if (!holder || !holder->battlePass) return;
  // Depends on the claimed position, not the completed one, so it has to be rebuilt after a claim
  // or a change of isVipActive.
  for (const auto& p : holder->battlePass->getCumulativeBPVipBonus(pass.isVipActive, pass.claimedLevel, pass.claimedSubstep))
    pass.cumulativeBonus.push_back(std::make_shared<Protocol::PrizeProxy>(p.type, p.amount, p.dictId));
}

Protocol::PrizeResultProxy GrantPrizes(RuleContext& ctx, const std::vector<game::Prize>& prizes, bool vip) {
  Account& a = ctx.account;
  Protocol::PrizeResultProxy out;
  out.success = true;
  const auto* holder = ctx.db.dataHolder();
  const game::BattlePassDictEntity* dict = holder && holder->battlePass ? &*holder->battlePass : nullptr;
  for (game::Prize prize : prizes) {
    if (vip && dict) prize.amount = dict->calcIncreasedReward(prize.type, prize.amount);
    auto part = Complete<Protocol::PrizePartProxy>();
    part->prize = std::make_shared<Protocol::PrizeProxy>(prize.type, prize.amount, prize.dictId);
    const std::int32_t amount = std::max(0, prize.amount);
    switch (prize.type) {
      case game::PrizeType::SoftMoney:
        GiveMoney(a, amount, 0);
        part->addedMoney->soft = amount;
        break;
      case game::PrizeType::HardMoney:
        GiveMoney(a, 0, amount);
        part->addedMoney->hard = amount;
        break;
      case game::PrizeType::BattlePassExp:
        AddPassExperience(a, ctx.db, amount);
        break;
      case game::PrizeType::Chest:
        if (ctx.db.GetChestTypeById(prize.dictId))
          for (std::int32_t i = 0; i < std::min(amount, 10); ++i) {
            auto loot = OpenChest(ctx, prize.dictId, 0);
            part->addedMoney->soft += loot.lootedMoney->soft;
            for (auto& c : loot.lootedCards) part->lootedCards.push_back(c);
          }
        break;
      case game::PrizeType::Car: {
        const auto* v = ctx.db.GetVehicleById(prize.dictId);
        bool owned = std::any_of(a.state.cars.begin(), a.state.cars.end(), [&](const auto& c) { return c->dictId == prize.dictId; });
        if (v && !owned) {
          a.state.cars.push_back(NewCar(ctx.db, a, *v));
          part->newCars.push_back(a.state.cars.back());
        }
        break;
      }
    }
    out.prizes.push_back(part);
  }
  RefreshPassBonus(a, ctx.db);
  out.moneyState = std::make_shared<Protocol::MoneyStateProxy>(game::payload_io::Write(*a.state.moneyState));
  out.battlePassState = std::make_shared<Protocol::BattlePassStatusProxy>(game::payload_io::Write(*a.state.battlePassState));
  return out;
}

}  // namespace kvserver
