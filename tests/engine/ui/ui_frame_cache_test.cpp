// The interface pass keeps what it found in each canvas tree (graphics, masks, groups, effects,
// selectables, layout members, shaped glyphs, measured texts) from frame to frame. Each case
// changes a running screen and holds the next frames to what the pass draws and hits once
// everything kept is thrown away (the scene's shape count moved on), and, where the screen does not
// depend on its past (a box keeps the size a layout last gave it), to what a pass that never saw
// the screen draws for it in a fresh world. A kept list that misses a change shows as a difference.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/hierarchy_version.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/effects.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/mask.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

namespace eng::testing {
namespace {

/// The objects a case changes.
struct RowsScreen {
  Canvas* canvas = nullptr;
  RectTransform* listA = nullptr;  // vertical group of three rows (an image and a label each)
  RectTransform* listB = nullptr;  // horizontal group of an image and a text sized by its words
  Transform* plain = nullptr;      // a plain transform under the canvas
  std::vector<GameObject*> rows;
  Text* label = nullptr;           // the first row's label
  Text* laid = nullptr;            // the text in listB
  Image* hidden = nullptr;         // a disabled image in the second row
  RectTransform* mask = nullptr;   // a masking panel whose child reaches past it
  Button* button = nullptr;        // in the third row
};

/// What a frame of the pass gave: every vertex, index and batch, and what a click would hit. (Glyphs'
/// atlas coordinates are left out: the shared atlas places glyphs in the order they were first met.)
struct FrameResult {
  std::vector<UiVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<std::string> batches;  // first index, count, clip
  std::vector<std::string> hits;     // hit graphics' object names, top-most first
  std::vector<std::string> selectables;
};

class UiFrameCacheTest : public UiTest {
 protected:
  RowsScreen Build() {
    RowsScreen s;
    s.canvas = MakeCanvas();
    s.listA = Box(s.canvas->transform(), "listA", {0, 0}, {0, 0}, {0, 0}, {10, 10}, {200, 150});
    auto* va = s.listA->gameObject()->AddComponent<VerticalLayoutGroup>();
    va->spacing = 4;
    va->childForceExpandHeight = false;
    for (int i = 0; i < 3; ++i) {
      GameObject* row = world_->CreateGameObject<RectTransform>("row" + std::to_string(i), s.listA);
      row->AddComponent<LayoutElement>()->preferredHeight = 30;
      row->AddComponent<Image>()->SetColor(Color(0.2f * float(i + 1), 0.3f, 0.4f, 1));
      GameObject* l = world_->CreateGameObject<RectTransform>("label" + std::to_string(i), row->transform());
      Rt(l)->Stretch();
      auto* t = l->AddComponent<Text>();
      t->SetText("Row " + std::to_string(i) + " <color=#ffcc00>12</color>");
      t->fontSize = 14;
      t->raycastTarget = false;
      if (i == 0) s.label = t;
      if (i == 1) {
        GameObject* h = world_->CreateGameObject<RectTransform>("hidden", row->transform());
        Rt(h)->SetSizeDelta({20, 20});
        s.hidden = h->AddComponent<Image>();
        s.hidden->SetColor(Color::red);
        s.hidden->SetEnabled(false);
      }
      if (i == 2) s.button = row->AddComponent<Button>();
      s.rows.push_back(row);
    }
    s.listB = Box(s.canvas->transform(), "listB", {0, 0}, {0, 0}, {0, 0}, {220, 10}, {170, 40});
    s.listB->gameObject()->AddComponent<HorizontalLayoutGroup>()->spacing = 2;
    GameObject* b0 = world_->CreateGameObject<RectTransform>("b0", s.listB);
    b0->AddComponent<LayoutElement>()->preferredWidth = 50;
    b0->AddComponent<Image>()->SetColor(Color::green);
    GameObject* b1 = world_->CreateGameObject<RectTransform>("b1", s.listB);
    s.laid = b1->AddComponent<Text>();
    s.laid->SetText("Laid");
    s.laid->fontSize = 12;
    s.plain = world_->CreateGameObject("plain", s.canvas->transform())->transform();
    s.mask = Box(s.canvas->transform(), "mask", {0, 0}, {0, 0}, {0, 0}, {220, 100}, {100, 60});
    s.mask->gameObject()->AddComponent<Image>()->SetColor(Color::blue);
    s.mask->gameObject()->AddComponent<Mask>();
    RectTransform* inside = Box(s.mask, "masked", {0, 0}, {0, 0}, {0, 0}, {50, 20}, {120, 80});
    inside->gameObject()->AddComponent<Image>()->SetColor(Color::white);
    return s;
  }

  void NewWorld() {
    world_.reset();
    Services::ResetAll();
    world_ = std::make_unique<World>();
    Screen::SetSize(400, 200);
    Screen::SetSafeArea(Rect(0, 0, 400, 200));
  }

  FrameResult Result() {
    UiSystem& ui = UiSystem::ForWorld(*world_);
    FrameResult r;
    r.vertices = ui.drawList().vertices();
    r.indices = ui.drawList().indices();
    for (const UiBatch& b : ui.drawList().batches()) {
      std::string clip = b.clip ? std::to_string(b.clip->x) + "," + std::to_string(b.clip->y) + "," +
                                      std::to_string(b.clip->width) + "," + std::to_string(b.clip->height)
                                : "none";
      r.batches.push_back(std::to_string(b.firstIndex) + "+" + std::to_string(b.indexCount) + " " + clip);
    }
    std::vector<UiHit> hits;
    std::vector<Selectable*> selectables;
    ui.GatherTargets(hits, selectables);
    for (const UiHit& h : hits) r.hits.push_back(h.graphic->gameObject()->name());
    for (Selectable* s : selectables) r.selectables.push_back(s->gameObject()->name());
    return r;
  }

  /// The screen built, run, changed and run again; compared with the frame after everything kept
  /// was dropped, and with `freshWorld`, with the screen built and changed before its first frame
  /// in a fresh world (glyphs' atlas coordinates aside: the shared atlas places glyphs in the order
  /// they were first met).
  void ExpectSameAsFresh(const std::function<void(RowsScreen&, World&)>& change, bool freshWorld) {
    NewWorld();
    RowsScreen kept = Build();
    Step(2);
    const FrameResult before = Result();
    change(kept, *world_);
    Step(2);
    const FrameResult after = Result();
    HierarchyVersion::Bump();
    Step(2);
    const FrameResult rebuilt = Result();
    EXPECT_FALSE(SamePlaces(before.vertices, rebuilt.vertices) && before.hits == rebuilt.hits &&
                 before.selectables == rebuilt.selectables && before.batches == rebuilt.batches)
        << "the change shows nowhere, so this case tests nothing";
    ExpectSame(after, rebuilt, true);
    if (!freshWorld) return;
    NewWorld();
    RowsScreen fresh = Build();
    change(fresh, *world_);
    Step(2);
    ExpectSame(after, Result(), false);
  }

  static bool SamePlaces(const std::vector<UiVertex>& a, const std::vector<UiVertex>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].position.x != b[i].position.x || a[i].position.y != b[i].position.y || !(a[i].color == b[i].color))
        return false;
    return true;
  }

  static void ExpectSame(const FrameResult& got, const FrameResult& want, bool uvs) {
    ASSERT_EQ(got.vertices.size(), want.vertices.size());
    for (std::size_t i = 0; i < want.vertices.size(); ++i) {
      SCOPED_TRACE("vertex " + std::to_string(i));
      EXPECT_EQ(got.vertices[i].position.x, want.vertices[i].position.x);
      EXPECT_EQ(got.vertices[i].position.y, want.vertices[i].position.y);
      EXPECT_EQ(got.vertices[i].color, want.vertices[i].color);
      if (uvs) {
        EXPECT_EQ(got.vertices[i].uv.x, want.vertices[i].uv.x);
        EXPECT_EQ(got.vertices[i].uv.y, want.vertices[i].uv.y);
      }
      if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(got.indices, want.indices);
    EXPECT_EQ(got.batches, want.batches);
    EXPECT_EQ(got.hits, want.hits);
    EXPECT_EQ(got.selectables, want.selectables);
  }
};

TEST_F(UiFrameCacheTest, ARunningScreenDrawsAndHitsWhatAFreshPassDoesAfterEachChange) {
  struct Case {
    const char* name;
    std::function<void(RowsScreen&, World&)> change;
    bool freshWorld = true;  // false: the screen keeps a box a layout placed before the change
  };
  const Case cases[] = {
      {"a text changed", [](RowsScreen& s, World&) { s.label->SetText("Changed <b>text</b> here"); }},
      {"fewer characters visible", [](RowsScreen& s, World&) { s.label->visibleCharacters = 3; }},
      {"a text's colour changed", [](RowsScreen& s, World&) { s.label->SetColor(Color(0.5f, 1, 0.5f, 1)); }},
      {"a laid text changed", [](RowsScreen& s, World&) { s.laid->SetText("Laid out longer"); }},
      {"a laid text's size changed", [](RowsScreen& s, World&) { s.laid->fontSize = 20; }},
      {"a child added",
       [](RowsScreen& s, World& w) {
         GameObject* row = w.CreateGameObject<RectTransform>("added", s.listA);
         row->AddComponent<LayoutElement>()->preferredHeight = 20;
         row->AddComponent<Image>()->SetColor(Color::magenta);
       }},
      {"a child destroyed at the frame's end", [](RowsScreen& s, World& w) { w.Destroy(s.rows[1]); }},
      {"a child destroyed at once", [](RowsScreen& s, World& w) { w.DestroyImmediate(s.rows[1]); }},
      {"a graphic destroyed at once",
       [](RowsScreen& s, World& w) { w.DestroyImmediate(s.rows[0]->GetComponent<Image>()); }},
      {"a graphic enabled", [](RowsScreen& s, World&) { s.hidden->SetEnabled(true); }},
      {"a graphic disabled", [](RowsScreen& s, World&) { s.rows[0]->GetComponent<Image>()->SetEnabled(false); }},
      {"a row deactivated", [](RowsScreen& s, World&) { s.rows[2]->SetActive(false); }},
      {"a selectable disabled", [](RowsScreen& s, World&) { s.button->SetEnabled(false); }},
      {"a graphic no longer hit", [](RowsScreen& s, World&) { s.rows[1]->GetComponent<Image>()->raycastTarget = false; }},
      {"a mask resized", [](RowsScreen& s, World&) { s.mask->SetSizeDelta({70, 30}); }},
      {"a mask disabled", [](RowsScreen& s, World&) { s.mask->gameObject()->GetComponent<Mask>()->SetEnabled(false); }},
      {"a mask's graphic hidden",
       [](RowsScreen& s, World&) { s.mask->gameObject()->GetComponent<Mask>()->showMaskGraphic = false; }},
      {"a mask added", [](RowsScreen& s, World&) { s.listA->gameObject()->AddComponent<RectMask>(); }},
      {"a layout member moved to another group",
       [](RowsScreen& s, World&) { s.rows[0]->transform()->SetParent(s.listB, false); }, false},
      {"a layout member moved under a plain transform",
       [](RowsScreen& s, World&) { s.rows[1]->transform()->SetParent(s.plain, false); }, false},
      {"rows re-ordered", [](RowsScreen& s, World&) { s.rows[2]->transform()->SetAsFirstSibling(); }},
      {"a layout element added",
       [](RowsScreen& s, World&) { s.laid->gameObject()->AddComponent<LayoutElement>()->preferredWidth = 90; }},
      {"a layout element's size changed",
       [](RowsScreen& s, World&) { s.rows[1]->GetComponent<LayoutElement>()->preferredHeight = 45; }},
      {"a layout member ignored",
       [](RowsScreen& s, World&) { s.rows[0]->GetComponent<LayoutElement>()->ignoreLayout = true; }, false},
      {"a layout group disabled, its rows moved",
       [](RowsScreen& s, World&) {
         s.listA->gameObject()->GetComponent<VerticalLayoutGroup>()->SetEnabled(false);
         s.listA->SetAnchoredPosition({0, 0});
       },
       false},
      {"a group added", [](RowsScreen& s, World&) { s.rows[1]->AddComponent<CanvasGroup>()->alpha = 0.5f; }},
      {"a group's alpha and blocking",
       [](RowsScreen& s, World&) {
         auto* g = s.listA->gameObject()->AddComponent<CanvasGroup>();
         g->alpha = 0.25f;
         g->blocksRaycasts = false;
       }},
      {"an outline added", [](RowsScreen& s, World&) { s.label->gameObject()->AddComponent<Outline>(); }},
      {"a box moved", [](RowsScreen& s, World&) { s.listB->SetAnchoredPosition({230, 30}); }},
      {"a canvas scaled", [](RowsScreen& s, World&) { s.canvas->SetScaleFactor(1.5f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSameAsFresh(c.change, c.freshWorld);
  }
}
TEST_F(UiFrameCacheTest, TheSceneShapeCountGrowsWithEveryChangeOfShapeAndOnlyThen) {
  Canvas* canvas = MakeCanvas();
  RectTransform* a = Box(canvas->transform(), "a", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
  RectTransform* b = Box(canvas->transform(), "b", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
  Image* image = a->gameObject()->AddComponent<Image>();
  struct Case {
    const char* name;
    std::function<void()> change;
    bool grows;
  };
  const Case cases[] = {
      {"a component added", [&] { b->gameObject()->AddComponent<Image>(); }, true},
      {"a component disabled", [&] { image->SetEnabled(false); }, true},
      {"the same disabled again", [&] { image->SetEnabled(false); }, false},
      {"an object deactivated", [&] { b->gameObject()->SetActive(false); }, true},
      {"the same deactivated again", [&] { b->gameObject()->SetActive(false); }, false},
      {"a re-parent", [&] { b->SetParent(a, false); }, true},
      {"the same parent again", [&] { b->SetParent(a, false); }, false},
      {"a sibling order", [&] { b->SetParent(canvas->transform(), false), b->SetAsFirstSibling(); }, true},
      {"a clone", [&] { world_->Instantiate(a->gameObject(), canvas->transform(), false); }, true},
      {"a component destroyed", [&] { world_->DestroyImmediate(image); }, true},
      {"an object destroyed", [&] { world_->DestroyImmediate(b->gameObject()); }, true},
      {"a box, a colour and a text changed",
       [&] {
         a->SetSizeDelta({30, 30});
         a->gameObject()->AddComponent<Text>();  // (counted: an added component)
       },
       true},
      {"values only",
       [&] {
         a->SetAnchoredPosition({5, 5});
         a->gameObject()->GetComponent<Text>()->SetText("x");
         a->gameObject()->GetComponent<Text>()->SetColor(Color::red);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t before = HierarchyVersion::current();
    c.change();
    EXPECT_EQ(HierarchyVersion::current() > before, c.grows);
  }
}

}  // namespace
}  // namespace eng::testing

namespace eng::testing {
namespace {

TEST_F(UiFrameCacheTest, ABoxIsPlacedInEachNewParentWhateverItsKind) {
  Canvas* canvas = MakeCanvas();
  RectTransform* wide = Box(canvas->transform(), "wide", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 50});
  RectTransform* small = Box(canvas->transform(), "small", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {30, 20});
  Transform* plain = world_->CreateGameObject("plain", canvas->transform())->transform();
  RectTransform* box = Box(wide, "box", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-10, -10});
  struct Case {
    const char* name;
    Transform* parent;
    Vector2 size;  // a stretched box: the parent's size less 10 each way; a plain parent has none
  };
  const Case cases[] = {
      {"under a rect transform", wide, {90, 40}},
      {"under a plain transform", plain, {-10, -10}},
      {"under another rect transform", small, {20, 10}},
      {"back under the first", wide, {90, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box->SetParent(c.parent, false);
    Step();
    EXPECT_V2(box->rect().size(), c.size.x, c.size.y);
  }
  // A clone placed under another parent is placed in that one, not in its original's.
  GameObject* copy = world_->Instantiate(box->gameObject(), small, false);
  Step();
  EXPECT_V2(Rt(copy)->rect().size(), 20, 10);
}

}  // namespace
}  // namespace eng::testing

namespace eng::testing {
namespace {

TEST_F(UiFrameCacheTest, ClicksGoToTheTopBoxUnderThePointerAndABoxScaledToNothingTakesNone) {
  Canvas* canvas = MakeCanvas();
  RectTransform* under = Box(canvas->transform(), "under", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  under->gameObject()->AddComponent<Image>();
  RectTransform* over = Box(canvas->transform(), "over", {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {40, 40});
  over->gameObject()->AddComponent<Image>();
  RectTransform* tilted = Box(canvas->transform(), "tilted", {0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 100}, {40, 40});
  tilted->gameObject()->AddComponent<Image>();
  tilted->SetLocalRotation(Quaternion::Euler(Vector3(0, 60, 0)));  // drawn 20 px wide
  struct Case {
    const char* name;
    float scale;
    Vector2 point;
    const char* hit;
  };
  const Case cases[] = {
      {"inside the top box", 1, {110, 90}, "over"},
      {"on its lower-left edge", 1, {80, 80}, "over"},
      {"just past its right edge", 1, {120.5f, 100}, "under"},
      {"far from it", 1, {10, 10}, "under"},
      {"inside a box turned in depth", 1, {309, 100}, "tilted"},
      // An overlay box turned in depth is hit along its own depth axis: 40 units wide where the
      // screen's plane cuts it, wider than it is drawn.
      {"a box turned in depth, past its drawn width", 1, {330, 100}, "tilted"},
      {"beside a box turned in depth", 1, {345, 100}, "under"},
      {"at the pivot of a box scaled to nothing", 0, {100, 100}, "under"},
      {"away from a box scaled to nothing", 0, {10, 10}, "under"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    over->SetLocalScale(Vector3(c.scale, c.scale, 1));
    Step();
    std::vector<UiHit> hits;
    std::vector<Selectable*> selectables;
    UiSystem::ForWorld(*world_).GatherTargets(hits, selectables);
    GameObject* top = EventSystem::RaycastTop(hits, c.point);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->name(), c.hit);
  }
}

}  // namespace
}  // namespace eng::testing
