// The countdown on the UTC clock and the season controller: local-clock time left, the one season
// timer, closing a season only in the garage, and applying the season reward.
#include <gtest/gtest.h>

#include "game/progress/garage_stand_in.h"
#include "game/progress/seasons_controller.h"
#include "game/progress/time_left_holder.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

// The holder fixes an end time when it is built and subtracts the clock from it on each read, so
// moving the clock through the shared pointer is enough to change the answer. From 90,000 ms,
// 30,000 passed leaves 60,000, and another 61,000 makes 91,000 passed, which leaves -1,000.
TEST(TimeLeftHolderTest, FollowsTheUtcWallClock) {
  eng::ManualUtcClock clock{1'700'000'000'000};
  TimeLeftHolder holder(90'000, &clock);
  EXPECT_EQ(holder.GetActualTimeLeft().count(), 90'000);
  EXPECT_EQ(holder.endTime(), holder.fixationTime() + 90'000);
  clock.Advance(30'000);  // the device clock moved forward
  EXPECT_EQ(holder.GetActualTimeLeft().count(), 60'000);
  clock.Advance(61'000);
  EXPECT_EQ(holder.GetActualTimeLeft().count(), -1'000);  // past the end: negative
  // An update starts a new countdown from the clock's present moment, so the 91 s already passed
  // no longer count, and the initial value is replaced along with the end time.
  holder.UpdateLeftMilliseconds(5'000);
  EXPECT_EQ(holder.GetActualTimeLeft().count(), 5'000);
  EXPECT_EQ(holder.millisecondsLeftInitial(), 5'000);
}

// The display number is the id plus 10, so season 3 has number 13 and a mix-up of the two fields
// would show in the log check.
std::shared_ptr<Protocol::SeasonStateProxy> Season(int id, std::int64_t timeLeftMs) {
  return std::make_shared<Protocol::SeasonStateProxy>(true, id, id + 10, 1'000, timeLeftMs, 1);
}

class SeasonsTest : public ProgressTest {
 protected:
  // The dictionary must be loaded before the controller reads from it. Rating 700 and league 4
  // differ from the 0 and 1 that a successful close leaves, so both a reset and a missing reset
  // can be seen.
  SeasonsTest() {
    InitDictionary();
    seasons.InitDictionaryInfo(db);
    Login(Money(100, 5));
    user.setRating(700);
    user.league = 4;
  }
  /// A successful season reward closing season 3 into season 4.
  std::shared_ptr<Protocol::SeasonRewardProxy> Reward(int soft, int hard) {
    // The wallet in the answer is the new total and not an increment: from the login amounts 100
    // and 5, a reward of 500 and 20 gives 600 and 25.
    auto r = std::make_shared<Protocol::SeasonRewardProxy>();
    r->success = true;
    r->userSeason = 4;
    r->serverSeasonState = Season(4, 600'000);
    r->reward = Money(soft, hard);
    r->moneyState = Money(100 + soft, 5 + hard);
    r->newSpecialOffer = std::make_shared<Protocol::SpecialOfferProxy>(-1, 0);  // none
    return r;
  }
  // The wallet here repeats the login amounts, so if it were written over the season's wallet the
  // player would be back at 100 soft instead of 600.
  static std::shared_ptr<Protocol::ChestOpeningResultProxy> ChestResult(int dictId) {
    auto r = std::make_shared<Protocol::ChestOpeningResultProxy>();
    r->success = true;
    r->openedChestSlotId = -1;
    r->openedChestDictId = dictId;
    r->moneyState = Money(100, 5);
    r->lootedMoney = Money(0, 0);
    return r;
  }

  // The garage and the offer list stand before the controller because its initializer takes the
  // address of one and its callback fills the other. Members are destroyed in reverse order, so
  // both outlive the controller.
  GarageScreensStandIn garage;
  std::vector<std::shared_ptr<Protocol::SpecialOfferProxy>> offers;
  SeasonsController seasons{SeasonsControllerServices{
      &protocol, &user, &cars, &chests, &garage, &localClock,
      [this](std::shared_ptr<Protocol::SpecialOfferProxy> offer) { offers.push_back(std::move(offer)); }}};
};

TEST_F(SeasonsTest, TimeLeftRunsOnTheLocalClockAndClosesMatchmakingNearTheEnd) {
  seasons.SetSeasonData(Season(3, 1'000'000), 3);
  EXPECT_EQ(seasons.seasonTimeLeft().count(), 1'000'000);
  EXPECT_TRUE(seasons.IsMatchmakingEnabled());
  Run(5.0);  // real time alone does not move it
  EXPECT_EQ(seasons.seasonTimeLeft().count(), 1'000'000);
  localClock.Advance(1'000'000 - 300'000);  // exactly the stop-matchmaking 300 s left
  EXPECT_EQ(seasons.seasonTimeLeft().count(), 300'000);
  // The limit is inclusive: matchmaking is already off with exactly 300,000 ms left.
  EXPECT_FALSE(seasons.IsMatchmakingEnabled());
  localClock.Advance(400'000);
  // 700,000 and 400,000 ms have passed out of 1,000,000, and the overrun is reported as it is, not
  // cut to zero.
  EXPECT_EQ(seasons.seasonTimeLeft().count(), -100'000);
  EXPECT_TRUE(log.Contains("seasonState.seasonId=3 seasonState.guiNum=13 seasonState.timeLeft=1000000"));
}

// With false passed, the request depends on comparing the server's season with the player's: 3
// against 3 sends nothing, 4 against 3 sends one.
TEST_F(SeasonsTest, TheGarageStartSendsOnlyWhenTheSeasonsDiffer) {
  seasons.SetSeasonData(Season(3, 1'000'000), 3);
  seasons.CheckIfNeedToUpdateSeason(false);
  EXPECT_EQ(SentCount("finish_season_request"), 0);
  seasons.SetSeasonData(Season(4, 1'000'000), 3);
  seasons.CheckIfNeedToUpdateSeason(false);
  EXPECT_EQ(SentCount("finish_season_request"), 1);
  seasons.CheckIfNeedToUpdateSeason(false);  // one at a time: refused while the first waits
  EXPECT_EQ(SentCount("finish_season_request"), 1);
  // No answer is given, so this wait outlasts the request's time limit and brings the failure
  // path.
  Run(7.5);
  EXPECT_TRUE(log.Contains("OnFinishSeasonRequestResponceFail"));
  EXPECT_EQ(seasons.userSeason(), 3);  // a timed-out close changes nothing
}

TEST_F(SeasonsTest, OneTimerAtATimeAndItClosesTheSeasonOnlyInTheGarage) {
  garage.inGarage = true;
  seasons.SetSeasonData(Season(3, 10'000), 3);
  seasons.SetSeasonData(Season(3, 0), 3);  // replaces the first timer: due after 2 s
  // The two waits lie on either side of the 2 s due time: nothing at 1.9 s, one request at 2.1 s.
  Run(1.9);
  EXPECT_EQ(SentCount("finish_season_request"), 0);
  Run(0.2);
  EXPECT_EQ(SentCount("finish_season_request"), 1);  // forced, though the ids are equal
  Answer("finish_season_response", *Reward(0, 0));
  // This ends 14.1 s after the first timer was set, late enough for it to have fired had it
  // survived. The answer's season 4 has 600 s left.
  Run(12.0);  // the replaced 10 s timer is gone; the new season's is far off
  EXPECT_EQ(SentCount("finish_season_request"), 1);

  // A timer firing in a ride waits for the garage screens.
  garage.inGarage = false;
  seasons.SetSeasonData(Season(5, 0), 4);
  Run(2.1);
  EXPECT_EQ(SentCount("finish_season_request"), 1);
  EXPECT_EQ(garage.queuedActions(), 1u);
  garage.GarageGUILoaded();
  EXPECT_EQ(SentCount("finish_season_request"), 2);
}

// The answer's wallet, car, offer, season and rating reset are applied at once, before the player
// closes anything. Only the chest opening hangs on the popup's close callback.
TEST_F(SeasonsTest, ASeasonRewardWithMoneyShowsThePopupThenTheFirstChest) {
  seasons.SetSeasonData(Season(3, 0), 2);
  auto reward = Reward(500, 20);
  reward->chests = {ChestResult(3), ChestResult(7)};
  // A wallet of -1 and -1 means no change, so the car's result leaves the 600 and 25 from the
  // season's wallet alone.
  auto car = std::make_shared<Protocol::BuyCarResultProxy>(true, Car(2), Protocol::ProxyList<Protocol::CustomizationProxy>{},
                                                          Money(-1, -1));
  reward->cars = {car};
  reward->newSpecialOffer = std::make_shared<Protocol::SpecialOfferProxy>(4, 60'000);
  seasons.CheckIfNeedToUpdateSeason(false);
  Answer("finish_season_response", *reward);

  EXPECT_EQ(user.softMoney(), 600);
  EXPECT_EQ(user.hardMoney(), 25);
  EXPECT_EQ(user.rating(), 0);
  EXPECT_EQ(user.league, 1);
  EXPECT_TRUE(cars.IsCarBought(2));
  EXPECT_EQ(offers.size(), 1u);
  EXPECT_EQ(seasons.userSeason(), 4);
  EXPECT_EQ(seasons.serverSeasonState()->seasonId, 4);
  ASSERT_EQ(garage.seasonRewards.size(), 1u);
  EXPECT_EQ(garage.seasonRewards[0].softMoney, 500);
  EXPECT_EQ(garage.seasonRewards[0].hardMoney, 20);
  EXPECT_EQ(garage.seasonRewards[0].carIds, std::vector<int>{2});
  EXPECT_TRUE(screens.openings.empty());  // the chest waits for the popup
  // Calling the callback plays the part of the player closing the popup. Of chests 3 and 7 just
  // the first one opens.
  garage.seasonRewards[0].onClose();
  ASSERT_EQ(screens.openings.size(), 1u);  // only the first chest is shown
  EXPECT_EQ(screens.openings[0].chestTypeId, 3);
}

// With no money and no car there is nothing for the popup to show, so no close callback exists to
// wait for and the chest opens as soon as the answer is handled. The season and the rating change
// as usual.
TEST_F(SeasonsTest, AChestOnlyRewardOpensTheChestWithoutThePopup) {
  seasons.SetSeasonData(Season(4, 0), 3);
  auto reward = Reward(0, 0);
  reward->chests = {ChestResult(3)};
  seasons.CheckIfNeedToUpdateSeason(false);
  Answer("finish_season_response", *reward);
  EXPECT_TRUE(garage.seasonRewards.empty());
  ASSERT_EQ(screens.openings.size(), 1u);
  EXPECT_EQ(screens.openings[0].chestTypeId, 3);
  EXPECT_EQ(seasons.userSeason(), 4);
  EXPECT_EQ(user.rating(), 0);
}

// A refusal is not dropped whole: the server season it carries replaces the held one, so 40,000 ms
// takes the place of 50,000, while rating and league stay because no season was closed.
TEST_F(SeasonsTest, ARefusedCloseKeepsThePlayersSeasonAndStoresWhatTheAnswerCarries) {
  seasons.SetSeasonData(Season(4, 50'000), 3);
  seasons.CheckIfNeedToUpdateSeason(false);
  auto refused = Reward(0, 0);
  refused->success = false;
  refused->userSeason = 3;
  refused->serverSeasonState = Season(4, 40'000);
  refused->moneyState = Money(-1, -1);
  Answer("finish_season_response", *refused);
  EXPECT_TRUE(log.Contains("OnFinishSeasonRequestResponce success = false"));
  EXPECT_EQ(seasons.userSeason(), 3);
  EXPECT_EQ(seasons.serverSeasonState()->timeLeft, 40'000);
  EXPECT_EQ(user.rating(), 700);
  EXPECT_EQ(user.league, 4);
}

}  // namespace
}  // namespace game::test
