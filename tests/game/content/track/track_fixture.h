#pragma once
// Loads a shipped track the way the game does: the built-in bundles from the assets folder, a
// downloadable track's bundle from its file, the scene built from the bundle's scene text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/physics/physics.h"
#include "engine/web/asset_bundle.h"
#include "game/content/track/content_bundles.h"
#include "game/content/track/track_layout.h"

namespace game::testing {

/// The shipped tracks and the configurations the sample dictionary names for them.
struct ShippedTrack {
  std::string name;
  bool builtIn;
};
inline const std::vector<ShippedTrack> kShippedTracks{{"track_port", true}, {"track_canyon", false}};
inline const std::vector<std::string> kConfigNames{"cfg_tutorial", "cfg_time_attack", "cfg_drift",
                                                   "cfg_drift_king", "cfg_mission", "cfg_battle",
                                                   "cfg_freeroam", "cfg_grind", "cfg_knockout"};

class TrackFixture : public ::testing::Test {
 public:
  TrackFixture() : world(std::make_unique<eng::World>()) { eng::PhysicsWorld::Of(*world); }
  ~TrackFixture() override {
    if (remote) remote->Unload(true);
  }

  /// Loads the track as the only scene; false (with a test failure) when it cannot be loaded.
  bool LoadTrack(const ShippedTrack& track) {
    if (!ContentBundles::LoadBuiltIn()) {
      ADD_FAILURE() << "built-in bundles missing";
      return false;
    }
    ContentBundles::RegisterScenes(*world);
    if (!track.builtIn) {
      std::string error;
      remote = eng::AssetBundle::LoadFromFile(eng::Files::Join(ContentBundles::remoteBundleFolder(), track.name), &error);
      if (!remote) {
        ADD_FAILURE() << error;
        return false;
      }
      world->RegisterScene(track.name, [name = track.name](eng::Scene&) { ContentBundles::BuildScene(name); });
    }
    if (!world->LoadScene(track.name)) {
      ADD_FAILURE() << "scene " << track.name << " did not load";
      return false;
    }
    world->StepFrame(0.02f, 0.02f);  // colliders into physics
    return true;
  }

  std::unique_ptr<eng::World> world;
  std::shared_ptr<eng::AssetBundle> remote;
};

}  // namespace game::testing
