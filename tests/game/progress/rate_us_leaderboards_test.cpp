// The rate-us thresholds and prompt, and the leaderboards (Android with consent only).
#include <gtest/gtest.h>

#include "engine/platform/local_games_service.h"
#include "engine/platform/review_services.h"
#include "game/identity/user_id_helper.h"
#include "game/progress/leaderboards_controller.h"
#include "game/progress/rate_us_controller.h"
#include "game/progress/seasons_controller.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

// Drives the rate-us prompt with a scripted review service and the rating leaderboard with a local
// games service. At a ride's end RateUsController compares the player's wins with a threshold
// worked out from the wins stored at the last prompt, and it keeps its values in the preference
// store, where a later controller finds them. LeaderboardsController picks its board by the season
// that SeasonsController holds, and shows or reports only when platform and consent allow it.
// Requests to either service are pumped until nothing is left before their results are checked.
class RateUsTest : public ProgressTest {
 protected:
  RateUsTest() { rateUs.Initialize(); }
  /// A ride result screen with the player's wins at `wins`; the review service answers.
  void RideEndsWith(int wins) {
    user.allTimeWins = wins;
    rateUs.TryToShowRateUsPanelIfNeed();
    // One pump may not be enough, since the answer to the request can lead to a launch that has to
    // be pumped too.
    while (review.Pump() > 0) {
    }
  }
  eng::ScriptedReview review;
  int storePagesOpened = 0;
  RateUsController rateUs{RateUsControllerServices{&user, &review, [this] { ++storePagesOpened; }, 321}};
};

TEST_F(RateUsTest, NextThresholds) {
  // The next threshold is the first multiple of 5 above the last shown count, so 14 gives 15 but
  // 15 gives 20. A negative count gives -1.
  const std::pair<int, int> cases[] = {{0, 5}, {4, 5}, {5, 10}, {14, 15}, {15, 20}, {17, 20}, {20, 25}, {-3, -1}, {33, 35}};
  for (auto [lastShown, next] : cases) EXPECT_EQ(rateUs.GetNextWinCountToShowRateUsWindow(lastShown), next) << lastShown;
}

TEST_F(RateUsTest, PromptsAtEachThresholdAndStoresTheWinsAtOnce) {
  RideEndsWith(4);
  EXPECT_EQ(review.launchCount(), 0);
  RideEndsWith(7);  // first prompt; 7 is stored, the next comes at 10
  EXPECT_EQ(review.launchCount(), 1);
  EXPECT_EQ(rateUs.lastWinWhenRateUsPanelWasShowed(), 7);
  // Thresholds do not shift with the stored count: after 7 the next is 10, not 12.
  RideEndsWith(9);
  EXPECT_EQ(review.launchCount(), 1);
  RideEndsWith(10);
  EXPECT_EQ(review.launchCount(), 2);

  // A refused request is logged, and the threshold is spent all the same.
  review.ScriptRequest(eng::ReviewError::Unavailable);
  RideEndsWith(15);
  EXPECT_EQ(review.launchCount(), 2);
  EXPECT_TRUE(log.Contains("Unavailable"));
  EXPECT_EQ(rateUs.lastWinWhenRateUsPanelWasShowed(), 15);
  // Here the request succeeds and the launch fails, which is logged with a text of its own. The
  // prompt is due at 20 because the refused one stored 15.
  review.ScriptLaunch(eng::ReviewError::InternalError);
  RideEndsWith(20);
  EXPECT_TRUE(log.Contains("launchFlowOperation.Error=InternalError"));
}

TEST_F(RateUsTest, ThePlayerWhoPassedAThresholdIsPromptedOnceAndTheValuesPersist) {
  RideEndsWith(12);
  // The first call stored 12, which moves the threshold to 15, so the same wins do not prompt
  // again.
  RideEndsWith(12);
  EXPECT_EQ(review.launchCount(), 1);
  EXPECT_TRUE(log.Contains("ShouldShowRateUsPanel: lowRatesCount=0, lastRatedVersion=0, allTimeWins=12,lastWinWhenShowed=12"));
  rateUs.OnLowStarsRatesCallback();
  rateUs.On5StarsCallback();
  EXPECT_EQ(storePagesOpened, 1);

  // This controller is given version 0, so the 321 read below can only come from what the first
  // one stored.
  RateUsController nextRun{RateUsControllerServices{&user, &review, {}, 0}};
  nextRun.Initialize();
  EXPECT_EQ(nextRun.lastWinWhenRateUsPanelWasShowed(), 12);
  EXPECT_EQ(nextRun.lowRatesCounter(), 1);
  EXPECT_EQ(nextRun.lastRatedVersion(), 321);
  user.allTimeWins = 14;
  EXPECT_FALSE(nextRun.ShouldShowRateUsPanel());
  // The low rating and the rated version on record do not hold back the prompt once 15 wins are
  // reached.
  user.allTimeWins = 15;
  EXPECT_TRUE(nextRun.ShouldShowRateUsPanel());
}

class LeaderboardsTest : public ProgressTest {
 protected:
  LeaderboardsTest() {
    // The consent flags are static and outlive a test, so they are reset before and after each
    // one.
    UserIDHelper::Reset();
    seasons.InitDictionaryInfo(db);
    seasons.SetSeasonData(std::make_shared<Protocol::SeasonStateProxy>(true, 2, 2, 0, 1'000'000, 1), 2);
  }
  ~LeaderboardsTest() override { UserIDHelper::Reset(); }
  LeaderboardsController Make(RuntimePlatform platform) {
    LeaderboardsController c(LeaderboardsControllerSettings{platform}, seasons, &games);
    c.InitDictionaryInfo(db);
    return c;
  }
  SeasonsController seasons{SeasonsControllerServices{&protocol, &user, nullptr, nullptr, nullptr, &localClock, {}}};
  eng::LocalGamesService games{eng::LocalGamesServiceSettings{(dir / "games").string()}};
};

TEST_F(LeaderboardsTest, AnUnknownSeasonFallsBackToTheLastBoard) {
  auto boards = Make(RuntimePlatform::Android);
  const auto& list = db.dataHolder()->androidLeaderboards;
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(boards.GetLeaderboardIdBySeasonNum(list.front().seasonNum), list.front().id);
  // The fallback is the last entry of the list, and the miss is logged.
  EXPECT_EQ(boards.GetLeaderboardIdBySeasonNum(999), list.back().id);
  EXPECT_TRUE(log.Contains("Cant find leaderboard by season num = 999"));
  EXPECT_EQ(boards.GetCurrentLeaderboardId(), boards.GetLeaderboardIdBySeasonNum(2));
}

TEST_F(LeaderboardsTest, OnlyAndroidWithConsentShowsAndReports) {
  auto desktop = Make(RuntimePlatform::LinuxPlayer);
  EXPECT_FALSE(desktop.IsLeaderboardEnabled());
  desktop.TryShowRatingLeaderboard();
  EXPECT_FALSE(games.leaderboardView().visible);

  auto android = Make(RuntimePlatform::Android);
  EXPECT_FALSE(android.IsLeaderboardEnabled());  // the consent flags are not read yet
  // The flag has to be stored before Initialize reads it. A stored 0 means no consent, so the
  // board stays disabled.
  TryCatchPrefs::SetInt("userConfirmedCloudSave", 0);
  UserIDHelper::Initialize();
  EXPECT_FALSE(android.IsLeaderboardEnabled());
  // The existing controller sees the new value at once, because it checks the flag at each call.
  UserIDHelper::userConfirmedCloudSave()->SetValue(true);
  ASSERT_TRUE(android.IsLeaderboardEnabled());
  // The games service has a consent of its own, answered here before a score is sent.
  games.AnswerConsent(true);
  android.TryReportRatingScore(1234);
  while (games.Pump() > 0) {
  }
  EXPECT_TRUE(log.Contains("Leaderboard score 1234 sent to " + android.GetCurrentLeaderboardId() + ": True"));
  android.TryShowRatingLeaderboard();
  while (games.Pump() > 0) {
  }
  EXPECT_TRUE(games.leaderboardView().visible);
  EXPECT_EQ(games.leaderboardView().leaderboardId, android.GetCurrentLeaderboardId());
  EXPECT_EQ(games.leaderboardView().bestScore, 1234);
}

}  // namespace
}  // namespace game::test
