// Grid and aspect-ratio layout, and the scroll view's scrollbars, elasticity and inertia, driven
// through the event system.
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/ui_test_driver.h"
#include "tests/engine/ui/ui_fixture.h"

namespace eng::testing {
namespace {

class ScrollTest : public UiTest {
 protected:
  // A 200 × 100 view at (100, 50) over a 300-tall content column.
  void MakeView() {
    Canvas* canvas = MakeCanvas();
    view_ = Box(canvas->transform(), "view", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {200, 100});
    view_->gameObject()->AddComponent<Image>();
    content_ = Box(view_, "content", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 300});
    scroll_ = view_->gameObject()->AddComponent<ScrollRect>();
    scroll_->content = content_;
  }
  RectTransform* view_ = nullptr;
  RectTransform* content_ = nullptr;
  ScrollRect* scroll_ = nullptr;
};

TEST_F(ScrollTest, AGridPlacesCellsByItsConstraint) {
  struct Case {
    const char* name;
    GridConstraint constraint;
    int count;
    float width;          // of the group
    Vector2 fifth;        // top-left of the fifth cell, relative to the group's top-left
    Vector2 preferred;    // the group's preferred size
  };
  // Cells 40 × 30, 10 apart across and 5 down, padding 4 all round, 7 children.
  const Case cases[] = {
      {"flexible: three columns fit in 150", GridConstraint::Flexible, 0, 150, {54, -39}, {148, 108}},
      {"flexible: one column when too narrow", GridConstraint::Flexible, 0, 20, {4, -144}, {48, 248}},
      {"two columns", GridConstraint::FixedColumnCount, 2, 150, {4, -74}, {98, 143}},
      {"two rows", GridConstraint::FixedRowCount, 2, 150, {4, -39}, {198, 73}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas* canvas = MakeCanvas();
    RectTransform* g = Box(canvas->transform(), "grid", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {c.width, 300});
    auto* grid = g->gameObject()->AddComponent<GridLayoutGroup>();
    grid->cellSize = {40, 30};
    grid->cellSpacing = {10, 5};
    grid->padding = {4, 4, 4, 4};
    grid->constraint = c.constraint;
    grid->constraintCount = c.count;
    RectTransform* kids[7];
    for (int i = 0; i < 7; ++i) kids[i] = Box(g, "cell", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {1, 1});
    Step();
    Rect r = kids[4]->worldRect();
    EXPECT_NEAR(r.x, c.fifth.x, 1e-3);
    EXPECT_NEAR(r.y + r.height - 200, c.fifth.y, 1e-3);  // the canvas top is at y = 200
    EXPECT_NEAR(r.width, 40, 1e-3);
    EXPECT_NEAR(r.height, 30, 1e-3);
    EXPECT_V2(grid->PreferredSize(), c.preferred.x, c.preferred.y);
    world_->DestroyImmediate(canvas->gameObject());
  }
}

TEST_F(ScrollTest, AnAspectFitterKeepsTheRatio) {
  struct Case {
    AspectMode mode;
    float ratio;
    Rect want;  // in the 400 × 200 canvas; the box starts 100 × 50 at (10, 10)
  };
  const Case cases[] = {
      {AspectMode::WidthControlsHeight, 2.5f, {10, 10, 100, 40}},
      {AspectMode::HeightControlsWidth, 3, {10, 10, 150, 50}},
      {AspectMode::FitInParent, 1, {100, 0, 200, 200}},
      {AspectMode::EnvelopeParent, 1, {0, -100, 400, 400}},
      {AspectMode::FitInParent, 4, {0, 50, 400, 100}},
      {AspectMode::FitInParent, 0, {10, 10, 100, 50}},  // no ratio: left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode) * 100 + c.ratio);
    Canvas* canvas = MakeCanvas();
    RectTransform* rt = Box(canvas->transform(), "photo", {0, 0}, {0, 0}, {0, 0}, {10, 10}, {100, 50});
    auto* f = rt->gameObject()->AddComponent<AspectRatioFitter>();
    f->aspectMode = c.mode;
    f->aspectRatio = c.ratio;
    Step();
    Rect r = rt->worldRect();
    EXPECT_NEAR(r.x, c.want.x, 1e-3);
    EXPECT_NEAR(r.y, c.want.y, 1e-3);
    EXPECT_NEAR(r.width, c.want.width, 1e-3);
    EXPECT_NEAR(r.height, c.want.height, 1e-3);
    world_->DestroyImmediate(canvas->gameObject());
  }
}

TEST_F(ScrollTest, AScrollbarAndItsScrollViewFollowEachOther) {
  MakeView();
  // A vertical bar right of the view: 20 wide, 100 tall, its handle filling across.
  RectTransform* bar = Box(view_->parent(), "bar", {0, 0}, {0, 0}, {0, 0}, {300, 50}, {20, 100});
  bar->gameObject()->AddComponent<Image>();
  RectTransform* handle = Box(bar, "handle", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  handle->gameObject()->AddComponent<Image>();
  auto* sb = bar->gameObject()->AddComponent<Scrollbar>();
  sb->handleRect = handle;
  scroll_->verticalScrollbar = sb;
  std::vector<float> heard;
  sb->onValueChanged.AddListener(HandlerKey::Of("heard"), [&](float v) { heard.push_back(v); });
  Step(2);
  EXPECT_NEAR(sb->size(), 100.0f / 300, 1e-4);
  EXPECT_NEAR(sb->value(), 1, 1e-4);
  EXPECT_NEAR(handle->worldRect().height, 100.0f / 3, 1e-2);
  EXPECT_TRUE(heard.empty());  // following the content raises nothing

  UiTestDriver ui(*world_);
  ui.Scroll({200, 100}, -2);  // 40 units down
  Step();
  EXPECT_NEAR(sb->value(), 0.8f, 1e-4);
  EXPECT_NEAR(handle->worldRect().y, 50 + 0.8f * (200.0f / 3), 1e-2);

  // Dragging the handle to the bottom of the track scrolls to the end; a press on the track
  // jumps the handle's middle there.
  Vector2 grab = ui.ScreenCenter(handle->gameObject());
  ui.Drag(grab, {grab.x, grab.y - 200}, 4);
  Step();
  EXPECT_NEAR(sb->value(), 0, 1e-4);
  EXPECT_NEAR(scroll_->verticalNormalizedPosition(), 0, 1e-4);
  ASSERT_FALSE(heard.empty());
  ui.ClickAt({310, 145});  // 95 % up the track
  Step();
  EXPECT_NEAR(sb->value(), 1, 1e-4);
  EXPECT_NEAR(content_->anchoredPosition().y, 0, 1e-3);
}

TEST_F(ScrollTest, ScrollToShowMovesTheContentTheLeastWayThatShowsABox) {
  struct Case {
    const char* name;
    float start;       // vertical position before (1: the top)
    float top, height;  // the box in the content, from its top
    bool moves;
    float after;
  };
  // The content scrolls 200 units (300 in a 100-tall view).
  const Case cases[] = {
      {"already shown", 1, 10, 40, false, 1},
      {"below: its bottom at the view's bottom", 1, 150, 40, true, 0.55f},
      {"above: its top at the view's top", 0, 20, 40, true, 0.9f},
      {"taller than the view: its top", 1, 100, 150, true, 0.5f},
      {"past the end: clamped", 0.5f, 280, 40, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeView();
    RectTransform* box = Box(content_, "box", {0, 1}, {0, 1}, {0, 1}, {0, -c.top}, {50, c.height});
    Step();
    scroll_->SetVerticalNormalizedPosition(c.start);
    EXPECT_EQ(scroll_->ScrollToShow(*box), c.moves);
    EXPECT_NEAR(scroll_->verticalNormalizedPosition(), c.after, 1e-4);
    EXPECT_NEAR(scroll_->horizontalNormalizedPosition(), 0, 1e-4) << "a vertical view stays put across";
  }
}

TEST_F(ScrollTest, ElasticAndInertialMovement) {
  struct Case {
    const char* name;
    MovementType type;
    bool inertia;
    Vector2 from, to;      // the drag, screen pixels
    float duringDrag;      // content anchored y right after the drag (< 0: not checked)
  };
  const Case cases[] = {
      // Pulled 60 down past the top: shows less than that, then springs back to 0.
      {"elastic pull past the top", MovementType::Elastic, false, {200, 140}, {200, 80}, -1},
      // A quick flick up keeps moving after release and stops at the bottom end.
      {"inertial flick", MovementType::Clamped, true, {200, 60}, {200, 140}, 80},
      {"no inertia", MovementType::Clamped, false, {200, 60}, {200, 140}, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeView();
    scroll_->movementType = c.type;
    scroll_->inertia = c.inertia;
    Step();
    UiTestDriver ui(*world_);
    ui.Drag(c.from, c.to, 2);
    float after = content_->anchoredPosition().y;
    if (c.duringDrag >= 0) {
      EXPECT_NEAR(after, c.duringDrag, 25);
    }
    if (c.type == MovementType::Elastic) {
      EXPECT_LT(after, -5);   // pulled past the top...
      EXPECT_GT(after, -60);  // ...by less than the pointer moved
    }
    Step(90);  // a second and a half
    float settled = content_->anchoredPosition().y;
    if (c.type == MovementType::Elastic) {
      EXPECT_NEAR(settled, 0, 1e-3);
    } else if (c.inertia) {
      EXPECT_GT(settled, after + 20);  // it carried on
      EXPECT_LE(settled, 200 + 1e-3);  // but not past the end
      EXPECT_EQ(scroll_->velocity().y, 0);
    } else {
      EXPECT_NEAR(settled, after, 1e-4);
    }
    world_->DestroyImmediate(view_->parent()->gameObject());
  }
}

TEST_F(ScrollTest, ADropdownOpensChoosesAndClosesThroughClicks) {
  Canvas* canvas = MakeCanvas();
  RectTransform* box = Box(canvas->transform(), "quality", {0, 0}, {0, 0}, {0, 0}, {100, 150}, {160, 30});
  box->gameObject()->AddComponent<Image>();
  RectTransform* caption = Box(box, "caption", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  auto* text = caption->gameObject()->AddComponent<Text>();
  text->raycastTarget = false;
  auto* dd = box->gameObject()->AddComponent<Dropdown>();
  dd->options = {"Low", "Medium", "High"};
  dd->captionText = text;
  dd->SetValueWithoutNotify(1);
  std::vector<int> chosen;
  dd->onValueChanged.AddListener(HandlerKey::Of("chosen"), [&](int v) { chosen.push_back(v); });
  EXPECT_EQ(text->text(), "Medium");
  dd->SetValueWithoutNotify(9);  // clamped to the last option
  EXPECT_EQ(dd->value(), 2);

  struct Case {
    const char* name;
    Vector2 second;  // where the second click lands, screen pixels (y up)
    int value;       // afterwards
  };
  // Rows 30 tall hang below the box (its bottom at y = 150): "Low" at 120..150, "Medium" below.
  const Case cases[] = {
      {"a row chooses", {150, 105}, 1},
      {"outside closes unchanged", {350, 20}, 1},
      {"another row", {150, 135}, 0},
  };
  UiTestDriver ui(*world_);
  std::vector<int> want;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int before = dd->value();
    ui.Click(box->gameObject());
    ASSERT_TRUE(dd->isExpanded());
    ASSERT_NE(ui.Find("Canvas/Dropdown List/Item 2"), nullptr);
    EXPECT_EQ(ui.TextOf(ui.Find("Canvas/Dropdown List/Item 0/Label")), "Low");
    ui.ClickAt(c.second);
    EXPECT_FALSE(dd->isExpanded());
    Step();
    EXPECT_EQ(ui.Find("Canvas/Dropdown List"), nullptr);
    EXPECT_EQ(dd->value(), c.value);
    EXPECT_EQ(text->text(), dd->options[std::size_t(c.value)]);
    if (c.value != before) want.push_back(c.value);
    EXPECT_EQ(chosen, want);
  }
}

}  // namespace
}  // namespace eng::testing
