/*
 * Builds small canvases in code, steps the world, and checks where layout groups, a size fitter, a
 * slider, a toggle group and a scroll view end up. Layout is read only after a Step, while slider,
 * toggle and scroll values set from code are checked straight after the call. Pointer and key
 * input goes through UiTestDriver, so those checks cover the route from event to component. Within
 * a test, later expectations often build on the state the earlier ones left behind, so their order
 * matters.
 */
#include "engine/ui/layout.h"

#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_test_driver.h"
#include "tests/engine/ui/ui_fixture.h"

namespace eng::testing {
namespace {

class LayoutTest : public UiTest {};

TEST_F(LayoutTest, GroupsSizeAndPlaceTheirChildren) {
  // One group set-up and the boxes it must give. In "row, expanded" the inner width is 300 - 20 =
  // 280; less two gaps of 5 and the preferred 40 + 60 + 40, 130 is left, so each child gains
  // 43.33. When only the second flexes, it takes the whole 130 and becomes 190 wide. Heights fill
  // the inner 80 only when expanding; otherwise children hang from the top, so a height of 20
  // gives y = 100 - 10 - 20 = 70.
  struct Case {
    const char* name;
    bool vertical, control, expand;
    float flexOfSecond;  // < 0: none
    // Expected boxes of the three children: x, y (bottom-left, canvas units), width, height.
    Rect a, b, c;
  };
  // A 300 × 100 group at the canvas origin, padding 10, spacing 5; children prefer 40 × 20, the
  // second 60 × 30.
  const Case cases[] = {
      {"row, preferred sizes", false, true, false, -1, {10, 70, 40, 20}, {55, 60, 60, 30}, {120, 70, 40, 20}},
      {"row, expanded", false, true, true, -1, {10, 10, 83.3333f, 80}, {98.3333f, 10, 103.3333f, 80}, {206.6667f, 10, 83.3333f, 80}},
      {"row, only the second flexes", false, true, false, 1, {10, 70, 40, 20}, {55, 60, 190, 30}, {250, 70, 40, 20}},
      {"column, preferred sizes", true, true, false, -1, {10, 70, 40, 20}, {10, 35, 60, 30}, {10, 10, 40, 20}},
      {"row, sizes kept", false, false, false, -1, {10, 80, 10, 10}, {25, 80, 10, 10}, {40, 80, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas* canvas = MakeCanvas();
    // With anchors, pivot and position all at zero, the group's corner is the canvas origin, so
    // the expected boxes can be compared with worldRect directly.
    RectTransform* g = Box(canvas->transform(), "group", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {300, 100});
    LayoutGroup* group = c.vertical ? static_cast<LayoutGroup*>(g->gameObject()->AddComponent<VerticalLayoutGroup>())
                                    : g->gameObject()->AddComponent<HorizontalLayoutGroup>();
    group->padding = {10, 10, 10, 10};
    group->spacing = 5;
    group->childControlWidth = group->childControlHeight = c.control;
    group->childForceExpandWidth = group->childForceExpandHeight = c.expand;
    RectTransform* kids[3];
    for (int i = 0; i < 3; ++i) {
      // The children start centred and 10 × 10, so a right position can only come from the group.
      // The "sizes kept" case expects that 10 × 10 to survive, although a LayoutElement asks for
      // more.
      kids[i] = Box(g, "child" + std::to_string(i), {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {10, 10});
      auto* le = kids[i]->gameObject()->AddComponent<LayoutElement>();
      le->preferredWidth = i == 1 ? 60 : 40;
      le->preferredHeight = i == 1 ? 30 : 20;
      // A negative value leaves flexibleWidth untouched instead of writing it, so those cases run
      // with the element's default.
      if (i == 1 && c.flexOfSecond >= 0) le->flexibleWidth = c.flexOfSecond;
    }
    // An inactive child takes no room.
    Box(g, "hidden", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {50, 50})->gameObject()->SetActive(false);
    Step();
    const Rect* want[3] = {&c.a, &c.b, &c.c};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      Rect r = kids[i]->worldRect();
      // x and width get the looser tolerance because the expanded case expects thirds rounded to
      // four decimals.
      EXPECT_NEAR(r.x, want[i]->x, 1e-2);
      EXPECT_NEAR(r.y, want[i]->y, 1e-3);
      EXPECT_NEAR(r.width, want[i]->width, 1e-2);
      EXPECT_NEAR(r.height, want[i]->height, 1e-3);
    }
    world_->DestroyImmediate(canvas->gameObject());
  }
}

TEST_F(LayoutTest, AFitterGrowsAColumnWithItsRows) {
  Canvas* canvas = MakeCanvas();
  RectTransform* list = Box(canvas->transform(), "list", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 0});
  auto* column = list->gameObject()->AddComponent<VerticalLayoutGroup>();
  column->spacing = 2;
  column->childForceExpandHeight = false;
  list->gameObject()->AddComponent<ContentSizeFitter>();
  for (int rows = 1; rows <= 3; ++rows) {
    RectTransform* row = Box(list, "row", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    row->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 30;
    Step();
    // Each row adds its 30 and all but the first a gap of 2, giving 30, 62 and 94. The list starts
    // with no height, so all of it comes from the fitter.
    EXPECT_NEAR(list->rect().height, rows * 30 + (rows - 1) * 2, 1e-3);
    // The row was made 10 wide; the column stretches it to the list, which is anchored across the
    // full 400 of the canvas.
    EXPECT_NEAR(row->worldRect().width, 400, 1e-3);
  }
}

TEST_F(LayoutTest, ASliderSetSilentlyRaisesNothingAndFollowsThePointer) {
  Canvas* canvas = MakeCanvas();
  RectTransform* rt = Box(canvas->transform(), "volume", {0, 0}, {0, 0}, {0, 0}, {100, 80}, {200, 40});
  rt->gameObject()->AddComponent<Image>();
  auto* slider = rt->gameObject()->AddComponent<Slider>();
  slider->minValue = 0;
  slider->maxValue = 10;
  slider->wholeNumbers = true;
  std::vector<float> seen;
  slider->onValueChanged.AddListener(HandlerKey::Of("seen"), [&](float v) { seen.push_back(v); });
  // 7.4 is rounded to 7 because wholeNumbers is set, and the listener stays silent.
  slider->SetValueWithoutNotify(7.4f);
  EXPECT_EQ(slider->value(), 7);
  EXPECT_TRUE(seen.empty());
  slider->SetValue(7);  // no change, no notice
  EXPECT_TRUE(seen.empty());
  // 42 is clamped to maxValue, and the notice carries the clamped 10 rather than the number asked
  // for.
  slider->SetValue(42);
  EXPECT_EQ(seen, std::vector<float>{10});
  UiTestDriver ui(*world_);
  ui.Drag({110, 100}, {250, 100}, 4);  // 5 % then 75 % along
  ASSERT_FALSE(seen.empty());
  // seen[0] is the 10 from SetValue(42), so seen[1] comes from the start of the drag: 10 of 200
  // pixels is 0.5 on the range, which rounds up to 1.
  EXPECT_EQ(seen[1], 1);
  // The drag ends 150 of 200 pixels along, which is 7.5 and rounds to 8. The key presses below
  // start from this value.
  EXPECT_EQ(slider->value(), 8);
  // Selected, the left and right arrows step it by a tenth of the range (1 here) up to its ends;
  // up and down leave it alone.
  world_->GetSystem<UiSystem>()->eventSystem().SetSelected(slider->gameObject());
  // The presses run in order on one slider, so each value depends on the one before: 8, 9, 10,
  // held at 10, back to 9, and still 9 after "up".
  struct Key {
    const char* key;
    float value;
  } keys[] = {{"right", 9}, {"right", 10}, {"right", 10}, {"left", 9}, {"up", 9}};
  for (const Key& k : keys) {
    ui.PressKey(k.key);
    EXPECT_EQ(slider->value(), k.value) << k.key;
  }
}

TEST_F(LayoutTest, AToggleGroupKeepsOneTabOn) {
  Canvas* canvas = MakeCanvas();
  auto* group = canvas->gameObject()->AddComponent<ToggleGroup>();
  Toggle* tabs[3];
  std::vector<std::string> notices;
  for (int i = 0; i < 3; ++i) {
    RectTransform* rt = Box(canvas->transform(), "tab" + std::to_string(i), {0, 0}, {0, 0}, {0, 0}, {i * 100.0f, 0}, {90, 40});
    rt->gameObject()->AddComponent<Image>();
    tabs[i] = rt->gameObject()->AddComponent<Toggle>();
    tabs[i]->SetGroup(group);
    // i is captured by value because the handlers run after the loop has ended; notices is shared
    // by reference so that it records the order across all three tabs.
    tabs[i]->onValueChanged.AddListener(HandlerKey::Of("n"), [&notices, i](bool on) {
      notices.push_back(std::to_string(i) + (on ? " on" : " off"));
    });
  }
  tabs[0]->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(notices.empty());
  UiTestDriver ui(*world_);
  ui.Click(tabs[2]->gameObject());
  // The tab losing its place reports before the one taking it, and each reports once. Listeners
  // that keep a current tab rely on hearing both.
  EXPECT_EQ(notices, (std::vector<std::string>{"0 off", "2 on"}));
  ui.Click(tabs[2]->gameObject());  // the tab that is on stays on
  EXPECT_TRUE(tabs[2]->isOn());
  EXPECT_FALSE(tabs[0]->isOn() || tabs[1]->isOn());
  // Only with this flag may a click on the lit tab leave the group with none on.
  group->allowSwitchOff = true;
  ui.Click(tabs[2]->gameObject());
  EXPECT_FALSE(tabs[2]->isOn());
}

TEST_F(LayoutTest, AScrollViewClampsItsContentAndReportsNormalisedPositions) {
  Canvas* canvas = MakeCanvas();
  RectTransform* view = Box(canvas->transform(), "view", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {200, 100});
  view->gameObject()->AddComponent<Image>();
  RectTransform* content = Box(view, "content", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 300});  // 300 tall
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  scroll->content = content;
  Step();
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4);  // the top shows
  struct Case {
    // The content is 300 tall in a view of 100, so it can travel 200 and y = (1 - position) × 200:
    // position 1 is the top at y = 0, and 0.5 gives y = 100. Requests outside 0..1 are clamped, so
    // -3 acts as 0.
    float set, position, contentY;  // contentY: anchored y after clamping
  };
  const Case cases[] = {{0, 0, 200}, {0.5f, 0.5f, 100}, {1, 1, 0}, {-3, 0, 200}, {7, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    scroll->SetVerticalNormalizedPosition(c.set);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), c.position, 1e-4);
    EXPECT_NEAR(content->anchoredPosition().y, c.contentY, 1e-3);
  }
  // Dragging up past the end stops at the bottom; the wheel scrolls back.
  UiTestDriver ui(*world_);
  ui.Drag({200, 60}, {200, 140}, 4);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.6f, 1e-3);  // 80 of 200 units down
  // This drag starts from the 80 units already scrolled; 130 more would make 210, so it is held at
  // 200, the end.
  ui.Drag({200, 60}, {200, 190}, 4);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4);
  ui.Scroll({200, 100}, 1);  // one wheel step up: back towards the top
  EXPECT_NEAR(content->anchoredPosition().y, 180, 1e-3);
  // Content shorter than the view stays at the top whatever position is asked for.
  content->SetSizeDelta({0, 60});
  for (float set : {0.0f, 0.5f, 1.0f}) {
    scroll->SetVerticalNormalizedPosition(set);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3) << set;
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4) << set;
  }
}

}  // namespace
}  // namespace eng::testing
