// The controls-type screen: shown it pauses the game and highlights the stored type; a type's
// button stores that type and moves the highlight; apply closes it, unpauses and reports the
// choice; both sizes rendered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/analytics.h"
#include "engine/platform/platform.h"
#include "game/core/settings_manager.h"
#include "game/core/time_helper.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/tutorial/gui_tutorial_screens.h"
#include "game/gui/tutorial/tutorial_panels.h"
#include "game/progress/gd_manager.h"
#include "gui_test_kit.h"

namespace game {
namespace {

// Drives the panel through its named buttons and checks four things after a step: the stored type,
// the highlight, the pause flag and the recorded analytics.
class SelectControlsTypeTest : public test::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    TimeHelper::Spawn();
    gd = GDManager::Spawn();
    // Installed before any panel is shown, so the event sent on show is recorded too; the fixture
    // keeps its own pointer to read the entries back.
    eng::Platform::SetAnalytics(analytics);
    RegisterTutorialPanelTemplates(*world);
    LoadScreensScene<BaseCanvas>();
    Step();
  }
  SettingsManager* settings() const { return DI::DependencyInjector::Resolve<SettingsManager>(); }
  // Returns a list rather than one name, so no highlight or two at once fails the comparison with
  // a single-element vector.
  std::vector<std::string> Highlighted(SelectControlsTypePanel* p) const {
    std::vector<std::string> out;
    for (const auto& h : p->controlsTypes) {
      // Each type has a pair of objects of which exactly one may be active; a mismatch fails the
      // test but the loop still collects the rest.
      EXPECT_NE(h.activeGO->activeSelf(), h.inactiveGO->activeSelf());
      if (h.activeGO->activeSelf()) out.push_back(std::string(eng::EnumToString(h.controlsType)));
    }
    return out;
  }
  // Flattens each recorded event to its name followed by " key=value" for every string parameter.
  // Parameters of other types are skipped, so a test comparing these lines does not notice them.
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (const auto& e : analytics->entries()) {
      std::string line = e.name;
      for (const auto& [k, v] : e.params)
        if (auto* s = std::get_if<std::string>(&v)) line += " " + k + "=" + *s;
      out.push_back(line);
    }
    return out;
  }
  GDManager* gd = nullptr;
  std::shared_ptr<eng::RecordingAnalytics> analytics = std::make_shared<eng::RecordingAnalytics>();
};

TEST_F(SelectControlsTypeTest, ATypeIsStoredAndHighlightedAndApplyClosesAndReportsIt) {
  // Stored before the show and different from the type clicked later, so the highlight must first
  // come from the settings and then move from type 3 to type 1.
  settings()->SetControlsType(ControlsType::CONTROLS_TYPE_3_TILT_AND_PEDALS);
  auto* panel = manager->Show<SelectControlsTypePanel>();
  EXPECT_TRUE(gd->isPaused());
  EXPECT_EQ(Highlighted(panel), std::vector<std::string>{"CONTROLS_TYPE_3_TILT_AND_PEDALS"});
  EXPECT_EQ(Events(), std::vector<std::string>{"SelectControlsTypePanelShowed"});
  EXPECT_TRUE(test::AllTextKeysInEnglishTable(panel->gameObject()));
  test::GuiTest::CaptureScreens("select_controls_type");

  ClickNamed(panel->gameObject(), "WheelButton");
  EXPECT_EQ(settings()->controlsType(), ControlsType::CONTROLS_TYPE_1_STEERING_WHEEL_AND_PEDALS);
  EXPECT_EQ(Highlighted(panel), std::vector<std::string>{"CONTROLS_TYPE_1_STEERING_WHEEL_AND_PEDALS"});
  EXPECT_TRUE(manager->IsActive<SelectControlsTypePanel>()) << "the choice alone keeps the screen";
  EXPECT_TRUE(gd->isPaused());

  ClickNamed(panel->gameObject(), "ApplyButton");
  EXPECT_FALSE(manager->IsActive<SelectControlsTypePanel>());
  EXPECT_FALSE(gd->isPaused());
  // The whole list is compared: the wheel click added no event of its own, and applying added
  // exactly one, carrying the type chosen last.
  EXPECT_EQ(Events(), (std::vector<std::string>{
                          "SelectControlsTypePanelShowed",
                          "TutorialControlsTypeSelected selectedControlsType=CONTROLS_TYPE_1_STEERING_WHEEL_AND_PEDALS"}));
}

}  // namespace
}  // namespace game
