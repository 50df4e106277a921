#pragma once
// A track configuration of the game dictionary (member "tracks"): a track scene with its ride mode,
// its cups and its pictures.
#include <string>

#include "engine/data/json_types.h"
#include "engine/math/vector3.h"
#include "game/content/ride_mode.h"

namespace game {

struct TrackMeta {
  int id = 0;                         ///< track id: key of lookups, best drift points, ride selection
  int trackIdToSendFromTutorial = 0;  ///< track id the tutorial ride reports when it finishes
  bool enabled = false;               ///< only enabled tracks are listed
  std::string name;                   ///< display name, shown unchanged
  std::string sceneName;              ///< track scene, also the name of its asset bundle
  std::string configPrefabName;       ///< this configuration's object inside the track scene
  int guiSort = 0;                    ///< sort key of track lists
  RideMode rideMode = RideMode::TIME_ATTACK;
  float rideDurationSeconds = 0.0f;   ///< ride time limit, s; 0 or less: the common ride duration
  int lapsCount = 1;
  bool unlockedByDefault = false;     ///< kept as read
  int goldDrifPoints = 0;             ///< drift points for the gold cup
  int silverDrifPoints = 0;
  int bronzeDriftPoints = 0;
  int goldTATime = 0;                 ///< time-attack time for the gold cup (at most), s
  int silverTATime = 0;               ///< s
  int bronzeTATime = 0;               ///< s
  std::string minimapTexturePath;     ///< web image path under CommonSettings::imagesBaseURL
  std::string backTexturePath;        ///< web image path under CommonSettings::imagesBaseURL
  std::string rideModePrefabPath;     ///< resource path of the ride-mode template
  eng::AppendList<eng::Vector3> dropSpawnPoints;  ///< kept as read

  /// GOLD at least goldDrifPoints, else SILVER at least silverDrifPoints, else BRONZE at least
  /// bronzeDriftPoints, else NONE.
  RewardType GetDriftReward(int driftPoints) const;
  /// GOLD at most goldTATime seconds, else SILVER at most silverTATime, else BRONZE at most
  /// bronzeTATime, else NONE.
  RewardType GetTimeAttackReward(int rideTime) const;
  /// TIME_ATTACK: the cup's time as "mm:ss"; DRIFT: the cup's points as "<n> DP"; else empty.
  std::string GetRequirementStringForCup(RideMode rideMode, RewardType rewardType) const;
  /// The drift points of a cup; 0 for NONE.
  int GetDPByCup(RewardType rewardType) const;
  /// The time-attack seconds of a cup; 0 for NONE.
  int GetTimeByCup(RewardType rewardType) const;

  /// Orders track lists by `guiSort` ascending; a missing record sorts before a present one.
  struct TrackGIUComparer {
    int Compare(const TrackMeta* x, const TrackMeta* y) const;
    bool operator()(const TrackMeta* x, const TrackMeta* y) const { return Compare(x, y) < 0; }
  };

  template <class V>
  static void Fields(V& v) {
    v("id", &TrackMeta::id);
    v("trackIdToSendFromTutorial", &TrackMeta::trackIdToSendFromTutorial);
    v("enabled", &TrackMeta::enabled);
    v("name", &TrackMeta::name);
    v("sceneName", &TrackMeta::sceneName);
    v("configPrefabName", &TrackMeta::configPrefabName);
    v("guiSort", &TrackMeta::guiSort);
    v("rideMode", &TrackMeta::rideMode);
    v("rideDurationSeconds", &TrackMeta::rideDurationSeconds);
    v("lapsCount", &TrackMeta::lapsCount);
    v("unlockedByDefault", &TrackMeta::unlockedByDefault);
    v("goldDrifPoints", &TrackMeta::goldDrifPoints);
    v("silverDrifPoints", &TrackMeta::silverDrifPoints);
    v("bronzeDriftPoints", &TrackMeta::bronzeDriftPoints);
    v("goldTATime", &TrackMeta::goldTATime);
    v("silverTATime", &TrackMeta::silverTATime);
    v("bronzeTATime", &TrackMeta::bronzeTATime);
    v("minimapTexturePath", &TrackMeta::minimapTexturePath);
    v("backTexturePath", &TrackMeta::backTexturePath);
    v("rideModePrefabPath", &TrackMeta::rideModePrefabPath);
    v("dropSpawnPoints", &TrackMeta::dropSpawnPoints);
  }
};

}  // namespace game
