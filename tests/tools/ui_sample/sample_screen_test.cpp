// The sample screen of docs/ui.md (tools/ui_sample/ui_sample_screen.h): a tab bar of toggles over a
// scrolling list of items with a scrollbar, and a popup an item opens. Driven through the event
// system and captured.
#include <filesystem>

#include "engine/render/render_system.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_test_driver.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tools/ui_sample/ui_sample_screen.h"

namespace eng::testing {
namespace {

class SampleScreenTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Screen::SetSize(480, 320);
    Screen::SetSafeArea(Rect(0, 0, 480, 320));
    render_ = AddHeadlessRender(480, 320);
    ASSERT_NE(render_, nullptr);
  }

  void Build() {
    screen_ = sample::UiSampleScreen::Build(*world_);
    tabs_ = screen_.tabs;
    scroll_ = screen_.scroll;
    popup_ = screen_.popup;
  }
  int shownTab() const { return *screen_.shownTab; }

  RenderSystem* render_ = nullptr;
  sample::UiSampleScreen screen_;
  std::array<Toggle*, 3> tabs_{};
  ScrollRect* scroll_ = nullptr;
  GameObject* popup_ = nullptr;
};

TEST_F(SampleScreenTest, TabsListAndPopupWorkThroughClicksAndDrawIntoTheCapture) {
  Build();
  UiTestDriver ui(*world_);
  ui.Step(2);
  ui.Click(ui.Find("Canvas/Tabs/Parts"));
  EXPECT_EQ(shownTab(), 1);
  EXPECT_FALSE(tabs_[0]->isOn());
  // Flick the list up, let it settle, then open the item now at the top of the view.
  ui.Drag({200, 80}, {200, 200}, 4);
  ui.Step(120);
  EXPECT_LT(scroll_->verticalNormalizedPosition(), 0.9f);
  EXPECT_GE(scroll_->verticalNormalizedPosition(), 0);
  GameObject* third = ui.Find("Canvas/List/Content/Item 3");
  ui.Click(ui.Find("Canvas/List/Content/Item 12"));
  ASSERT_TRUE(popup_->activeSelf());
  EXPECT_EQ(ui.TextOf(ui.Find("Canvas/Popup/Panel/Label")), "Item 12");
  ui.Click(third);  // under the dimmer: the popup blocks it
  EXPECT_EQ(ui.TextOf(ui.Find("Canvas/Popup/Panel/Label")), "Item 12");
  ui.Click(ui.Find("Canvas/Popup/Panel/Close"));
  EXPECT_FALSE(popup_->activeSelf());
  ui.Click(ui.Find("Canvas/List/Content/Item 12"));

  std::error_code ec;
  auto dir = std::filesystem::temp_directory_path(ec) / "kv_ui";
  std::filesystem::create_directories(dir, ec);
  ASSERT_TRUE(ui.CapturePng((dir / "sample_screen.png").string()));
  auto shot = render_->CaptureScreen();
  ASSERT_TRUE(shot);
  Color32 tab = shot->GetPixel(240, 320 - 28);  // the middle tab, on, under the dimmer
  EXPECT_GT(tab.r, 90);
  EXPECT_GT(tab.r, 2 * tab.b);
  EXPECT_LT(shot->GetPixel(80, 320 - 28).r, 50);  // the first, off
  Color32 panel = shot->GetPixel(240, 160 + 50);  // the popup's light panel
  EXPECT_GT(panel.b, 220);
  Color32 dimmed = shot->GetPixel(30, 30);  // the list under the dimmer
  EXPECT_LT(dimmed.b, 60);
}

TEST_F(SampleScreenTest, KeysCloseThePopupAndMoveThroughTheTabs) {
  Build();
  UiTestDriver ui(*world_);
  ui.Step(2);
  EventSystem& events = world_->GetSystem<UiSystem>()->eventSystem();
  // An item opens the popup with its close button selected: Escape closes it, and so does Enter.
  for (const char* key : {"escape", "return"}) {
    SCOPED_TRACE(key);
    ui.Click(ui.Find("Canvas/List/Content/Item 1"));
    ASSERT_TRUE(popup_->activeSelf());
    EXPECT_EQ(events.currentSelected(), ui.Find("Canvas/Popup/Panel/Close"));
    ui.PressKey(key);
    EXPECT_FALSE(popup_->activeSelf());
  }
  // Tab from nothing selected picks the first tab; the right arrow the next; Enter shows it.
  ui.PressKey("tab");
  EXPECT_EQ(events.currentSelected(), ui.Find("Canvas/Tabs/Cars"));
  ui.PressKey("right");
  EXPECT_EQ(events.currentSelected(), ui.Find("Canvas/Tabs/Parts"));
  ui.PressKey("return");
  EXPECT_EQ(shownTab(), 1);
  EXPECT_TRUE(tabs_[1]->isOn());
  EXPECT_FALSE(tabs_[0]->isOn());
}

}  // namespace
}  // namespace eng::testing
