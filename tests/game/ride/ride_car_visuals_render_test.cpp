// The game car's own visuals on the shipped port track, drawn on a headless device: the front
// suspension visuals between the front wheels and the body, and the network-trouble icon over the
// car. Each is checked by drawing the frame again with it hidden. Saved under
// $TMPDIR/kv_render/ride_car_visuals*.png. And the car's cull group: the sphere the factory fits
// holds every part of a drifting car with its driver, so a camera skipping the car by it skips
// only parts it would cull one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/image/texture2d.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/cull_group.h"
#include "engine/render/mesh_renderer.h"
#include "game/content/track/content_bundles.h"
#include "game/content/track/track_layout.h"
#include "game/content/vehicle_meta.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/car.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/wheel.h"
#include "game/ride/car/car_visual_templates.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/ride/driver/driver_factory.h"
#include "game/ride/ride_effects_templates.h"
#include "game/ride/skid_smoke_controller.h"
#include "game/ride/presentation/wheel_visuals.h"
#include "tests/game/ride/ride_render_test_support.h"

namespace game {
namespace {

using eng::Vector3;

class RideCarVisualsRenderTest : public test::RideRenderTest {
};

bool Under(eng::Renderer* r, const eng::Transform* root) {
  for (eng::Transform* t = r->transform(); t; t = t->parent())
    if (t == root) return true;
  return false;
}

TEST_F(RideCarVisualsRenderTest, TheSuspensionVisualsAndTheNetIconAreSeenOnTheCar) {
  eng::Transform* marker = LoadTrackSpawnMarker("track_port", "cfg_drift");
  ASSERT_NE(marker, nullptr);

  CarVisualTemplates::Register(*world);
  GDVehicleFactory factory;
  VehicleMeta meta;
  meta.id = 1;
  meta.vehicleSettingsName = "drift_coupe";
  BaseVehicle* car = factory.CreateVehicle(meta, marker->position(), marker->rotation(), true);
  ASSERT_NE(car, nullptr);
  auto* script = car->gameObject()->GetComponent<MainVehicleScript>();
  ASSERT_NE(script->carRightSuspensionVisual(), nullptr);
  ASSERT_NE(script->carLeftSuspensionVisual(), nullptr);
  ASSERT_NE(script->netIndicatorInst(), nullptr);
  // Settled on its springs, the icon shown as over an opponent whose states stopped.
  for (int i = 0; i < 100; ++i) Frame();
  car->rigidbody()->SetVelocity(Vector3::zero);
  script->netIndicatorInst()->SetActive(true);

  // A low camera ahead of the car and to its right, looking past the front right wheel up to the icon.
  eng::GameObject* camGo = eng::GameObject::Create("ShotCamera");
  auto* cam = camGo->AddComponent<eng::Camera>();
  cam->depth = 10;
  eng::Transform* t = car->transform();
  const Vector3 wheel = dynamic_cast<Car*>(car)->frontWheelRight()->transform()->position();
  const Vector3 eye = wheel + t->forward() * 1.9f + t->right() * 1.2f + Vector3(0, 0.0f, 0);
  const Vector3 at = wheel - t->right() * 0.5f + Vector3(0, 0.9f, 0);
  camGo->transform()->SetPositionAndRotation(eye, eng::Quaternion::LookRotation(at - eye));
  auto full = Shot("ride_car_visuals");
  ASSERT_TRUE(full);

  const eng::Transform* right = script->carRightSuspensionVisual()->transform();
  const eng::Transform* left = script->carLeftSuspensionVisual()->transform();
  auto isSuspension = [&](eng::Renderer* r) { return Under(r, right) || Under(r, left); };
  const eng::Transform* icon = script->netIndicatorInst()->transform();
  auto isIcon = [&](eng::Renderer* r) { return Under(r, icon); };
  for (auto [name, which, least] : {std::tuple<const char*, std::function<bool(eng::Renderer*)>, int>{
                                        "suspension", isSuspension, 300},
                                    {"icon", isIcon, 300}}) {
    Show(which, false);
    auto without = Shot(std::string("ride_car_visuals_no_") + name);
    Show(which, true);
    ASSERT_TRUE(without);
    EXPECT_GT(Differing(*full, *without), least) << "the " << name << " is not seen";
  }
}

TEST_F(RideCarVisualsRenderTest, TheCarsCullGroupHoldsEveryPartWhileItDriftsWithItsDriver) {
  eng::Transform* marker = LoadTrackSpawnMarker("track_port", "cfg_drift");
  ASSERT_NE(marker, nullptr);
  CarVisualTemplates::Register(*world);
  RideEffectsTemplates::Register(*world);
  GDVehicleFactory factory;
  InstallSkidSmokeHook(factory.hooks);
  InstallDriverHook(factory.hooks);
  VehicleMeta meta;
  meta.id = 1;
  meta.vehicleSettingsName = "drift_coupe";
  meta.skidAndSmokePrefabName = std::string(RideEffectsTemplates::kEffectsTemplate);
  BaseVehicle* car = factory.CreateVehicle(meta, marker->position(), marker->rotation(), true);
  ASSERT_NE(car, nullptr);
  auto* group = car->gameObject()->GetComponent<eng::CullGroup>();
  ASSERT_NE(group, nullptr);
  const float fitted = group->radius;
  EXPECT_GT(fitted, 2.0f) << "a car's length and more";
  EXPECT_LT(fitted, 5.0f);
  InputDataHolder input;
  car->inputData = &input;
  car->SetIsUserInputEnabled(true);
  auto maxScale = [](const eng::Matrix4x4& m) {
    return std::max({Vector3(m.m00, m.m10, m.m20).magnitude(), Vector3(m.m01, m.m11, m.m21).magnitude(),
                     Vector3(m.m02, m.m12, m.m22).magnitude()});
  };
  float closest = fitted;  // the least room left between a part's sphere and the group's
  int parts = 0;
  for (int frame = 0; frame < 250; ++frame) {
    // Circles at part throttle, a handbrake flick every 2 s: wheels on their travel, rims
    // swapped for their blurred look, the driver steering.
    input.SetThrottle(0.8f);
    input.SetSteer(frame % 200 < 100 ? 0.6f : -0.6f);
    input.SetRearHandbrake(frame % 100 < 15);
    Frame();
    const eng::Matrix4x4 m = group->transform()->localToWorldMatrix();
    const Vector3 centre = m.MultiplyPoint3x4(group->center);
    const float radius = fitted * maxScale(m);
    parts = 0;
    for (eng::MeshRenderer* r : car->GetComponentsInChildren<eng::MeshRenderer>(true)) {
      eng::MeshFilter* f = r->filter();
      if (!f || !f->mesh || f->mesh->vertices().empty()) continue;
      ++parts;
      const eng::Matrix4x4 model = r->transform()->localToWorldMatrix();
      const eng::Bounds& b = f->mesh->bounds();
      const float reach = (model.MultiplyPoint3x4(b.center) - centre).magnitude() + b.extents.magnitude() * maxScale(model);
      closest = std::min(closest, radius - reach);
      EXPECT_LE(reach, radius) << r->gameObject()->name() << ", frame " << frame;
    }
  }
  EXPECT_GT(parts, 20) << "the body's, wheels' and driver's parts";
  EXPECT_GT(closest, 0.3f) << "the margin is not nearly used up";
  EXPECT_EQ(group->radius, fitted) << "never had to grow";
}

}  // namespace
}  // namespace game
