#pragma once
// Whether a race result reported by a client could have been driven: the drift points against the
// most the player's car can score in the time the race ran on the server, and the laps, drift time
// and distance against that time. Pure functions of the dictionary; any thread.
//
// The most drift points per second follow the game's drift scoring: base points per second times
// its largest speed and angle factors, times the car's points coefficient at its level, times the
// highest combo multiplier (a drift's own combo tops out at the point where the combo curve's share
// reaches 0, x6 in the ride scene; drift zones add to it, so three times that is allowed).
#include <cstdint>
#include <string>

#include "game/content/db.h"
#include "server/payload_defaults.h"

namespace kvserver {

struct RaceCheckLimits {
  /// Time allowed beyond the race's own, s (a result sent just after the last tick, clocks apart).
  double slackS = 2.0;
  /// Fastest a car goes, m/s (360 km/h: above every car of the game).
  double topSpeedMps = 100.0;
};

/// The most drift points a second the car `carDictId` at `level` can score.
double MaxDriftPointsPerSecond(const game::DB& db, std::int32_t carDictId, std::int32_t level);

/// Shortest time one lap of the track can be driven, s: half its gold time-attack time per lap when
/// it has one, else its lap's length along the racing line (`lapMeters`, m; 0: not known) at the
/// top speed; 0 when neither is there to go by.
double ShortestLapSeconds(const game::DB& db, std::int32_t trackId, double lapMeters = 0,
                          const RaceCheckLimits& limits = {});

/// Empty when `result` could have been driven in `raceSeconds` with that car on that track (whose
/// lap is `lapMeters` long along its racing line; 0: not known); otherwise the reason it could not
/// (one line of text).
std::string ImplausibleResult(const game::DB& db, const Protocol::BattleResultProxy& result, std::int32_t carDictId,
                              std::int32_t carLevel, std::int32_t trackId, double raceSeconds,
                              const RaceCheckLimits& limits = {}, double lapMeters = 0);

}  // namespace kvserver
