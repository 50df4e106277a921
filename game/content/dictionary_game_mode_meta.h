#pragma once
// Settings of one multiplayer battle mode (member "gameModes").
#include "game/content/dictionary_enums.h"

namespace game {

struct DictionaryGameModeMeta {
  BattleModeType battleModeType = BattleModeType::Unused;  ///< key of the lookup by type
  float worldUpdatesPerSec = 0.0f;  ///< kept as read, 1/s
  bool joinable = false;            ///< kept as read
  int softRewardPer1000Dp = 0;      ///< soft currency paid per 1000 drift points
  int dropMinPlayersCount = 0;      ///< kept as read
  float dropSpawnDelaySec = 0.0f;   ///< kept as read, s
  float dropSelfdestroyDelaySec = 0.0f;  ///< kept as read, s
  float dropCarCollisionRadius = 0.0f;   ///< kept as read, m
  int adBonusSoft = 0;              ///< soft currency offered for an ad after a ride of this mode
  int adBonusHard = 0;              ///< hard currency offered for an ad after a ride of this mode

  template <class V>
  static void Fields(V& v) {
    v("battleModeType", &DictionaryGameModeMeta::battleModeType);
    v("worldUpdatesPerSec", &DictionaryGameModeMeta::worldUpdatesPerSec);
    v("joinable", &DictionaryGameModeMeta::joinable);
    v("softRewardPer1000Dp", &DictionaryGameModeMeta::softRewardPer1000Dp);
    v("dropMinPlayersCount", &DictionaryGameModeMeta::dropMinPlayersCount);
    v("dropSpawnDelaySec", &DictionaryGameModeMeta::dropSpawnDelaySec);
    v("dropSelfdestroyDelaySec", &DictionaryGameModeMeta::dropSelfdestroyDelaySec);
    v("dropCarCollisionRadius", &DictionaryGameModeMeta::dropCarCollisionRadius);
    v("adBonusSoft", &DictionaryGameModeMeta::adBonusSoft);
    v("adBonusHard", &DictionaryGameModeMeta::adBonusHard);
  }
};

}  // namespace game
