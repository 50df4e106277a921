// A drifting car on the shipped port track, drawn on a headless device: the car built with its
// effects and driver through the factory's hooks, driven into a handbrake drift; the frame shows
// the car, its black skidmarks on the road and its tyre smoke (each checked by drawing the frame
// again with that effect hidden) and the driver figure in the cabin. Saved under
// $TMPDIR/kv_render/ride_presentation_drift*.png.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/image/texture2d.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/content/track/content_bundles.h"
#include "game/content/track/track_layout.h"
#include "game/content/vehicle_meta.h"
#include "game/core/dependency_injector.h"
#include "game/core/settings_manager.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/wheel.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "game/ride/driver/driver_factory.h"
#include "game/ride/driver/driver_ik_controller.h"
#include "game/ride/ride_effects_templates.h"
#include "game/ride/ride_manager.h"
#include "game/ride/skid_smoke_controller.h"
#include "game/ride/skidmarks.h"
#include "game/ride/track_config_holder.h"
#include "tests/game/ride/ride_render_test_support.h"

namespace game {
namespace {

using eng::Vector3;

class RidePresentationRenderTest : public test::RideRenderTest {
};

TEST_F(RidePresentationRenderTest, ADriftingCarOnThePortTrackShowsSmokeMarksAndItsDriver) {
  eng::Transform* marker = LoadTrackSpawnMarker("track_port", "cfg_drift");
  ASSERT_NE(marker, nullptr);

  // The ride scene's smoke list; its manager stays inactive (no ride runs).
  eng::GameObject* rideGo = eng::GameObject::Create("RideManager");
  rideGo->SetActive(false);
  auto* ride = rideGo->AddComponent<RideManager>();
  RideEffectsTemplates::FillRideManager(*ride);

  GDVehicleFactory factory;
  InstallSkidSmokeHook(factory.hooks);
  InstallDriverHook(factory.hooks);
  VehicleMeta meta;
  meta.id = 1;
  meta.vehicleSettingsName = "drift_coupe";
  meta.skidAndSmokePrefabName = std::string(RideEffectsTemplates::kEffectsTemplate);
  BaseVehicle* car = factory.CreateVehicle(meta, marker->position(), marker->rotation(), true);
  ASSERT_NE(car, nullptr);
  auto effects = car->GetComponentsInChildren<SkidSmokeController>();
  ASSERT_EQ(effects.size(), 1u);
  effects[0]->SetManagers(ride, DI::DependencyInjector::Resolve<SettingsManager>());
  ASSERT_EQ(car->GetComponentsInChildren<DriverIKController>().size(), 1u);

  // Launch, then flick into a left-hand handbrake drift and hold it.
  InputDataHolder input;
  car->inputData = &input;
  car->SetIsUserInputEnabled(true);
  auto drive = [&](float seconds, float throttle, float steer, bool handbrake) {
    input.SetThrottle(throttle);
    input.SetSteer(steer);
    input.SetRearHandbrake(handbrake);
    for (int i = 0; i < int(seconds * 50); ++i) {
      Frame();
    }
  };
  drive(2.2f, 1, 0, false);
  drive(0.3f, 1, -0.9f, true);
  drive(2.0f, 1, -0.35f, false);

  int marks = 0;
  for (Wheel* w : effects[0]->allWheels()) marks += effects[0]->skidmarksOf(w)->numMarks;
  EXPECT_GT(marks, 100) << "the drift lays marks";
  int smoke = 0;
  for (eng::ParticleSystem* p : world->FindObjectsOfType<eng::ParticleSystem>()) smoke += p->particleCount();
  EXPECT_GT(smoke, 50) << "and smoke";

  // A camera beside and above the car, looking at it; the car held still for the shots.
  auto* body = car->rigidbody();
  body->SetVelocity(Vector3::zero);
  eng::GameObject* camGo = eng::GameObject::Create("ShotCamera");
  auto* cam = camGo->AddComponent<eng::Camera>();
  cam->depth = 10;
  const Vector3 at = car->transform()->position();
  const Vector3 eye = at - car->transform()->forward() * 5.5f + car->transform()->right() * 4.0f + Vector3(0, 3.0f, 0);
  camGo->transform()->SetPositionAndRotation(eye, eng::Quaternion::LookRotation(at - eye + Vector3(0, -0.3f, 0)));
  auto full = Shot("ride_presentation_drift");
  ASSERT_TRUE(full);

  auto hide = [&](auto predicate, bool on) {
    for (eng::Renderer* r : world->FindObjectsOfType<eng::Renderer>(true))
      if (predicate(r)) r->SetEnabled(on);
  };
  auto isMark = [](eng::Renderer* r) { return r->gameObject()->GetComponent<Skidmarks>() != nullptr; };
  auto isSmoke = [](eng::Renderer* r) { return dynamic_cast<eng::ParticleSystem*>(r) != nullptr; };
  auto isDriver = [](eng::Renderer* r) {
    for (eng::Transform* t = r->transform(); t; t = t->parent())
      if (t->gameObject()->GetComponent<DriverIKController>()) return true;
    return false;
  };
  for (auto [name, predicate, least] :
       {std::tuple<const char*, std::function<bool(eng::Renderer*)>, int>{"marks", isMark, 400},
        {"smoke", isSmoke, 2000},
        {"driver", isDriver, 40}}) {
    hide(predicate, false);
    auto without = Shot(std::string("ride_presentation_drift_no_") + name);
    hide(predicate, true);
    EXPECT_GT(Differing(*full, *without), least) << name << " are not seen";
  }
}

}  // namespace
}  // namespace game
