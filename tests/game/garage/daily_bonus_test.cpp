// The daily-bonus calendar: shown by the controller when the server's answer arrives in the garage,
// one cell per day of the shipped seven-day calendar with the granted day highlighted and the ones
// before it past, the strip moved on the first and last day, a car day showing the car or its
// compensation, hard money over soft; the button closes it. Pictures at both sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/text.h"
#include "game/garage/misc/daily_bonus_panel.h"
#include "game/progress/gd_manager.h"
#include "garage_test_support.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

class DailyBonusTest : public GarageTest {
 protected:
  /// Logs in owning these cars, enters the garage and delivers the server's answer for `day`.
  DailyBonusPanel* Granted(int day, std::vector<int> ownedCars = {1}, int addedCar = 0) {
    auto state = UserState();
    state->cars.clear();
    for (int id : ownedCars) state->cars.push_back(Car(id));
    Login(state);
    EnterGarage();
    auto answer = std::make_shared<Protocol::DailyBonusResultProxy>();
    answer->success = true;
    answer->dayNum = day;
    answer->gotMoney = Money(0, 0);
    answer->moneyState = Money(5000, 120);
    answer->addedCar = std::make_shared<Protocol::BuyCarResultProxy>();
    answer->addedCar->success = addedCar > 0;
    answer->addedCar->newCar = Car(addedCar);
    answer->addedCar->moneyState = Money(5000, 120);
    Answer("daily_bonus_response", *answer);
    Step();
    auto* panel = manager->GetPanelFromInstances<DailyBonusPanel>();
    EXPECT_NE(panel, nullptr);
    return panel;
  }
  std::vector<DailyBonusGUIItem*> Cells(DailyBonusPanel* panel) const {
    std::vector<DailyBonusGUIItem*> cells;
    for (int i = 0; i < panel->dailyBonusParent->childCount(); ++i)
      cells.push_back(panel->dailyBonusParent->GetChild(i)->gameObject()->GetComponent<DailyBonusGUIItem>());
    return cells;
  }
  static std::string Reward(DailyBonusGUIItem* cell) { return cell->rewardDesriptionText->text(); }
};

TEST_F(DailyBonusTest, TheCalendarMarksTheGrantedDayAndMovesTheStripOnTheFirstAndLastDay) {
  struct Case {
    int day;
    float stripX;
  } cases[] = {{0, 150}, {3, 0}, {6, -150}};
  for (const Case& c : cases) {
    DailyBonusPanel* panel = Granted(c.day);
    ASSERT_TRUE(panel->gameObject()->activeSelf()) << c.day;
    const auto cells = Cells(panel);
    ASSERT_EQ(cells.size(), 7u) << c.day;
    EXPECT_FALSE(panel->dailyBonusTemplate->activeSelf());
    EXPECT_EQ(panel->dailyBonusParent->anchoredPosition().x, c.stripX) << c.day;
    for (int d = 0; d < 7; ++d) {
      EXPECT_EQ(cells[d]->dayNumberTextLocParam->parameters, std::vector<std::string>{std::to_string(d + 1)});
      EXPECT_EQ(cells[d]->selectedBorder->activeSelf(), d == c.day) << c.day << " " << d;
      EXPECT_EQ(cells[d]->selectedTitleBack->activeSelf(), d == c.day);
      EXPECT_EQ(cells[d]->pastDayImageGO->activeSelf(), d < c.day) << c.day << " " << d;
      EXPECT_EQ(cells[d]->lastDayTitleBack->activeSelf(), d == 6);
    }
    EXPECT_EQ(Reward(cells[0]), "+500");
    EXPECT_EQ(Reward(cells[4]), "+5") << "soft and hard: the hard amount";
    EXPECT_TRUE(cells[4]->gemsIcon->gameObject()->activeSelf());
    EXPECT_FALSE(cells[4]->coinsIcon->gameObject()->activeSelf());
    EXPECT_TRUE(AllTextKeysInEnglishTable(panel->gameObject()));
    // The button closes it and the cells go.
    ClickNamed(panel->gameObject(), "GetRewardButton");
    Step();
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    EXPECT_EQ(panel->dailyBonusParent->childCount(), 0);
  }
  EXPECT_EQ(DailyBonusPanel::StripOffsetFactor(0, 1), 1) << "a one-day calendar counts as the first day";
}

TEST_F(DailyBonusTest, ACarDayShowsTheCarWhileItIsToBeWonElseItsCompensation) {
  using RT = DailyBonusGUIItem::RewardType;
  struct Case {
    int day;
    std::vector<int> owned;
    int addedCar;
    RT type;
    std::string text;
  } cases[] = {
      {2, {1}, 0, RT::CAR, "Ridgeback 86"},  // a future car day, car not owned
      {2, {1, 3}, 0, RT::HARD_MONEY, "+50"},  // a future car day, car owned
      {6, {1, 3}, 3, RT::CAR, "Ridgeback 86"},  // the granted day, the answer added the car
      {6, {1, 3}, 0, RT::HARD_MONEY, "+50"},  // the granted day, no car in the answer
  };
  for (const Case& c : cases) {
    DailyBonusPanel* panel = Granted(c.day, c.owned, c.addedCar);
    DailyBonusGUIItem* car = Cells(panel).at(6);
    EXPECT_EQ(car->rewardType, c.type) << c.day << " " << c.owned.size();
    EXPECT_EQ(Reward(car), c.text) << c.day << " " << c.owned.size();
    EXPECT_EQ(car->raysBack->activeSelf(), c.type == RT::CAR);
    if (c.type == RT::CAR && c.day == 6) ExpectScreensMatchReferences("daily_bonus_last_day");
    panel->Hide();
    Step();
  }
}

TEST_F(DailyBonusTest, FirstDayLooksRight) {
  Granted(0);
  ExpectScreensMatchReferences("daily_bonus_first_day");
}

}  // namespace
}  // namespace game::test
