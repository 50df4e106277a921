/*
 * Brings up one content scene by name and puts a car in it. The scene comes from the built-in
 * bundles or, failing that, from a downloaded bundle that is registered on the spot. Once it is
 * loaded, an object named "CarStand" decides the rest: with one, the car goes on the stand and the
 * camera is left alone; without one, the track configuration gives the pose and the ride scene is
 * added for its camera. Bundles must be open and scenes registered before the load, and the scene
 * loaded before anything is looked up in it.
 */
#include "game/stage/content_preview.h"

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/web/asset_bundle.h"
#include "game/content/db.h"
#include "game/content/track/content_bundles.h"
#include "game/content/track/track_layout.h"
#include "game/content/vehicle_meta.h"
#include "game/core/dependency_injector.h"
#include "game/core/extensions_common.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/vehicle_factory.h"
#include "game/progress/cars_controller.h"
#include "game/progress/gd_manager.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/ride/car_sound_templates.h"
#include "game/ride/ride_effects_templates.h"
#include "game/ride/ride_neighbours.h"
#include "game/ride/spline_points_holder.h"
#include "game/ride/track_config_holder.h"

namespace game {
namespace {

// The first match wins when several objects share the name. Null means neither the live objects
// nor the trees of the loaded scenes have it.
eng::GameObject* FindInScenes(std::string_view name) {
  // Every live object, the scene being built included (a scene builder asks before it is loaded).
  for (eng::Transform* t : eng::World::current().FindObjectsOfType<eng::Transform>())
    if (t->gameObject()->name() == name) return t->gameObject();
  for (eng::Scene* scene : eng::World::current().loadedScenes())
    for (eng::GameObject* root : scene->GetRootGameObjects()) {
      if (root->name() == name) return root;
      if (eng::Transform* t = root->transform()->Find(std::string(name))) return t->gameObject();
    }
  return nullptr;
}

}  // namespace

// Taking a member's address makes the program refer to each type, so the linker keeps the code
// that defines it. The volatile stops the compiler from dropping the unused variables and the
// reference with them.
void RequireTrackSceneTypes() {
  [[maybe_unused]] volatile auto config = &TrackConfigHolder::IsValid;
  [[maybe_unused]] volatile auto spline = &SplinePointsHolder::GetSpline;
}

bool ShowContentScene(const ContentPreviewSettings& s) {
  eng::World& world = eng::World::current();
  RequireTrackSceneTypes();
  ContentBundles::LoadBuiltIn();
  ContentBundles::RegisterScenes(world);
  if (!world.CanLoadScene(s.scene)) {
    // The builder registered below captures only the scene's name, so this static is what holds
    // the bundle open after the function returns.
    static std::shared_ptr<eng::AssetBundle> remote;  // kept for the run
    std::string error;
    remote = eng::AssetBundle::LoadFromFile(eng::Files::Join(ContentBundles::remoteBundleFolder(), s.scene), &error);
    if (!remote) {
      eng::Log::Error("No content scene " + s.scene + ": " + error);
      return false;
    }
    // The name is captured by value because the builder is stored in the world and may run after
    // the caller's settings are gone.
    world.RegisterScene(s.scene, [name = s.scene](eng::Scene&) { ContentBundles::BuildScene(name); });
  }
  if (!world.LoadScene(s.scene)) return false;
  GlobalOverallSettings();

  eng::GameObject* stand = FindInScenes("CarStand");
  eng::GameObject* camera = nullptr;
  eng::Vector3 position;
  eng::Quaternion rotation;
  if (stand) {
    position = stand->transform()->position();
    rotation = stand->transform()->rotation();
  } else {
    const TrackConfigObjects cfg = TrackLayout::Find(TrackLayout::FindConfig(s.config));
    if (cfg.spawnMarkers.empty()) {
      eng::Log::Error("Track " + s.scene + " has no configuration " + s.config + " with spawn markers");
      return false;
    }
    // Additive, because the track with the spawn markers read just below has to stay loaded. The
    // camera is looked up only after this load.
    world.LoadScene("RideCommon", eng::LoadSceneMode::Additive);
    position = cfg.spawnMarkers[0]->transform()->position();
    rotation = cfg.spawnMarkers[0]->transform()->rotation();
    camera = FindInScenes("Main Camera");
  }
  // A failure here returns false with the scene already loaded; nothing is rolled back.
  BaseVehicle* car = VehicleFactory::CreateVehicle(position, rotation, s.vehicle);
  if (!car) return false;
  if (camera) {
    const eng::Vector3 forward = rotation * eng::Vector3::forward;
    // For a car at the origin facing +z the eye is at (1.5, 2.6, -7.5) and looks at (0, 0, 4), a
    // point ahead of the car. The height is added along the world's y, so a tilted marker does not
    // tip it.
    const eng::Vector3 eye = position - forward * 7.5f + eng::Vector3(0, 2.6f, 0) + (rotation * eng::Vector3::right) * 1.5f;
    camera->transform()->SetPosition(eye);
    camera->transform()->SetRotation(
        eng::Quaternion::LookRotation(position + forward * 4.0f - eye, eng::Vector3::up));
  }
  eng::Log::Info("Showing content scene " + s.scene + (stand ? "" : " (" + s.config + ")"));
  return true;
}

}  // namespace game
