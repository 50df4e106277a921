// Seasons on the server clock: the running season in the user state, the end of the account's
// season paid once for its league (a car owned already pays its compensation), and no queueing in
// the season's last minutes.
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "game/content/db.h"
#include "server/account_store.h"
#include "server/game_rules.h"
#include "tests/server/server_fixture.h"

namespace kvserver::test {
namespace {

constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

class SeasonsTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    std::ifstream file(settings_.dictionaryFile);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(db_.FinishLoadDictionaries(text));
    clock_->Set(settings_.seasonStartMs);  // the first season (14 days) begins
  }
  void LoginAs(const std::string& login, const std::function<void(Account&)>& edit = {}) {
    Account a = NewAccount(db_, settings_, clock_->NowMs());
    if (edit) edit(a);
    {
      AccountStore store(dir_.path() / "accounts.sqlite");
      ASSERT_TRUE(store.Create(login, "", a));
    }
    d_ = Driver();
    ASSERT_TRUE(d_.Login(server_->connectionSettings(), login)) << d_.error;
  }
  std::optional<Protocol::SeasonRewardProxy> Finish() {
    return d_.Ask<Protocol::SeasonRewardProxy>("finish_season_request", {}, "finish_season_response");
  }
  game::DB db_;
  Driver d_;
};

TEST_F(SeasonsTest, TheEndOfTheAccountsSeasonPaysItsLeagueOnceAndStartsTheNext) {
  struct Case {
    std::string what;
    bool ownsCar;
    int soft, hard;  // the reward money
  };
  // The drift-king league's reward: 20 000 soft, 100 hard, a gold chest and car 5 (owned: 50 000
  // soft and 300 hard instead).
  const Case cases[] = {{"the car is new", false, 20'000, 100}, {"the car is owned", true, 70'000, 400}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clock_->Set(settings_.seasonStartMs + kDayMs);
    LoginAs("season-" + std::to_string(n++), [&](Account& a) {
      a.state.league = 4;
      a.state.rating = 3'500;
      if (c.ownsCar) {
        a.state.cars.push_back(std::make_shared<Protocol::CarProxy>());
        a.state.cars.back()->dictId = 5;
      }
    });
    auto running = d_.State();
    EXPECT_EQ(running.userSeason, 1);
    EXPECT_EQ(running.serverSeasonState->seasonId, 1);
    EXPECT_EQ(running.serverSeasonState->timeLeft, 13 * kDayMs);
    EXPECT_FALSE(Finish()->success);  // still running

    clock_->Set(settings_.seasonStartMs + 14 * kDayMs);  // the second season (7 days) begins
    auto next = d_.State();
    EXPECT_EQ(next.serverSeasonState->seasonId, 2);
    EXPECT_EQ(next.serverSeasonState->timeLeft, 7 * kDayMs);
    auto done = Finish();
    ASSERT_TRUE(done);
    ASSERT_TRUE(done->success);
    EXPECT_EQ(done->userSeason, 2);
    EXPECT_EQ(done->reward->soft, c.soft);
    EXPECT_EQ(done->reward->hard, c.hard);
    ASSERT_EQ(done->chests.size(), 1u);
    EXPECT_EQ(done->chests[0]->openedChestDictId, 6);
    EXPECT_EQ(done->cars.size(), c.ownsCar ? 0u : 1u);
    auto after = d_.State();
    EXPECT_EQ(after.userSeason, 2);
    EXPECT_EQ(after.league, 1);
    EXPECT_EQ(after.rating, 0);
    EXPECT_EQ(after.moneyState->soft, running.moneyState->soft + c.soft + done->chests[0]->lootedMoney->soft);
    EXPECT_EQ(after.moneyState->hard, running.moneyState->hard + c.hard);
    EXPECT_FALSE(Finish()->success);  // paid once
  }
}

TEST_F(SeasonsTest, NoBattleIsQueuedInTheLastMinutesOfASeason) {
  LoginAs("late");
  auto enter = [&] {
    return d_.Ask<Protocol::EnterQueueResultProxy>("enter_queue_request", WritePayload(Protocol::EnterQueueProxy(1)),
                                                   "enter_queue_response")->success;
  };
  clock_->Set(settings_.seasonStartMs + 14 * kDayMs - 200'000);  // 200 s left of 300
  EXPECT_FALSE(enter());
  clock_->Set(settings_.seasonStartMs + 14 * kDayMs - 400'000);
  EXPECT_TRUE(enter());
}

}  // namespace
}  // namespace kvserver::test
