// The reward popup and its loot cells: cells and their order for both forms, the header's key
// precedence, the callback (close button and back key), the scroll reset, rarity backs, blueprint
// and car marks; captures of a popup with money, experience, two cars and membership.
#include <fstream>
#include <iterator>
#include <tuple>

#include "engine/core/log.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/core/time_helper.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/shared_panels.h"
#include "gui_test_kit.h"

namespace game::test {
namespace {

using Loot = ChestLootGUIItem::ChestLootType;

// Drives one real EarnedRewardPanel in a test world and reads back the cells it built. SetUp loads
// the dictionaries, creates the scheduler object and only then loads the screens, so `panel` is
// valid once SetUp ends. The tests call one of two ShowRewardPanel forms, one taking a single car
// id and an experience amount, the other an optional list of car ids and no experience. They then
// look at `guiItems`, the row's children and the panel's active state, stepping frames first where
// layout, input or timers matter.
class RewardPanelTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    std::ifstream file(std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Dictionary" / "dictionaries_korvessa.json");
    // A file that cannot be opened just yields an empty string, so the load's result is the only
    // check here. A fatal failure in SetUp also keeps gtest from running the test body.
    ASSERT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(
        std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>())));
    eng::GameObject* scheduler = world->CreateGameObject("TimeHelper");  // runs the delayed scroll reset
    scheduler->AddComponent<TimeHelper>();
    // Must come before the scene load below, so that the scheduler outlives it.
    world->DontDestroyOnLoad(scheduler);
    LoadScreensScene<BaseCanvas>();
    Step();
    panel = manager->GetPanel<EarnedRewardPanel>();
  }
  /// Each cell's type and what it shows: the amount, the car name or the badge.
  std::vector<std::pair<Loot, std::string>> Cells() const {
    // Money, hard currency and experience all show their amount through `moneyGUIItem`, so the
    // text alone cannot tell them apart and the loot type is kept beside it. A cell with none of
    // the four parts active, such as a chest, gives an empty string.
    std::vector<std::pair<Loot, std::string>> out;
    for (auto& c : panel->guiItems) {
      std::string shown;
      if (c->moneyGUIItem->activeSelf()) shown = c->moneyCountText->text();
      else if (c->blueprintGUIItem->gameObject()->activeSelf()) shown = c->blueprintGUIItem->vehicleNameValueText->text();
      else if (c->membershipGUIItem->activeSelf()) shown = "membership";
      else if (c->bpPremiumGUIItem->activeSelf()) shown = "premium";
      out.emplace_back(c->lootType, shown);
    }
    return out;
  }
  // Counts real children of the row rather than `guiItems`, so a cell dropped from the list but
  // left in the scene is noticed. Objects already marked for destruction can still be attached,
  // hence the skip.
  int LiveRowChildren() const {
    int n = 0;
    for (int i = 0; i < panel->lootParent->transform()->childCount(); ++i)
      if (!panel->lootParent->transform()->GetChild(i)->gameObject()->destroyPending()) ++n;
    return n;
  }
  EarnedRewardPanel* panel = nullptr;
};

// The cases run on one panel with no Hide between them, so each show must also replace the cells
// of the one before.
TEST_F(RewardPanelTest, CellsAndHeadersOfBothForms) {
  struct Case {
    const char* name;
    std::function<void(EarnedRewardPanel&)> show;
    std::vector<std::pair<Loot, std::string>> cells;
    std::string header;
  };
  // In the "all kinds" row 250, 12 and 40 become the soft, hard and experience cells, car 3 the
  // card, and two of the flags the membership and premium cells. A zero amount, a car id of 0 or
  // -1, or an absent list adds no cell.
  const std::vector<Case> cases = {
      {"soft only", [](EarnedRewardPanel& p) { p.ShowRewardPanel(100, 0, -1, 0, true, false, false, false, false, nullptr); },
       {{Loot::SOFT_CURRENCY, "100"}}, "YOU GOT"},
      {"all kinds, one car",
       [](EarnedRewardPanel& p) { p.ShowRewardPanel(250, 12, 3, 40, true, true, false, true, true, nullptr); },
       {{Loot::SOFT_CURRENCY, "250"}, {Loot::HARD_CURRENCY, "12"}, {Loot::BP_EXP, "40"}, {Loot::CARD, "RIDGEBACK 86"},
        {Loot::MEMBERSHIP, "membership"}, {Loot::BP_PREMIUM, "premium"}},
       "SEASON REWARD"},
      {"league beats season", [](EarnedRewardPanel& p) { p.ShowRewardPanel(5, 0, 0, 0, true, false, true, true, false, nullptr); },
       {{Loot::SOFT_CURRENCY, "5"}}, "NEW LEAGUE UNLOCKED"},
      {"list form, no list",
       [](EarnedRewardPanel& p) { p.ShowRewardPanel(0, 7, std::nullopt, true, true, false, false, nullptr); },
       {{Loot::HARD_CURRENCY, "7"}, {Loot::MEMBERSHIP, "membership"}}, "YOU GOT"},
      {"list form, cars in order",
       [](EarnedRewardPanel& p) { p.ShowRewardPanel(0, 0, std::vector<int>{5, 1}, false, false, false, false, nullptr); },
       {{Loot::CARD, "SALTIRE RX"}, {Loot::CARD, "KESTREL S13"}}, "YOU GOT"},
  };
  for (const Case& c : cases) {
    c.show(*panel);
    Step();
    EXPECT_TRUE(panel->gameObject()->activeSelf()) << c.name;
    EXPECT_EQ(Cells(), c.cells) << c.name;
    // The one-cell case after the six-cell case is the telling one: leftovers would make this 7
    // instead of 1.
    EXPECT_EQ(LiveRowChildren(), static_cast<int>(c.cells.size())) << c.name << ": the previous cells are gone";
    EXPECT_EQ(panel->youGotText->GetComponent<eng::Text>()->text(), c.header) << c.name;
    EXPECT_FALSE(panel->lootTemplate->activeSelf());
    // With n children under the parent the last index is n - 1, so the popup must come after all
    // its siblings each time it is shown.
    EXPECT_EQ(panel->transform()->GetSiblingIndex(), panel->transform()->parent()->childCount() - 1);
  }
  panel->Hide();
  Step();
  EXPECT_EQ(LiveRowChildren(), 0);  // a hidden popup keeps no cells
  EXPECT_TRUE(panel->guiItems.empty());
}

// `calls` is never cleared, so each comparison covers the whole history and would also reveal an
// earlier callback running a second time.
TEST_F(RewardPanelTest, CloseButtonAndBackKeyRunTheCallbackOfTheLastShow) {
  std::vector<std::string> calls;
  panel->ShowRewardPanel(10, 0, -1, 0, true, false, false, false, false, [&] { calls.push_back("first"); });
  panel->ShowRewardPanel(20, 0, -1, 0, true, false, false, false, false, [&] { calls.push_back("second"); });
  Step();
  ClickNamed(panel->gameObject(), "CloseButton");
  EXPECT_EQ(calls, (std::vector<std::string>{"second"}));  // the replaced call's callback never runs
  EXPECT_FALSE(panel->gameObject()->activeSelf());

  // The list form is used here so that both forms are seen to pass their callback on.
  panel->ShowRewardPanel(0, 5, std::vector<int>{1}, true, false, false, false, [&] { calls.push_back("back"); });
  Step();
  PressBack();
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "back"}));
  EXPECT_FALSE(panel->gameObject()->activeSelf());

  // a throwing callback is logged and the popup still closes; none runs nothing
  eng::LogCapture log;
  panel->ShowRewardPanel(1, 0, -1, 0, true, false, false, false, false, [] { throw std::runtime_error("prize lost"); });
  // Called directly instead of through a click: the exception has to be caught inside this method,
  // or the test would fail before reaching the checks below.
  panel->OnCloseButtonClick();
  EXPECT_TRUE(log.Contains("prize lost"));
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  // Invoking an empty std::function throws std::bad_function_call, so a null callback is a case of
  // its own and the popup must still close.
  panel->ShowRewardPanel(1, 0, -1, 0, true, false, false, false, false, nullptr);
  panel->OnCloseButtonClick();
  EXPECT_FALSE(panel->gameObject()->activeSelf());
}

TEST_F(RewardPanelTest, ACallbackShowingTheNextRewardKeepsThePopupOpenOnIt) {
  // Rewards queued one after another (the league-up rewards at a ride's end): each close shows the next.
  std::vector<int> queue = {250, 400};
  std::function<void()> next = [&] {
    if (queue.empty()) return;
    const int soft = queue.front();
    queue.erase(queue.begin());
    panel->ShowRewardPanel(soft, 0, -1, 0, true, false, false, false, false, next);
  };
  panel->ShowRewardPanel(100, 0, -1, 0, true, false, false, false, false, next);
  for (int expected : {250, 400}) {
    Step();
    ClickNamed(panel->gameObject(), "CloseButton");
    ASSERT_TRUE(panel->gameObject()->activeSelf()) << expected;
    EXPECT_EQ(panel->softCurrency, expected);
  }
  Step();
  ClickNamed(panel->gameObject(), "CloseButton");
  EXPECT_FALSE(panel->gameObject()->activeSelf()) << "the last close hides the popup";
}

TEST_F(RewardPanelTest, TabSelectsTheCloseButtonAndEnterClosesWithTheCallback) {
  int closed = 0;
  // Four cells are shown (hard currency, cars 1 and 2, membership), and none of them may become a
  // Tab stop.
  panel->ShowRewardPanel(0, 5, std::vector<int>{1, 2}, true, true, false, false, [&] { ++closed; });
  Step();
  eng::EventSystem& events = eng::UiSystem::ForWorld(*world).eventSystem();
  ui().PressKey("tab");
  ASSERT_NE(events.currentSelected(), nullptr);
  EXPECT_EQ(events.currentSelected()->name(), "CloseButton");
  ui().PressKey("tab");  // the only control of the popup: the selection stays on it
  ASSERT_NE(events.currentSelected(), nullptr);
  EXPECT_EQ(events.currentSelected()->name(), "CloseButton");
  ui().PressKey("return");
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  ui().PressKey("return");  // the hidden popup takes no more keys
  EXPECT_EQ(closed, 1);
}

// The cell count is soft money, hard currency and membership plus the cars: 1 car gives 4 cells
// and 5 cars give 8, which reset, while 0 cars give 3, which do not.
TEST_F(RewardPanelTest, FourCellsOrMoreScrollBackToTheLeftATenthOfASecondLater) {
  // wide cells, so that even three of them overflow the row and can scroll
  auto* size = panel->lootTemplate->GetComponent<eng::LayoutElement>();
  // Set on the template before any show, because the cells take their size from it. The minimum is
  // raised too, so that layout cannot shrink them: three cells need at least 1800 units.
  size->preferredWidth = size->minWidth = 600;
  struct Case { int cars; bool reset; };
  for (const Case& c : {Case{1, true}, Case{5, true}, Case{0, false}}) {
    std::vector<int> cars(c.cars, 2);
    panel->ShowRewardPanel(10, 10, std::vector<int>(cars), true, true, false, false, nullptr);
    Step(2);
    panel->scrollRect->SetHorizontalNormalizedPosition(1);
    // Read back instead of assumed to be exactly 1, so the checks compare with what the scroll
    // view really holds.
    const float before = panel->scrollRect->horizontalNormalizedPosition();
    world->StepFrames(1, 0.05f);
    EXPECT_EQ(panel->scrollRect->horizontalNormalizedPosition(), before) << c.cars;
    // With the 0.05 s frame above this makes 0.15 s, clearly past the 0.1 s delay. A reset has
    // therefore run before the next case starts and cannot disturb it.
    world->StepFrames(2, 0.05f);
    if (c.reset) EXPECT_EQ(panel->scrollRect->horizontalNormalizedPosition(), 0) << c.cars;
    else EXPECT_EQ(panel->scrollRect->horizontalNormalizedPosition(), before) << c.cars;
    panel->Hide();
  }
}

// No frame is stepped here: the cells exist and are filled in as soon as ShowRewardPanel returns.
TEST_F(RewardPanelTest, CarCellsShowRarityAndBlueprintOrCarMarks) {
  struct Case { int car; bool blueprint; RarityType rarity; };
  for (const Case& c : {Case{1, true, RarityType::COMMON}, Case{3, false, RarityType::RARE}, Case{6, true, RarityType::EPIC}}) {
    panel->ShowRewardPanel(0, 0, c.car, 0, c.blueprint, false, false, false, false, nullptr);
    // With every amount at zero the car is the only cell. The size is asserted first because the
    // next line indexes the list.
    ASSERT_EQ(panel->guiItems.size(), 1u);
    ChestLootGUIItem& cell = *panel->guiItems[0];
    BlueprintGUIItem& car = *cell.blueprintGUIItem;
    EXPECT_EQ(cell.carId, c.car);
    EXPECT_EQ(car.dataItem(), c.car);
    // The three comparisons together require exactly one rarity back to be active.
    EXPECT_EQ(car.backCommonGO->activeSelf(), c.rarity == RarityType::COMMON) << c.car;
    EXPECT_EQ(car.backRareGO->activeSelf(), c.rarity == RarityType::RARE) << c.car;
    EXPECT_EQ(car.backEpicGO->activeSelf(), c.rarity == RarityType::EPIC) << c.car;
    EXPECT_EQ(car.blueprintMarkGOs[0]->activeSelf(), c.blueprint);
    EXPECT_EQ(car.carMarkGOs[0]->activeSelf(), !c.blueprint);
    EXPECT_EQ(cell.cardsCountPanel->activeSelf(), c.blueprint);
    // The count text is filled in for a whole car as well, although its panel is then hidden.
    EXPECT_EQ(cell.cardsCountText->text(), "x 1");
    EXPECT_FALSE(cell.moneyGUIItem->activeSelf());
  }
  // an unknown car leaves the car part as laid out
  panel->ShowRewardPanel(0, 0, 999, 0, true, false, false, false, false, nullptr);
  // Unlike 0 or -1, an unknown positive id still gets a cell, so index 0 exists.
  BlueprintGUIItem& unknown = *panel->guiItems[0]->blueprintGUIItem;
  EXPECT_EQ(unknown.m_vehicleMeta, nullptr);
  EXPECT_EQ(unknown.vehicleNameValueText->text(), "");
}

TEST_F(RewardPanelTest, ChestAndUnknownLootTypes) {
  panel->ShowRewardPanel(1, 0, -1, 0, true, false, false, false, false, nullptr);
  ChestLootGUIItem& cell = *panel->guiItems[0];
  // SetupItem is called on a cell that already shows money, so it must also switch off the part
  // used before. For a chest the second argument is its id and the third the count, giving "x 2".
  cell.SetupItem(Loot::CHEST, 3, 2, true);
  EXPECT_TRUE(cell.chestGUIItem->activeSelf());
  EXPECT_FALSE(cell.moneyGUIItem->activeSelf());
  EXPECT_EQ(cell.chestId, 3);
  EXPECT_EQ(cell.chestIcon->color(), eng::Color(0, 0, 0, 0));  // transparent until its picture loads
  EXPECT_EQ(cell.cardsCountText->text(), "x 2");
  eng::LogCapture log;
  cell.SetupItem(static_cast<Loot>(9), 0, 1, true);
  EXPECT_TRUE(log.Contains("LootType=9 is not implemented yet!"));
  // An unknown type must leave no part of the earlier chest behind, the count panel included.
  for (auto* part : {cell.moneyGUIItem.get(), cell.chestGUIItem.get(), cell.membershipGUIItem.get(), cell.bpPremiumGUIItem.get(),
                     cell.blueprintGUIItem->gameObject(), cell.cardsCountPanel.get()})
    EXPECT_FALSE(part->activeSelf()) << part->name();
  // The same cell has to work again after the rejected type.
  cell.SetupItem(Loot::MEMBERSHIP, 0, 1, true);
  EXPECT_TRUE(cell.kvLogoImageGO->activeSelf());
  EXPECT_FALSE(cell.zorLogoImageGO->activeSelf());
}

TEST_F(RewardPanelTest, ARowSmallerThanItsViewIsCentredAndAWideOneStartsAtTheLeft) {
  auto* view = panel->scrollRect->GetComponent<eng::RectTransform>();
  // Corners 0 and 2 are diagonally opposite, so the mean of their x values is the centre.
  auto centreX = [](eng::RectTransform* rt) {
    const auto corners = rt->GetWorldCorners();
    return (corners[0].x + corners[2].x) / 2;
  };
  auto leftX = [](eng::RectTransform* rt) { return rt->GetWorldCorners()[0].x; };
  struct Case { int cells; bool fits; const char* capture; };
  for (const Case& c : {Case{1, true, "reward_popup_one_1920x1080.png"}, Case{2, true, nullptr}, Case{3, true, nullptr},
                        Case{12, false, nullptr}}) {
    // soft money and c - 1 cars
    panel->ShowRewardPanel(300, 0, std::vector<int>(std::size_t(c.cells - 1), 2), true, false, false, false, nullptr);
    Step(3);
    // Car 2 is repeated on purpose: each list entry gets its own cell, so 12 cells are soft money
    // and eleven times the same car.
    ASSERT_EQ(panel->guiItems.size(), std::size_t(c.cells));
    auto* first = panel->guiItems.front()->GetComponent<eng::RectTransform>();
    auto* last = panel->guiItems.back()->GetComponent<eng::RectTransform>();
    // A right edge is twice the centre minus the left edge. With a first left edge of 100 and a
    // last cell from 300 to 400, centre 350, this gives (100 + 700 - 300) / 2 = 250.
    const float rowCentre = (leftX(first) + 2 * centreX(last) - leftX(last)) / 2;  // first left edge, last right edge
    // World corners include the canvas scale, so distances in layout units are multiplied by it:
    // at 0.5 the padding of 20 is expected as 10, give or take 0.5.
    const float scale = view->lossyScale().x;
    if (c.fits) {
      EXPECT_NEAR(rowCentre, centreX(view), 1.0f * scale) << c.cells;
    } else {
      EXPECT_NEAR(leftX(first) - leftX(view), 20 * scale, 1.0f * scale) << c.cells;  // the row's edge padding
    }
    if (c.capture) {
      EXPECT_FALSE(Capture(c.capture, 1920, 1080).empty());
    }
    panel->Hide();
    Step();
  }
}

TEST_F(RewardPanelTest, CapturesMoneyExperienceCarsAndMembershipAtBothSizes) {
  // Experience comes only with the one-car form, several cars only with the list form: one capture of each.
  struct Case { const char* file; std::function<void()> show; std::size_t cells; };
  // Both rows come to five cells: two currencies, two cars and membership in the first; two
  // currencies, experience, one car and membership in the second.
  const std::vector<Case> cases = {
      {"reward_popup_cars", [&] { panel->ShowRewardPanel(1500, 25, std::vector<int>{3, 6}, true, true, false, false, nullptr); }, 5},
      {"reward_popup_exp", [&] { panel->ShowRewardPanel(1500, 25, 5, 120, false, true, false, false, false, nullptr); }, 5},
  };
  for (const Case& c : cases) {
    c.show();
    Step(3);
    EXPECT_EQ(panel->guiItems.size(), c.cells);
    // The popup stays shown while both sizes are captured, and the size becomes part of the name,
    // as in reward_popup_cars_1920x1080.png. An empty result means the capture failed.
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1024, 768}})
      EXPECT_FALSE(Capture(std::string(c.file) + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png", w, h).empty());
  }
}

}  // namespace
}  // namespace game::test
