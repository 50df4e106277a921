// The game car's own visuals on the shipped port track, drawn on a headless device: the front
// suspension visuals between the front wheels and the body, and the network-trouble icon over the
// car. Each is checked by drawing the frame again with it hidden. Saved under
// $TMPDIR/kv_render/ride_car_visuals*.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/image/texture2d.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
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
#include "tests/game/core/core_test_support.h"

namespace game {
namespace {

using eng::Vector3;

constexpr int kW = 960, kH = 540;

class RideCarVisualsRenderTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    eng::Files::SetDataPath(std::string(KV_SOURCE_DIR) + "/assets");
    world = std::make_unique<eng::World>();
    eng::PhysicsWorld::Of(*world);
    eng::RenderDeviceSettings s;
    s.kind = eng::RenderDeviceKind::Headless;
    s.width = kW;
    s.height = kH;
    try {
      render = world->AddSystem(std::make_unique<eng::RenderSystem>(eng::CreateRenderDevice(s)));
    } catch (const std::exception& e) {
      FAIL() << "no headless GL device: " << e.what();
    }
  }
  void TearDown() override {
    world.reset();
    eng::Files::SetDataPath("");
    CoreTest::TearDown();
  }

  void Frame(float dt = 1.0f / 50) { world->StepFrame(dt, dt); }

  std::shared_ptr<eng::Texture2D> Shot(const std::string& name) {
    Frame(0);
    auto shot = render->CaptureScreen();
    if (!shot) return shot;
    std::error_code ec;
    auto dir = std::filesystem::temp_directory_path(ec) / "kv_render";
    std::filesystem::create_directories(dir, ec);
    auto png = shot->EncodeToPNG();
    std::ofstream(dir / (name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return shot;
  }

  static int Differing(const eng::Texture2D& a, const eng::Texture2D& b, int tol = 12) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        const eng::Color32 p = a.GetPixel(x, y), q = b.GetPixel(x, y);
        if (std::abs(p.r - q.r) > tol || std::abs(p.g - q.g) > tol || std::abs(p.b - q.b) > tol) ++n;
      }
    return n;
  }

  void Show(const std::function<bool(eng::Renderer*)>& which, bool on) {
    for (eng::Renderer* r : world->FindObjectsOfType<eng::Renderer>(true))
      if (which(r)) r->SetEnabled(on);
  }

  std::unique_ptr<eng::World> world;
  eng::RenderSystem* render = nullptr;
};

bool Under(eng::Renderer* r, const eng::Transform* root) {
  for (eng::Transform* t = r->transform(); t; t = t->parent())
    if (t == root) return true;
  return false;
}

TEST_F(RideCarVisualsRenderTest, TheSuspensionVisualsAndTheNetIconAreSeenOnTheCar) {
  ASSERT_TRUE(ContentBundles::LoadBuiltIn());
  ContentBundles::RegisterScenes(*world);
  ASSERT_TRUE(world->LoadScene("track_port"));
  Frame();
  eng::GameObject* config = TrackLayout::FindConfig("cfg_drift");
  ASSERT_NE(config, nullptr);
  const TrackConfigObjects parts = TrackLayout::Find(config);
  ASSERT_FALSE(parts.spawnMarkers.empty());
  eng::Transform* marker = parts.spawnMarkers[0]->transform();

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
