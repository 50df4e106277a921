// The offline rides' result screen at the end of a ride: the track, the player and the owned car
// (its level and its picture), the tutorial's best combo, points and time, and leaving at once by
// the back key. Drawn headless to
// "$TMPDIR/kv_gui/ride_finished_<w>x<h>.png".
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/screen.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "game/content/db.h"
#include "game/gui/framework/text_localization.h"
#include "game/progress/cars_controller.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/ride/ride_finished_panel.h"
#include "game/progress/user_data_controller.h"
#include "game/ride/scoring/drift_points_controller.h"
#include "ride_flow_test_support.h"

namespace game::test {
namespace {

using RideState = RideManager::RideState;

class RideResultTest : public RideTest {};

TEST_F(RideResultTest, AnOfflineRideEndsOnItsResultAndTheTutorialShowsItsBestComboPointsAndTime) {
  ReachGarage();
  // The player owns the car he rides, at level 3: the screen shows its level and its picture.
  auto owned = std::make_shared<ProtocolPayloads::CarProxy>();
  owned->dictId = 1;
  owned->level = 3;
  gd->carsController()->InitDictionaryInfo(*DI::DependencyInjector::Resolve<DB>());
  gd->carsController()->SetCars({owned});
  gd->SetLastSelectedCarId(1);
  StartRiding(RideMode::TIME_ATTACK, 2);
  PassLap();
  ASSERT_EQ(ride()->currentRideState(), RideState::rideFinished);
  GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
  auto* panel = gui->GetPanelFromInstances<RideFinishedPanel>();
  ASSERT_TRUE(panel && panel->gameObject()->activeInHierarchy());
  EXPECT_EQ(panel->trackNameText->text(), "Test Short");
  EXPECT_EQ(panel->playerNameText->text(), gd->userDataController()->name());
  EXPECT_EQ(panel->playerComboPointsText->text(), "-") << "outside the tutorial the template's text stays";

  // The tutorial's results: a best combo of 1 shows 0, 2.7 shows 2; 75.9 s shows 01:15.
  gd->SetLastSelectedRideMode(RideMode::TUTORIAL);
  ride()->rideDurationFinal = std::chrono::milliseconds(75900);
  for (auto [best, shown] : {std::pair{1.0f, "0"}, std::pair{2.7f, "2"}}) {
    ride()->driftPointsController()->maxComboMult = best;
    panel->Show();
    EXPECT_EQ(panel->playerComboPointsText->text(), shown) << best;
  }
  EXPECT_EQ(panel->playerTimeText->text(), "01:15.00");
  EXPECT_EQ(panel->playerDriftPointsText->text(), std::to_string(ride()->totalRideDP()));
  EXPECT_EQ(panel->playerRatingPointsText->text(), "");

  // Drawn at both sizes once the car's picture is in.
  eng::RenderDeviceSettings s;
  s.kind = eng::RenderDeviceKind::Headless;
  s.width = 1920;
  s.height = 1080;
  auto* render = world->AddSystem(std::make_unique<eng::RenderSystem>(eng::CreateRenderDevice(s)));
  panel->Show();
  StepSeconds(1.5f);
  EXPECT_EQ(panel->playerCarLevelTextLocParam->GetComponent<eng::Text>()->text(), "LEVEL 3");
  // The car's picture is in: a square texture on the enabled image, the car drawn on a clear ground.
  eng::RawImage* picture = panel->playerCarRawImage.get();
  ASSERT_TRUE(picture && picture->enabled() && picture->texture());
  int carPixels = 0;
  for (int y = 0; y < picture->texture()->height(); ++y)
    for (int x = 0; x < picture->texture()->width(); ++x) carPixels += picture->texture()->GetPixel(x, y).a > 0.5f;
  EXPECT_GT(carPixels, picture->texture()->width() * picture->texture()->height() / 20) << "the car fills the picture";
  const char* tmp = std::getenv("TMPDIR");
  const auto dir = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / "kv_gui";
  std::filesystem::create_directories(dir);
  for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1024, 768}}) {
    render->OnResized(w, h);
    eng::Screen::SetSafeArea(eng::Rect(0, 0, float(w), float(h)));
    Step(2);
    auto shot = render->CaptureScreen();
    ASSERT_NE(shot, nullptr);
    auto png = shot->EncodeToPNG();
    std::ofstream(dir / ("ride_finished_" + std::to_string(w) + "x" + std::to_string(h) + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }

  world->input().PushButton("Cancel", true);
  world->input().PushButton("Cancel", false);
  ASSERT_TRUE(StepUntil([&] { return InGarage(); }));
}

}  // namespace
}  // namespace game::test
