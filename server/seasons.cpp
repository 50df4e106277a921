/*
 * Finds the running season by walking the dictionary's chain of seasons from the start time,
 * adding one duration per step. SeasonAt and SeasonDictIdOf take the same steps through First and
 * Next, so a season number maps to the same dictionary season in both; SeasonState turns the
 * result of SeasonAt into the client's form.
 */
#include "server/seasons.h"

#include <algorithm>

#include "server/account.h"

namespace kvserver {

namespace {
// Far more seasons than the clock can hold at one hour each for a century; a bound on the walk.
constexpr std::int32_t kMaxSeasons = 1'000'000;

const game::SeasonMeta* First(const game::DB& db) {
  const auto* holder = db.dataHolder();
  return holder && !holder->seasons.empty() ? &holder->seasons[0] : nullptr;
}
const game::SeasonMeta* Next(const game::DB& db, const game::SeasonMeta& s) {
  const auto* next = db.GetSeasonById(s.nextSeasonTypeDictId);
  return next ? next : First(db);
}
// Widened before multiplying so that long seasons do not overflow 32 bits. The one-hour minimum
// keeps the walk moving even when durationS is 0.
std::int64_t DurationMs(const game::SeasonMeta& s) { return std::max<std::int64_t>(std::int64_t(s.durationS) * 1000, 3'600'000); }
}  // namespace

SeasonNow SeasonAt(const game::DB& db, std::int64_t seasonStartMs, std::int64_t nowMs) {
  SeasonNow now;
  const auto* season = First(db);
  now.startMs = seasonStartMs;
  if (!season) {
    now.endMs = seasonStartMs;
    return now;
  }
  // The end is exclusive. With seasons of 2 h and 3 h, 6 h after the start the walk passes 2 h and
  // 5 h and stops in season 3, the first one again, ending at 7 h.
  while (now.number < kMaxSeasons && nowMs >= now.startMs + DurationMs(*season)) {
    now.startMs += DurationMs(*season);
    season = Next(db, *season);
    now.number += 1;
  }
  now.dictId = season->id;
  now.endMs = now.startMs + DurationMs(*season);
  return now;
}

std::int32_t SeasonDictIdOf(const game::DB& db, std::int32_t number) {
  const auto* season = First(db);
  if (!season || number < 1) return 0;
  for (std::int32_t n = 1; n < std::min(number, kMaxSeasons); ++n) season = Next(db, *season);
  return season->id;
}

Protocol::SeasonStateProxy SeasonState(const SeasonNow& season, std::int64_t nowMs) {
  Protocol::SeasonStateProxy s;
  s.active = season.dictId != 0;
  s.seasonId = season.number;
  s.seasonGuiNum = season.number;
  // Before the first season starts the difference is negative, so it is held at 0.
  s.timeSinceStart = std::max<std::int64_t>(0, nowMs - season.startMs);
  s.timeLeft = MsLeft(season.endMs, nowMs);
  s.seasonDictId = season.dictId;
  return s;
}

}  // namespace kvserver
