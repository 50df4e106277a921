// Start-up checks of the screens: a run-time listener inside a registered template is reported
// when the template is built (the error names the object path and the event; the screen test kit
// fails the test), persistent listeners are not; declared panel names without a template are
// reported as unknown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/selectable.h"
#include "engine/ui/toggle.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/panel_checks.h"
#include "game/gui/framework/panel_templates.h"
#include "gui_test_kit.h"
#include "test_panels.h"

namespace game::test {

/// A screen whose template wires its buttons both ways.
struct WiredPanel : BaseGUIPanel {
  int closes = 0;
  void OnCloseButtonClick() { ++closes; }
};

namespace {

KV_PANEL_NAMES(kCheckedNames, "panel checks test", "PanelA", "NoSuchPanelAnywhere");

class PanelChecksTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    PanelChecks::SetProblemHandler([this](const std::string& p) { problems.push_back(p); });
    RegisterTestPanels(*world);
    LoadScreensScene<BaseCanvas>();
    Step();
  }
  std::vector<std::string> problems;
};

TEST_F(PanelChecksTest, RuntimeListenerInATemplateIsReportedWithItsPath) {
  RegisterPanelTemplate<WiredPanel>(*world, [this] {
    auto* panel = PanelLayout::PanelRoot<WiredPanel>(*world);
    eng::RectTransform* window = PanelLayout::Window(panel->transform(), {800, 400});
    PanelLayout::LocalizedButton(window, "CloseButton", "common_ok", GuiStyle::kConfirm, {0, 40})
        .button->onClick.AddPersistentListener(panel, "OnCloseButtonClick", &WiredPanel::OnCloseButtonClick);
    PanelLayout::LocalizedButton(window, "LambdaButton", "common_cancel", GuiStyle::kCancel, {0, 200})
        .button->onClick.AddListener(eng::HandlerKey::Of("lambda"), [panel] { ++panel->closes; });
    eng::GameObject* toggle = PanelLayout::Stretch(window, "Toggle")->gameObject();
    toggle->AddComponent<eng::Toggle>()->onValueChanged.AddListener(eng::HandlerKey::Of("toggle"), [](bool) {});
    toggle->SetActive(false);  // inactive objects are audited too
    panel->gameObject()->SetActive(false);
    return panel->gameObject();
  });
  eng::LogCapture log;
  WiredPanel* shown = manager->Show<WiredPanel>();
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0],
            "Panel template GUI/Panels/WiredPanel: run-time listener on WiredPanel/Window/LambdaButton (Button.onClick) "
            "is not cloned; bind a persistent listener");
  EXPECT_NE(problems[1].find("WiredPanel/Window/Toggle (Toggle.onValueChanged)"), std::string::npos) << problems[1];
  EXPECT_EQ(log.Count("run-time listener on", eng::LogType::Error), 2);

  // What the report is about: the clone answers its persistent listener only.
  ClickNamed(shown->gameObject(), "CloseButton");
  ClickNamed(shown->gameObject(), "LambdaButton");
  EXPECT_EQ(shown->closes, 1);

  // The whole-registry check builds nothing new and finds the same.
  const std::vector<std::string> all = PanelChecks::CheckTemplates(*world);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_NE(all[0].find("GUI/Panels/WiredPanel"), std::string::npos);
}

TEST_F(PanelChecksTest, FrameworkTemplatesHaveNoRuntimeListeners) {
  EXPECT_EQ(PanelChecks::CheckTemplates(*world), std::vector<std::string>{});
  EXPECT_TRUE(problems.empty());
  EXPECT_GE(PanelChecks::templatePaths().size(), 7u);
}

TEST_F(PanelChecksTest, DeclaredNamesWithoutTemplatesAreUnknown) {
  std::vector<std::string> unknown;
  for (const PanelNameUse& u : PanelChecks::UnknownNames(*world))
    if (u.user == "panel checks test") unknown.push_back(u.name);
  EXPECT_EQ(unknown, std::vector<std::string>{"NoSuchPanelAnywhere"});
  eng::LogCapture log;
  EXPECT_GE(PanelChecks::CheckNames(*world), 1);
  EXPECT_EQ(log.Count("Unknown panel name NoSuchPanelAnywhere (used by panel checks test)", eng::LogType::Error), 1);
  EXPECT_EQ(log.Count("Unknown panel name PanelA"), 0);
}

}  // namespace
}  // namespace game::test
