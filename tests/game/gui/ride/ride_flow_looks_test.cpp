// The screens that frame the driving, alone on the screen kit: the loading cover, the mission
// briefing and the pause menu, each with its text keys in the English table, captured at both
// screen sizes with its window inside the screen and compared with its reference PNG.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/text.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/ride/mission_brief_panel.h"
#include "game/gui/ride/ride_flow_templates.h"
#include "game/gui/ride/ride_pause_menu_panel.h"
#include "game/gui/ride/track_loading_info_panel.h"
#include "gui_test_kit.h"

namespace game::test {
namespace {

class RideFlowLooksTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    RegisterRideFlowPanelTemplates(*world);
    LoadScreensScene<RidingCanvas>();
    Step();
  }
};

TEST_F(RideFlowLooksTest, LoadingBriefingAndPauseMatchTheirReferencesAtBothSizes) {
  struct Look {
    const char* name;
    std::function<BaseGUIPanel*()> show;
  };
  const std::vector<Look> looks = {
      {"ride_track_loading",
       [&] {
         auto* p = manager->Show<TrackLoadingInfoPanel>();
         p->trackNameText->SetText("Loading Track: Harbour Loop");
         return p;
       }},
      {"ride_mission_brief",
       [&] {
         auto* p = manager->Show<MissionBriefPanel>();
         p->missionNumText->SetText("2");
         p->missionDescriptionText->SetText("Hit 12 cones and keep off the lava zones");
         return p;
       }},
      {"ride_pause_menu", [&] { return manager->Show<RidePauseMenuPanel>(); }},
  };
  for (const Look& look : looks) {
    SCOPED_TRACE(look.name);
    BaseGUIPanel* panel = look.show();
    Step();
    EXPECT_TRUE(AllTextKeysInEnglishTable(panel->gameObject()));
    ExpectScreensMatchReferences(look.name);
    panel->Hide();
  }
}

}  // namespace
}  // namespace game::test
