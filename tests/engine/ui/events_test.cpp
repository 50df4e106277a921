#include "engine/ui/event_system.h"

#include <string>
#include <vector>

#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_test_driver.h"
#include "tests/engine/ui/ui_fixture.h"

namespace eng::testing {
namespace {

/// Records the pointer events it gets.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IScrollHandler {
 public:
  // Entries stay in arrival order, so a test can compare the whole sequence and not just which
  // events came.
  std::vector<std::string> log;
  void OnPointerDown(PointerEventData&) override { log.push_back("down"); }
  void OnPointerUp(PointerEventData&) override { log.push_back("up"); }
  void OnPointerClick(PointerEventData&) override { log.push_back("click"); }
  void OnBeginDrag(PointerEventData&) override { log.push_back("begin"); }
  void OnDrag(PointerEventData&) override { log.push_back("drag"); }
  void OnEndDrag(PointerEventData&) override { log.push_back("end"); }
  // Logs the vertical delta cut to an int, so a scroll of 2 reads "scroll 2".
  void OnScroll(PointerEventData& e) override { log.push_back("scroll " + std::to_string(int(e.scrollDelta.y))); }
};

/// Counts clicks of a button through a persistent listener (bound like a template's).
class ClickCounter : public Component {
 public:
  // Instantiate copies this value along with the component, so a clone of a clicked object starts
  // with its source's count.
  int clicks = 0;
  void Count() { ++clicks; }
};

// The helpers are public because the set-up lambdas in the case table call them through an
// EventsTest&, which protected access from the derived test class would not allow.
class EventsTest : public UiTest {
 public:
  // Each call makes a new driver on the same world, so whatever must last between two calls, such
  // as a held pointer, has to live in the world.
  UiTestDriver ui() { return UiTestDriver(*world_); }

  Image* Panel(Transform* parent, const std::string& name, Vector2 pos, Vector2 size, Color c = Color::white) {
    RectTransform* rt = Box(parent, name, {0, 0}, {0, 0}, {0, 0}, pos, size);
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->SetColor(c);
    return img;
  }
  // The listener keeps the raw `clicks` pointer, so the counter must outlive the last click the
  // button can get. Buttons are 100 x 40 with `pos` as their bottom-left corner, which the click
  // points in the tests rely on.
  Button* MakeButton(Transform* parent, const std::string& name, Vector2 pos, int* clicks) {
    Image* img = Panel(parent, name, pos, {100, 40});
    auto* b = img->gameObject()->AddComponent<Button>();
    b->onClick.AddListener(HandlerKey::Of("count"), [clicks] { ++*clicks; });
    return b;
  }
};

TEST_F(EventsTest, LaterSiblingsAndHigherSortOrdersAreOnTopForDrawingAndHits) {
  Canvas* canvas = MakeCanvas();
  int a = 0, b = 0;
  Button* first = MakeButton(canvas->transform(), "first", {50, 50}, &a);
  MakeButton(canvas->transform(), "second", {70, 60}, &b);  // overlaps the first
  // The first button covers (50, 50) to (150, 90) and the second (70, 60) to (170, 100), so this
  // point is inside both and only their order decides.
  ui().ClickAt({80, 70});
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  // Moving the first button to the end of the siblings puts it on top, so the same click now goes
  // to it.
  first->transform()->SetAsLastSibling();
  ui().ClickAt({80, 70});
  EXPECT_EQ(a, 1);
  // The last drawn quad is the top-most sibling's.
  ui().Step();
  const UiDrawList& dl = world_->GetSystem<UiSystem>()->drawList();
  ASSERT_EQ(dl.quadCount(), 2u);
  // A quad takes four vertices, so index 4 opens the second and last quad. Its x of 50 is the left
  // edge of `first`, where `second` would give 70.
  EXPECT_EQ(dl.vertices()[4].position.x, 50);
  // A canvas of a higher sort order covers both, whatever its creation order.
  Canvas* top = MakeCanvas("Top", 5);
  int c = 0;
  MakeButton(top->transform(), "cover", {0, 0}, &c);
  Canvas* low = MakeCanvas("Low", -5);
  int d = 0;
  MakeButton(low->transform(), "under", {60, 40}, &d);
  ui().ClickAt({70, 30});
  EXPECT_EQ(c, 1);
  EXPECT_EQ(d, 0);
}

TEST_F(EventsTest, InactiveNonInteractableAndCoveredControlsTakeNoClick) {
  struct Case {
    const char* name;
    // A plain function pointer, which only lambdas without captures convert to; the fixture,
    // canvas and button therefore come in as arguments.
    void (*setUp)(EventsTest&, Canvas*, Button*);
    int clicks;
  };
  // The covers are added after the button, so they lie above it. An alpha of 0 hides a cover but
  // still blocks the click, while blocksRaycasts = false lets it through. The last case shows that
  // a button is hit through its graphic: with the image no longer a target, nothing receives the
  // click.
  const Case cases[] = {
      {"plain", [](EventsTest&, Canvas*, Button*) {}, 1},
      {"object inactive", [](EventsTest&, Canvas*, Button* b) { b->gameObject()->SetActive(false); }, 0},
      {"button not interactable", [](EventsTest&, Canvas*, Button* b) { b->SetInteractable(false); }, 0},
      {"group not interactable", [](EventsTest&, Canvas* c, Button*) {
         c->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
       }, 0},
      {"invisible blocking overlay above", [](EventsTest& t, Canvas* c, Button*) {
         Image* cover = t.Panel(c->transform(), "cover", {0, 0}, {400, 200});
         cover->gameObject()->AddComponent<CanvasGroup>()->alpha = 0;
       }, 0},
      {"overlay that lets rays through", [](EventsTest& t, Canvas* c, Button*) {
         Image* cover = t.Panel(c->transform(), "cover", {0, 0}, {400, 200});
         cover->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
       }, 1},
      {"button's graphic not a target", [](EventsTest&, Canvas*, Button* b) {
         b->GetComponent<Image>()->raycastTarget = false;
       }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas* canvas = MakeCanvas();
    int clicks = 0;
    Button* b = MakeButton(canvas->transform(), "ok", {100, 80}, &clicks);
    c.setUp(*this, canvas, b);
    // The centre of the button, which spans (100, 80) to (200, 120); the 400 x 200 covers include
    // it too.
    ui().ClickAt({150, 100});
    EXPECT_EQ(clicks, c.clicks);
    // Destroyed at once, so this case's controls cannot take the next case's click, and before
    // `clicks`, which the button's listener points to, goes out of scope.
    world_->DestroyImmediate(canvas->gameObject());
  }
}

TEST_F(EventsTest, DragsBeginPastTheThresholdAndTakeThePressFromButtonsBelow) {
  Canvas* canvas = MakeCanvas();
  Image* list = Panel(canvas->transform(), "list", {0, 0}, {400, 200});
  // The recorder sits on the button's parent, so a drag that starts on the button can reach it
  // only by going up the hierarchy.
  auto* rec = list->gameObject()->AddComponent<Recorder>();
  int clicks = 0;
  Button* b = MakeButton(list->transform(), "row", {100, 80}, &clicks);
  (void)b;
  // Under the threshold: the button keeps the press and is clicked; the list sees no drag.
  ui().Drag({150, 100}, {155, 100}, 3);
  EXPECT_EQ(clicks, 1);
  // The recorder handles down, up and click as well, so an empty log also shows that the button
  // kept these events from its parent.
  EXPECT_TRUE(rec->log.empty());
  // Past it: the list drags (begin, drags, end) and the button gets no click.
  ui().Drag({150, 100}, {150, 160}, 4);
  EXPECT_EQ(clicks, 1);
  // Fatal on purpose: front() and back() below are undefined on an empty vector.
  ASSERT_GE(rec->log.size(), 3u);
  // The log opens with "begin" and not "down", because the press itself had gone to the button.
  EXPECT_EQ(rec->log.front(), "begin");
  EXPECT_EQ(rec->log.back(), "end");
  EXPECT_GE(std::count(rec->log.begin(), rec->log.end(), "drag"), 3);
  // On the list itself: down, up and click, then the wheel.
  rec->log.clear();
  // This point is on the list but outside the button, so the list is now the one pressed and gets
  // the whole click.
  ui().ClickAt({20, 20});
  ui().Scroll({20, 20}, 2);
  EXPECT_EQ(rec->log, (std::vector<std::string>{"down", "up", "click", "scroll 2"}));
}

TEST_F(EventsTest, TwoTouchesDriveTwoControlsAndOneControlTakesOnePointer) {
  Canvas* canvas = MakeCanvas();
  int left = 0, right = 0;
  MakeButton(canvas->transform(), "left", {20, 80}, &left);
  MakeButton(canvas->transform(), "right", {280, 80}, &right);
  InputState& in = world_->input();
  // The first argument is the pointer's id, which tells the fingers apart: 0 holds the left button
  // and 1 the right one.
  in.PushPointer(0, PointerPhase::Down, {70, 100});
  in.PushPointer(1, PointerPhase::Down, {330, 100});
  ui().Step();
  in.PushPointer(2, PointerPhase::Down, {60, 95});  // a second finger on the held left button
  // The step between down and up makes the second finger's press and release fall into different
  // frames.
  ui().Step();
  in.PushPointer(2, PointerPhase::Up, {60, 95});
  in.PushPointer(1, PointerPhase::Up, {330, 100});
  ui().Step(2);
  // Finger 2 went down and up on the left button, yet that is no click, as finger 0 already holds
  // it. The right button's own finger is not affected.
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, 1);
  in.PushPointer(0, PointerPhase::Up, {70, 100});
  ui().Step(2);
  // Only the release of finger 0, which pressed the left button first, completes its click.
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 1);
}

TEST_F(EventsTest, ClonedCellsKeepTheirPersistentListenersBoundToTheClone) {
  world_->RegisterTemplate("GUI/Cells/Row", [this] {
    GameObject* root = world_->CreateGameObject<RectTransform>("Row");
    auto* counter = root->AddComponent<ClickCounter>();
    Rt(root)->SetAnchors({0, 0}, {0, 0});
    Rt(root)->SetPivot({0, 0});
    Rt(root)->SetSizeDelta({100, 40});
    root->AddComponent<Image>();
    auto* b = root->AddComponent<Button>();
    // Binds to this counter object, which belongs to the template. Each clone must have the target
    // replaced by its own counter, or clicks on a clone would be counted on the template.
    b->onClick.AddPersistentListener(counter, "Count", &ClickCounter::Count);
    return root;
  });
  Canvas* canvas = MakeCanvas();
  GameObject* a = world_->Instantiate(world_->GetTemplate("GUI/Cells/Row"), canvas->transform());
  GameObject* b = world_->Instantiate(world_->GetTemplate("GUI/Cells/Row"), canvas->transform());
  // Both clones start at the origin with the same size; moving this one 200 to the right keeps
  // them from overlapping.
  Rt(b)->SetAnchoredPosition({200, 0});
  int runtime = 0;
  b->GetComponent<Button>()->onClick.AddListener(HandlerKey::Of("runtime"), [&] { ++runtime; });
  ui().Click(b);
  // The two clones come from one template, so a count here would mean that they share a listener
  // target.
  EXPECT_EQ(a->GetComponent<ClickCounter>()->clicks, 0);
  EXPECT_EQ(b->GetComponent<ClickCounter>()->clicks, 1);
  EXPECT_EQ(runtime, 1);
  // A clone of the clone copies the persistent listener only.
  GameObject* c = world_->Instantiate(b, canvas->transform());
  // Placed 100 above its source, so that the click on `c` cannot meet `b`.
  Rt(c)->SetAnchoredPosition({200, 100});
  c->GetComponent<ClickCounter>()->clicks = 0;  // the copy kept the source's count
  ui().Click(c);
  EXPECT_EQ(c->GetComponent<ClickCounter>()->clicks, 1);
  EXPECT_EQ(b->GetComponent<ClickCounter>()->clicks, 1);
  // Still 1 after the click on `c`: the listener added at run time stayed with `b` and was not
  // copied.
  EXPECT_EQ(runtime, 1);
}

TEST_F(EventsTest, AWidgetDestroyedThisFrameCountsUntilTheFrameEnds) {
  class DestroyOnUpdate : public Component {
   public:
    GameObject* victim = nullptr;
    void Update() override {
      if (victim) World::current().Destroy(victim);
      // Cleared after the request, so later updates neither destroy the object again nor use a
      // pointer to one that is gone.
      victim = nullptr;
    }
  };
  Canvas* canvas = MakeCanvas();
  Panel(canvas->transform(), "a", {0, 0}, {50, 50});
  Image* b = Panel(canvas->transform(), "b", {60, 0}, {50, 50});
  // The component sits on the canvas and not on the victim, so it lives on after the destruction.
  canvas->gameObject()->AddComponent<DestroyOnUpdate>()->victim = b->gameObject();
  ui().Step();  // destroyed in Update, still drawn in this frame's pass
  EXPECT_EQ(world_->GetSystem<UiSystem>()->drawList().quadCount(), 2u);
  ui().Step();
  EXPECT_EQ(world_->GetSystem<UiSystem>()->drawList().quadCount(), 1u);
  // The destroyed panel has left the hierarchy as well as the draw list; only "a" remains.
  EXPECT_EQ(canvas->transform()->childCount(), 1);
}

TEST_F(EventsTest, KeyboardMovesTheSelectionAndSubmits) {
  Canvas* canvas = MakeCanvas();
  int a = 0, b = 0, c = 0;
  // "a" is at the top left, "b" to its right and "c" right below "a". Tab follows the order of
  // creation here, while the arrow keys go by position.
  MakeButton(canvas->transform(), "a", {10, 150}, &a);
  MakeButton(canvas->transform(), "b", {150, 150}, &b);
  MakeButton(canvas->transform(), "c", {10, 10}, &c);
  EventSystem& es = world_->GetSystem<UiSystem>()->eventSystem();
  ui().PressKey("tab");
  ASSERT_NE(es.currentSelected(), nullptr);
  EXPECT_EQ(es.currentSelected()->name(), "a");
  ui().PressKey("right");
  EXPECT_EQ(es.currentSelected()->name(), "b");
  ui().PressKey("tab");
  EXPECT_EQ(es.currentSelected()->name(), "c");
  // Both other buttons are higher than "c"; the one straight above it wins over the one up and to
  // the right.
  ui().PressKey("up");
  EXPECT_EQ(es.currentSelected()->name(), "a");
  ui().PressKey("return");
  EXPECT_EQ(a, 1);
  // The return key clicks the selected button only, although the selection had been on the other
  // two before.
  EXPECT_EQ(b + c, 0);
  // The back key stays the game's "Cancel" button.
  world_->input().PushButton("Cancel", true);
  ui().Step();
  // The button press is still visible to game code after the UI has run its frame, so the event
  // system does not use it up.
  EXPECT_TRUE(world_->input().GetButtonDown("Cancel"));
}

TEST_F(EventsTest, AWideControlRightBelowComesBeforeASmallOneFurtherOffInLine) {
  Canvas* canvas = MakeCanvas();
  int a = 0, row = 0, far = 0;
  MakeButton(canvas->transform(), "a", {10, 150}, &a);
  Button* wide = MakeButton(canvas->transform(), "row", {0, 100}, &row);  // under "a", its centre off to the right
  Rt(wide)->SetSizeDelta({390, 30});
  MakeButton(canvas->transform(), "far", {10, 10}, &far);  // straight under "a", further down
  EventSystem& es = world_->GetSystem<UiSystem>()->eventSystem();
  es.SetSelected(canvas->transform()->GetChild(0)->gameObject());
  ui().PressKey("down");
  ASSERT_NE(es.currentSelected(), nullptr);
  EXPECT_EQ(es.currentSelected()->name(), "row");
  ui().PressKey("down");
  ASSERT_NE(es.currentSelected(), nullptr);
  EXPECT_EQ(es.currentSelected()->name(), "far");
}

TEST_F(EventsTest, KeysSkipControlsCoveredByAScreenAbove) {
  Canvas* canvas = MakeCanvas();
  int a = 0, b = 0, top = 0;
  MakeButton(canvas->transform(), "a", {10, 150}, &a);
  MakeButton(canvas->transform(), "b", {150, 150}, &b);
  EventSystem& es = world_->GetSystem<UiSystem>()->eventSystem();
  ui().PressKey("tab");
  ASSERT_NE(es.currentSelected(), nullptr);
  EXPECT_EQ(es.currentSelected()->name(), "a");
  // A screen comes up over both, with one button of its own over "b"'s place.
  Image* cover = Panel(canvas->transform(), "cover", {0, 0}, {400, 300}, Color(0, 0, 0, 0.5f));
  // A child of the cover, so it is drawn above it and can be reached, while "b" at the same place
  // cannot.
  MakeButton(cover->transform(), "ok", {150, 150}, &top);
  ui().PressKey("return");  // "a" is covered: it lost the selection and takes no submit
  EXPECT_EQ(a, 0);
  EXPECT_EQ(es.currentSelected(), nullptr);
  // With one reachable control, Tab has to come back to it each time. Three presses would be
  // enough to land on "a" or "b" if covered controls were still in the cycle.
  for (int i = 0; i < 3; ++i) {
    ui().PressKey("tab");
    ASSERT_NE(es.currentSelected(), nullptr);
    EXPECT_EQ(es.currentSelected()->name(), "ok");
  }
  ui().PressKey("return");
  EXPECT_EQ(top, 1);
  EXPECT_EQ(a + b, 0);
  // Gone again: the controls below are reachable.
  cover->gameObject()->SetActive(false);
  // Hiding the cover hides its child "ok" too, so this Tab starts again at the first control.
  ui().PressKey("tab");
  ASSERT_NE(es.currentSelected(), nullptr);
  EXPECT_EQ(es.currentSelected()->name(), "a");
}

TEST_F(EventsTest, AControlScrolledOutOfSightKeepsTheSelectionAndComesBackAtTheNextKey) {
  struct Case {
    const char* name;
    const char* key;
    bool covered;          // a screen came up over the list meanwhile
    const char* selected;  // after the key ("": none)
    float position;        // the list's after the key (1: the top)
    int clicks;            // of the scrolled-out row
  };
  const Case cases[] = {
      {"a direction brings it back and moves on", "down", false, "row1", 1, 0},
      {"Enter brings it back and presses it", "return", false, "row0", 1, 1},
      {"covered by a screen: the selection goes, the list stays", "return", true, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas* canvas = MakeCanvas();
    // A 100-tall masked view at the top of the screen over a column of five 40-tall rows, and a
    // button under the view.
    RectTransform* view = Box(canvas->transform(), "view", {0, 0}, {0, 0}, {0, 0}, {10, 90}, {200, 100});
    view->gameObject()->AddComponent<Image>();
    view->gameObject()->AddComponent<RectMask>();
    RectTransform* content = Box(view, "content", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 200});
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->content = content;
    int rowClicks[5] = {}, below = 0;
    for (int i = 0; i < 5; ++i) {
      Button* row = MakeButton(content, "row" + std::to_string(i), {0, 0}, &rowClicks[i]);
      Rt(row)->SetAnchors({0, 1}, {0, 1});
      Rt(row)->SetPivot({0, 1});
      Rt(row)->SetAnchoredPosition({0, -40.0f * float(i)});
    }
    MakeButton(canvas->transform(), "below", {10, 10}, &below);
    int top = 0;
    Step();
    EventSystem& es = world_->GetSystem<UiSystem>()->eventSystem();
    es.SetSelected(content->GetChild(0)->gameObject());
    scroll->SetVerticalNormalizedPosition(0);  // the list moved on by itself: row0 is out of sight
    if (c.covered) {
      Image* cover = Panel(canvas->transform(), "cover", {0, 0}, {400, 200}, Color(0, 0, 0, 0.5f));
      MakeButton(cover->transform(), "ok", {250, 10}, &top);
    }
    ui().PressKey(c.key);
    EXPECT_EQ(es.currentSelected() ? es.currentSelected()->name() : "", c.selected);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), c.position, 1e-3);
    EXPECT_EQ(rowClicks[0], c.clicks);
    EXPECT_EQ(below + top, 0);
    Destroy(canvas->gameObject());
    Step();
  }
}

TEST_F(EventsTest, InputFieldsTakeTypedTextAndPasswordsNeverReachTheScreen) {
  struct Case {
    ContentType type;
    // Counted in characters; 0 means no limit, as the first case keeps all of "hello".
    int limit;
    const char* typed;
    const char* value;
    // The label's text, which differs from the stored value only for the masked types, with one
    // star for each character.
    const char* shown;
  };
  // Typed characters are filtered one by one against the text so far. In "-12a3-" the first minus
  // is kept, the letter and the later minus are dropped, giving "-123". The name case drops
  // leading and doubled spaces and a second apostrophe, and starts each word with a capital. The
  // e-mail case drops the repeated dot, the second @ and the space.
  const Case cases[] = {
      {ContentType::Standard, 0, "hello", "hello", "hello"},
      {ContentType::Standard, 3, "hello", "hel", "hel"},
      {ContentType::IntegerNumber, 0, "-12a3-", "-123", "-123"},
      {ContentType::Password, 0, "s3cret", "s3cret", "******"},
      {ContentType::DecimalNumber, 0, "-1.5.2,x", "-1.52", "-1.52"},
      {ContentType::Alphanumeric, 0, "ab c-9Z!", "abc9Z", "abc9Z"},
      {ContentType::Name, 0, "  john  o'neil''x", "John O'neil'x", "John O'neil'x"},
      {ContentType::EmailAddress, 0, "a..b@@c d.e", "a.b@cd.e", "a.b@cd.e"},
      {ContentType::Pin, 0, "12-3a4", "1234", "****"},
      {ContentType::Standard, 4, "h\xc3\xa9llo", "h\xc3\xa9ll", "h\xc3\xa9ll"},  // code points, not bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Canvas* canvas = MakeCanvas();
    Image* box = Panel(canvas->transform(), "field", {50, 50}, {200, 40});
    auto* label = Box(box->transform(), "text", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0})
                      ->gameObject()->AddComponent<Text>();
    // The label fills the field and lies above it, so as a target it would be hit in place of the
    // field's own image.
    label->raycastTarget = false;
    auto* field = box->gameObject()->AddComponent<InputField>();
    field->textComponent = label;
    field->contentType = c.type;
    field->characterLimit = c.limit;
    // The listener holds a reference to this vector, so it is declared outside the callback and
    // outlives the field, which goes with the canvas at the end of the loop body.
    std::vector<std::string> ended;
    field->onEndEdit.AddListener(HandlerKey::Of("end"), [&](std::string v) { ended.push_back(v); });
    // The click gives the field the focus, without which the typed text would have nowhere to go.
    ui().Click(box->gameObject());
    ui().Type(c.typed);
    ui().PressKey("return");
    EXPECT_EQ(field->text(), c.value);
    EXPECT_EQ(label->text(), c.shown);
    // Exactly one call, with the real value: for a password the listener gets "s3cret" and not the
    // stars.
    EXPECT_EQ(ended, std::vector<std::string>{c.value});
    // What is drawn comes from the shown text only.
    EXPECT_EQ(ui().TextOf(label->gameObject()), c.shown);
    world_->DestroyImmediate(canvas->gameObject());
  }
}

}  // namespace
}  // namespace eng::testing
