// The tutorial's dialogue screen as the script relies on it, and the tutorial's screens through
// the panel registry: pause on show, moving on by touch, mouse (after the delay) or back key, the
// page's action only when it is left, the controls-type screen only after the last page, and the
// unpause a second after the close unless the controls-type screen is up; the dialogue, welcome
// and battle-rules screens drawn at both sizes.
#include <gtest/gtest.h>

#include "engine/core/input.h"
#include "engine/core/time.h"
#include "game/core/time_helper.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/tutorial/gui_tutorial_screens.h"
#include "game/gui/tutorial/tutorial_panels.h"
#include "game/progress/gd_manager.h"
#include "game/progress/tutorial_neighbours.h"
#include "game/progress/tutorial_step.h"
#include "gui_test_kit.h"

namespace game {
namespace {

class TutorialDialogueTest : public test::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    TimeHelper::Spawn();
    gd = GDManager::Spawn();
    RegisterTutorialPanelTemplates(*world);
    TutorialNeighbours::SetScreens(&GuiTutorialScreens::instance());
    TutorialNeighbours::SetRide(&ride);
  }
  void TearDown() override {
    TutorialNeighbours::SetScreens(nullptr);
    GuiTest::TearDown();
  }
  static TutorialRideStepDialogue Page(const std::string& header, TutorialActionType action = TutorialActionType::NONE) {
    TutorialRideStepDialogue p;
    p.header = header;
    p.body = header + "_body";
    p.continueButtonAction.actionType = action;
    return p;
  }
  TutorialDialoguePanel* dialogue() const { return manager->GetPanelFromInstances<TutorialDialoguePanel>(); }
  bool DialogueUp() const { return manager->IsActive<TutorialDialoguePanel>(); }
  void Seconds(float s) { Step(int(s * 60.0f + 0.5f)); }
  void Press() {
    eng::Input::state().SetMouseButton(0, true);
    Step();
    eng::Input::state().SetMouseButton(0, false);
    Step();
  }
  void Touch() {
    eng::Input::state().PushPointer(0, eng::PointerPhase::Down, {500, 500});
    Step();
    eng::Input::state().PushPointer(0, eng::PointerPhase::Up, {500, 500});
    Step();
  }

  GDManager* gd = nullptr;
  RecordingTutorialRide ride;
};

TEST_F(TutorialDialogueTest, PagesPauseAndMoveOnByPressTouchOrBackKeyRunningEachPagesActionWhenLeft) {
  TutorialStep step;
  step.dialogsHolder.dialogs = {Page("tutorial_welcome_header"), Page("tutorial_throttle_header", TutorialActionType::SHOW_CLIPPING_ZONES),
                                Page("tutorial_speed_header", TutorialActionType::EXIT_FROM_FINISHED_RIDE)};
  step.Activate(nullptr);
  ASSERT_TRUE(DialogueUp());
  EXPECT_TRUE(gd->isPaused());
  EXPECT_EQ(dialogue()->pageIndex(), 0);
  EXPECT_EQ(dialogue()->headerText->key, "tutorial_welcome_header");
  // A press before the delay is ignored; after it, it moves on.
  Seconds(0.5f);
  Press();
  EXPECT_EQ(dialogue()->pageIndex(), 0);
  Seconds(0.6f);
  Press();
  EXPECT_EQ(dialogue()->pageIndex(), 1);
  EXPECT_TRUE(ride.calls.empty());  // page 0 had no action; page 1's runs only when it is left
  Seconds(1.1f);
  Touch();
  EXPECT_EQ(dialogue()->pageIndex(), 2);
  EXPECT_EQ(ride.calls, std::vector<std::string>{"RideModeTutorialController.ShowClippingZones"});
  // The back key needs no delay; leaving the last page closes the screen.
  PressBack();
  EXPECT_FALSE(DialogueUp());
  EXPECT_EQ(ride.calls.back(), "RideManager.ExitFromRaceToGarage");
  EXPECT_TRUE(gd->isPaused());
  Seconds(1.05f);
  EXPECT_FALSE(gd->isPaused());
}

TEST_F(TutorialDialogueTest, TheControlsTypeScreenComesAfterTheLastPageAndKeepsThePause) {
  TutorialStep step;
  step.dialogsHolder.dialogs = {Page("tutorial_finished_header", TutorialActionType::SHOW_SELECT_CONTROLS_TYPE_PANEL),
                                Page("tutorial_controls_header")};
  step.Activate(nullptr);
  Seconds(1.1f);
  Press();  // leaves the page with the action: the screen waits for the dialogue to close
  Seconds(0.5f);
  EXPECT_EQ(dialogue()->pageIndex(), 1);
  EXPECT_FALSE(manager->IsActive<SelectControlsTypePanel>());
  Seconds(0.6f);
  Press();
  EXPECT_FALSE(DialogueUp());
  Seconds(0.15f);
  ASSERT_TRUE(manager->IsActive<SelectControlsTypePanel>());
  Seconds(1.5f);
  EXPECT_TRUE(gd->isPaused()) << "the controls-type screen keeps the pause";
  manager->GetPanelFromInstances<SelectControlsTypePanel>()->OnControlType2ButtonClick();
  EXPECT_TRUE(gd->isPaused()) << "a type chosen, the screen stays until applied";
  manager->GetPanelFromInstances<SelectControlsTypePanel>()->OnApplyButtonClick();
  EXPECT_FALSE(gd->isPaused());
  EXPECT_FALSE(manager->IsActive<SelectControlsTypePanel>());
}

TEST_F(TutorialDialogueTest, AStepShownWithinTheUnpauseDelayKeepsThePause) {
  TutorialStep first, second;
  first.dialogsHolder.dialogs = {Page("tutorial_zones_header")};
  second.dialogsHolder.dialogs = {Page("tutorial_zone_ahead_header")};
  first.Activate(nullptr);
  PressBack();
  Seconds(0.5f);
  second.Activate(nullptr);
  Seconds(0.7f);
  EXPECT_TRUE(gd->isPaused());
  EXPECT_EQ(dialogue()->headerText->key, "tutorial_zone_ahead_header");
}

TEST_F(TutorialDialogueTest, TheGarageScreensAreShownAndTheirShowsReported) {
  std::vector<GlobalTutorialEvents> seen;
  GuiTutorialScreens::instance().onTutorialPanelShown().Add(
      eng::HandlerKey::Of("seen"), [&](GlobalTutorialEvents e) { seen.push_back(e); });
  bool continued = false;
  GuiTutorialScreens::instance().ShowWelcome([&] { continued = true; });
  ASSERT_TRUE(manager->IsActive<TutorialWelcomePanel>());
  manager->GetPanelFromInstances<TutorialWelcomePanel>()->OnContinueButtonClick();
  EXPECT_TRUE(continued);
  EXPECT_FALSE(manager->IsActive<TutorialWelcomePanel>());
  // No marker with that id: the restrict screen hides itself.
  GuiTutorialScreens::instance().ShowRestrict(std::string("main_play_button"));
  EXPECT_FALSE(manager->IsActive<TutorialRestrictPanel>());
  GuiTutorialScreens::instance().ShowBattleRules();
  EXPECT_TRUE(manager->IsActive<TutorialBattleRulesPanel>());
  EXPECT_TRUE(seen.empty());  // none of the tutorial's screens is a garage screen it reacts to
  GuiTutorialScreens::instance().onTutorialPanelShown().Remove(eng::HandlerKey::Of("seen"));
}

TEST_F(TutorialDialogueTest, TheDialogueWelcomeAndBattleRulesScreensAreLaidOutAtBothSizesWithEveryKeyInTheTable) {
  LoadScreensScene<BaseCanvas>();
  Step();
  TutorialRideStepDialogue page;
  page.header = "tutorial_drift_header";
  page.body = "tutorial_drift_body";
  TutorialStep step;
  step.dialogsHolder.dialogs = {page};
  step.Activate(nullptr);
  Step();
  ASSERT_TRUE(DialogueUp());
  EXPECT_TRUE(test::AllTextKeysInEnglishTable(dialogue()->gameObject()));
  CaptureScreens("tutorial_dialogue");
  PressBack();
  ASSERT_FALSE(DialogueUp());

  GuiTutorialScreens::instance().ShowWelcome(nullptr);
  Step();
  auto* welcome = manager->GetPanelFromInstances<TutorialWelcomePanel>();
  ASSERT_TRUE(welcome && manager->IsActive<TutorialWelcomePanel>());
  EXPECT_TRUE(test::AllTextKeysInEnglishTable(welcome->gameObject()));
  CaptureScreens("tutorial_welcome");
  welcome->OnContinueButtonClick();

  GuiTutorialScreens::instance().ShowBattleRules();
  Step();
  auto* rules = manager->GetPanelFromInstances<TutorialBattleRulesPanel>();
  ASSERT_TRUE(rules && manager->IsActive<TutorialBattleRulesPanel>());
  EXPECT_TRUE(test::AllTextKeysInEnglishTable(rules->gameObject()));
  CaptureScreens("tutorial_battle_rules");
}

}  // namespace
}  // namespace game
