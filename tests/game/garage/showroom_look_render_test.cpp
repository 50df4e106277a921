// The showroom car's look on a headless OpenGL device, in the shipped garage: the player's paint from
// the owned record, then a paint, rim and wheel-colour preview through the customisation manager,
// then a decal texture on the body. Each picture is checked in its pixels and written at 1920x1080
// and 1024x768 to $TMPDIR/kv_render/showroom_<step>_<size>.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "game/content/db.h"
#include "game/content/track/content_bundles.h"
#include "game/core/dependency_injector.h"
#include "game/customisation/customization_controller.h"
#include "game/garage/showroom/showroom_car.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/progress/cars_controller.h"
#include "game/progress/customization_manager.h"
#include "game/progress/decals_manager.h"
#include "game/progress/gd_manager.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/ride/ride_neighbours.h"
#include "tests/game/core/core_test_support.h"
#include "tests/game/progress/progress_test_support.h"

namespace game {
namespace {

std::filesystem::path RenderDir() {
  const char* tmp = std::getenv("TMPDIR");
  auto d = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / "kv_render";
  std::filesystem::create_directories(d);
  return d;
}

/// Pixels of the picture whose colour is mostly `channel` (0 red, 1 green, 2 blue): that channel
/// above 90 and at least 1.6 times each other one.
int Dominant(const eng::Texture2D& t, int channel) {
  int n = 0;
  for (eng::Color32 c : t.GetPixels32()) {
    const int v[3] = {c.r, c.g, c.b};
    const int a = v[(channel + 1) % 3], b = v[(channel + 2) % 3];
    n += v[channel] > 90 && v[channel] * 10 >= a * 16 && v[channel] * 10 >= b * 16;
  }
  return n;
}
/// Yellow pixels, lit or in shade: red and green above 90 and within a factor of 1.5 of each other,
/// blue below half of green.
int Yellow(const eng::Texture2D& t) {
  int n = 0;
  for (eng::Color32 c : t.GetPixels32())
    n += c.r > 90 && c.g > 90 && c.r * 2 < c.g * 3 && c.g * 2 < c.r * 3 && c.b * 2 < c.g;
  return n;
}

class ShowroomLookRenderTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    eng::Files::SetDataPath(std::string(KV_SOURCE_DIR) + "/assets");
    world = std::make_unique<eng::World>();
    eng::PhysicsWorld::Of(*world);
    GlobalOverallSettings();
    RideNeighbours::SetCarCustomizer(&GameCarCustomizer::instance());  // as the game's start-up does
    eng::RenderDeviceSettings rs;
    rs.kind = eng::RenderDeviceKind::Headless;
    rs.width = 1920;
    rs.height = 1080;
    try {
      render = world->AddSystem(std::make_unique<eng::RenderSystem>(eng::CreateRenderDevice(rs)));
    } catch (const std::exception& e) {
      FAIL() << "no headless GL device: " << e.what();
    }
    db = DI::DependencyInjector::Resolve<DB>();
    ASSERT_TRUE(db->FinishLoadDictionaries(test::SampleDictionaryText()));
    gd = GDManager::Spawn();
    ASSERT_TRUE(ContentBundles::LoadBuiltIn());
    ContentBundles::RegisterScenes(*world);
  }
  void TearDown() override {
    world.reset();
    eng::Files::SetDataPath("");
    CoreTest::TearDown();
  }

  /// The garage camera's picture at that size, written as showroom_<step>_<size>.png.
  std::shared_ptr<eng::Texture2D> Shot(const std::string& step, int width, int height) {
    eng::Camera* camera = nullptr;
    for (eng::Camera* c : world->FindObjectsOfType<eng::Camera>())
      if (c->gameObject()->name() == "Main Camera") camera = c;
    EXPECT_NE(camera, nullptr);
    if (!camera) return nullptr;
    camera->targetTexture = std::make_shared<eng::RenderTexture>(width, height);
    auto shot = render->CaptureCamera(*camera);
    camera->targetTexture.reset();
    EXPECT_NE(shot, nullptr);
    if (!shot) return nullptr;
    const auto png = shot->EncodeToPNG();
    const std::string file = "showroom_" + step + "_" + std::to_string(width) + "x" + std::to_string(height) + ".png";
    std::ofstream(RenderDir() / file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return shot;
  }

  std::unique_ptr<eng::World> world;
  eng::RenderSystem* render = nullptr;
  DB* db = nullptr;
  GDManager* gd = nullptr;
};

TEST_F(ShowroomLookRenderTest, TheShowroomCarWearsTheStoredLookThePreviewsAndItsDecals) {
  CarsController* cars = gd->carsController();
  ASSERT_NE(cars, nullptr);
  cars->InitDictionaryInfo(*db);
  auto record = test::Car(3, 1);
  record->bodyColorDictId = 104;  // blue; rims and wheel colours the dictionary's
  record->frontRimDictId = record->rearRimDictId = -1;
  record->frontWheelColorId = record->rearWheelColorId = record->smokeDictId = -1;
  record->frontSuspensionRange = record->rearSuspensionRange = -1;
  record->frontAxelCamber = record->rearAxelCamber = -1;
  cars->SetCars({record});
  gd->SetLastSelectedCarId(3);
  ASSERT_TRUE(world->LoadScene("Garage"));
  AddShowroomToGarageScene();
  for (int i = 0; i < 30; ++i) world->StepFrame(1.0f / 50, 1.0f / 50);
  MainVehicleScript* script = gd->garageCarInstance<MainVehicleScript>();
  ASSERT_NE(script, nullptr);

  struct Size {
    int w, h;
  };
  for (Size size : {Size{1920, 1080}, Size{1024, 768}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    const int pixels = size.w * size.h;
    // The stored blue paint.
    auto customization = DI::DependencyInjector::Resolve<CustomizationManager>();
    customization->ApplyBodyColorCustomizationItem(104);
    customization->ApplyFrontWheelCustomizationItem(1);
    customization->ApplyRearWheelCustomizationItem(1);
    customization->ApplyFrontWheelColorCustomizationItem(301);
    customization->ApplyRearWheelColorCustomizationItem(301);
    DecalsManager::SetDecalTexture(script->gameObject(), DI::DependencyInjector::Resolve<DecalsManager>()->blankTexture());
    auto before = Shot("stored", size.w, size.h);
    ASSERT_NE(before, nullptr);
    EXPECT_GT(Dominant(*before, 2), pixels / 100) << "a blue car";
    EXPECT_LT(Dominant(*before, 0), pixels / 1000);

    // Red paint, three-spoke rims in green on both axles: previews on the showroom car.
    customization->ApplyBodyColorCustomizationItem(103);
    customization->ApplyFrontWheelCustomizationItem(4);
    customization->ApplyRearWheelCustomizationItem(4);
    customization->ApplyFrontWheelColorCustomizationItem(304);
    customization->ApplyRearWheelColorCustomizationItem(304);
    auto previewed = Shot("preview", size.w, size.h);
    ASSERT_NE(previewed, nullptr);
    EXPECT_GT(Dominant(*previewed, 0), pixels / 100) << "a red car";
    EXPECT_LT(Dominant(*previewed, 2), Dominant(*before, 2) / 10);
    EXPECT_GT(Dominant(*previewed, 1), Dominant(*before, 1) + pixels / 5000) << "green rims";

    // A decal texture: a yellow band over the flanks' lower half (v 0..0.25).
    auto decals = std::make_shared<eng::Texture2D>(64, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        decals->SetPixel(x, y, y < 16 ? eng::Color32(250, 220, 20, 255) : eng::Color32(0, 0, 0, 0));
    DecalsManager::SetDecalTexture(script->gameObject(), decals);
    auto decorated = Shot("decals", size.w, size.h);
    ASSERT_NE(decorated, nullptr);
    EXPECT_GT(Yellow(*decorated), Yellow(*previewed) + pixels / 1000) << "the decals show";
  }
}

}  // namespace
}  // namespace game
