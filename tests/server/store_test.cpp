// Real-money products through the store receipt check: each receipt is applied once (across
// accounts too) and what is not a receipt of the product is refused; the membership adds its cars,
// opens its cars to buy, and ends on the server clock; the VIP pass pays what its holders got more.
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

std::string Receipt(const std::string& transaction, const std::string& product, const std::string& store = "LocalStore") {
  return SignedReceipt(transaction, product, store);
}
std::string Unsigned(const std::string& transaction, const std::string& product) {
  return R"({"Store":"LocalStore","TransactionID":")" + transaction + R"(","Payload":")" + product + R"("})";
}

class StoreTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    std::ifstream file(settings_.dictionaryFile);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(db_.FinishLoadDictionaries(text));
    db_.dataHolder()->battlePass->initialize();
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
  std::optional<Protocol::PrizeResultProxy> Buy(const std::string& product, const std::string& receipt) {
    TypedObject body;
    body.PutString("productId", product).PutString("receipt", receipt);
    return d_.Ask<Protocol::PrizeResultProxy>("store_receipt_request", body, "store_receipt_response");
  }
  static bool HasCar(const Protocol::UserStateProxy& s, int id) {
    for (const auto& c : s.cars)
      if (c->dictId == id) return true;
    return false;
  }

  game::DB db_;
  Driver d_;
};

TEST_F(StoreTest, AReceiptIsAppliedOnceAndWhatIsNotAReceiptOfTheProductIsRefused) {
  LoginAs("buyer");
  const int hard = d_.State().moneyState->hard;
  struct Case {
    std::string what, product, receipt;
    bool success;
  };
  const std::string small = "korvessa.gems.small";
  const Case cases[] = {
      {"a receipt of the product", small, Receipt("t-1", small), true},
      {"the same receipt again", small, Receipt("t-1", small), false},
      {"a receipt of another product", small, Receipt("t-2", "korvessa.gems.large"), false},
      {"another store", small, Receipt("t-3", small, "SomeStore"), false},
      {"not JSON", small, "{\"Store\":\"LocalStore\",", false},
      {"a transaction id out of its characters", small, Receipt("t 4;", small), false},
      {"a disabled product", "korvessa.gems.huge", Receipt("t-5", "korvessa.gems.huge"), false},
      {"an unknown product", "korvessa.gems.none", Receipt("t-6", "korvessa.gems.none"), false},
      {"an offer that is not running", "korvessa.offer.saltire", Receipt("t-7", "korvessa.offer.saltire"), false},
      {"a receipt without its signature", small, Unsigned("t-9", small), false},
      {"a receipt signed under another key", small, SignedReceipt("t-10", small, "LocalStore", "guessed"), false},
      {"a signature of another transaction", small,
       [&] {
         std::string r = Receipt("t-11", small);
         return r.replace(r.find("t-11"), 4, "t-12");
       }(),
       false},
      {"a second receipt of the product", small, Receipt("t-8", small), true},
  };
  int expected = hard;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto got = Buy(c.product, c.receipt);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->success, c.success);
    if (c.success) {
      expected += 80;
      ASSERT_EQ(got->prizes.size(), 1u);
      EXPECT_EQ(got->prizes[0]->addedMoney->hard, 80);
    }
    EXPECT_EQ(got->moneyState->hard, expected);
  }
  EXPECT_EQ(d_.State().moneyState->hard, expected);

  // Another account cannot redeem a receipt already applied, even after a restart.
  StopServer();
  StartServer();
  LoginAs("second-buyer");
  auto replay = Buy(small, Receipt("t-1", small));
  ASSERT_TRUE(replay);
  EXPECT_FALSE(replay->success);
  EXPECT_EQ(d_.State().moneyState->hard, settings_.startHard);
}

TEST_F(StoreTest, AMembershipAddsItsCarsOpensItsShopAndEndsOnTheServerClock) {
  LoginAs("member", [](Account& a) { a.state.moneyState->soft = 100'000; });
  const auto club = "korvessa.club.weekly";
  // Before: the membership-only car is not for sale.
  EXPECT_FALSE(d_.Ask<Protocol::BuyCarResultProxy>("buy_car_request", WritePayload(Protocol::BuyRequestProxy(34, false)),
                                                   "buy_car_response")->success);
  auto bought = Buy(club, Receipt("club-1", club));
  ASSERT_TRUE(bought);
  ASSERT_TRUE(bought->success);
  ASSERT_EQ(bought->prizes.size(), 1u);
  ASSERT_EQ(bought->prizes[0]->newCars.size(), 1u);
  EXPECT_EQ(bought->prizes[0]->newCars[0]->dictId, 6);  // the car granted with the membership
  auto started = d_.WaitFor("subscription_status_change_event");
  ASSERT_TRUE(started);
  Protocol::SubscriptionStatusProxy on(*started);
  EXPECT_TRUE(on.isActive);
  const std::int64_t week = 7LL * 24 * 3600 * 1000;
  EXPECT_EQ(on.endsIn, week);
  ASSERT_EQ(on.addedCars.size(), 1u);
  EXPECT_EQ(on.addedCars[0]->dictId, 6);

  // A member may buy the car available during the membership, and a second week adds up.
  EXPECT_TRUE(d_.Ask<Protocol::BuyCarResultProxy>("buy_car_request", WritePayload(Protocol::BuyRequestProxy(34, false)),
                                                  "buy_car_response")->success);
  clock_->Advance(week / 2);
  ASSERT_TRUE(Buy(club, Receipt("club-2", club))->success);
  auto extended = d_.WaitFor("subscription_status_change_event");
  ASSERT_TRUE(extended);
  EXPECT_EQ(Protocol::SubscriptionStatusProxy(*extended).endsIn, week + week / 2);
  EXPECT_TRUE(Protocol::SubscriptionStatusProxy(*extended).addedCars.empty());
  // Members get more gems for their purchases.
  auto gems = Buy("korvessa.gems.small", Receipt("gems-1", "korvessa.gems.small"));
  ASSERT_TRUE(gems);
  EXPECT_EQ(gems->prizes.at(0)->addedMoney->hard, 96);

  // The end passes: the next request (a ping) brings the news, and the membership cars go.
  clock_->Advance(week + week / 2);
  ASSERT_TRUE(d_.Request("p", WritePayload(Protocol::PingProxy(1)), "p"));
  auto ended = d_.WaitFor("subscription_status_change_event");
  ASSERT_TRUE(ended);
  Protocol::SubscriptionStatusProxy off(*ended);
  EXPECT_FALSE(off.isActive);
  EXPECT_EQ(off.endsIn, 0);
  std::vector<int> removed;
  for (const auto& c : off.removedCars) removed.push_back(c->dictId);
  EXPECT_EQ(removed, (std::vector<int>{6, 34}));
  Protocol::UserStateProxy after = d_.State();
  EXPECT_FALSE(after.subscriptionStatus->isActive);
  EXPECT_FALSE(HasCar(after, 6));
  EXPECT_FALSE(HasCar(after, 34));
  EXPECT_TRUE(HasCar(after, 1));
  EXPECT_EQ(d_.CountFor("subscription_status_change_event", std::chrono::milliseconds(50)), 0);  // told once
}

TEST_F(StoreTest, TheVipPassPaysTheBonusAndPrizesOfTheSubstepsAlreadyClaimed) {
  LoginAs("vip", [&](Account& a) {
    a.state.battlePassState->claimedLevel = 1;  // all of level 0 claimed
    AddPassExperience(a, db_, 1'000);
  });
  const auto before = d_.State();
  ASSERT_EQ(before.battlePassState->cumulativeBonus.size(), 0u);  // filled at the first claim
  const auto vip = "korvessa.pass.vip";
  auto got = Buy(vip, Receipt("vip-1", vip));
  ASSERT_TRUE(got);
  ASSERT_TRUE(got->success);
  EXPECT_TRUE(got->battlePassState->isVipActive);
  // Level 0 without the pass: 500 and 800 soft (+50 %), 4 hard (+25 %), 100 exp (+20 %); its VIP
  // prizes: 2 hard and a silver chest.
  int soft = 0, hard = 0, exp = 0, chests = 0;
  for (const auto& part : got->prizes) {
    switch (part->prize->type) {
      case game::PrizeType::SoftMoney: soft += part->prize->amount; break;
      case game::PrizeType::HardMoney: hard += part->prize->amount; break;
      case game::PrizeType::BattlePassExp: exp += part->prize->amount; break;
      case game::PrizeType::Chest: chests += part->prize->dictId == 3 ? 1 : 0; break;
      default: break;
    }
  }
  EXPECT_EQ(soft, 650);
  EXPECT_EQ(hard, 1 + 2);
  EXPECT_EQ(exp, 20);
  EXPECT_EQ(chests, 1);
  EXPECT_EQ(got->battlePassState->expCount, 1'020);
  EXPECT_FALSE(Buy(vip, Receipt("vip-2", vip))->success);  // held already
}

}  // namespace
}  // namespace kvserver::test
