// Against the local game server (in process, loopback, its clock injected): the battle pass
// controller on the connection manager's protocol lists the quests once, reports the rating, takes
// the server's quest deltas, re-rolls the daily quests free and for gems, re-rolls them on its own
// timer when the day ends on both clocks, and a claimed quest step pays once.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "game/progress/battle_pass_controller.h"
#include "game/progress/user_data_controller.h"
#include "server/quest_book.h"
#include "tests/game/progress/local_server_test_support.h"

namespace game::test {
namespace {

class LocalServerBattlePassTest : public LocalServerAccountTest {
 public:
  LocalServerBattlePassTest() : LocalServerAccountTest("kv-pass-e2e-") {
    // Three seconds before a midnight (UTC) of the server clock: the daily quests end then.
    clock->Set(kvserver::NextUtcMidnight(clock->NowMs()) - 3'000);
    StartServer([&](kvserver::Account& a) {
      // Two cards of car 1 and the soft for its upgrade.
      a.state.moneyState->soft = 20'000;
      a.state.cards.push_back(std::make_shared<Protocol::CardProxy>(1, 2));
    });
    pass = std::make_unique<BattlePassController>(
        BattlePassControllerServices{&manager->protocol(), &user, nullptr, &localClock});
  }
  ~LocalServerBattlePassTest() override {
    pass.reset();
  }

  /// Logs in and hands the account state to the controllers, as the game director does.
  void LoginAndSetUp() {
    manager->ConnectAndLogin(true);
    ASSERT_TRUE(PumpUntil([&] { return !outcomes.empty(); }));
    ASSERT_EQ(outcomes, std::vector<std::string>{"success"});
    ASSERT_EQ(neighbours.initialStates.size(), 1u);
    const auto state = neighbours.initialStates[0];
    user.SetupData(manager->protocol(), state);
    pass->InitDictionaryInfo(db);
    pass->SetUserData(state);
  }
  std::shared_ptr<BattlePassQuest> Quest(int id) {
    for (const auto& q : pass->battlePassQuests)
      if (q->dictId() == id && q->id->secondId == 0) return q;
    return nullptr;
  }

  eng::ManualUtcClock localClock{1'800'000'000'000};
  UserDataController user{&localClock};
  std::unique_ptr<BattlePassController> pass;
};

TEST_F(LocalServerBattlePassTest, ListsReportsAndReRollsQuestsAndAClaimPaysOnce) {
  LoginAndSetUp();
  ASSERT_TRUE(PumpUntil([&] { return pass->Initialized(); }));
  ASSERT_EQ(pass->battlePassDailyQuests.size(), 3u);
  EXPECT_EQ(pass->GetCompletedDailyQuestsCount(), 0);
  ASSERT_NE(Quest(7), nullptr);
  EXPECT_FALSE(Quest(7)->isStepCompleted());

  // The rating: reported by the controller, counted by the server.
  pass->SubmitRateTheGameQuest();
  ASSERT_TRUE(PumpUntil([&] { return Quest(7)->isStepCompleted(); }));
  // An upgrade counts on the server; the controller takes the delta.
  manager->protocol().upgradeCarRequest().Request(std::make_shared<Protocol::IdProxy>(1), {});
  ASSERT_TRUE(PumpUntil([&] { return Quest(6)->isStepCompleted(); }));
  EXPECT_EQ(Quest(6)->status->completedSteps, 1);

  // The free re-roll, then one for 10 gems.
  const int hard = user.hardMoney();
  int rolls = 0;
  pass->OnDailyQuestsRefreshed.Add(eng::HandlerKey::Of("rolled"), [&](const auto&) { ++rolls; });
  pass->RefreshDailyQuests(false);
  ASSERT_TRUE(PumpUntil([&] { return rolls == 1; }));
  EXPECT_EQ(pass->dailyQuestsRefreshCounter.Value(), 1);
  EXPECT_TRUE(pass->IsFreeDailyQuestsRefreshExceeded());
  EXPECT_EQ(user.hardMoney(), hard);
  pass->RefreshDailyQuests(true);
  ASSERT_TRUE(PumpUntil([&] { return rolls == 2; }));
  EXPECT_EQ(pass->dailyQuestsRefreshCounter.Value(), 2);
  EXPECT_EQ(user.hardMoney(), hard - 10);
  EXPECT_EQ(pass->battlePassDailyQuests.size(), 3u);

  // The day ends on both clocks: the controller's own timer asks, and the count starts again.
  clock->Advance(3'000);
  localClock.Advance(3'000);
  Advance(4.5);
  ASSERT_TRUE(PumpUntil([&] { return rolls == 3; }));
  EXPECT_EQ(pass->dailyQuestsRefreshCounter.Value(), 0);
  EXPECT_EQ(user.hardMoney(), hard - 10);

  // The rating's step pays 10 gems, once.
  std::vector<std::shared_ptr<Protocol::PrizeResultProxy>> claims;
  for (std::size_t i = 0; i < 2; ++i) {
    manager->protocol().claimQuestRewardRequest().Request(
        std::make_shared<Protocol::DoubleIdProxy>(7, 0),
        {eng::HandlerKey::Of("claim"), [&](auto answer) { claims.push_back(answer); }});
    ASSERT_TRUE(PumpUntil([&] { return claims.size() == i + 1; }));
  }
  EXPECT_TRUE(claims[0]->success);
  EXPECT_EQ(claims[0]->moneyState->hard, hard);  // 10 gems back after the paid re-roll
  EXPECT_FALSE(claims[1]->success);
  EXPECT_EQ(claims[1]->moneyState->hard, hard);
  ASSERT_TRUE(PumpUntil([&] { return Quest(7)->status->claimedSteps == 1; }));
  EXPECT_TRUE(Quest(7)->isQuestCompletedAndClaimed());
}

}  // namespace
}  // namespace game::test
