#pragma once
// The quests and the battle pass of an account, as the rules and the battle hall move them.
//
// Quests: a quest's status is keyed by its id (dictionary quest id, and the car or track id a
// dependent quest is counted for, else 0). Regular statuses live in Account::quests (only those
// that moved; the client makes zero statuses for the rest), the daily ones in the state's
// dailyQuests. A counter moves every quest of its counter type: a car quest for the car it was
// earned with, a track quest for the track. Steps complete in order; a ResetCounter quest starts
// its counter again at 0 after each step, a KeepCounter quest counts on towards the next step's
// (absolute) required value; a quest whose steps are all completed counts no more.
//
// Daily quests: commonSettings.dailyQuestsCount quests drawn from the dictionary's daily quests
// (seeded generator), rolled anew at the next midnight (UTC) of the server clock.
//
// Battle pass: experience in expCount; the level reached is expCount / expPerLevel (at most the
// number of unrolled levels), the substep reached counts the substeps whose point
// (min((i + 1) x round(expPerLevel / 4), expPerLevel)) lies within the level's experience.
//
// Prizes: soft and hard currency and battle-pass experience added (raised by the VIP percents when
// `vip`), a chest opened at once, a car added when not owned (an owned car adds nothing).
//
// Network thread only; all times are ms on the server clock.
#include <cstdint>
#include <random>
#include <vector>

#include "game/content/db.h"
#include "game/content/prize.h"
#include "game/content/quest_dict_entity.h"
#include "server/account.h"
#include "server/game_rules.h"

namespace kvserver {

using QuestStatusList = Protocol::ProxyList<Protocol::QuestStatusProxy>;

/// The first midnight (UTC) after `nowMs`.
std::int64_t NextUtcMidnight(std::int64_t nowMs);

/// Adds `amount` (> 0) to every quest of `counter`, daily and regular, for `carId` and `trackId`
/// (0: no car or track, dependent quests are left alone); copies of the statuses that changed.
QuestStatusList AdvanceQuests(Account& account, const game::DB& db, game::QuestCounterType counter,
                              std::int32_t amount, std::int32_t carId = 0, std::int32_t trackId = 0);

/// Draws new daily quests, all at zero; the re-roll time is left to the caller.
void RollDailyQuests(Account& account, const game::DB& db, std::mt19937_64& rng);
/// At or past the re-roll time: new daily quests, the re-roll counter back to 0 and the next
/// re-roll at the next midnight; true when it rolled.
bool RollDailyQuestsIfDue(Account& account, const game::DB& db, std::mt19937_64& rng, std::int64_t nowMs);

/// The status of quest (firstId, secondId) held by the account; none when it has none. `daily` is
/// set when it is a daily quest. A regular quest of the dictionary that has not moved yet gets a
/// zero status when `create`.
std::shared_ptr<Protocol::QuestStatusProxy> FindQuestStatus(Account& account, const game::DB& db, std::int32_t firstId,
                                                            std::int32_t secondId, bool create, bool* daily = nullptr);

/// Adds battle-pass experience and recomputes the level and substep reached.
void AddPassExperience(Account& account, const game::DB& db, std::int32_t exp);
/// The VIP bonus still missing from the claimed levels, as three prizes (zeros for a VIP).
void RefreshPassBonus(Account& account, const game::DB& db);

/// Grants `prizes` to the account: the result payload, success true, with one part per prize, the
/// wallet and the battle-pass state after the grant.
Protocol::PrizeResultProxy GrantPrizes(RuleContext& ctx, const std::vector<game::Prize>& prizes, bool vip);

}  // namespace kvserver
