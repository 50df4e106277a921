#pragma once
// Seasons of the game dictionary (member "seasons") and what each league's players get for one.
#include <vector>

namespace game {

/// What a league's players get for a season.
struct SeasonRewardForLeague {
  int leagueId = -1;
  int enteringLeagueSoftMoney = 0;  ///< soft currency for entering the league
  int enteringLeagueHardMoney = 0;  ///< hard currency for entering the league
  int softMoneyReward = 0;          ///< soft currency at the season's end
  int cupMoneyReward = 0;           ///< kept as read
  int hardMoneyReward = 0;          ///< hard currency at the season's end
  int chestDictId = -1;             ///< chest type awarded at the season's end; -1: none
  int carDictId = -1;               ///< kept as read; -1: none
  int softCarCompensation = 0;      ///< kept as read
  int hardCarCompensation = 0;      ///< kept as read

  template <class V>
  static void Fields(V& v) {
    v("leagueId", &SeasonRewardForLeague::leagueId);
    v("enteringLeagueSoftMoney", &SeasonRewardForLeague::enteringLeagueSoftMoney);
    v("enteringLeagueHardMoney", &SeasonRewardForLeague::enteringLeagueHardMoney);
    v("softMoneyReward", &SeasonRewardForLeague::softMoneyReward);
    v("cupMoneyReward", &SeasonRewardForLeague::cupMoneyReward);
    v("hardMoneyReward", &SeasonRewardForLeague::hardMoneyReward);
    v("chestDictId", &SeasonRewardForLeague::chestDictId);
    v("carDictId", &SeasonRewardForLeague::carDictId);
    v("softCarCompensation", &SeasonRewardForLeague::softCarCompensation);
    v("hardCarCompensation", &SeasonRewardForLeague::hardCarCompensation);
  }
};

struct SeasonMeta {
  int id = 0;                    ///< season dictionary id
  int nextSeasonTypeDictId = 0;  ///< kept as read
  float durationS = 0.0f;        ///< kept as read, s
  /// The league rewards; empty for a season without any.
  std::vector<SeasonRewardForLeague> rewards;

  template <class V>
  static void Fields(V& v) {
    v("id", &SeasonMeta::id);
    v("nextSeasonTypeDictId", &SeasonMeta::nextSeasonTypeDictId);
    v("durationS", &SeasonMeta::durationS);
    v("rewards", &SeasonMeta::rewards);
  }
};

}  // namespace game
