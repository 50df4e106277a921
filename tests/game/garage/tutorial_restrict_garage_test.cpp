// The tutorial's restrict screen over the garage home: the masks leave the home's play button
// free at both screen shapes, and a click there reaches the button and ends the highlight.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "game/gui/tutorial/gui_tutorial_screens.h"
#include "game/gui/tutorial/tutorial_panels.h"
#include "game/progress/tutorial_manager.h"
#include "garage_test_support.h"

namespace game::test {
namespace {

class TutorialRestrictGarageTest : public GarageTest {};

TEST_F(TutorialRestrictGarageTest, TheMaskLeavesTheHomesPlayButtonFreeAtBothSizes) {
  RegisterTutorialPanelTemplates(*world);
  Login(UserState());
  EnterGarage();
  const std::string id(TutorialManager::kMainPlayButton);
  for (const CaptureSize& size : CaptureSizes()) {
    SCOPED_TRACE(size.Suffix());
    eng::Screen::SetSize(size.width, size.height);
    Step(2);
    GuiTutorialScreens::instance().ShowRestrict(id);
    auto* p = manager->GetPanelFromInstances<TutorialRestrictPanel>();
    ASSERT_TRUE(p && manager->IsActive<TutorialRestrictPanel>());
    EXPECT_EQ(p->shownElement(), id);
    // The hole is the marker's rectangle: the play button's box, seen from the top left.
    eng::GameObject* play = nullptr;
    for (TutorialGUIPointerAim* aim : world->FindObjectsOfType<TutorialGUIPointerAim>())
      if (aim->elementID == id) play = aim->gameObject();
    ASSERT_NE(play, nullptr);
    const eng::Rect box = ui().ScreenRect(play);
    EXPECT_NEAR(p->shownRect().x, box.x, 0.5f);
    EXPECT_NEAR(p->shownRect().y, float(size.height) - box.yMax(), 0.5f);
    Capture("TutorialRestrictOverHome_" + size.Suffix() + ".png", size.width, size.height);
  }
  // Clicked through the hole, the play button hides the restrict screen.
  eng::GameObject* play = nullptr;
  for (TutorialGUIPointerAim* aim : world->FindObjectsOfType<TutorialGUIPointerAim>())
    if (aim->elementID == id) play = aim->gameObject();
  ui().Click(play);
  EXPECT_FALSE(manager->IsActive<TutorialRestrictPanel>());
}

}  // namespace
}  // namespace game::test
