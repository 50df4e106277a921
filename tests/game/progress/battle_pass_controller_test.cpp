// The battle pass and its quests against the sample dictionary, with the server's answers delivered
// through the protocol and the re-roll timer on the scheduler's real time.
#include "game/progress/battle_pass_controller.h"

#include <gtest/gtest.h>

#include "game/core/try_catch_prefs.h"
#include "game/progress/ads_manager.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

using StatusList = Protocol::ProxyList<Protocol::QuestStatusProxy>;

// A BattlePassController is fed server messages, and its quest lists, pass state, checkpoints and
// outgoing requests are checked. Status and PassState build the messages. The fixture loads the
// dictionary and hands it to the controller first, because quests and checkpoints are built from
// it; cases then apply user data or updates directly, or reply to a request with Answer. Requests
// are counted with SentCount and their parameters read from sent. Time moves through RunFrames
// and, where a refresh time must pass, localClock as well.
std::shared_ptr<Protocol::QuestStatusProxy> Status(int quest, int second, int counter, int completed, int claimed) {
  return std::make_shared<Protocol::QuestStatusProxy>(std::make_shared<Protocol::DoubleIdProxy>(quest, second),
                                                      counter, completed, claimed);
}

// The experience is the running total over all levels, not the part inside the current one: at
// 1000 per level, 2600 means two full levels and 600 more.
std::shared_ptr<Protocol::BattlePassStatusProxy> PassState(int exp, int completedLevel, int completedSubstep,
                                                           int claimedLevel, int claimedSubstep, bool adWatched = false) {
  return std::make_shared<Protocol::BattlePassStatusProxy>(exp, completedLevel, completedSubstep, claimedLevel,
                                                           claimedSubstep, Protocol::ProxyList<Protocol::PrizeProxy>{},
                                                           false, adWatched);
}

class BattlePassTest : public ProgressTest {
 protected:
  BattlePassTest() { InitDictionary(); }
  // Hides the base method of the same name. The base call has to come first, because it fills the
  // db that the controller is then given.
  void InitDictionary() {
    ProgressTest::InitDictionary();
    pass.InitDictionaryInfo(db);
  }
  // The default refresh time is one hour ahead, so the re-roll timer stays quiet in cases that are
  // not about it. A negative value means the time has already passed.
  std::shared_ptr<Protocol::UserStateProxy> UserState(StatusList dailies = {}, std::int64_t refreshInMs = 3'600'000,
                                                      int refreshCounter = 0) {
    auto state = std::make_shared<Protocol::UserStateProxy>();
    state->battlePassState = PassState(2300, 2, 1, 2, 1);
    state->dailyQuests = std::move(dailies);
    state->dailyQuestsRefreshIn = refreshInMs;
    state->dailyQuestsRefreshCounter = refreshCounter;
    return state;
  }
  void RunFrames(double seconds) { AdvanceTo(now() + seconds, [] {}, 0.25); }

  // The services are raw pointers to members of the base fixtures, which are built before the
  // controller and destroyed after it.
  BattlePassController pass{BattlePassControllerServices{&protocol, &user, nullptr, &localClock}};
};

TEST_F(BattlePassTest, RegularQuestsArePerVehicleAndPerTrackAndDailyQuestsComeFromTheServer) {
  pass.SetUserData(UserState());
  const auto vehicles = db.GetAllVehicles();
  const auto tracks = db.GetAllTracks();
  // The checks below use the second vehicle, so one vehicle would not be enough.
  ASSERT_GT(vehicles.size(), 1u);
  // Quest 4 per car, quest 5 per track, 6 and 7 once; the daily quests 1..3 are not built here.
  ASSERT_EQ(pass.battlePassQuests.size(), vehicles.size() + tracks.size() + 2);
  // Quest 4 comes first, once per vehicle in dictionary order, so index i belongs to vehicle i.
  // The track quests start right after, at index vehicles.size().
  for (std::size_t i = 0; i < vehicles.size(); ++i) {
    EXPECT_EQ(pass.battlePassQuests[i]->id->firstId, 4);
    EXPECT_EQ(pass.battlePassQuests[i]->id->secondId, vehicles[i]->id);
  }
  EXPECT_EQ(pass.battlePassQuests[vehicles.size()]->id->secondId, tracks.front()->id);
  for (const auto& quest : pass.battlePassQuests) EXPECT_NE(quest->dictQuest.type, QuestType::Daily);

  // The quest list is asked once per run: not again at a reconnect after it came.
  EXPECT_EQ(SentCount("qlist_req"), 1);
  Answer("qlist_resp", Protocol::QuestStatusArrayProxy(StatusList{Status(4, vehicles[1]->id, 3, 1, 0), Status(99, 0, 1, 0, 0)}));
  EXPECT_TRUE(pass.Initialized());
  EXPECT_EQ(pass.battlePassQuests[1]->status->counterValue, 3);
  // The first vehicle has the same quest 4 but keeps 0: a status is matched by both ids, not by
  // the quest id alone.
  EXPECT_EQ(pass.battlePassQuests[0]->status->counterValue, 0);
  EXPECT_EQ(pass.actualQuestStatuses.size(), 2u);  // the unknown quest is kept only here
  pass.SetUserData(UserState());
  EXPECT_EQ(SentCount("qlist_req"), 1);

  // A delta merges into the held status; a daily quest with the same identity follows it.
  pass.UpdateDailyQuestsData(StatusList{Status(1, 0, 0, 0, 0)}, 0, 3'600'000);
  Answer("qdelta_evt", Protocol::QuestStatusArrayProxy(StatusList{Status(4, vehicles[1]->id, 5, 2, 1), Status(1, 0, 1, 1, 0)}));
  // The two held statuses plus the new one for daily quest 1; the one for quest 4 updates its
  // existing entry, as the next check shows.
  EXPECT_EQ(pass.actualQuestStatuses.size(), 3u);
  EXPECT_EQ(pass.actualQuestStatuses[0]->counterValue, 5);
  EXPECT_EQ(pass.battlePassQuests[1]->status->claimedSteps, 1);
  EXPECT_EQ(pass.battlePassDailyQuests.front()->status->counterValue, 1);
  EXPECT_EQ(pass.GetCompletedDailyQuestsCount(), 1);
}

TEST_F(BattlePassTest, AnEqualStateRaisesNothingAndTheFirstHasNoOldState) {
  // Of the three states applied below, the first is raised without an old state, the equal second
  // is skipped, and the third is raised because its ad flag alone differs.
  std::vector<std::pair<bool, bool>> raised;  // (new present, old present)
  pass.OnBattlePassStateChanged.Add(eng::HandlerKey::Of("record"), [&](auto now, auto old) {
    raised.emplace_back(now != nullptr, old != nullptr);
  });
  pass.ApplyBattlePassState(PassState(100, 0, 1, 0, 0));
  pass.ApplyBattlePassState(PassState(100, 0, 1, 0, 0));
  pass.ApplyBattlePassState(PassState(100, 0, 1, 0, 0, true));
  EXPECT_EQ(raised, (std::vector<std::pair<bool, bool>>{{true, false}, {true, true}}));
  EXPECT_TRUE(pass.isClaimedLvlAdWatched());
}

TEST(BattlePassQuestTest, StepRulesAndRewardStepClamping) {
  QuestDictEntity dict;
  dict.id = 6;
  dict.steps = {{10, {}}, {20, {}}, {40, {}}};
  BattlePassQuest quest(dict, 0);
  struct Case { int counter, completed, claimed; bool stepCompleted, doneAndClaimed; float progress; };
  // Progress is the counter divided by the requirement of the step at the claimed index: 5/10 =
  // 0.5, 25/20 = 1.25 and 40/20 = 2. With all three steps claimed the index is past the end, so
  // the last step is used: 40/40 = 1. A step counts as completed while more steps are completed
  // than claimed, and also once everything is done.
  for (const Case& c : {Case{5, 0, 0, false, false, 0.5f}, Case{25, 1, 1, false, false, 1.25f},
                        Case{40, 2, 1, true, false, 2.0f}, Case{40, 3, 3, true, true, 1.0f}}) {
    quest.UpdateStatus(Status(6, 0, c.counter, c.completed, c.claimed));
    EXPECT_EQ(quest.isStepCompleted(), c.stepCompleted) << c.completed << "/" << c.claimed;
    EXPECT_EQ(quest.isQuestCompletedAndClaimed(), c.doneAndClaimed) << c.completed << "/" << c.claimed;
    EXPECT_FLOAT_EQ(quest.GetProgressPart(), c.progress) << c.completed << "/" << c.claimed;
  }
  // An index past the end gives the last step instead of failing.
  EXPECT_EQ(quest.GetRewardStep(7)->requiredCounterValue, 40);
  EXPECT_EQ(quest.GetRewardStep(0)->requiredCounterValue, 10);
  EXPECT_EQ(quest.description(), " id=6|0");
}

// Each parameter holds the experience per level and the five checkpoint totals expected for level
// index 2.
class BattlePassCheckpointTest : public BattlePassTest, public ::testing::WithParamInterface<std::pair<int, std::vector<int>>> {};

TEST_P(BattlePassCheckpointTest, StepsRoundHalfToEvenAndStopAtTheLevelsEnd) {
  const auto& [expPerLevel, expected] = GetParam();
  std::string text = SampleDictionaryText();
  const std::string key = "\"expPerLevel\": 1000";
  // The key must match the sample text exactly: if find returns npos, replace throws
  // std::out_of_range.
  text.replace(text.find(key), key.size(), "\"expPerLevel\": " + std::to_string(expPerLevel));
  DB custom;
  ASSERT_TRUE(custom.FinishLoadDictionaries(text));
  pass.InitDictionaryInfo(custom);
  // Two substeps completed and one claimed, so the second one is finished but its reward is still
  // open.
  pass.ApplyBattlePassState(PassState(2 * expPerLevel + 600, 2, 2, 2, 1, true));
  const auto points = pass.GetCheckpointsForUserLvl();
  ASSERT_EQ(points.size(), expected.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i].expToReach, expected[i]) << i;
    EXPECT_EQ(points[i].lvl, 2);
    EXPECT_EQ(points[i].guiLvl(), 3);
    // The level's start has index -1 and the substeps count from 0. The cast is needed because i
    // is unsigned and 0 - 1 would wrap around.
    EXPECT_EQ(points[i].substepInLevelIndex, int(i) - 1);
    EXPECT_EQ(points[i].firstInLvl, i == 0);
  }
  EXPECT_TRUE(points[0].isClaimed && points[0].isCompleted);
  ASSERT_TRUE(points[0].rewardForFirstInLvl.has_value());
  EXPECT_EQ(points[0].rewardForFirstInLvl->amount, 300);
  EXPECT_EQ((std::vector<bool>{points[1].isClaimed, points[2].isClaimed, points[3].isClaimed}),
            (std::vector<bool>{true, false, false}));
  EXPECT_EQ((std::vector<bool>{points[1].isCompleted, points[2].isCompleted, points[3].isCompleted}),
            (std::vector<bool>{true, true, false}));
  // The total minus the claimed levels: with 1002 per level, 2604 - 2 * 1002 = 600.
  EXPECT_EQ(pass.GetExpOverClaimedLevel(), 600);
  // custom ends with this function while the controller lives on in the fixture, so the controller
  // goes back to db first.
  pass.InitDictionaryInfo(db);
}

// A level is split into four steps. 1002 / 4 = 250.5 rounds to the even 250, so the last point is
// 2004 + 4 * 250 = 3004, short of the level's end at 3006. 1006 / 4 = 251.5 rounds to 252, which
// would give 3020, so the last point is cut to the end at 3018.
INSTANTIATE_TEST_SUITE_P(ExpPerLevel, BattlePassCheckpointTest,
                         ::testing::Values(std::pair<int, std::vector<int>>{1000, {2000, 2250, 2500, 2750, 3000}},
                                           std::pair<int, std::vector<int>>{1002, {2004, 2254, 2504, 2754, 3004}},
                                           std::pair<int, std::vector<int>>{1006, {2012, 2264, 2516, 2768, 3018}}));

TEST_F(BattlePassTest, APastRerollTimeRerollsForFreeAndAnAnswerReArmsTheSingleTimer) {
  pass.SetUserData(UserState(StatusList{Status(1, 0, 1, 1, 0)}, -5000, 2));
  // Even with a time 5 s in the past the request is not sent inside SetUserData; it goes out
  // during the frames that follow.
  EXPECT_EQ(SentCount("dqr_req"), 0);
  RunFrames(1.5);
  ASSERT_EQ(SentCount("dqr_req"), 1);
  EXPECT_FALSE(sent.back().params.GetBool("payMoney"));

  // The answer brings a new time: one timer, re-armed, not a second one beside the old.
  pass.UpdateDailyQuestsData(StatusList{}, 2, -1000);
  // The answer carries success, the new counter 3, the next refresh in 10 s, the new balance and
  // the new list of daily quests.
  Answer("dqr_resp", Protocol::DailyQuestsRefreshResProxy(
                         true, 3, 10'000, Money(50, 7),
                         std::make_shared<Protocol::QuestStatusArrayProxy>(StatusList{Status(2, 0, 0, 0, 0)})));
  EXPECT_EQ(pass.dailyQuestsRefreshCounter.Value(), 3);
  EXPECT_EQ(user.hardMoney(), 7);
  ASSERT_EQ(pass.battlePassDailyQuests.size(), 1u);
  EXPECT_EQ(pass.battlePassDailyQuests.front()->id->firstId, 2);
  RunFrames(5);
  // Five seconds is less than the new 10 s. A timer left over from the past time set just before
  // the answer would have sent a second request by now.
  EXPECT_EQ(SentCount("dqr_req"), 1);
  localClock.Advance(10'000);
  RunFrames(12);
  // Exactly one more request once the 10 s are over; two timers would have sent two.
  EXPECT_EQ(SentCount("dqr_req"), 2);

  // A refused re-roll changes nothing.
  Answer("dqr_resp", Protocol::DailyQuestsRefreshResProxy(false, 9, 0, Money(0, 0), std::make_shared<Protocol::QuestStatusArrayProxy>()));
  // The refused answer carried counter 9, no money and an empty list; the counter and the daily
  // quest from the accepted answer both stay.
  EXPECT_EQ(pass.dailyQuestsRefreshCounter.Value(), 3);
  EXPECT_EQ(pass.battlePassDailyQuests.size(), 1u);
  EXPECT_TRUE(pass.IsFreeDailyQuestsRefreshExceeded());
}

TEST_F(BattlePassTest, TheStoredCountGoesDownOnlyAndUnknownDailyQuestsAreSkipped) {
  // Stored before the update, so that there is a higher value to come down from.
  TryCatchPrefs::SetInt("lastDailyQuestsState", 3);
  pass.UpdateDailyQuestsData(StatusList{Status(1, 0, 1, 1, 0), Status(2, 0, 0, 0, 0), Status(404, 0, 1, 1, 0)}, 0, 60'000);
  EXPECT_EQ(pass.battlePassDailyQuests.size(), 2u);
  EXPECT_TRUE(log.Contains("Daily quest 404 is not in the dictionary; skipped"));
  // Of the known quests just one is completed, so 3 falls to 1. Counting the skipped quest 404,
  // which is also marked completed, would give 2.
  EXPECT_EQ(pass.lastShowedDailyQuestsState(), 1);
  pass.UpdateDailyQuestsData(StatusList{Status(1, 0, 1, 1, 0), Status(2, 0, 1, 1, 0)}, 0, 60'000);
  // Two quests are completed now, but the stored 1 is lower and stays.
  EXPECT_EQ(pass.lastShowedDailyQuestsState(), 1);
}

TEST_F(BattlePassTest, ClientCountersAreReportedOneAtATime) {
  // Raising the static event is enough to get a report, with no ad service involved, because the
  // controller listens to it.
  AdsManager::onAdsShowed().Invoke("chest");
  ASSERT_EQ(SentCount("q_prog_req"), 1);
  EXPECT_EQ(sent.back().params.GetInt("counterType"), 5);
  EXPECT_EQ(sent.back().params.GetInt("addedProgress"), 1);
  // While the first waits, a second report is refused, not queued.
  pass.SubmitRateTheGameQuest();
  EXPECT_EQ(SentCount("q_prog_req"), 1);
  Answer("q_prog_resp", Protocol::QuestStatusArrayProxy(StatusList{Status(7, 0, 1, 1, 0)}));
  // No quest list was delivered in this case, so the single status is the one from this answer.
  EXPECT_EQ(pass.actualQuestStatuses.size(), 1u);
  pass.SubmitRateTheGameQuest();
  // The answer ended the wait, so the same call that was refused before is now sent.
  ASSERT_EQ(SentCount("q_prog_req"), 2);
  EXPECT_EQ(sent.back().params.GetInt("counterType"), 14);
}

}  // namespace
}  // namespace game::test
