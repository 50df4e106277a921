#pragma once
// The garage: loads the scene "Garage" a frame after entry and unloads the last ride's track
// bundle (only for track ids 1 and up that the dictionary knows). The garage's own screen hides
// the loading screen once it is up.
#include <string_view>

#include "game/content/asset_bundles_loader.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/core/states/base_state.h"

namespace game {

class GarageState : public BaseState {
 public:
  static constexpr std::string_view GARAGE_SCENE_NAME = "Garage";

  DI::Dependency<AssetBundlesLoader> assetBundlesLoader;
  DI::Dependency<DB> db;

  template <class V>
  static void Fields(V& v) {
    v("assetBundlesLoader", &GarageState::assetBundlesLoader);
    v("db", &GarageState::db);
  }

  void OnEnter() override;

 protected:
  void InjectDependencies() override { DI::DependencyInjector::MakeDependenciesInjected(this); }
};

}  // namespace game
