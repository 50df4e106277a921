// The wallet and profile through the protocol: login without wallet events, money states, league-up
// queue, membership timers.
#include <string>
#include <vector>

#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

class WalletTest : public ProgressTest {
 protected:
  WalletTest() {
    user.onSoftMoneyChanged.Add(eng::HandlerKey::Of("soft"), [this](int v) { events.push_back("soft " + std::to_string(v)); });
    user.onHardMoneyChanged.Add(eng::HandlerKey::Of("hard"), [this](int v) { events.push_back("hard " + std::to_string(v)); });
    user.onCupsChanged.Add(eng::HandlerKey::Of("cups"), [this](int v) { events.push_back("cups " + std::to_string(v)); });
    user.onMoneyChanged.Add(eng::HandlerKey::Of("money"), [this](auto) { events.push_back("money"); });
    user.onNameChanged.Add(eng::HandlerKey::Of("name"), [this](std::string v) { events.push_back("name " + v); });
    user.onSubscriptionStatusChanged.Add(eng::HandlerKey::Of("sub"), [this](bool was, bool is) {
      events.push_back(std::string("sub ") + (was ? "1" : "0") + (is ? "1" : "0"));
    });
  }
  std::vector<std::string> events;
};

TEST_F(WalletTest, LoginRaisesNoWalletEventAndLaterStatesRaiseOnlyWhatDiffersInOrder) {
  Login(Money(100, 5, 7));
  EXPECT_EQ(events, (std::vector<std::string>{"name Driver", "sub 00"}));
  EXPECT_EQ(user.softMoney(), 100);
  EXPECT_EQ(user.innerServerUserId, 77);
  EXPECT_FALSE(user.isSubscriptionActive());  // the inactive default when the server sends none

  struct Case {
    std::shared_ptr<Protocol::MoneyStateProxy> state;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {Money(100, -1, 5), {}},                      // -1: no wallet change at all
      {Money(-1, 9, 5), {}},
      {nullptr, {}},
      {Money(100, 5, 7), {}},                       // nothing differs
      {Money(150, 8, 7), {"soft 150", "money", "hard 8", "money"}},
      {Money(150, 8, 9), {"cups 9", "money"}},
      {Money(0, 0, 0), {"soft 0", "money", "hard 0", "money", "cups 0", "money"}},
  };
  for (const auto& c : cases) {
    events.clear();
    user.SetMoneyState(c.state);
    EXPECT_EQ(events, c.events);
  }
  // A money state given by the wallet itself changes nothing and raises nothing.
  events.clear();
  user.SetMoneyState(user.moneyState());
  EXPECT_TRUE(events.empty());
}

TEST_F(WalletTest, LeagueUpsOnlyGoUpAndQueueTheirRewardsOldestFirst) {
  Login(Money(0, 0));
  user.league = 2;
  std::vector<int> unlocked;
  user.onUnlockLeague.Add(eng::HandlerKey::Of("league"), [&](int l) { unlocked.push_back(l); });
  user.SetNewUnlockedLeagueIfNeeded(2, Money(10, 1));  // not above: nothing
  user.SetNewUnlockedLeagueIfNeeded(1, Money(10, 1));
  user.SetNewUnlockedLeagueIfNeeded(3, Money(300, 3));
  user.SetNewUnlockedLeagueIfNeeded(4, Money(400, 4));
  EXPECT_EQ(unlocked, (std::vector<int>{3, 4}));
  ASSERT_EQ(user.gainedLegueUpRewards.size(), 2u);
  EXPECT_EQ(user.gainedLegueUpRewards[0].newLeagueId, 3);
  EXPECT_EQ(user.gainedLegueUpRewards[1].reward->soft, 400);
  EXPECT_EQ(user.league, 4);
  EXPECT_EQ(user.softMoney(), 0);  // the reward reaches the wallet through the battle reward's money state
}

TEST_F(WalletTest, AnActiveMembershipAsksForAFreshStatusThirtySecondsAfterItEnds) {
  Login(Money(0, 0));
  auto status = [](bool active, std::int64_t endsInMs, int soft) {
    return std::make_shared<Protocol::SubscriptionStatusProxy>(active, endsInMs, Money(0, 0), Money(soft, 0),
                                                               Protocol::ProxyList<Protocol::CarProxy>{},
                                                               Protocol::ProxyList<Protocol::CarProxy>{});
  };
  // Not verified (endsIn 0): active, but no expiry request ever.
  Answer("subscription_status_change_event", *status(true, 0, 10));
  EXPECT_TRUE(user.isSubscriptionActive());
  EXPECT_FALSE(user.isSubscriptionVerifyed());
  EXPECT_EQ(user.softMoney(), 10);  // the status's wallet is applied
  Run(60);
  EXPECT_EQ(SentCount("subscription_status_request"), 0);

  // 10 s left: the request goes out at 40 s, not before; a status set meanwhile re-arms the timer.
  Answer("subscription_status_change_event", *status(true, 10'000, 10));
  EXPECT_TRUE(user.isSubscriptionVerifyed());
  localClock.Advance(10'000);
  EXPECT_FALSE(user.isSubscriptionVerifyed());  // the local clock says it has ended
  Run(39.5);
  EXPECT_EQ(SentCount("subscription_status_request"), 0);
  Run(1.0);
  EXPECT_EQ(SentCount("subscription_status_request"), 1);
  localClock.Advance(40'000);
  Answer("subscription_status_response", *status(true, 20'000, 10));
  Answer("subscription_status_response", *status(true, 20'000, 10));  // a second status cancels the first timer
  Run(49.5);
  EXPECT_EQ(SentCount("subscription_status_request"), 1);
  Run(1.0);
  EXPECT_EQ(SentCount("subscription_status_request"), 2);
  Answer("subscription_status_response", *status(false, 0, 10));
  Run(120);
  EXPECT_EQ(SentCount("subscription_status_request"), 2);
  EXPECT_EQ(events.back(), "sub 10");
}

TEST_F(WalletTest, RepliesWithoutSuccessChangeNothingAndARepeatedLoginSubscribesOnce) {
  Login(Money(0, 0));
  Login(Money(0, 0));  // a reconnect runs the same steps
  int names = 0;
  user.onNameChanged.Add(eng::HandlerKey::Of("count"), [&](std::string) { ++names; });
  Answer("change_name_response", Protocol::NewNameProxy(std::string("Nope"), false));
  EXPECT_EQ(user.name(), "Driver");
  Answer("change_name_response", Protocol::NewNameProxy(std::string("Kestrel"), true));
  EXPECT_EQ(user.name(), "Kestrel");
  EXPECT_EQ(names, 1);
  Answer("fb_like_response", Protocol::BonusResultProxy(false, Money(1, 1), Money(1, 1)));
  EXPECT_FALSE(user.hasMadeFbLike);
  Answer("fb_like_response", Protocol::BonusResultProxy(true, Money(1, 1), Money(-1, -1)));
  EXPECT_TRUE(user.hasMadeFbLike);

  user.SetUserAvatarOnServer(5);
  ASSERT_EQ(SentCount("change_user_icon_request"), 1);
  Answer("change_user_icon_response", Protocol::IdProxy(5));
  EXPECT_EQ(user.iconDictId(), 5);
}

}  // namespace
}  // namespace game::test
