// What the ride cameras show, drawn on a headless device: the chase rig frames the car in the
// middle of the lower half, the bonnet rig shows the bonnet at the bottom edge, and far scenery
// on layer 9 appears at the high and ultra qualities' distances and is culled at the low one's.
// Frames are saved under $TMPDIR/kv_render/ (ride_camera_*.png).
#include <gtest/gtest.h>


#include "engine/image/texture2d.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/procedural_mesh.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "game/ride/my_auto_cam.h"
#include "tests/game/ride/camera_test_support.h"
#include "tests/game/ride/ride_render_test_support.h"

namespace game {
namespace {

using eng::Color;
using eng::Color32;
using eng::Vector3;

constexpr int kW = 320, kH = 240;

class RideCamerasRenderTest : public test::CameraSceneTest {
 protected:
  void SetUp() override {
    CameraSceneTest::SetUp();
    eng::RenderDeviceSettings s;
    s.kind = eng::RenderDeviceKind::Headless;
    s.width = kW;
    s.height = kH;
    std::unique_ptr<eng::RenderDevice> device;
    try {
      device = eng::CreateRenderDevice(s);
    } catch (const std::exception& e) {
      FAIL() << "no headless GL device: " << e.what();
    }
    render = world->AddSystem(std::make_unique<eng::RenderSystem>(std::move(device)));
    Show("Ground", eng::ProceduralMesh::Plane(2000, 2000), Color(0.5f, 0.5f, 0.5f), {0, 0, 0});
    car = AddCar({0, 0, 0});
    auto* body = Show("Body", eng::ProceduralMesh::Box({1.8f, 1.2f, 4.2f}), Color::red, {0, 0.6f, 0});
    body->transform()->SetParent(car->transform(), true);
  }

  eng::MeshRenderer* Show(const std::string& name, std::shared_ptr<eng::Mesh> mesh, const Color& color,
                          const Vector3& pos) {
    eng::GameObject* go = world->CreateGameObject(name);
    go->transform()->SetPosition(pos);
    go->AddComponent<eng::MeshFilter>()->mesh = std::move(mesh);
    auto* r = go->AddComponent<eng::MeshRenderer>();
    auto m = std::make_shared<eng::Material>("Unlit/Color");
    m->SetColor(color);
    r->SetSharedMaterial(m);
    return r;
  }

  std::shared_ptr<eng::Texture2D> Shot(const std::string& name) {
    Frame();
    auto shot = render->CaptureScreen();
    if (shot) test::SaveRenderShot(*shot, name);
    return shot;
  }

  /// Bounding box {x0, y0, x1, y1} (y from the bottom) of the pixels near `c`, and their count.
  static std::pair<std::array<int, 4>, int> BoxOf(const eng::Texture2D& t, Color32 c, int tol = 8) {
    std::array<int, 4> b{kW, kH, -1, -1};
    int n = 0;
    for (int y = 0; y < t.height(); ++y)
      for (int x = 0; x < t.width(); ++x) {
        Color32 p = t.GetPixel(x, y);
        if (std::abs(p.r - c.r) > tol || std::abs(p.g - c.g) > tol || std::abs(p.b - c.b) > tol) continue;
        ++n;
        b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x + 1), std::max(b[3], y + 1)};
      }
    return {b, n};
  }

  /// Drives the car straight along +z at 20 m/s for `seconds`, frame by frame.
  void Drive(float seconds) {
    auto* rb = car->GetComponent<eng::Rigidbody>();
    rb->SetVelocity({0, 0, 20});
    const int frames = int(seconds * 60);
    for (int i = 0; i < frames; ++i) {
      car->transform()->Translate(Vector3(0, 0, 20.0f / 60), true);
      Frame();
    }
  }

  eng::RenderSystem* render = nullptr;
  eng::GameObject* car = nullptr;
};

TEST_F(RideCamerasRenderTest, ChaseAndBonnetViewsOfTheCar) {
  CamerasManager* m = AddManager();
  m->OnUserVehicleCreated(car);
  m->SetActiveCamera(0);
  Drive(2);
  auto chase = Shot("ride_camera_chase");
  ASSERT_TRUE(chase);
  auto [box, n] = BoxOf(*chase, Color32(Color::red));
  ASSERT_GT(n, 800) << "the car is not in the chase view";
  const int cx = (box[0] + box[2]) / 2;
  EXPECT_NEAR(cx, kW / 2, 3);                 // centred
  EXPECT_LT(box[1], kH / 2);                  // in the lower half,
  EXPECT_GT(box[1], 2);                       // whole (not cut by the bottom edge)
  EXPECT_LT(box[3], kH * 3 / 4);              // below the horizon line's upper part
  EXPECT_LT(box[2] - box[0], kW / 2);         // at a chase distance

  m->SetActiveCamera(2);
  Drive(0.5f);
  auto bonnet = Shot("ride_camera_bonnet");
  auto [bbox, bn] = BoxOf(*bonnet, Color32(Color::red));
  ASSERT_GT(bn, 0) << "no bonnet in the bonnet view";
  EXPECT_EQ(bbox[1], 0);               // from the bottom edge
  EXPECT_LT(bbox[3], kH / 2);          // up to below the middle
  EXPECT_GT(bbox[2] - bbox[0], kW / 2);  // wide: we sit on it
}

TEST_F(RideCamerasRenderTest, FarSceneryFollowsTheQualitysCullDistance) {
  eng::MeshRenderer* far = Show("FarHill", eng::ProceduralMesh::Box({200, 80, 20}), Color::blue, {0, 40, 310});
  far->gameObject()->SetLayer(kFarObjectsLayer);
  struct Case {
    GraphicsQualitySettings quality;
    bool visible;
  };
  // The hill's centre is about 300 m from the chase camera. The engine scales layer distances by its
  // quality level (game LOW and HIGH run at its lowest, 0.6): LOW's 350 m draws to 210 m, HIGH's
  // 650 m to 390 m, ULTRA's 1000 m to 1000 m; LOW's far clip (350 m) alone would still show it.
  for (const Case& c : {Case{GraphicsQualitySettings::ULTRA, true}, Case{GraphicsQualitySettings::HIGH, true},
                        Case{GraphicsQualitySettings::LOW, false}}) {
    settings->graphicsQuality().SetValue(c.quality);
    car->transform()->SetPosition(Vector3::zero);
    CamerasManager* m = AddManager();
    m->OnUserVehicleCreated(car);
    m->SetActiveCamera(0);
    Drive(1);
    auto shot = Shot("ride_camera_far_" + std::to_string(int(c.quality)));
    EXPECT_EQ(BoxOf(*shot, Color32(Color::blue)).second > 200, c.visible) << int(c.quality);
    m->ClearCameraInstances();
    world->DestroyImmediate(m->gameObject());
    Frame();
  }
}

}  // namespace
}  // namespace game
