// The daily bonus: asked only from the garage after the tutorial, with the interval plus one second
// on real time; the answer applies wallet and car and shows the calendar in the garage.
#include <gtest/gtest.h>

#include "game/analytics/global_tutorial_steps.h"
#include "game/progress/daily_bonus_controller.h"
#include "game/progress/garage_stand_in.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

// Drives the bonus controller from both ends: loading the garage screen may make it send a
// request, and a hand-made answer is then fed back through the protocol. The tests count the
// requests sent, and move the clock to find the moment when the next one is allowed. Answers come
// from two builders, one granting a reward with or without a car, the other refusing. The
// controller works on the fixture's own garage and tutorial objects, so a test steers it by
// changing those directly.
class DailyBonusTest : public ProgressTest {
 protected:
  DailyBonusTest() {
    InitDictionary();
    bonus.InitDictionaryInfo(db);
    bonus.InitDictionaryInfo(db);  // a second dictionary load leaves one handler of each
    Login(Money(100, 5));
  }
  // With carDictId 0 the car part is marked unsuccessful, so only money is granted. The final
  // balance is the starting wallet plus the reward: 100 + 50 = 150 soft and 5 + 1 = 6 hard.
  std::shared_ptr<Protocol::DailyBonusResultProxy> Granted(int carDictId = 0) {
    auto car = std::make_shared<Protocol::BuyCarResultProxy>(carDictId > 0, Car(carDictId),
                                                             Protocol::ProxyList<Protocol::CustomizationProxy>{},
                                                             Money(-1, -1));
    return std::make_shared<Protocol::DailyBonusResultProxy>(true, 2, Money(50, 1), Money(150, 6), car);
  }
  std::shared_ptr<Protocol::DailyBonusResultProxy> Refused() {
    auto r = Granted();
    r->success = false;
    r->moneyState = Money(-1, -1);
    return r;
  }

  // The garage and tutorial must be declared before `bonus`, which holds their addresses: members
  // are built in this order and destroyed in reverse.
  GarageScreensStandIn garage;
  GlobalTutorialSteps tutorial;
  DailyBonusController bonus{DailyBonusControllerServices{&protocol, &user, &cars, &customization, &garage, &tutorial, {}}};
};

TEST_F(DailyBonusTest, NothingIsAskedUntilTheTutorialIsBehind) {
  // An interval of 0 leaves the tutorial as the only thing holding the request back.
  bonus.SetNextDailyBonusInMs(0);
  garage.GarageGUILoaded();
  EXPECT_EQ(SentCount("daily_bonus_request"), 0);
  for (bool GlobalTutorialSteps::*flag : {&GlobalTutorialSteps::tutorialWasCompleted,
                                          &GlobalTutorialSteps::tutorialWasManualSkipped,
                                          &GlobalTutorialSteps::tutorialWasAutoSkipped}) {
    // Clearing the flags first shows that each one is enough by itself. The object is assigned in
    // place, so the controller's pointer to it stays good.
    tutorial = {};
    tutorial.*flag = true;
    // Requests add up over the loop, so each pass checks for one more than before.
    const int before = SentCount("daily_bonus_request");
    garage.GarageGUILoaded();
    EXPECT_EQ(SentCount("daily_bonus_request"), before + 1);
    Answer("daily_bonus_response", *Refused());  // refused: the next entry asks again
  }
}

TEST_F(DailyBonusTest, ASuccessWaitsTheIntervalPlusOneSecond) {
  tutorial.tutorialWasCompleted = true;
  bonus.SetNextDailyBonusInMs(0);
  garage.GarageGUILoaded();
  ASSERT_EQ(SentCount("daily_bonus_request"), 1);
  Answer("daily_bonus_response", *Granted());
  EXPECT_EQ(user.softMoney(), 150);
  EXPECT_EQ(user.hardMoney(), 6);
  ASSERT_EQ(garage.dailyBonusPanels.size(), 1u);
  EXPECT_EQ(garage.dailyBonusPanels[0]->dayNum, 2);
  EXPECT_EQ(bonus.latGotDailyBonus()->dayNum, 2);

  const double interval = db.GetCommonSettings()->minDailyBonusIntervalS;
  const double granted = now();
  // The limit is approached from both sides: 0.9 seconds past the interval is too early, 1.1
  // seconds is enough.
  AdvanceTo(granted + interval + 0.9, [] {}, 60.0);
  garage.GarageGUILoaded();
  EXPECT_EQ(SentCount("daily_bonus_request"), 1);
  AdvanceTo(granted + interval + 1.1, [] {}, 60.0);
  garage.GarageGUILoaded();
  EXPECT_EQ(SentCount("daily_bonus_request"), 2);
}

TEST_F(DailyBonusTest, TheLoginIntervalCountsFromWhenItWasSet) {
  tutorial.tutorialWasAutoSkipped = true;
  // 10,000 ms plus the extra second makes 11 seconds. The first run reaches 10.5, still too early,
  // and the next 0.6 brings it to 11.1.
  bonus.SetNextDailyBonusInMs(10'000);
  EXPECT_FALSE(bonus.IsDailyBonusAvailable());
  Run(10.5);
  garage.GarageGUILoaded();
  EXPECT_EQ(SentCount("daily_bonus_request"), 0);
  Run(0.6);
  EXPECT_TRUE(bonus.IsDailyBonusAvailable());
  garage.GarageGUILoaded();
  EXPECT_EQ(SentCount("daily_bonus_request"), 1);
}

TEST_F(DailyBonusTest, AGrantedCarJoinsTheGarageAndTheCalendarShowsOnlyInTheGarage) {
  garage.inGarage = false;  // the answer arrives after the player left the garage
  // The answer is delivered without a request from this test. Car 2 is added all the same, and
  // only the calendar depends on being in the garage.
  Answer("daily_bonus_response", *Granted(2));
  EXPECT_TRUE(cars.IsCarBought(2));
  EXPECT_TRUE(garage.dailyBonusPanels.empty());
  EXPECT_TRUE(log.Contains("DailyBonusRequest_onGetResponce proxy: "));
}

}  // namespace
}  // namespace game::test
