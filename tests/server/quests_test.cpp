// Quests and the battle pass on the server: daily quests and their re-rolls, counters moved by the
// server and by the client's two reports, quest steps claimed once, and the battle pass's substeps
// paid in order as its experience is reached (with the level ad and the VIP pass).
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "game/content/db.h"
#include "server/account_store.h"
#include "server/game_rules.h"
#include "server/quest_book.h"
#include "tests/server/server_fixture.h"

namespace kvserver::test {
namespace {

using eng::net::TypedObject;

template <class P>
TypedObject Body(P payload) {
  return WritePayload(std::move(payload));
}

class QuestsTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    std::ifstream file(settings_.dictionaryFile);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(db_.FinishLoadDictionaries(text));
    db_.dataHolder()->battlePass->initialize();
  }
  /// Stores an account made by `edit` and logs the driver in as it.
  void LoginAs(const std::string& login, const std::function<void(Account&)>& edit) {
    Account a = NewAccount(db_, settings_, clock_->NowMs());
    edit(a);
    {
      AccountStore store(dir_.path() / "accounts.sqlite");
      ASSERT_TRUE(store.Create(login, "", a));
    }
    d_ = Driver();  // a new client: a driver keeps its first login's answer
    ASSERT_TRUE(d_.Login(server_->connectionSettings(), login)) << d_.error;
  }
  static const Protocol::QuestStatusProxy* Status(const Protocol::ProxyList<Protocol::QuestStatusProxy>& list, int id,
                                                  int second = 0) {
    for (const auto& s : list)
      if (s->questDictId->firstId == id && s->questDictId->secondId == second) return s.get();
    return nullptr;
  }
  std::optional<Protocol::PrizeResultProxy> Claim(const char* command, TypedObject body = {}) {
    return d_.Ask<Protocol::PrizeResultProxy>(command, body, std::string(command).replace(std::string(command).size() - 3, 3, "resp"));
  }
  std::optional<Protocol::DailyQuestsRefreshResProxy> Refresh(bool pay) {
    return d_.Ask<Protocol::DailyQuestsRefreshResProxy>("dqr_req", Body(Protocol::DailyQuestsRefreshReqProxy(pay)), "dqr_resp");
  }

  game::DB db_;
  Driver d_;
};

TEST_F(QuestsTest, DailyQuestsRollAtMidnightAndReRollsCostWhatTheDictionarySays) {
  LoginAs("roller", [](Account&) {});
  Protocol::UserStateProxy state = d_.State();
  // All three daily quests of the dictionary, at zero, until the next midnight (UTC).
  ASSERT_EQ(state.dailyQuests.size(), 3u);
  for (int id : {1, 2, 3}) {
    const auto* s = Status(state.dailyQuests, id);
    ASSERT_NE(s, nullptr) << id;
    EXPECT_EQ(s->counterValue + s->completedSteps + s->claimedSteps, 0);
  }
  const std::int64_t toMidnight = NextUtcMidnight(clock_->NowMs()) - clock_->NowMs();
  EXPECT_EQ(state.dailyQuestsRefreshIn, toMidnight);
  EXPECT_EQ(state.dailyQuestsRefreshCounter, 0);

  // One free re-roll, then three for 10 hard each; nothing more until the day ends.
  struct Step {
    bool pay;
    bool success;
    int counter;
    int hardSpent;
  };
  const Step steps[] = {{false, true, 1, 0},  {false, false, 1, 0}, {true, true, 2, 10},
                        {true, true, 3, 20},  {true, true, 4, 30},  {true, false, 4, 30}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.counter);
    auto r = Refresh(step.pay);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->success, step.success);
    EXPECT_EQ(r->dailyQuestsRefreshCounter, step.counter);
    EXPECT_EQ(r->moneyState->hard, settings_.startHard - step.hardSpent);
    EXPECT_EQ(r->dailies->qsarray.size(), 3u);
    EXPECT_EQ(r->dailyQuestsRefreshIn, toMidnight);
  }
  EXPECT_EQ(d_.State().moneyState->hard, settings_.startHard - 30);

  // At midnight the timed re-roll is free and starts the count again.
  clock_->Advance(toMidnight);
  auto timed = Refresh(false);
  ASSERT_TRUE(timed);
  EXPECT_TRUE(timed->success);
  EXPECT_EQ(timed->dailyQuestsRefreshCounter, 0);
  EXPECT_EQ(timed->dailyQuestsRefreshIn, 24LL * 3600 * 1000);
  EXPECT_TRUE(Refresh(false)->success);  // the day's free re-roll again
}

TEST_F(QuestsTest, QuestCountersMoveByServerAndClientReportsAndEachStepPaysOnce) {
  LoginAs("quester", [](Account& a) {
    a.state.moneyState->soft = 10'000;
    a.state.cards.push_back(std::make_shared<Protocol::CardProxy>(1, 2));
  });
  const int hard = d_.State().moneyState->hard;
  // An upgrade completes the first step of the upgrade quest (id 6): the change comes as a delta.
  ASSERT_TRUE(d_.Ask<Protocol::UpgradeCarResultProxy>("upgrade_car_request", Body(Protocol::IdProxy(1)),
                                                      "upgrade_car_response")->success);
  auto delta = d_.WaitFor("qdelta_evt");
  ASSERT_TRUE(delta);
  const auto moved = Protocol::QuestStatusArrayProxy(*delta).qsarray;
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0]->questDictId->firstId, 6);
  EXPECT_EQ(moved[0]->completedSteps, 1);
  EXPECT_EQ(moved[0]->counterValue, 0);  // a counter that restarts after each step

  // The client reports only the ads and the rating, one at a time.
  struct Report {
    int counter;
    int added;
    std::size_t changed;
  };
  const Report reports[] = {{int(game::QuestCounterType::GainDP), 1, 0},
                            {int(game::QuestCounterType::RateGame), 5, 0},
                            {int(game::QuestCounterType::RateGame), 1, 1},
                            {int(game::QuestCounterType::RateGame), 1, 0}};  // all its steps are done
  for (const auto& r : reports) {
    SCOPED_TRACE(r.counter);
    auto answer = d_.Ask<Protocol::QuestStatusArrayProxy>(
        "q_prog_req", Body(Protocol::QuestProgressReqProxy(r.counter, r.added)), "q_prog_resp");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->qsarray.size(), r.changed);
  }
  auto list = d_.Ask<Protocol::QuestStatusArrayProxy>("qlist_req", {}, "qlist_resp");
  ASSERT_TRUE(list);
  ASSERT_NE(Status(list->qsarray, 7), nullptr);
  EXPECT_EQ(Status(list->qsarray, 7)->completedSteps, 1);
  EXPECT_EQ(Status(list->qsarray, 6)->completedSteps, 1);

  // Claims: the upgrade quest's first step (5 hard) and the rating (10 hard), each once; a quest
  // with nothing completed, or unknown, pays nothing.
  struct ClaimCase {
    int id;
    bool success;
    int hardAfter;
  };
  const ClaimCase claims[] = {{6, true, hard + 5}, {6, false, hard + 5}, {7, true, hard + 15}, {2, false, hard + 15}, {99, false, hard + 15}};
  for (const auto& c : claims) {
    SCOPED_TRACE(c.id);
    auto got = Claim("claimq_req", Body(Protocol::DoubleIdProxy(c.id, 0)));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->success, c.success);
    EXPECT_EQ(got->moneyState->hard, c.hardAfter);
    if (c.success) {
      auto claimed = d_.WaitFor("qdelta_evt");
      ASSERT_TRUE(claimed);
      EXPECT_EQ(Status(Protocol::QuestStatusArrayProxy(*claimed).qsarray, c.id)->claimedSteps, 1);
    }
  }
  EXPECT_EQ(d_.State().moneyState->hard, hard + 15);
}

TEST_F(QuestsTest, BattlePassSubstepsPayInOrderOnceTheirExperienceIsReached) {
  struct Case {
    std::string what;
    int startExp;
    int claimedLevel;
    bool vip;
    // (command, success, soft gained, hard gained) in order
    std::vector<std::tuple<const char*, bool, int, int>> claims;
    int claimedSubstep;  ///< after the claims
    int missedVipSoft;   ///< the premium screen's soft total after the claims; -1: not checked
  };
  const Case cases[] = {
      // Level 0: 500 soft at 250 exp, 100 exp at 500 (so 700 in all), 800 soft at 750: not reached.
      {"below the ad levels", 600, 0, false,
       {{"claimbp_req", true, 500, 0}, {"claimbp_req", true, 0, 0}, {"claimbp_req", false, 0, 0}}, 2, 250},
      // Level 5 (the third template) needs its ad first: 300 soft, then 1000 soft at 5 250.
      {"from the ad levels on", 5'300, 5, false,
       {{"claimbp_req", false, 0, 0}, {"bpadv_req", true, 300, 0}, {"bpadv_req", false, 0, 0}, {"claimbp_req", true, 1000, 0}},
       1, -1},
      // With the VIP pass: no ad needed, the common prize raised by its percent, and the VIP prize.
      {"with the VIP pass", 300, 0, true, {{"claimbp_req", true, 750, 2}, {"claimbp_req", false, 0, 0}}, 1, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoginAs("passer-" + std::to_string(n++), [&](Account& a) {
      a.state.battlePassState->claimedLevel = c.claimedLevel;
      a.state.battlePassState->isVipActive = c.vip;
      AddPassExperience(a, db_, c.startExp);
    });
    auto before = d_.State();
    EXPECT_EQ(before.battlePassState->completedLevel, c.startExp / 1000);
    int soft = before.moneyState->soft, hard = before.moneyState->hard;
    for (const auto& [command, success, softGain, hardGain] : c.claims) {
      SCOPED_TRACE(command);
      auto got = Claim(command);
      ASSERT_TRUE(got);
      EXPECT_EQ(got->success, success);
      EXPECT_EQ(got->moneyState->soft, soft + softGain);
      EXPECT_EQ(got->moneyState->hard, hard + hardGain);
      soft = got->moneyState->soft;
      hard = got->moneyState->hard;
    }
    auto after = d_.State();
    EXPECT_EQ(after.moneyState->soft, soft);
    EXPECT_EQ(after.moneyState->hard, hard);
    EXPECT_EQ(after.battlePassState->claimedLevel, c.claimedLevel);
    EXPECT_EQ(after.battlePassState->claimedSubstep, c.claimedSubstep);
    if (c.missedVipSoft >= 0) {
      ASSERT_EQ(after.battlePassState->cumulativeBonus.size(), 3u);
      EXPECT_EQ(after.battlePassState->cumulativeBonus[0]->amount, c.missedVipSoft);
    }
  }
}

}  // namespace
}  // namespace kvserver::test
