// The panel base and the canvas helpers: the back-key switch, the default back action, the press
// animation and the safe area.
#include "game/gui/framework/base_gui_panel.h"

#include "engine/core/screen.h"
#include "engine/ui/rect_transform.h"
#include "game/gui/framework/base_canvas.h"
#include "gui_test_kit.h"
#include "test_panels.h"

namespace game::test {
namespace {

// Covers the behaviour that panels inherit from their base and the helper that fits a rectangle to
// the safe area. The fixture registers the test panels in the world, then loads the canvas scene
// and steps a frame, after which a test can show PanelA through the manager. The animation is
// followed frame by frame, while the back key and safe area results are checked right after the
// call.
class PanelBaseTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    RegisterTestPanels(*world);
    LoadScreensScene<BaseCanvas>();
    Step();
  }
};

TEST_F(PanelBaseTest, TheBackKeySwitchDecidesAndTheDefaultActionHides) {
  PanelA* a = manager->Show<PanelA>();
  // With the switch off the call returns false and the panel stays open; with it on, the default
  // action hides the panel and returns true.
  a->canReceiveGlobalBackButtonClick = false;
  EXPECT_FALSE(a->ProcessGlobalBackButtonClick());
  EXPECT_TRUE(a->gameObject()->activeSelf());
  a->canReceiveGlobalBackButtonClick = true;
  EXPECT_TRUE(a->ProcessGlobalBackButtonClick());
  EXPECT_FALSE(a->gameObject()->activeSelf());
}

TEST_F(PanelBaseTest, PressAnimationShrinksThenReturnsOverTenFrames) {
  PanelA* a = manager->Show<PanelA>();
  auto* button = PanelLayout::Box(a->transform(), "Button", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50});
  a->PlayButtonPressAnimation(button);
  // The first sample is taken before any frame, as the call itself sets the scale to 0.94.
  std::vector<float> scales{button->localScale().x};
  for (int i = 0; i < 11; ++i) {
    Step();
    scales.push_back(button->localScale().x);
  }
  // Each frame adds 0.006, so ten frames lead from 0.94 to 1. The twelfth value shows that the
  // scale then stays there.
  const std::vector<float> expected{0.94f, 0.946f, 0.952f, 0.958f, 0.964f, 0.97f, 0.976f, 0.982f, 0.988f, 0.994f, 1.0f, 1.0f};
  ASSERT_EQ(scales.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(scales[i], expected[i], 1e-5) << i;

  // Twice on one button: both run; the last to end leaves exactly 1.
  a->PlayButtonPressAnimation(button);
  Step(3);
  // The first run is three frames in, at 0.958, when the second sets the scale back to 0.94.
  // Twelve more frames are enough for both to end.
  a->PlayButtonPressAnimation(button);
  EXPECT_NEAR(button->localScale().x, 0.94f, 1e-6);
  Step(12);
  EXPECT_EQ(button->localScale(), eng::Vector3(1, 1, 1));
}

TEST_F(PanelBaseTest, SafeAreaShrinksTheFullScreenRect) {
  struct Case {
    eng::Rect safe;
    eng::Vector2 sizeDelta, position;
  };
  // The size delta is the safe size minus the screen size, and the position is the distance
  // between their centres. In the second row 1832 - 1920 = -88, and the centre moves from 960 to
  // 1004, hence 44. In the third, equal margins of 88 cancel out in x, and the 40 at the bottom
  // lifts the centre by 20.
  const Case cases[] = {
      {{0, 0, 1920, 1080}, {0, 0}, {0, 0}},                // no notch
      {{88, 0, 1832, 1080}, {-88, 0}, {44, 0}},            // a notch on the left
      {{88, 40, 1744, 1040}, {-176, -40}, {0, 20}},        // both sides and the bottom
  };
  for (const Case& c : cases) {
    // The area must be set before the component is added, since no frame runs before the results
    // are read.
    eng::Screen::SetSafeArea(c.safe);
    auto* rt = PanelLayout::Stretch(canvasGO()->transform(), "Safe");
    rt->gameObject()->AddComponent<SafeAreaFromFullScreenSetter>();
    EXPECT_EQ(rt->sizeDelta(), c.sizeDelta);
    EXPECT_EQ(rt->anchoredPosition(), c.position);
  }
}

}  // namespace
}  // namespace game::test

#include "engine/core/type_registry.h"

namespace game::test {
namespace {

TEST(ScreenTypesTest, AreRegisteredAndCloneSafely) {
  eng::World world;
  for (const char* name : {"GUIManager", "BaseCanvas", "RidingCanvas", "MainCanvasHelper", "SafeAreaFromFullScreenSetter",
                           "TextLocalization", "TextLocalizationWithParams", "TextLocalizationProjectDefined",
                           "BasePopupPanel", "GarageBottomPanel", "EarnedRewardPanel", "NotEnoughMoneyPanel",
                           "FreeMoneyPanel", "ReconnectPanel", "SubscriptionInfoPanelV2", "ChestLootGUIItem", "BlueprintGUIItem",
                           "StorePurchaseDialogPanel", "AdCardPanel"}) {
    const eng::ComponentType* t = eng::TypeRegistry::Find(name);
    // Fatal on purpose: the next line dereferences the type. An empty string from the clone check
    // means no problem was found.
    ASSERT_NE(t, nullptr) << name << " is not registered";
    EXPECT_EQ(eng::CheckCloneSafety(world, *t), "") << name;
  }
}

}  // namespace
}  // namespace game::test
