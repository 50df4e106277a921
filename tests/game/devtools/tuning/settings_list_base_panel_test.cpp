// The developer list panel and its rows on the screen kit: rows bound to a plain target struct,
// driven by clicks as a developer would.
#include "game/devtools/tuning/settings_list_base_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/data/text_format.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/devtools/tuning/settings_list_template.h"
#include "game/gui/framework/base_canvas.h"
#include "game/progress/gd_manager.h"
#include "gui_test_kit.h"

namespace game {

/// The live object the rows edit, and every setter call it received.
struct ListTarget {
  float continuous = 2.6f;
  float stepped = 3;
  bool flag = true;
  std::vector<std::pair<float, float>> floatCalls;  // (new, previous)
  std::vector<bool> boolCalls;
  int buttonPresses = 0;
};

// A panel with one row of each kind, the value rows bound to the ListTarget by a getter and a
// setter. The target is static because the manager makes the panel from a registered template, so
// a test can't hand it over directly. It must be set before the panel is shown.
class ListTestPanel : public SettingsListBasePanel {
 public:
  static inline ListTarget* target = nullptr;
  static inline bool withoutGetterAndSetter = false;

 protected:
  // Runs again whenever the rows are rebuilt. The lambdas keep a copy of the pointer, so a row
  // stays bound to the target that was set when it was built.
  void SetupItems() override {
    ListTarget* t = target;
    AddSeparatorItem("ENGINE");
    AddSliderItem(
        "continuous", [t] { return t->continuous; },
        [t](float v, float prev) {
          t->continuous = v;
          t->floatCalls.emplace_back(v, prev);
        },
        0.5f, 8);
    // The last four numbers are the range 0 to 10, the small step 0.5 and the big step 5: from 3,
    // the small plus gives 3.5 and the big plus 8.
    AddButtonsSliderItem(
        "stepped", [t] { return t->stepped; },
        [t](float v, float prev) {
          t->stepped = v;
          t->floatCalls.emplace_back(v, prev);
        },
        0, 10, 0.5f, 5);
    AddToggleItem(
        "flag", [t] { return t->flag; },
        [t](bool v) {
          t->flag = v;
          t->boolCalls.push_back(v);
        });
    AddButtonItem("Press me", [t] { ++t->buttonPresses; });
    // Comes last so that the indexes of the other rows stay the same whether or not it is added.
    if (withoutGetterAndSetter) AddButtonsSliderItem("unbound", nullptr, nullptr, 0, 1, 0.1f, 1);
  }
};

}  // namespace game

KV_COMPONENT(game::ListTestPanel, "ListTestPanel");

namespace game::test {
namespace {

class SettingsListBasePanelTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    ListTestPanel::target = &target;
    // The flag is static and one test turns it on, so each test starts by turning it off.
    ListTestPanel::withoutGetterAndSetter = false;
    RegisterSettingsListTemplate<ListTestPanel>(*world, "List test");
    LoadScreensScene<BaseCanvas>();
    gd = eng::GameObject::Create("GDManager")->AddComponent<GDManager>();
    Step();
  }
  void TearDown() override {
    // The target is a member of the fixture and ends with it, so the static pointer must not
    // outlive it.
    ListTestPanel::target = nullptr;
    GuiTest::TearDown();
  }

  ListTestPanel* ShowPanel() {
    auto* panel = manager->Show<ListTestPanel>();
    Step(2);  // the rows of an earlier showing leave at the end of the first frame
    return panel;
  }
  /// Texts of the first text of each live row under itemsParent, in order.
  static std::vector<eng::GameObject*> Rows(ListTestPanel* panel) {
    std::vector<eng::GameObject*> rows;
    for (eng::Transform* c : panel->itemsParent->transform()->children()) rows.push_back(c->gameObject());
    return rows;
  }
  static std::string FirstText(eng::GameObject* row) { return row->GetComponentInChildren<eng::Text>(true)->text(); }

  ListTarget target;
  GDManager* gd = nullptr;
};

TEST_F(SettingsListBasePanelTest, ShowBuildsRowsInOrderWithoutCallingASetterAndPauses) {
  ListTestPanel* panel = ShowPanel();
  std::vector<eng::GameObject*> rows = Rows(panel);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(panel->itemsCount, 5);
  EXPECT_EQ(FirstText(rows[0]), "---------ENGINE----------");
  EXPECT_EQ(FirstText(rows[1]), "continuous");
  EXPECT_EQ(panel->sliderItems.at(0)->sliderValuesText->text(), "0.5 | 2.600 | 8");
  EXPECT_EQ(FirstText(rows[2]), "stepped");
  EXPECT_EQ(panel->buttonsSliderItems.at(0)->sliderValuesText->text(), "3.0000");
  EXPECT_TRUE(panel->toggleItems.at(0)->toggle->isOn());
  EXPECT_EQ(FirstText(rows[4]), "Press me");
  // Filling the controls with their starting values must not count as a change, or merely opening
  // the panel would write to the live object.
  EXPECT_TRUE(target.floatCalls.empty());
  EXPECT_TRUE(target.boolCalls.empty());
  for (auto* t : {panel->sliderItem.get(), panel->toggleItem.get(), panel->buttonsSliderItem.get(),
                  panel->separatorItem.get(), panel->buttonItem.get()})
    EXPECT_FALSE(t->activeSelf()) << t->name();
  EXPECT_TRUE(gd->isPaused());
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);

  // The clicks have to work although the time scale is 0, because the panel pauses the very game
  // it tunes.
  ClickNamed(rows[4], "Button");
  EXPECT_EQ(target.buttonPresses, 1);
  ClickNamed(rows[3], "toggle");
  EXPECT_EQ(target.boolCalls, std::vector<bool>{false});
  CaptureScreens("settings_list_base_panel");
}

// The new value is the old one plus or minus the step, held to 0 to 10: 7 + 5 = 12 becomes 10 and
// 1 - 5 = -4 becomes 0. A step held at an end still calls the setter once, with equal new and
// previous values.
TEST_F(SettingsListBasePanelTest, StepsClampAtBothEndsAndPassThePreviousValue) {
  struct Case {
    float start;
    const char* button;
    float expectedNew;
  } cases[] = {
      {3, "buttonPlusSmall", 3.5f}, {3, "buttonMinusSmall", 2.5f}, {3, "buttonPlusBig", 8},
      {7, "buttonPlusBig", 10},     {10, "buttonPlusSmall", 10},   {1, "buttonMinusBig", 0},
      {0, "buttonMinusSmall", 0},
  };
  for (const Case& c : cases) {
    target.stepped = c.start;
    target.floatCalls.clear();
    // Showing again rebuilds the rows, so the stepped row picks up the new start from the target.
    ListTestPanel* panel = ShowPanel();
    ClickNamed(Rows(panel)[2], c.button);
    ASSERT_EQ(target.floatCalls.size(), 1u) << c.start << " " << c.button;
    EXPECT_EQ(target.floatCalls[0], std::make_pair(c.expectedNew, c.start)) << c.start << " " << c.button;
    EXPECT_EQ(panel->buttonsSliderItems[0]->sliderValuesText->text(), eng::Format("{0:f4}", c.expectedNew));
  }
}

TEST_F(SettingsListBasePanelTest, RefreshRereadsTheTargetSoTheNextStepStartsThere) {
  ListTestPanel* panel = ShowPanel();
  ClickNamed(Rows(panel)[2], "buttonPlusSmall");  // 3 -> 3.5
  target.stepped = 7;                             // changed from elsewhere
  target.continuous = 5;
  for (auto& row : panel->buttonsSliderItems) row->RefreshValues();
  for (auto& row : panel->sliderItems) row->RefreshValues();
  EXPECT_EQ(target.floatCalls.size(), 1u) << "a refresh only reads";
  EXPECT_EQ(panel->buttonsSliderItems[0]->sliderValuesText->text(), "7.0000");
  EXPECT_EQ(panel->sliderItems[0]->sliderValuesText->text(), "0.5 | 5.000 | 8");
  target.floatCalls.clear();
  ClickNamed(Rows(panel)[2], "buttonPlusSmall");
  ASSERT_EQ(target.floatCalls.size(), 1u);
  EXPECT_EQ(target.floatCalls[0], std::make_pair(7.5f, 7.0f));

  // The continuous row passes the value it last handed on as the previous one.
  target.floatCalls.clear();
  panel->sliderItems[0]->slider->SetValue(6);
  panel->sliderItems[0]->slider->SetValue(1.25f);
  EXPECT_EQ(target.floatCalls, (std::vector<std::pair<float, float>>{{6, 5}, {1.25f, 6}}));
  EXPECT_EQ(panel->sliderItems[0]->sliderValuesText->text(), "0.5 | 1.250 | 8");
}

TEST_F(SettingsListBasePanelTest, ShowHideShowKeepsOneSetOfRowsAndResumesTheGame) {
  // Pausing is not counted or remembered: hiding the panel resumes the game even though it was
  // paused before the panel opened.
  gd->SetPause(true);  // paused by something else before
  ListTestPanel* panel = ShowPanel();
  ClickNamed(Rows(panel)[2], "buttonPlusBig");  // 3 -> 8, kept in the target
  manager->Hide<ListTestPanel>();
  Step();
  EXPECT_FALSE(gd->isPaused());
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_TRUE(Rows(panel).empty());
  EXPECT_TRUE(panel->sliderItems.empty() && panel->buttonsSliderItems.empty() && panel->toggleItems.empty());

  panel = ShowPanel();
  panel = ShowPanel();  // shown again while shown: rebuilt, still paused
  EXPECT_EQ(Rows(panel).size(), 5u);
  EXPECT_EQ(panel->itemsCount, 5);
  // One slider, one stepped row and one toggle. Separators and buttons are in none of these lists.
  EXPECT_EQ(panel->sliderItems.size() + panel->buttonsSliderItems.size() + panel->toggleItems.size(), 3u);
  // The 8 survives because it was written to the target; the rebuilt row reads it back from there.
  EXPECT_EQ(panel->buttonsSliderItems[0]->sliderValuesText->text(), "8.0000");
  EXPECT_TRUE(gd->isPaused());

  ClickNamed(panel->gameObject(), "CloseButton");
  Step();
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_FALSE(gd->isPaused());
}

TEST_F(SettingsListBasePanelTest, ARowWithoutGetterOrSetterLogsAndChangesNothing) {
  ListTestPanel::withoutGetterAndSetter = true;
  eng::LogCapture log;
  ListTestPanel* panel = ShowPanel();
  EXPECT_EQ(log.Count("Cant get initial value!", eng::LogType::Error), 1);
  // The unbound row is the second stepped row, so index 1 in this list, but the sixth child, so
  // index 5 among the rows.
  ButtonsSliderGUIItem* unbound = panel->buttonsSliderItems.at(1).get();
  const std::string before = unbound->sliderValuesText->text();
  ClickNamed(Rows(panel)[5], "buttonPlusBig");
  EXPECT_EQ(log.Count("onValueChanged == null!", eng::LogType::Error), 1);
  // A step that can't be delivered must leave the stored value and the text as they were, or the
  // row would show a value nobody received.
  EXPECT_EQ(unbound->lastSavedValue, 0.0f);
  EXPECT_EQ(unbound->sliderValuesText->text(), before);
  EXPECT_TRUE(target.floatCalls.empty());
}

}  // namespace
}  // namespace game::test
