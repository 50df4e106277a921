#pragma once
// A ride: a track scene (from its asset bundle unless the track is built in), then the shared
// ride scene "RideCommon" on top. A track bundle that fails is asked for again every second of
// real time, without limit. A selected track id that the dictionary does not know logs an error,
// hides the loading screen and goes back to the garage a frame later.
#include <string>
#include <string_view>

#include "game/content/asset_bundles_loader.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/core/states/base_state.h"

namespace game {

class RideState : public BaseState {
 public:
  static constexpr std::string_view RIDE_COMMON_SCENE_NAME = "RideCommon";
  /// True while the ride's track bundle is being fetched (the loading indicator then says so).
  static bool isLoadingAssetsFromServer();
  static void SetIsLoadingAssetsFromServer(bool loading);

  DI::Dependency<AssetBundlesLoader> assetBundlesLoader;
  DI::Dependency<DB> db;
  /// Name of the last track bundle reported loaded.
  std::string lasetLoadedAssetBundledSceneName;

  template <class V>
  static void Fields(V& v) {
    v("assetBundlesLoader", &RideState::assetBundlesLoader);
    v("db", &RideState::db);
  }

  void OnEnter() override;
  void OnDisable() override;
  /// The bundle callback: a name other than the selected track's is ignored; a failure asks again
  /// one second of real time later; a success releases the waiting ride routine.
  void OnLoadedAssetBundledScene(const std::string& name, bool success);

 protected:
  void InjectDependencies() override { DI::DependencyInjector::MakeDependenciesInjected(this); }

 private:
  eng::Routine LoadRideScenes();
};

}  // namespace game
