// The stand-in scene as a person sees it: sky above, the lit ground below, the red car in between.
#include <gtest/gtest.h>

#include "engine/core/screen.h"
#include "engine/core/services.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "game/stage/stand_in_scene.h"

namespace game {
namespace {

TEST(StandInSceneTest, ShowsSkyGroundAndTheCarWithItsShadow) {
  eng::World world;
  eng::RenderDeviceSettings s;
  s.kind = eng::RenderDeviceKind::Headless;
  s.width = 320;
  s.height = 180;
  std::unique_ptr<eng::RenderDevice> device;
  try {
    device = eng::CreateRenderDevice(s);
  } catch (const std::exception& e) {
    FAIL() << "no headless GL device: " << e.what();
  }
  auto* render = world.AddSystem(std::make_unique<eng::RenderSystem>(std::move(device)));
  RegisterStandInScene();
  ASSERT_TRUE(world.LoadScene(kStandInSceneName));
  world.StepFrames(3);
  auto shot = render->CaptureScreen();
  ASSERT_TRUE(shot);
  // Sky: the top rows are blue, paler towards the horizon.
  eng::Color32 top = shot->GetPixel(160, 175), low = shot->GetPixel(5, 135);
  EXPECT_GT(top.b, top.r + 40);
  EXPECT_GT(low.r + low.g, top.r + top.g);
  // Ground: the bottom rows are the grey-green checker, lit (neither black nor white).
  eng::Color32 ground = shot->GetPixel(20, 5);
  EXPECT_GT(ground.g, 60);
  EXPECT_LT(ground.g, 230);
  EXPECT_NEAR(ground.r, ground.b, 12);
  // The car: red body pixels around the middle of the frame.
  int red = 0;
  for (int y = 50; y < 130; ++y)
    for (int x = 100; x < 220; ++x) {
      eng::Color32 p = shot->GetPixel(x, y);
      red += p.r > 120 && p.g < 60 && p.b < 60;
    }
  EXPECT_GT(red, 500);
  // Its blob shadow is drawn too.
  bool shadow = false;
  for (const eng::DrawItem& i : render->lastFrame().passes.at(0).items)
    shadow |= i.material && i.material->name == "Blob shadow";
  EXPECT_TRUE(shadow);
  world.Quit();
  eng::Services::ResetAll();
}

}  // namespace
}  // namespace game
