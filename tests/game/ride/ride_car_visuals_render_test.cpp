// The game car's own visuals on the shipped port track, drawn on a headless device: the front
// suspension visuals between the front wheels and the body, and the network-trouble icon over the
// car. Each is checked by drawing the frame again with it hidden. Saved under
// $TMPDIR/kv_render/ride_car_visuals*.png.
#include <gtest/gtest.h>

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
#include "engine/render/mesh_renderer.h"
#include "game/content/track/content_bundles.h"
#include "game/content/track/track_layout.h"
#include "game/content/vehicle_meta.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/car.h"
#include "game/physics/wheel.h"
#include "game/ride/car/car_visual_templates.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "game/ride/car/main_vehicle_script.h"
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

}  // namespace
}  // namespace game
