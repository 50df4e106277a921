// The control layout editor over the garage: edit mode taking the controls off the car, drags
// held inside the screen per axis, pinch and wheel scaling in clamped half-even steps, and apply,
// close and reset with and without a stored layout; both sizes rendered.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/screen.h"
#include "engine/ui/rect_transform.h"
#include "game/core/settings_manager.h"
#include "game/core/try_catch_prefs.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/ride/edit_controls_panel.h"
#include "game/gui/ride/input_panel.h"
#include "game/gui/ride/ride_panel_templates.h"
#include "game/gui/ride/touch_controls.h"
#include "gui_test_kit.h"

namespace game {
namespace {

using eng::Vector2;

class EditControlsTest : public test::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    RegisterRidePanelTemplates(*world);
    LoadScreensScene<BaseCanvas>();
    DI::DependencyInjector::Resolve<SettingsManager>()->SetControlsType(ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS);
    Step();
  }
  EditControlsPanel* Open() {
    auto* editor = manager->Show<EditControlsPanel>();
    Step();
    return editor;
  }
  InputPanel* input() const { return manager->GetPanelFromInstances<InputPanel>(); }
  EditableControlItem* Item(const std::string& id) const {
    for (EditableControlItem* item : input()->gameObject()->GetComponentsInChildren<EditableControlItem>(true))
      if (item->itemId == id) return item;
    ADD_FAILURE() << "no control " << id;
    return nullptr;
  }
  static eng::RectTransform* Rect(EditableControlItem* item) { return static_cast<eng::RectTransform*>(item->transform()); }
  static Vector2 Centre(EditableControlItem* item) {
    const auto c = Rect(item)->GetWorldCorners();
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  }
  void Drag(EditableControlItem* item, Vector2 to) {
    eng::PointerEventData e;
    e.position = to;
    item->OnDrag(e);
  }
};

TEST_F(EditControlsTest, EditModeTakesEveryZoneAndWheelOffTheCarAndTheGarageEditorLeavesThePanelInactive) {
  ASSERT_EQ(input(), nullptr);
  Open();
  ASSERT_NE(input(), nullptr) << "opened from the garage, the editor makes the input panel";
  EXPECT_TRUE(input()->gameObject()->activeInHierarchy());
  EXPECT_TRUE(input()->isEditableModeOn());
  EXPECT_EQ(input()->transform()->GetSiblingIndex(), int(input()->transform()->parent()->childCount()) - 1);
  const auto zones = input()->gameObject()->GetComponentsInChildren<PointerEventsCatcher>(true);
  const auto wheels = input()->gameObject()->GetComponentsInChildren<SteeringWheelGUIController>(true);
  ASSERT_FALSE(zones.empty());
  ASSERT_FALSE(wheels.empty());  // in the hidden wheel layout
  for (auto* z : zones) EXPECT_FALSE(z->enabled()) << z->gameObject()->name();
  for (auto* w : wheels) EXPECT_FALSE(w->enabled());
  for (auto* item : input()->gameObject()->GetComponentsInChildren<EditableControlItem>(false))
    EXPECT_TRUE(item->isEditModeActive) << item->itemId;
  EXPECT_FALSE(Item("wheel")->isEditModeActive) << "a hidden layout is not edited";

  PressBack();
  EXPECT_FALSE(manager->IsActive<EditControlsPanel>());
  EXPECT_FALSE(input()->gameObject()->activeSelf());
  EXPECT_FALSE(input()->isEditableModeOn());
  for (auto* z : zones) EXPECT_TRUE(z->enabled()) << z->gameObject()->name();
  for (auto* w : wheels) EXPECT_TRUE(w->enabled());
}

TEST_F(EditControlsTest, AnActiveInputPanelStaysActiveAtItsPlaceAfterTheEditor) {
  InputPanel* panel = manager->Show<InputPanel>();
  manager->Show<EditControlsPanel>();  // drawn after the input panel
  manager->GetPanelFromInstances<EditControlsPanel>()->Hide();
  const int place = panel->transform()->GetSiblingIndex();
  Open();
  EXPECT_EQ(panel->transform()->GetSiblingIndex(), int(panel->transform()->parent()->childCount()) - 1);
  ClickNamed(manager->GetPanelFromInstances<EditControlsPanel>()->gameObject(), "CloseButton");
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  EXPECT_EQ(panel->transform()->GetSiblingIndex(), place);
}

TEST_F(EditControlsTest, ADragFollowsThePointerOnEachAxisThatKeepsTheControlOnTheScreen) {
  Open();
  EditableControlItem* steer = Item("steer_left");  // 210 x 240, pivot at its bottom left, at (50, 50)
  struct Case {
    const char* what;
    Vector2 to, expected;
  };
  const Case cases[] = {
      {"inside", {600, 400}, {600, 400}},
      {"past the right edge", {1800, 400}, {50, 400}},
      {"past the left edge", {-20, 300}, {50, 300}},
      {"past the top edge", {700, 900}, {700, 50}},
      {"past the bottom edge", {700, -5}, {700, 50}},
      {"past a corner", {-20, 1000}, {50, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    steer->ResetPosition();
    Drag(steer, c.to);
    EXPECT_NEAR(steer->transform()->position().x, c.expected.x, 0.01f);
    EXPECT_NEAR(steer->transform()->position().y, c.expected.y, 0.01f);
    EXPECT_EQ(steer->transform()->position().z, 0.0f);
  }
  // Outside edit mode a drag moves nothing.
  steer->ResetPosition();
  steer->isEditModeActive = false;
  Drag(steer, {600, 400});
  EXPECT_NEAR(steer->transform()->position().x, 50, 0.01f);
}

TEST_F(EditControlsTest, ScalesClampToHalfAndOneAndAHalfAndSnapHalvesToTheEvenStep) {
  struct Case {
    float in, out;
  };
  for (const Case& c : {Case{1.57f, 1.5f}, Case{0.47f, 0.5f}, Case{0.875f, 0.9f}, Case{0.925f, 0.9f}, Case{0.975f, 1.0f},
                        Case{1.025f, 1.0f}, Case{0.625f, 0.6f}, Case{1.23f, 1.25f}, Case{1.0f, 1.0f}})
    EXPECT_FLOAT_EQ(EditableControlItem::ClampAndSnapScale(c.in), c.out) << c.in;
}

TEST_F(EditControlsTest, APinchWithAFingerOnEachOfTwoControlsScalesBoth) {
  Open();
  EditableControlItem* brake = Item("arrows_brake");
  EditableControlItem* steer = Item("steer_left");
  const Vector2 a = Centre(steer), b = Centre(brake);
  eng::InputState& in = world->input();
  in.PushPointer(0, eng::PointerPhase::Down, a);
  in.PushPointer(1, eng::PointerPhase::Down, b);
  Step();
  EXPECT_EQ(steer->activePointers(), 1);
  EXPECT_EQ(brake->activePointers(), 1);
  EXPECT_TRUE(steer->outlineEffect->enabled()) << "a held control shows its outline";
  // The fingers spread 10 pixels: 1 + 0.015 x 10 = 1.15.
  in.PushPointer(0, eng::PointerPhase::Move, a - Vector2(5, 0));
  in.PushPointer(1, eng::PointerPhase::Move, b + Vector2(5, 0));
  Step();
  EXPECT_FLOAT_EQ(steer->transform()->localScale().x, 1.15f);
  EXPECT_FLOAT_EQ(brake->transform()->localScale().y, 1.15f);
  EXPECT_FLOAT_EQ(brake->transform()->localScale().z, 1.0f);
  in.PushPointer(0, eng::PointerPhase::Up, a - Vector2(5, 0));
  in.PushPointer(1, eng::PointerPhase::Up, b + Vector2(5, 0));
  Step(2);
  EXPECT_EQ(steer->activePointers(), 0);
  EXPECT_FALSE(steer->outlineEffect->enabled());
}

TEST_F(EditControlsTest, TheWheelScalesAHeldControlInThePinchsSteps) {
  Open();
  EditableControlItem* brake = Item("arrows_brake");
  const Vector2 at = Centre(brake);
  ui().Scroll(at, 1);
  EXPECT_FLOAT_EQ(brake->transform()->localScale().x, 1.0f) << "not held: the wheel does nothing";
  eng::InputState& in = world->input();
  in.SetMousePosition(at);
  in.SetMouseButton(0, true);
  Step();
  ASSERT_EQ(brake->activePointers(), 1);
  ui().Scroll(at, 2);
  EXPECT_FLOAT_EQ(brake->transform()->localScale().x, 1.1f);
  for (int i = 0; i < 12; ++i) ui().Scroll(at, -1);
  EXPECT_FLOAT_EQ(brake->transform()->localScale().x, 0.5f);
  in.SetMouseButton(0, false);
  Step();
  EXPECT_EQ(brake->activePointers(), 0);
}

TEST_F(EditControlsTest, ApplyStoresTheVisibleLayoutCloseAndResetPutTheTemplatesBack) {
  EditControlsPanel* editor = Open();
  EditableControlItem* steer = Item("steer_left");
  const Vector2 template_ = Rect(steer)->anchoredPosition();
  // Close without stored keys: the template's layout, nothing stored.
  Drag(steer, {600, 400});
  ClickNamed(editor->gameObject(), "CloseButton");
  EXPECT_EQ(Rect(steer)->anchoredPosition(), template_);
  EXPECT_FALSE(TryCatchPrefs::HasKey(steer->GetPosXPrefsKey()));

  // Apply stores the visible layout's controls only, under their three keys.
  editor = Open();
  Drag(steer, {600, 400});
  steer->transform()->SetLocalScale({1.2f, 1.2f, 1});
  ClickNamed(editor->gameObject(), "ApplyButton");
  EXPECT_FALSE(manager->IsActive<EditControlsPanel>());
  EXPECT_FLOAT_EQ(TryCatchPrefs::GetFloat("control_item_steer_leftposX"), 600);
  EXPECT_FLOAT_EQ(TryCatchPrefs::GetFloat("control_item_steer_leftposY"), 400);
  EXPECT_FLOAT_EQ(TryCatchPrefs::GetFloat("control_item_steer_leftscale"), 1.2f);
  EXPECT_TRUE(TryCatchPrefs::HasKey("control_item_arrows_brakeposX"));
  EXPECT_FALSE(TryCatchPrefs::HasKey("control_item_wheelposX")) << "the hidden wheel layout keeps its own";
  EXPECT_FALSE(TryCatchPrefs::HasKey("control_item_wheel_brakeposX"));

  // Stored keys: a close puts the template's layout on the live controls, and the stored one
  // returns the next time they are enabled.
  editor = Open();
  EXPECT_EQ(Rect(steer)->anchoredPosition(), Vector2(600, 400));
  Drag(steer, {900, 300});
  PressBack();
  EXPECT_EQ(Rect(steer)->anchoredPosition(), template_);
  manager->Show<InputPanel>();
  Step();
  EXPECT_EQ(Rect(steer)->anchoredPosition(), Vector2(600, 400));
  EXPECT_FLOAT_EQ(steer->transform()->localScale().x, 1.2f);

  // Reset stores the template's layout and the editor stays.
  editor = Open();
  ClickNamed(editor->gameObject(), "ResetButton");
  EXPECT_TRUE(manager->IsActive<EditControlsPanel>());
  EXPECT_EQ(Rect(steer)->anchoredPosition(), template_);
  EXPECT_FLOAT_EQ(TryCatchPrefs::GetFloat("control_item_steer_leftposX"), template_.x);
  EXPECT_FLOAT_EQ(TryCatchPrefs::GetFloat("control_item_steer_leftscale"), 1.0f);
  EXPECT_TRUE(input()->gameObject()->activeSelf());
  ClickNamed(editor->gameObject(), "CloseButton");
  EXPECT_TRUE(input()->gameObject()->activeSelf()) << "it was shown before this editing";
}

TEST_F(EditControlsTest, TheEditorIsLaidOutAtBothSizesWithEveryKeyInTheTable) {
  EditControlsPanel* editor = Open();
  Drag(Item("steer_left"), {400, 300});
  EXPECT_TRUE(test::AllTextKeysInEnglishTable(editor->gameObject()));
  CaptureScreens("EditControlsPanel");
}

}  // namespace
}  // namespace game
