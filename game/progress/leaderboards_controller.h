#pragma once
// `LeaderboardsController`: reports the player's rating to the current season's leaderboard of the
// platform games service and opens its leaderboard screen. Enabled only on Android, and there only
// with the player's cloud-save consent ("userConfirmedCloudSave"); on every other platform (so on
// this Linux client) it does nothing. The platform is a setting so tests can choose it.
// Main thread only; the games service's completion callback only logs.
#include <string>

#include "game/core/platform_codes.h"

namespace eng {
class GamesService;
}

namespace game {

class DB;
class SeasonsController;

struct LeaderboardsControllerSettings {
  /// The platform the game runs on.
  RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
};

class LeaderboardsController {
 public:
  /// `gamesService` may be none (nothing is shown or reported); both must outlive the controller.
  LeaderboardsController(LeaderboardsControllerSettings settings, const SeasonsController& seasons,
                         eng::GamesService* gamesService);

  void InitDictionaryInfo(DB& db);
  /// The first "androidLeaderboards" entry of that season; none matching: an error and the last
  /// entry's id (empty without entries).
  std::string GetLeaderboardIdBySeasonNum(int seasonNum) const;
  /// The leaderboard of the server's current season.
  std::string GetCurrentLeaderboardId() const;
  bool IsLeaderboardEnabled() const;
  void TryShowRatingLeaderboard();
  void TryReportRatingScore(int rating);
  bool initialized() const { return initialized_; }

 private:
  LeaderboardsControllerSettings settings_;
  const SeasonsController& seasons_;
  eng::GamesService* gamesService_;
  DB* dbManager_ = nullptr;
  bool initialized_ = false;
};

}  // namespace game
