// Cell lists, two-button selectors and radio groups, driven through the event system.
#include <string>
#include <vector>

#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/gui_2buttons_selector.h"
#include "game/gui/framework/gui_list.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/framework/selectable_buttons_list.h"
#include "gui_test_kit.h"

namespace game::test {
namespace {

/// Records the order of its own calls: enabled before set up, placed after.
class IntCell : public ListableGUIItem<int> {
 public:
  std::vector<std::string> calls;
  void OnEnable() override { calls.push_back("enable"); }
  void SetupItem(const int& v) override {
    ListableGUIItem<int>::SetupItem(v);
    calls.push_back(std::string("setup ") + (transform()->parent() ? "placed" : "unplaced"));
  }
};

// The template cell lives inside the container itself, so child counts in these tests include it:
// one more than the number of cells.
class ListsTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    LoadScreensScene<BaseCanvas>();
    Step();
    content = PanelLayout::Box(canvasGO()->transform(), "Content", {0, 1}, {0, 1}, {0, 1}, {30, -40}, {600, 400});
    templ = PanelLayout::Box(content, "Cell", {0, 1}, {0, 1}, {0, 1}, {7, -9}, {120, 50});
    templ->gameObject()->AddComponent<IntCell>()->calls.clear();  // a clone copies the record
  }
  /// The data items of the container's live cell children, in sibling order.
  std::vector<int> SiblingData() const {
    // Cells marked for destruction stay children until the frame ends, so after a removal a Step
    // is needed before this agrees with the list. Children other than the template must carry an
    // IntCell.
    std::vector<int> out;
    for (int i = 0; i < content->childCount(); ++i) {
      eng::GameObject* go = content->GetChild(i)->gameObject();
      if (go == templ->gameObject()) continue;
      out.push_back(go->GetComponent<IntCell>()->dataItem());
    }
    return out;
  }
  std::vector<int> ListData() const {
    std::vector<int> out;
    // Follows the list's own order and reads through each reference, so call it only while all
    // listed cells are alive.
    for (auto& c : list.items) out.push_back(c->dataItem());
    return out;
  }
  eng::RectTransform* content = nullptr;
  eng::RectTransform* templ = nullptr;
  GUIList<int> list;
};

TEST_F(ListsTest, BuildsCellsInOrderAndRebuildsAfterTheFrame) {
  const std::vector<int> elements{5, 7, 9};
  list.Initialize(templ->gameObject(), content->gameObject(), &elements, false);
  EXPECT_FALSE(templ->gameObject()->activeSelf());
  EXPECT_EQ(ListData(), (std::vector<int>{5, 7, 9}));
  EXPECT_EQ(SiblingData(), (std::vector<int>{5, 7, 9}));
  auto* first = static_cast<IntCell*>(list.items[0].get());
  // The clone is enabled before it gets its data, and gets its data before it has a parent. A
  // cell's OnEnable therefore cannot rely on the data item, nor its SetupItem on the container.
  EXPECT_EQ(first->calls, (std::vector<std::string>{"enable", "setup unplaced"}));
  EXPECT_TRUE(first->gameObject()->activeSelf());
  auto* rt = static_cast<eng::RectTransform*>(first->transform());
  EXPECT_EQ(rt->anchoredPosition(), (eng::Vector2{7, -9}));  // the template's local layout is kept
  EXPECT_EQ(rt->sizeDelta(), (eng::Vector2{120, 50}));

  list.UpdateItems({1}, false);
  EXPECT_EQ(ListData(), (std::vector<int>{1}));
  // Three old cells, one new and the template make 5; after the Step the three are gone and 2
  // remain.
  EXPECT_EQ(content->childCount(), 5);  // the old cells go at the end of the frame
  Step();
  EXPECT_EQ(content->childCount(), 2);
  EXPECT_EQ(SiblingData(), (std::vector<int>{1}));
}

TEST_F(ListsTest, InitializeWithoutElementsOnlyStoresAndHides) {
  list.Initialize(templ->gameObject(), content->gameObject(), nullptr, false);
  EXPECT_EQ(list.itemTemplate(), templ->gameObject());
  EXPECT_EQ(list.itemsParent(), content->gameObject());
  EXPECT_FALSE(templ->gameObject()->activeSelf());
  EXPECT_TRUE(list.items.empty());
  EXPECT_EQ(content->childCount(), 1);
}

TEST_F(ListsTest, MoveAndRemoveFollowTheListAndSkipStrangers) {
  list.Initialize(templ->gameObject(), content->gameObject(), std::vector<int>{1, 2, 3, 4}, false);
  struct Case { int cell; int delta; std::vector<int> after; };
  // The rows run on one list, each starting from the last result, and targets outside the list are
  // clamped. Moving cell 3 of {2, 3, 1, 4} by -10 takes the 4 to index 0 and gives {4, 2, 3, 1};
  // moving cell 0 by 10 takes it back to the end.
  for (const Case& c : {Case{0, 2, {2, 3, 1, 4}}, Case{3, -10, {4, 2, 3, 1}}, Case{0, 10, {2, 3, 1, 4}}}) {
    list.MoveItem(list.items[c.cell].get(), c.delta);
    EXPECT_EQ(ListData(), c.after);
    // the sibling order follows the list: cells take indices 0..n-1, before the template
    std::vector<int> siblings;
    for (int i = 0; i < static_cast<int>(c.after.size()); ++i)
      siblings.push_back(content->GetChild(i)->gameObject()->GetComponent<IntCell>()->dataItem());
    EXPECT_EQ(siblings, c.after);
  }
  ListableGUIItem<int>* second = list.items[1].get();
  list.RemoveItem(second);
  EXPECT_EQ(ListData(), (std::vector<int>{2, 1, 4}));
  list.RemoveItem(second);  // already removed: nothing
  GUIList<int> other;
  // Uses the same template and container, so its cell is a sibling of this list's cells and only
  // membership in the list tells them apart.
  other.Initialize(templ->gameObject(), content->gameObject(), std::vector<int>{8}, false);
  list.RemoveItem(other.items[0].get());  // not in this list
  EXPECT_EQ(ListData(), (std::vector<int>{2, 1, 4}));
  Step();
  // Tested after the Step, since a destroyed cell goes away only when the frame ends.
  EXPECT_TRUE(other.items[0]);
  // a cell destroyed from outside is skipped by the clear
  eng::World::current().Destroy(list.items[0]->gameObject());
  // Lets the outside destruction finish, so the first entry is a dead reference when the clear
  // walks the list.
  Step();
  list.ClearAllItems();
  Step();
  EXPECT_TRUE(list.items.empty());
  EXPECT_EQ(SiblingData(), (std::vector<int>{8}));
}

TEST_F(ListsTest, ScrollResetMovesOnlyATopLeftAnchoredContainer) {
  struct Case { eng::Vector2 min, max; bool reset; };
  // The reset needs both anchor corners at (0, 1), compared with a small tolerance: 1.000001
  // passes as 1. A vertically stretched or a centred container keeps its position.
  for (const Case& c : {Case{{0, 1}, {0, 1}, true}, Case{{0, 1.000001f}, {0, 1}, true}, Case{{0, 0}, {0, 1}, false},
                        Case{{0.5f, 0.5f}, {0.5f, 0.5f}, false}}) {
    content->SetAnchors(c.min, c.max);
    content->SetAnchoredPosition({30, -40});
    list.Initialize(templ->gameObject(), content->gameObject(), std::vector<int>{1, 2}, true);
    EXPECT_EQ(content->anchoredPosition(), c.reset ? eng::Vector2(0, 0) : eng::Vector2(30, -40));
  }
}

class SelectorTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    LoadScreensScene<BaseCanvas>();
    Step();
    left = MakeButton("Left", -200);
    right = MakeButton("Right", 200);
  }
  eng::Button* MakeButton(const std::string& name, float x) {
    auto* rt = PanelLayout::Box(canvasGO()->transform(), name, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {x, 0}, {120, 120});
    PanelLayout::Fill(rt->gameObject(), eng::Color::white);
    return rt->gameObject()->AddComponent<eng::Button>();
  }
  void Init(bool circle) {
    // The fixed key identifies the handler: a second Init does not add another registration, so
    // one change of value is recorded once.
    selector.Initialize(left, right, &values, eng::Callback<int>(eng::HandlerKey::Of("rec"), [this](int v) { raised.push_back(v); }),
                        circle);
  }
  void Click(eng::Button* b) {
    ui().Click(b->gameObject());
    Step();
  }
  std::vector<int> values{2, 3, 4};
  std::vector<int> raised;
  GUI2ButtonsSelector<int> selector;
  eng::Button* left = nullptr;
  eng::Button* right = nullptr;
};

TEST_F(SelectorTest, WrapsWithCircleByClicks) {
  Init(true);
  Init(true);  // a second Initialize neither doubles the handler nor the click actions
  EXPECT_EQ(selector.currentValue(), 2);
  // 2 goes to 3, 3 to 4, then past the last value back to 2. The left click from index 0 wraps the
  // other way, to 4.
  for (int i = 0; i < 3; ++i) Click(right);
  EXPECT_EQ(raised, (std::vector<int>{3, 4, 2}));
  Click(left);
  EXPECT_EQ(selector.currentValue(), 4);
  EXPECT_EQ(raised.size(), 4u);
}

TEST_F(SelectorTest, StopsAtTheEndsWithoutCircle) {
  Init(false);
  // Already at the first value: without the circle the click changes nothing and so raises
  // nothing. The third right click below meets the same stop at 4.
  Click(left);
  EXPECT_TRUE(raised.empty());
  Click(right);
  Click(right);
  Click(right);
  EXPECT_EQ(raised, (std::vector<int>{3, 4}));
  EXPECT_EQ(selector.currentValue(), 4);
}

TEST_F(SelectorTest, TrySetCurrentValueRaisesOnlyOnARealChange) {
  Init(false);
  selector.TrySetCurrentValue(2);  // current
  selector.TrySetCurrentValue(9);  // missing
  EXPECT_TRUE(raised.empty());
  EXPECT_EQ(selector.currentValueIndex(), 0);
  selector.TrySetCurrentValue(4);
  EXPECT_EQ(raised, (std::vector<int>{4}));
  EXPECT_EQ(selector.currentValueIndex(), 2);
}

TEST_F(SelectorTest, EmptyAndShortListsStayInRange) {
  GUI2ButtonsSelector<int> empty;
  EXPECT_EQ(empty.currentValue(), 0);  // no values: the default
  std::vector<int> none;
  empty.SetCurrentValueIndex(3);
  // Null buttons and an empty handler are accepted. Circle is on, so the right click below would
  // have to wrap over a length of 0; it leaves the index alone instead.
  empty.Initialize(nullptr, nullptr, &none, {}, true);
  EXPECT_EQ(empty.currentValueIndex(), 3);  // an empty list keeps the index
  EXPECT_EQ(empty.currentValue(), 0);
  empty.OnRightButtonClick();
  EXPECT_EQ(empty.currentValueIndex(), 3);

  Init(false);
  selector.SetCurrentValueByIndex(2);
  raised.clear();
  // 4 at index 2 becomes 3 at index 1. The raise follows a change of value, not of list: the next
  // list still has 3 at index 1 and stays silent.
  selector.SetValuesList({2, 3});  // too short for index 2: clamped to the last
  EXPECT_EQ(selector.currentValueIndex(), 1);
  EXPECT_EQ(raised, (std::vector<int>{3}));
  selector.SetValuesList({5, 3, 8});  // same value at the index: nothing raised
  EXPECT_EQ(raised.size(), 1u);
  values.push_back(99);  // the copy does not follow the caller's list
  EXPECT_EQ(selector.values()->size(), 3u);
}

struct TabButton : BaseSelectableButton {
  int section = 0;
};

TEST_F(ListsTest, RadioGroupShowsTheActiveLookOnMatches) {
  std::vector<TabButton> tabs(4);
  // These point into tabs, which got its full size up front; growing it later could move the
  // elements and leave the pointers dangling.
  std::vector<TabButton*> ptrs;
  for (int i = 0; i < 4; ++i) {
    tabs[i].section = i;
    tabs[i].baseButtonGO = PanelLayout::Box(content, "base" + std::to_string(i), {0, 1}, {0, 1}, {0, 1}, {0, 0}, {1, 1})->gameObject();
    // Tab 1 gets no active look, and a null entry is added after the loop; the group has to cope
    // with both.
    if (i != 1) tabs[i].activeButtonGO = PanelLayout::Box(content, "on" + std::to_string(i), {0, 1}, {0, 1}, {0, 1}, {0, 0}, {1, 1})->gameObject();
    ptrs.push_back(&tabs[i]);
  }
  ptrs.push_back(nullptr);
  SelectableButtonsList<TabButton> group(ptrs);
  group.SetActiveButton([](const TabButton& b) { return b.section == 2; });
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(tabs[i].baseButtonGO->activeSelf(), i != 2) << i;
    if (tabs[i].activeButtonGO) {
      EXPECT_EQ(tabs[i].activeButtonGO->activeSelf(), i == 2) << i;
    }
  }
  // Sections 0, 1 and 3 match together, so tab 0 turns active and tab 2, active until now, gets
  // its base look back.
  group.SetActiveButton([](const TabButton& b) { return b.section != 2; });  // any number may match
  EXPECT_FALSE(tabs[0].baseButtonGO->activeSelf());
  EXPECT_TRUE(tabs[2].baseButtonGO->activeSelf());
  SelectableButtonsList<TabButton> noList;
  noList.SetActiveButton([](const TabButton&) { return true; });  // no list: nothing
}

}  // namespace
}  // namespace game::test
