/*
 * Supplies an object for each ride mode that takes over the drift zones of the track configuration
 * the ride has kept. The builders only attach TrackSpecialZones; the work happens in its Awake,
 * which asks the ride manager for the configuration. Without a manager, a configuration or a zone
 * holder, the instance stays without zones.
 */
#include "game/ride/zones/ride_mode_templates.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "game/content/track/track_layout.h"
#include "game/core/dependency_injector.h"
#include "game/ride/ride_manager.h"
#include "game/ride/track_config_holder.h"
#include "game/ride/zones/special_zone.h"

namespace game {

void TrackSpecialZones::Awake() {
  RideManager* ride = DI::DependencyInjector::Resolve<RideManager>();
  TrackConfigHolder* config = ride ? ride->trackConfigHolder() : nullptr;
  eng::GameObject* cfg = config ? config->gameObject() : nullptr;
  if (!cfg) return;
  eng::Transform* holder = nullptr;
  for (eng::Transform* child : cfg->transform()->children())
    if (child->gameObject()->name() == TrackLayout::kSpecialZones) holder = child;
  if (!holder) return;
  // Iterates over a copy, because SetParent takes each zone out of the holder's child list during
  // the loop.
  const std::vector<eng::Transform*> zones = holder->children();
  for (eng::Transform* zone : zones) {
    zone->SetParent(transform(), true);
    eng::GameObject* go = zone->gameObject();
    // A zone that brings its own component keeps that component's length.
    if (go->GetComponent<SpecialZoneBase>()) continue;
    auto* special = go->AddComponent<SpecialZoneDriftKing>();
    // Without a box the length stays at its default of 1 m.
    if (auto* box = go->GetComponent<eng::BoxCollider>()) special->length = box->size().z;
  }
}

std::string RideModeTemplatePath(RideMode mode) { return "RideModes/" + std::string(eng::EnumToString(mode)); }

void RegisterRideModeTemplates(eng::World& world) {
  for (const auto& entry : eng::EnumEntries<RideMode>()) {
    auto build = [] {
      eng::GameObject* root = eng::GameObject::Create("RideModeTemplate");
      root->AddComponent<TrackSpecialZones>();
      return root;
    };
    world.RegisterTemplate(RideModeTemplatePath(entry.value), build);
    // The second path uses the enum's number, so a mode with value 2 is also found as
    // "RideModes/mode_2". Both paths share one builder.
    world.RegisterTemplate("RideModes/mode_" + std::to_string(int(entry.value)), build);
  }
}

}  // namespace game

KV_COMPONENT(game::TrackSpecialZones, "TrackSpecialZones");
