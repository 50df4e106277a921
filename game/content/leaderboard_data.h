#pragma once
// A platform leaderboard of one season (member "androidLeaderboards").
#include <string>

namespace game {

struct LeaderboardData {
  std::string id;     ///< the games service's leaderboard id
  int seasonNum = 0;  ///< the season it belongs to

  template <class V>
  static void Fields(V& v) {
    v("id", &LeaderboardData::id);
    v("seasonNum", &LeaderboardData::seasonNum);
  }
};

}  // namespace game
