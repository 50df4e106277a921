#pragma once
// A multiplayer league of the game dictionary (member "leagues").
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/enum_table.h"

namespace game {

struct LeagueMeta {
  enum class LeagueType : std::int32_t { BEGINNER = 0, AMATEUR = 1, PRO = 2, DRIFT_KING = 3 };
  KV_ENUM_IN_CLASS(LeagueType, BEGINNER, AMATEUR, PRO, DRIFT_KING)

  /// Time limit of a multiplayer ride when its league is missing, s.
  static constexpr int kMaxRaceDurationWithoutLeagueSec = 3600;

  int id = 0;
  std::string name;  ///< localisation key of the league's name
  LeagueType leagueType = LeagueType::BEGINNER;
  int queueWaitForBotSec = 0;   ///< kept as read, s
  int maxRaceDurationSec = 0;   ///< time limit of a multiplayer ride in this league, s
  std::vector<int> tracks;      ///< the league's track ids; empty when the dictionary gives none
  int winRatingPoints = 0;      ///< kept as read
  int loseRatingPoints = 0;     ///< kept as read
  int unlockRatingPoints = 0;   ///< rating needed to enter the league
  int betSoftCurrency = 0;      ///< soft-currency stake of a battle
  int betHardCurrency = 0;      ///< kept as read
  int leagueUnlockVictories = 0;  ///< kept as read
  int winSoftMoney = 0;         ///< kept as read
  int winHardMoney = 0;         ///< kept as read
  int winCupMoney = 0;          ///< kept as read
  int loseSoftMoney = 0;        ///< kept as read
  int loseHardMoney = 0;        ///< kept as read
  int loseCupMoney = 0;         ///< kept as read

  /// Twice the soft-currency stake.
  int winSoftCurrency() const { return betSoftCurrency * 2; }
  /// The localised text of `name`.
  std::string GetLocalizedName() const;
  /// The localised "league_name_by_id" formatted with the league id.
  std::string GetLocalizedNameById() const;
  /// "league_type_<number of leagueType>".
  std::string GetLeagueTypeLocaleKey() const;
  std::string GetLeagueTypeLocalized() const;

  template <class V>
  static void Fields(V& v) {
    v("id", &LeagueMeta::id);
    v("name", &LeagueMeta::name);
    v("leagueType", &LeagueMeta::leagueType);
    v("queueWaitForBotSec", &LeagueMeta::queueWaitForBotSec);
    v("maxRaceDurationSec", &LeagueMeta::maxRaceDurationSec);
    v("tracks", &LeagueMeta::tracks);
    v("winRatingPoints", &LeagueMeta::winRatingPoints);
    v("loseRatingPoints", &LeagueMeta::loseRatingPoints);
    v("unlockRatingPoints", &LeagueMeta::unlockRatingPoints);
    v("betSoftCurrency", &LeagueMeta::betSoftCurrency);
    v("betHardCurrency", &LeagueMeta::betHardCurrency);
    v("leagueUnlockVictories", &LeagueMeta::leagueUnlockVictories);
    v("winSoftMoney", &LeagueMeta::winSoftMoney);
    v("winHardMoney", &LeagueMeta::winHardMoney);
    v("winCupMoney", &LeagueMeta::winCupMoney);
    v("loseSoftMoney", &LeagueMeta::loseSoftMoney);
    v("loseHardMoney", &LeagueMeta::loseHardMoney);
    v("loseCupMoney", &LeagueMeta::loseCupMoney);
  }
};

}  // namespace game
