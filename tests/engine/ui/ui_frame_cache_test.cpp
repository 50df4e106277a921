// The interface pass keeps what it found in each canvas tree (graphics, masks, groups, effects,
// selectables, layout members, shaped glyphs) from frame to frame. Each case changes a running
// screen and holds the next frames to what a pass that never saw the screen before draws and hits
// for the same screen: a kept list that misses a change shows as a difference.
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
  RectTransform* listB = nullptr;  // horizontal group of one image
  Transform* plain = nullptr;      // a plain transform under the canvas
  std::vector<GameObject*> rows;
  Text* label = nullptr;           // the first row's label
  Image* hidden = nullptr;         // a disabled image in the second row
  RectTransform* mask = nullptr;   // a masking panel whose child reaches past it
  Button* button = nullptr;        // in the third row
};

/// What a frame of the pass gave: every vertex, index and batch, and what a click would hit.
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
    s.plain = world_->CreateGameObject("plain", s.canvas->transform())->transform();
    s.mask = Box(s.canvas->transform(), "mask", {0, 0}, {0, 0}, {0, 0}, {220, 100}, {100, 60});
    s.mask->gameObject()->AddComponent<Image>()->SetColor(Color::blue);
    s.mask->gameObject()->AddComponent<Mask>();
    RectTransform* inside = Box(s.mask, "masked", {0, 0}, {0, 0}, {0, 0}, {50, 20}, {120, 80});
    inside->gameObject()->AddComponent<Image>()->SetColor(Color::white);
    return s;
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

  /// The screen built, run, changed and run again; then built, changed before its first frame and
  /// run in a fresh world (a pass with nothing kept).
  void ExpectSameAsFresh(const std::function<void(RowsScreen&, World&)>& change) {
    RowsScreen kept = Build();
    Step(2);
    const FrameResult before = Result();
    change(kept, *world_);
    Step(2);
    const FrameResult after = Result();

    world_.reset();
    Services::ResetAll();
    world_ = std::make_unique<World>();
    RowsScreen fresh = Build();
    change(fresh, *world_);
    Step(2);
    const FrameResult expected = Result();

    EXPECT_FALSE(before.vertices == expected.vertices && before.hits == expected.hits &&
                 before.batches == expected.batches)
        << "the change shows nowhere, so this case tests nothing";
    ASSERT_EQ(after.vertices.size(), expected.vertices.size());
    for (std::size_t i = 0; i < expected.vertices.size(); ++i) {
      SCOPED_TRACE("vertex " + std::to_string(i));
      EXPECT_EQ(after.vertices[i].position.x, expected.vertices[i].position.x);
      EXPECT_EQ(after.vertices[i].position.y, expected.vertices[i].position.y);
      EXPECT_EQ(after.vertices[i].uv.x, expected.vertices[i].uv.x);
      EXPECT_EQ(after.vertices[i].uv.y, expected.vertices[i].uv.y);
      EXPECT_EQ(after.vertices[i].color, expected.vertices[i].color);
      if (HasFailure()) break;
    }
    EXPECT_EQ(after.indices, expected.indices);
    EXPECT_EQ(after.batches, expected.batches);
    EXPECT_EQ(after.hits, expected.hits);
    EXPECT_EQ(after.selectables, expected.selectables);
  }
};

TEST_F(UiFrameCacheTest, ARunningScreenDrawsAndHitsWhatAFreshPassDoesAfterEachChange) {
  struct Case {
    const char* name;
    std::function<void(RowsScreen&, World&)> change;
  };
  const Case cases[] = {
      {"a text changed", [](RowsScreen& s, World&) { s.label->SetText("Changed <b>text</b> here"); }},
      {"fewer characters visible", [](RowsScreen& s, World&) { s.label->visibleCharacters = 3; }},
      {"a text's colour changed", [](RowsScreen& s, World&) { s.label->SetColor(Color(0.5f, 1, 0.5f, 1)); }},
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
       [](RowsScreen& s, World&) { s.rows[0]->transform()->SetParent(s.listB, false); }},
      {"a layout member moved under a plain transform",
       [](RowsScreen& s, World&) { s.rows[1]->transform()->SetParent(s.plain, false); }},
      {"rows re-ordered", [](RowsScreen& s, World&) { s.rows[2]->transform()->SetAsFirstSibling(); }},
      {"a layout element added", [](RowsScreen& s, World&) { s.listB->GetChild(0)->gameObject()->AddComponent<LayoutElement>()->preferredWidth = 90; }},
      {"a layout element's size changed",
       [](RowsScreen& s, World&) { s.rows[1]->GetComponent<LayoutElement>()->preferredHeight = 45; }},
      {"a layout member ignored", [](RowsScreen& s, World&) { s.rows[0]->GetComponent<LayoutElement>()->ignoreLayout = true; }},
      {"a layout group disabled",
       [](RowsScreen& s, World&) { s.listA->gameObject()->GetComponent<VerticalLayoutGroup>()->SetEnabled(false); }},
      {"a group added", [](RowsScreen& s, World&) { s.rows[1]->AddComponent<CanvasGroup>()->alpha = 0.5f; }},
      {"a group's alpha changed",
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
    ExpectSameAsFresh(c.change);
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
