// The ride cheats and the replay controls alone on the riding canvas of the screen kit, at both
// sizes as their reference pictures (over a ride they are captured in ride_cheats_test.cpp).
#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "game/devtools/ride/replay_panel.h"
#include "game/devtools/ride/ride_cheats_panel.h"
#include "game/gui/framework/base_canvas.h"
#include "gui_test_kit.h"

namespace game::test {
namespace {

class RideDevLooksTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    RegisterRideDevPanelTemplates(*world);
    LoadScreensScene<RidingCanvas>();
    Step();
  }
};

TEST_F(RideDevLooksTest, TheCheatsAndTheReplayControlsMatchTheirReferencesAtBothSizes) {
  auto* cheats = manager->Show<RideCheatsPanel>();
  Step();
  // No car here: the control type is what a car's record would show.
  cheats->saModeButtonText->SetText("Analog");
  ExpectScreensMatchReferences("ride_cheats_look");
  cheats->Hide();
  Step();
  manager->Show<ReplayPanel>();
  Step();
  ExpectScreensMatchReferences("replay_look");
}

}  // namespace
}  // namespace game::test
