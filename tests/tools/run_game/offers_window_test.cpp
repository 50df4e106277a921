// `make run` as a person meets the battle pass, the membership and the missions: from the garage
// home the top bar's pass button opens the pass; its premium button opens the premium offer, whose
// buy button brings up the local store's dialog; bought there with the keys, the server takes the
// store's signed receipt, the account's pass turns premium and the pass shows it bought. The back
// key leaves the pass; the top bar's gems button opens the store, whose offers section's membership
// cell opens the membership screen, bought the same way: the account is a member. The bottom bar's
// single-player button opens the ride-mode screen, whose missions button opens the car missions
// screen. The next day's login shows the day's bonus calendar on its second day. Skipped without
// Xvfb.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "server/account_store.h"

// Last: it brings in the X11 headers, whose macros clash with ordinary names.
#include "tests/tools/run_game/game_session.h"

namespace {

using namespace kvrun;

// Canvas units from the top left: the top bar's pass button, the pass's premium button and the
// premium offer's buy button; the top bar's gems button, the store's offers tab, the membership
// cell's buy button and the membership screen's; the bottom bar's single-player button and the
// ride-mode screen's missions tile.
constexpr float kPassButtonX = 540, kPassButtonY = 50;
constexpr float kPremiumButtonX = 1292, kPremiumButtonY = 134;
constexpr float kBuyPremiumX = 760, kBuyPremiumY = 786;
constexpr float kGemsX = 1803, kGemsY = 60;
constexpr float kOffersTabX = 1510, kOffersTabY = 225;
constexpr float kMembershipCellX = 479, kMembershipCellY = 663;
constexpr float kSubscribeX = 960, kSubscribeY = 769;
constexpr float kSoloX = 1727, kSoloY = 1015;
constexpr float kMissionsX = 960, kMissionsY = 655;


TEST(RunGameWindowTest, ThePassFromTheTopBarSellsItsPremiumThenTheStoreTheMembershipAndTheRideModesOpenTheMissions) {
  KV_SKIP_LONG_SESSION_UNDER_SANITIZERS();
  if (eng::testing::FindXvfb().empty())
    GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it): window path not tested";
  const OneGameAtATime turn;
  GameSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start("kv-run-offers-"));
  if (!s.window) return;
  // The day's bonus calendar a new account's first garage shows; its button closes it.
  ASSERT_TRUE(s.OpenOnHome());
  s.Pause(500);
  ASSERT_TRUE(s.WaitForLog("OnInitialized: PASS", 20)) << "the store is set up\n" << s.LogTail();
  const fs::path accounts = s.dir / "server" / "accounts.sqlite";
  auto premium = [&] {
    auto a = ReadStoredAccountRecord(accounts);
    return a && a->state.battlePassState && a->state.battlePassState->isVipActive;
  };
  ASSERT_FALSE(premium());

  const WindowPicture home = s.Capture("run_offers_home.png");
  s.Click(kPassButtonX, kPassButtonY);
  s.Pause(800);
  const WindowPicture pass = s.Capture("run_offers_pass.png");
  EXPECT_GT(pass.ChangedIn(home, 300, 380, 1600, 980), 20000) << "the pass's quest list";

  s.Click(kPremiumButtonX, kPremiumButtonY);
  s.Pause(800);
  const WindowPicture offer = s.Capture("run_offers_premium.png");
  EXPECT_GT(offer.ChangedIn(pass, 420, 200, 1500, 880), 20000) << "the premium offer";
  s.Click(kBuyPremiumX, kBuyPremiumY);
  ASSERT_TRUE(s.WaitForLog("Purchasing product asychronously: 'korvessa.pass.vip'", 10)) << s.LogTail();
  s.Pause(800);
  const WindowPicture dialog = s.Capture("run_offers_dialog.png");
  EXPECT_GT(dialog.ChangedIn(offer, 460, 260, 1460, 820), 20000) << "the store's dialog";
  s.Key(XK_Return);  // "Buy" is selected

  bool paid = false;
  for (auto until = Clock::now() + std::chrono::seconds(20); !paid && Clock::now() < until;) {
    s.Pause(300);
    paid = premium();
  }
  EXPECT_TRUE(paid) << "the server took the receipt\n" << s.LogTail();
  EXPECT_TRUE(s.WaitForLog("ProcessPurchase: PASS. Product: 'korvessa.pass.vip'", 10)) << s.LogTail();
  s.Pause(1000);
  s.Capture("run_offers_premium_bought.png");

  // The back key leaves the pass; the top bar's gems button opens the store, its offers tab the
  // membership cell, whose buy button the membership screen (a click the first slow frames miss is
  // given again).
  s.Key(XK_Escape);
  s.Pause(500);
  s.Click(kGemsX, kGemsY);
  if (!s.WaitForLog("ShowStorePanel section=2", 3)) s.Click(kGemsX, kGemsY);
  ASSERT_TRUE(s.WaitForLog("ShowStorePanel section=2", 10)) << s.LogTail();
  s.Pause(500);
  s.Click(kOffersTabX, kOffersTabY);
  if (!s.WaitForLog("OnSpecialOffersButtonClick", 3)) s.Click(kOffersTabX, kOffersTabY);
  ASSERT_TRUE(s.WaitForLog("OnSpecialOffersButtonClick", 10)) << s.LogTail();
  s.Pause(800);
  const WindowPicture offers = s.Capture("run_offers_store_offers.png");
  EXPECT_GT(offers.ChangedIn(home, 280, 280, 1520, 740), 20000) << "the store's offers";
  s.Click(kMembershipCellX, kMembershipCellY, kPatientClick);
  const WindowPicture membership = s.Capture("run_offers_membership.png");
  EXPECT_GT(membership.ChangedIn(offers, 300, 140, 1620, 940), 20000) << "the membership screen";
  auto member = [&] {
    auto a = ReadStoredAccountRecord(accounts);
    return a && a->membershipActive;
  };
  ASSERT_FALSE(member());
  s.Click(kSubscribeX, kSubscribeY);
  ASSERT_TRUE(s.WaitForLog("Purchasing product asychronously: 'korvessa.club.weekly'", 10)) << s.LogTail();
  s.Pause(500);
  s.Capture("run_offers_membership_dialog.png");
  s.Key(XK_Return);
  bool joined = false;
  for (auto until = Clock::now() + std::chrono::seconds(20); !joined && Clock::now() < until;) {
    s.Pause(300);
    joined = member();
  }
  EXPECT_TRUE(joined) << "the server took the membership's receipt\n" << s.LogTail();
  EXPECT_TRUE(s.WaitForLog("ProcessPurchase: PASS. Product: 'korvessa.club.weekly'", 10)) << s.LogTail();
  s.Pause(800);
  s.Capture("run_offers_membership_bought.png");  // what it brought, over the store
  s.Key(XK_Escape);
  s.Pause(500);

  // The bottom bar's single-player button: the ride-mode screen; its missions tile: the missions.
  s.Click(kSoloX, kSoloY);
  if (!s.WaitForLog("OnSingleplayerButtonClick", 3)) s.Click(kSoloX, kSoloY);
  ASSERT_TRUE(s.WaitForLog("OnSingleplayerButtonClick", 10)) << s.LogTail();
  s.Pause(800);
  const WindowPicture modes = s.Capture("run_offers_ride_modes.png");
  s.Click(kMissionsX, kMissionsY, kPatientClick);
  const WindowPicture missions = s.Capture("run_offers_missions.png");
  EXPECT_GT(missions.ChangedIn(modes, 300, 140, 1620, 940), 20000) << "the missions screen";

  // The next day's login (the day's bonus due again on the server): the calendar on its second day.
  ASSERT_NO_FATAL_FAILURE(s.Restart({}, [&] {
    auto account = ReadStoredAccountRecord(accounts);
    ASSERT_TRUE(account.has_value());
    account->nextDailyBonusAt = 0;
    kvserver::AccountStore store(accounts);
    ASSERT_TRUE(store.Save(*account));
  }));
  ASSERT_TRUE(s.WaitForLog("DailyBonusPanel.SetupPanel dayNum=1", 60)) << s.LogTail();
  s.Pause(800);
  s.Capture("run_offers_next_day_calendar.png");
  s.End();
}

}  // namespace
