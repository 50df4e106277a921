// The tutorial's restrict screen: the four masks and the arrow placed around a marker's rectangle
// at the canvas's scale, clicks reaching only the highlighted control, a missing id hiding the
// screen, the developer test buttons; and the welcome screen's body.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/developer_switch.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/tutorial/gui_tutorial_screens.h"
#include "game/gui/tutorial/tutorial_panels.h"
#include "gui_test_kit.h"

namespace game {
namespace {

using eng::Vector2;

class TutorialRestrictTest : public test::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    RegisterTutorialPanelTemplates(*world);
    LoadScreensScene<BaseCanvas>();
    // A button of 300 x 150 canvas units whose top left is 100 units right of and 200 below the
    // canvas's top left.
    eng::RectTransform* rect = PanelLayout::Box(canvasGO()->transform(), "Target", {0, 1}, {0, 1}, {0, 1}, {100, -200}, {300, 150});
    PanelLayout::Fill(rect->gameObject(), eng::Color(1, 0, 0, 1));
    target = rect->gameObject()->AddComponent<eng::Button>();
    target->onClick.AddListener(eng::HandlerKey::Of("target"), [this] { ++targetClicks; });
    auto* aim = rect->gameObject()->AddComponent<TutorialGUIPointerAim>();
    aim->elementID = "main_play_button";
    aim->targetButton = target;
    Step();
  }
  void TearDown() override {
    DeveloperSwitch::SetEnabled(false);
    GuiTest::TearDown();
  }
  TutorialRestrictPanel* Restrict(const std::string& id) {
    GuiTutorialScreens::instance().ShowRestrict(id);
    Step();
    return manager->GetPanelFromInstances<TutorialRestrictPanel>();
  }

  eng::Button* target = nullptr;
  int targetClicks = 0;
};

TEST_F(TutorialRestrictTest, MasksAndArrowSurroundTheMarkerInCanvasUnitsAtEveryScreenSize) {
  struct Row {
    int width, height;
    float canvasWidth;  // the screen's width in canvas units (1080 units high)
  };
  for (const Row& row : {Row{1920, 1080, 1920}, Row{1024, 768, 1440}, Row{2400, 1080, 2400}}) {
    SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
    eng::Screen::SetSize(row.width, row.height);
    Step(2);
    eng::LogCapture log;
    TutorialRestrictPanel* p = Restrict("main_play_button");
    ASSERT_TRUE(p && manager->IsActive<TutorialRestrictPanel>());
    const float s = float(row.height) / 1080.0f;
    const eng::Rect shown = p->shownRect();
    EXPECT_NEAR(shown.x, 100 * s, 0.01f);
    EXPECT_NEAR(shown.y, 200 * s, 0.01f);
    EXPECT_NEAR(shown.width, 300 * s, 0.01f);
    EXPECT_NEAR(shown.height, 150 * s, 0.01f);
    EXPECT_TRUE(log.Contains("SetupRestrictions rect=" + shown.ToString()));
    struct Expected {
      eng::RectTransform* rect;
      Vector2 position, size;
    };
    const Expected expected[] = {
        {p->topRestrictRect.get(), {0, 0}, {row.canvasWidth, 200}},
        {p->leftRestrictRect.get(), {0, -200}, {100, 150}},
        {p->rightRestrictRect.get(), {400, -200}, {row.canvasWidth - 400, 150}},
        {p->bottomRestrictRect.get(), {0, -350}, {row.canvasWidth, 730}},
    };
    for (const Expected& e : expected) {
      ASSERT_NE(e.rect, nullptr);
      SCOPED_TRACE(e.rect->gameObject()->name());
      EXPECT_NEAR(e.rect->anchoredPosition().x, e.position.x, 0.05f);
      EXPECT_NEAR(e.rect->anchoredPosition().y, e.position.y, 0.05f);
      EXPECT_NEAR(e.rect->sizeDelta().x, e.size.x, 0.05f);
      EXPECT_NEAR(e.rect->sizeDelta().y, e.size.y, 0.05f);
    }
    EXPECT_NEAR(p->arrowRect->anchoredPosition().x, 250, 0.05f);
    EXPECT_NEAR(p->arrowRect->anchoredPosition().y, -350, 0.05f);
    p->Hide();
  }
}

TEST_F(TutorialRestrictTest, OnlyTheHighlightedControlTakesClicksAndItsClickEndsTheScreenOnce) {
  Restrict("main_play_button");
  ui().ClickAt({900, 540});  // on the bottom mask
  EXPECT_EQ(targetClicks, 0);
  EXPECT_TRUE(manager->IsActive<TutorialRestrictPanel>());
  ui().Click(target->gameObject());
  EXPECT_EQ(targetClicks, 1);
  EXPECT_FALSE(manager->IsActive<TutorialRestrictPanel>());
  // The listener went with the screen: showing another element and clicking this control again
  // leaves the new highlight up.
  Restrict("main_play_button");
  Restrict("main_play_button");  // shown up twice: one listener
  ui().Click(target->gameObject());
  EXPECT_EQ(targetClicks, 2);
  EXPECT_FALSE(manager->IsActive<TutorialRestrictPanel>());
}

TEST_F(TutorialRestrictTest, AnIdNoMarkerCarriesHidesTheScreen) {
  TutorialRestrictPanel* p = Restrict("main_play_button");
  ASSERT_TRUE(manager->IsActive<TutorialRestrictPanel>());
  p->ShowUpElement("starter_chest");
  EXPECT_FALSE(manager->IsActive<TutorialRestrictPanel>());
  EXPECT_TRUE(p->shownElement().empty());
}

TEST_F(TutorialRestrictTest, TheTestButtonsNeedTheDeveloperSwitchAndHighlightTheirElements) {
  TutorialRestrictPanel* p = Restrict("main_play_button");
  EXPECT_FALSE(p->testButtons->activeSelf());
  p->Hide();
  DeveloperSwitch::SetEnabled(true);
  Restrict("main_play_button");
  ASSERT_TRUE(p->testButtons->activeSelf());
  eng::LogCapture log;
  ClickNamed(p->gameObject(), "Test1Button");
  EXPECT_TRUE(log.Contains("test1"));
  EXPECT_EQ(p->shownElement(), "main_play_button");
  EXPECT_TRUE(manager->IsActive<TutorialRestrictPanel>());
  ClickNamed(p->gameObject(), "Test2Button");  // no "money_shop" marker here
  EXPECT_TRUE(log.Contains("test2"));
  EXPECT_FALSE(manager->IsActive<TutorialRestrictPanel>());
}

TEST_F(TutorialRestrictTest, TheWelcomeBodyIsItsOwnKey) {
  GuiTutorialScreens::instance().ShowWelcome([] {});
  auto* welcome = manager->GetPanelFromInstances<TutorialWelcomePanel>();
  ASSERT_NE(welcome, nullptr);
  EXPECT_EQ(welcome->bodyText->key, "tutorialwelcome_kv_body");
  EXPECT_TRUE(test::AllTextKeysInEnglishTable(welcome->gameObject()));
}

}  // namespace
}  // namespace game
