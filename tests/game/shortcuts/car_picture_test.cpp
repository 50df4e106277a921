// The car picture on a headless OpenGL device: a sample car photographed in the studio onto a clear
// square, the studio and the car gone afterwards; an unknown car and a studio destroyed mid-way; a
// run that draws nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_system.h"
#include "engine/ui/raw_image.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/core/utils_common.h"
#include "game/online/protocol/account_payloads.h"
#include "game/physics/base_vehicle.h"
#include "game/shortcuts/car_picture.h"
#include "tests/game/progress/progress_test_support.h"

namespace game {
namespace {

/// The screen that wants the picture: it runs the routine on itself.
class PictureScreen : public eng::Component {};

class CarPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Services::ResetAll();
    world = std::make_unique<eng::World>();
    eng::RenderDeviceSettings s;
    s.kind = eng::RenderDeviceKind::Headless;
    s.width = 320;
    s.height = 240;
    std::unique_ptr<eng::RenderDevice> device;
    if (drawing()) {
      try {
        device = eng::CreateRenderDevice(s);
      } catch (const std::exception& e) {
        FAIL() << "no headless GL device: " << e.what();
      }
    }
    world->AddSystem(std::make_unique<eng::RenderSystem>(std::move(device)));
    eng::PhysicsWorld::Of(*world);
    ASSERT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(test::SampleDictionaryText()));
    RegisterCarPictureStudio(*world);
    eng::GameObject* sun = eng::GameObject::Create("Sun");
    sun->AddComponent<eng::Light>()->intensity = 0.8f;
    sun->transform()->SetEulerAngles({50, -30, 0});
    screen = eng::GameObject::Create("ResultScreen")->AddComponent<PictureScreen>();
    image = eng::GameObject::Create("CarImage", screen->transform())->AddComponent<eng::RawImage>();
  }
  void TearDown() override {
    world.reset();
    eng::Services::ResetAll();
  }
  /// False: the render system has no device, as in a run off-screen without drawing.
  virtual bool drawing() const { return true; }
  void Start(int carId, bool left) {
    auto car = std::make_shared<ProtocolPayloads::CarProxy>();
    car->dictId = carId;
    car->level = 1;
    screen->StartCoroutine(UtilsCommon::SpawnCarForPicture(screen->transform(),
                                                           world->GetTemplate(kCarPictureStudioPath),
                                                           {0, -500, 0}, car, nullptr, image, left));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->StepFrame(0.02f, 0.02f);
  }
  int Count(const std::function<bool(const eng::GameObject&)>& match) {
    int n = 0;
    for (eng::Transform* t : world->FindObjectsOfType<eng::Transform>())
      if (match(*t->gameObject())) ++n;
    return n;
  }
  int StudioObjects() {
    return Count([](const eng::GameObject& g) { return g.name().find("CarPictureStudio") != std::string::npos; });
  }

  std::unique_ptr<eng::World> world;
  PictureScreen* screen = nullptr;
  eng::RawImage* image = nullptr;
};

TEST_F(CarPictureTest, PhotographsTheCarOnAClearSquareAndClearsUp) {
  eng::LogCapture log;
  Start(1, true);
  EXPECT_FALSE(image->enabled()) << "the image is off until the picture is taken";
  EXPECT_EQ(StudioObjects(), 1);
  EXPECT_EQ(world->FindObjectsOfType<BaseVehicle>().size(), 1u);
  // 56 frames are 1.12 s: 50 for the second of waiting and 6 for the steps after it.
  Frames(56);  // 1 s of game time, then the frames up to the copy
  ASSERT_TRUE(image->enabled());
  auto picture = image->texture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), kCarPictureSize);
  EXPECT_EQ(picture->height(), kCarPictureSize);
  EXPECT_EQ(image->color(), eng::Color::white);

  // A clear square (the corners are transparent) with the car in its middle.
  const int w = picture->width();
  for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, w - 1}, {w - 1, w - 1}}) EXPECT_EQ(picture->GetPixel(x, y).a, 0);
  // The box starts inside out, so the first opaque pixel sets all four edges. With no such pixel
  // x1 - x0 stays negative and the size checks below fail.
  int opaque = 0, x0 = w, y0 = w, x1 = -1, y1 = -1;
  for (int y = 0; y < w; ++y)
    for (int x = 0; x < w; ++x)
      if (picture->GetPixel(x, y).a > 200) {
        ++opaque;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  // Between a twentieth and a half of the square: for a side of 100 that would be over 500 and
  // under 5000 pixels.
  EXPECT_GT(opaque, w * w / 20) << "the car fills a good part of the square";
  EXPECT_LT(opaque, w * w / 2);
  // The middle of the box may be off by an eighth of the side: for a side of 100, anywhere from 38
  // to 62.
  EXPECT_NEAR((x0 + x1) / 2, w / 2, w / 8) << "centred across";
  EXPECT_NEAR((y0 + y1) / 2, w / 2, w / 8) << "centred up and down";
  EXPECT_GT(x1 - x0, w / 2) << "a car seen from its side is wider than high";
  EXPECT_LT(y1 - y0, x1 - x0);
  const auto png = picture->EncodeToPNG();
  const auto out = std::filesystem::temp_directory_path() / "kv_car_picture.png";
  // The picture is left in the temporary directory to be looked at; no check reads it back, and a
  // failed write does not fail the test.
  std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));

  Frames(20);
  EXPECT_EQ(StudioObjects(), 0) << "the studio is gone";
  EXPECT_TRUE(world->FindObjectsOfType<BaseVehicle>().empty()) << "the car is gone";
  // Compares the texture handle, not the pixels: removing the studio must not swap or drop the
  // texture the image shows.
  EXPECT_EQ(image->texture(), picture) << "the picture stays on the image";
  EXPECT_EQ(log.Count("SpawnCarForPicture finished: CarPictureStudio"), 1);
}

TEST_F(CarPictureTest, AnUnknownCarLeavesTheImageOffAndRemovesTheStudio) {
  eng::LogCapture log;
  Start(9999, false);
  // 1.6 s, longer than the 56 frames a successful picture needs, so an image that is still off is
  // not merely early.
  Frames(80);
  EXPECT_FALSE(image->enabled());
  EXPECT_FALSE(image->texture());
  EXPECT_EQ(StudioObjects(), 0);
  EXPECT_EQ(log.Count("SpawnCarForPicture: no car with id 9999", eng::LogType::Error), 1);
}

TEST_F(CarPictureTest, AStudioDestroyedMidwayEndsThePictureQuietly) {
  Start(2, false);
  // 0.2 s in, well within the second of waiting, so the studio disappears before any picture is
  // taken.
  Frames(10);
  for (eng::Transform* t : world->FindObjectsOfType<eng::Transform>())
    if (t->gameObject()->name().find("CarPictureStudio") != std::string::npos) world->Destroy(t->gameObject());
  // Runs past the moment the picture would have been taken, so the routine has to notice by itself
  // that its studio is gone.
  Frames(80);
  EXPECT_FALSE(image->enabled());
  EXPECT_EQ(StudioObjects(), 0);
  EXPECT_TRUE(world->FindObjectsOfType<BaseVehicle>().empty()) << "the car stood in the studio";
}

// Off-screen without drawing (--no-draw) there is nothing to photograph: the routine runs through,
// clears up and leaves the image without a picture, and no error is logged for it.
class CarPictureWithoutDrawingTest : public CarPictureTest {
 protected:
  bool drawing() const override { return false; }
};

TEST_F(CarPictureWithoutDrawingTest, NothingDrawingLeavesThePictureUntakenWithoutAnError) {
  eng::LogCapture log;
  Start(1, true);
  Frames(80);
  EXPECT_FALSE(image->texture());
  EXPECT_EQ(StudioObjects(), 0);
  EXPECT_TRUE(world->FindObjectsOfType<BaseVehicle>().empty());
  for (const eng::LogEntry& e : log.entries())
    EXPECT_NE(e.type, eng::LogType::Error) << e.message;
  EXPECT_EQ(log.Count("SpawnCarForPicture finished: CarPictureStudio"), 1);
}

}  // namespace
}  // namespace game
