#pragma once
// The seasons of the server: back to back from ServerSettings::seasonStartMs, the first season of
// the dictionary first, each followed by its nextSeasonTypeDictId (the first season again when that
// names none), each lasting its durationS (at least one hour). Seasons are numbered from 1; the
// number is the season id the client compares with the account's userSeason. Before the start, the
// first season runs.
//
// Pure functions of the dictionary and the server clock (ms since the Unix epoch).
#include <cstdint>

#include "game/content/db.h"
#include "server/payload_defaults.h"

namespace kvserver {

struct SeasonNow {
  std::int32_t number = 1;   ///< 1 for the first season
  std::int32_t dictId = 0;   ///< the dictionary season; 0 without seasons
  std::int64_t startMs = 0;  ///< ms epoch
  std::int64_t endMs = 0;    ///< ms epoch
};

/// The season running at `nowMs`.
SeasonNow SeasonAt(const game::DB& db, std::int64_t seasonStartMs, std::int64_t nowMs);
/// The dictionary season of season `number`; 0 for a number below 1 or without seasons.
std::int32_t SeasonDictIdOf(const game::DB& db, std::int32_t number);
/// The season as the client reads it at `nowMs`.
Protocol::SeasonStateProxy SeasonState(const SeasonNow& season, std::int64_t nowMs);

}  // namespace kvserver
