/*
 * Builds a flat track from code: one shared road, then for each configuration name an object tree
 * wired into its TrackConfigHolder. The two Register functions only store a builder under a scene
 * name, and the objects appear when that builder runs. All configurations lie at the same place on
 * the road.
 */
#include "game/ride/stand_ins/track_config_stand_in.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/content/db.h"
#include "game/content/track_meta.h"
#include "game/core/dependency_injector.h"
#include "game/ride/spline_points_holder.h"
#include "game/ride/track_config_holder.h"

namespace game {

void BuildStandInTrack(std::span<const std::string> configNames) {
  eng::GameObject* road = eng::GameObject::Create("Road");
  road->SetTag("surface_asphalt");
  auto* box = road->AddComponent<eng::BoxCollider>();
  // The box is 2 m thick and its centre sits 1 m down, so the driving surface is at y = -1 + 2 / 2
  // = 0.
  box->SetSize({4000, 2, 40000});
  box->SetCenter({0, -1, 0});
  for (const std::string& name : configNames) {
    eng::GameObject* cfg = eng::GameObject::Create(name);
    auto* holder = cfg->AddComponent<TrackConfigHolder>();
    eng::GameObject* markers = eng::GameObject::Create("SpawnMarkers", cfg->transform());
    for (int i = 0; i < 4; ++i) {
      eng::GameObject* m = eng::GameObject::Create("SpawnMarker_" + std::to_string(i), markers->transform());
      // Gives x = -6, -2, 2 and 6, a row centred on the road.
      m->transform()->SetPositionAndRotation({-6.0f + 4.0f * float(i), 0.7f, 0}, eng::Quaternion::identity);
      holder->spawnMarkers.emplace_back(m);
    }
    eng::GameObject* cps = eng::GameObject::Create("CheckPoints", cfg->transform());
    const char* names[] = {"CheckPoint_1", "CheckPoint_2", "finish"};
    for (int i = 0; i < 3; ++i) {
      eng::GameObject* cp = eng::GameObject::Create(names[i], cps->transform());
      // Gates stand at z = 100, 200 and 300, ahead of the spawn row at z = 0.
      cp->transform()->SetPositionAndRotation({0, 0, 100.0f * float(i + 1)}, eng::Quaternion::identity);
      // A trigger gate across the road.
      auto* gate = cp->AddComponent<eng::BoxCollider>();
      gate->SetIsTrigger(true);
      gate->SetSize({40, 5, 2});
      gate->SetCenter({0, 2, 0});
    }
    holder->checkPointsHolder = cps;
    // The racing line: straight along the road from the markers to the finish.
    eng::GameObject* spline = eng::GameObject::Create("Spline", cfg->transform());
    for (int k = 0; k < 4; ++k) {
      // Knots lie at z = 0, 100, 200 and 300, the last at the finish gate. The handles sit about a
      // third of that spacing away: for k = 1 at 66.7 and 133.3.
      const float z = 100.0f * float(k);
      eng::GameObject* knot = eng::GameObject::Create("p" + std::to_string(k + 1), spline->transform());
      knot->transform()->SetPosition({0, 0, z});
      eng::GameObject::Create("back", knot->transform())->transform()->SetPosition({0, 0, z - 33.3f});
      eng::GameObject::Create("fwd", knot->transform())->transform()->SetPosition({0, 0, z + 33.3f});
    }
    spline->AddComponent<SplinePointsHolder>();
    holder->splinePointsHolder = spline;
  }
}

void RegisterStandInTrackScene(const std::string& sceneName, std::vector<std::string> configNames) {
  eng::World::current().RegisterScene(sceneName,
                                      [configNames = std::move(configNames)](eng::Scene&) { BuildStandInTrack(configNames); });
}

void RegisterStandInTrackSceneFromDictionary(const std::string& sceneName) {
  eng::World::current().RegisterScene(sceneName, [sceneName](eng::Scene&) {
    // Without a DB, or with no track in this scene, the list stays empty and only the road is
    // built. Tracks that share a configuration prefab yield one object.
    std::vector<std::string> names;
    if (DB* db = DI::DependencyInjector::Resolve<DB>())
      for (const TrackMeta* t : db->GetAllTracks())
        if (t->sceneName == sceneName && std::find(names.begin(), names.end(), t->configPrefabName) == names.end())
          names.push_back(t->configPrefabName);
    BuildStandInTrack(names);
  });
}

}  // namespace game
