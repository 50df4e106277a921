// Special offers and leagues on the server: the login offer starts at the first state of a login,
// runs on the server clock, is sold once through the store and ends; a win that lifts the rating
// into a new league pays its entering money and starts the league's offer.
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "game/content/db.h"
#include "server/account_store.h"
#include "server/battle_hall.h"
#include "server/game_rules.h"
#include "tests/server/server_fixture.h"

namespace kvserver::test {
namespace {

using eng::net::TypedObject;
constexpr std::int64_t kHourMs = 3600LL * 1000;

class OffersTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    std::ifstream file(settings_.dictionaryFile);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(db_.FinishLoadDictionaries(text));
  }
  void Store(const std::string& login, const std::function<void(Account&)>& edit = {}) {
    Account a = NewAccount(db_, settings_, clock_->NowMs());
    if (edit) edit(a);
    AccountStore store(dir_.path() / "accounts.sqlite");
    ASSERT_TRUE(store.Create(login, "", a));
  }
  void Login(const std::string& login) {
    d_ = Driver();
    ASSERT_TRUE(d_.Login(server_->connectionSettings(), login)) << d_.error;
  }
  std::int64_t StatusOf(int offer) {
    auto s = d_.Ask<Protocol::SpecialOfferProxy>("get_special_offer_status_request", WritePayload(Protocol::IdProxy(offer)),
                                                 "get_special_offer_status_response");
    return s ? s->timeLeft : -1;
  }
  static const Protocol::SpecialOfferProxy* Offer(const Protocol::UserStateProxy& s, int id) {
    for (const auto& o : s.specialOffers)
      if (o->dictId == id) return o.get();
    return nullptr;
  }
  game::DB db_;
  Driver d_;
};

TEST_F(OffersTest, TheLoginOfferRunsOnTheServerClockAndIsSoldOnceWhileItRuns) {
  Store("shopper");
  Login("shopper");
  auto state = d_.State();
  ASSERT_NE(Offer(state, 1), nullptr);  // the starter pack, 48 h
  EXPECT_EQ(Offer(state, 1)->timeLeft, 48 * kHourMs);
  EXPECT_EQ(Offer(state, 2), nullptr);  // started by a league, not by a login
  clock_->Advance(kHourMs);
  EXPECT_EQ(d_.State().specialOffers.size(), 1u);  // not started again while it runs
  EXPECT_EQ(StatusOf(1), 47 * kHourMs);

  const std::string starter = "korvessa.offer.starter";
  TypedObject buy;
  buy.PutString("productId", starter)
      .PutString("receipt", SignedReceipt("offer-1", starter));
  auto bought = d_.Ask<Protocol::PrizeResultProxy>("store_receipt_request", buy, "store_receipt_response");
  ASSERT_TRUE(bought);
  ASSERT_TRUE(bought->success);
  int soft = 0, hard = 0, chests = 0;
  for (const auto& part : bought->prizes) {
    soft += part->prize->type == game::PrizeType::SoftMoney ? part->prize->amount : 0;
    hard += part->addedMoney->hard;
    chests += part->prize->type == game::PrizeType::Chest ? 1 : 0;
  }
  EXPECT_EQ(soft, 20'000);
  EXPECT_EQ(hard, 100);
  EXPECT_EQ(chests, 1);
  EXPECT_EQ(StatusOf(1), 0);  // sold: it ends
  EXPECT_EQ(Offer(d_.State(), 1), nullptr);
  buy.PutString("receipt", SignedReceipt("offer-2", starter));
  EXPECT_FALSE(d_.Ask<Protocol::PrizeResultProxy>("store_receipt_request", buy, "store_receipt_response")->success);

  // The next login starts it again; left alone it ends after its 48 h.
  Login("shopper");
  ASSERT_NE(Offer(d_.State(), 1), nullptr);
  clock_->Advance(48 * kHourMs);
  EXPECT_EQ(Offer(d_.State(), 1), nullptr);
  EXPECT_EQ(StatusOf(1), 0);
}

TEST_F(OffersTest, AWinIntoANewLeaguePaysItsEnteringMoneyAndStartsItsOffer) {
  Store("climber", [](Account& a) {
    a.state.league = 2;
    a.state.rating = 1'190;  // the pro league (3) opens at 1 200; a win gives 30
  });
  Login("climber");
  const auto before = d_.State();
  ASSERT_TRUE(d_.Ask<Protocol::EnterQueueResultProxy>("enter_queue_request", WritePayload(Protocol::EnterQueueProxy(1)),
                                                      "enter_queue_response")->success);
  ASSERT_TRUE(d_.WaitFor("battle_start_event"));
  ASSERT_TRUE(d_.Request("ready_to_battle_request", {}, "ready_to_battle_response"));
  ASSERT_TRUE(d_.WaitFor("race_start_event"));
  Protocol::BattleResultProxy result;
  result.dp = 60'000;
  result.time = 60.0f;
  ASSERT_TRUE(d_.Request("battle_result_request", WritePayload(result), "battle_result_response"));
  auto raw = d_.WaitFor("battle_reward_event");
  ASSERT_TRUE(raw);
  Protocol::BattleRewardProxy reward(*raw);
  ASSERT_TRUE(reward.won);
  EXPECT_EQ(reward.unlockedLeagueId, 3);
  EXPECT_EQ(reward.leagueUpReward->soft, 4'000);  // the first season's entering money of the pro league
  EXPECT_EQ(reward.leagueUpReward->hard, 25);
  ASSERT_TRUE(reward.newSpecialOffer);
  EXPECT_EQ(reward.newSpecialOffer->dictId, 2);
  EXPECT_EQ(reward.newSpecialOffer->timeLeft, 24 * kHourMs);
  const auto after = d_.State();
  EXPECT_EQ(after.league, 3);
  EXPECT_EQ(after.moneyState->soft, before.moneyState->soft + reward.reward->soft + 4'000);
  EXPECT_EQ(after.moneyState->hard, before.moneyState->hard + reward.reward->hard + 25);
  ASSERT_NE(Offer(after, 2), nullptr);
}

}  // namespace
}  // namespace kvserver::test
