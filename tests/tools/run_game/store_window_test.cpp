// The store and the customisation screen in `make run`'s window, as a new player meets them: the top
// bar's gems button opens the store on its gems section; a pack bought through the local store's
// purchase dialog reaches the account through its receipt and its reward shows over the store;
// gems buy coins, a chest's details open from its cell, and a chest bought for gems opens on its
// opening screen by mouse and is left by the back key; the cars, free and offers sections open by
// their tabs. With the coins, the customisation screen's paint section previews a paint on the
// showroom car, buys it by mouse, and the car keeps it once the section closes (the server stores
// it). Skipped without Xvfb.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/engine/render_window/virtual_display.h"

// Last: it brings in the X11 headers, whose macros clash with ordinary names.
#include "tests/tools/run_game/game_session.h"

namespace {

using namespace kvrun;

/// The showroom car of a new account and the paint bought for it ("Race Red", 2500 coins).
constexpr int kFirstCar = 1, kRaceRed = 103, kRaceRedPrice = 2500;

TEST(RunGameWindowTest, TheStoreSellsGemsThroughItsDialogThenCoinsAChestThatOpensAndAPaintForTheShowroomCar) {
  KV_SKIP_LONG_SESSION_UNDER_SANITIZERS();
  if (eng::testing::FindXvfb().empty())
    GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it): window path not tested";
  const OneGameAtATime turn;
  GameSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start("kv-run-store-"));
  if (!s.window) return;
  ASSERT_TRUE(s.WaitForLog("Garage scene ready", 60)) << s.Log();
  const fs::path accounts = s.dir / "server" / "accounts.sqlite";
  auto account = [&] { return ReadStoredAccount(accounts); };
  auto waitFor = [&](const std::function<bool()>& done, int seconds = 20) {
    for (auto until = Clock::now() + std::chrono::seconds(seconds); !done() && Clock::now() < until;) s.Pause(200);
    return done();
  };

  // The day's bonus calendar first; its button closes it.
  ASSERT_TRUE(s.WaitForLog("DailyBonusPanel.SetupPanel dayNum=0", 20)) << s.Log();
  s.Pause(800);
  s.Click(960, 757, kPatientClick);
  const WindowPicture home = s.Capture("run_store_home.png");

  // The top bar's gems button: the store on its gems section (a click the first slow frames miss
  // is given again).
  s.Click(1803, 60, kPatientClick);
  if (!s.WaitForLog("ShowStorePanel section=2", 3)) s.Click(1803, 60, kPatientClick);
  ASSERT_TRUE(s.WaitForLog("ShowStorePanel section=2", 10)) << s.LogTail();
  s.Pause(1000);
  const WindowPicture gems = s.Capture("run_store_gems.png");
  EXPECT_GT(gems.ChangedIn(home, 280, 280, 1520, 740), 20000) << "the store's gem packs\n" << s.LogTail();
  const int hard = account().hard;
  ASSERT_GE(hard, 0);

  // The pouch of 500 gems through the local store's dialog, bought with the keys (Buy is selected);
  // the server pays the receipt and the reward shows over the store, closed by the back key.
  s.Click(899, 663, kPatientClick);
  const WindowPicture dialog = s.Capture("run_store_dialog.png");
  EXPECT_GT(dialog.ChangedIn(gems, 460, 260, 1460, 820), 20000) << "the purchase dialog";
  s.Key(XK_Return);
  EXPECT_TRUE(waitFor([&] { return account().hard == hard + 500; })) << account().hard << "\n" << s.LogTail();
  s.Pause(1500);
  const WindowPicture paid = s.Capture("run_store_gems_paid.png");
  EXPECT_GT(paid.ChangedIn(gems, 460, 260, 1460, 820), 20000) << "the reward over the store";
  s.Key(XK_Escape);
  s.Pause(1000);
  EXPECT_LT(s.Capture("run_store_reward_closed.png").ChangedIn(gems, 280, 280, 1520, 740), 20000)
      << "the store again under the reward";

  // Coins for gems: the stack of 5000 for 20.
  const int soft = account().soft;
  s.Click(1059, 224, kPatientClick);
  s.Capture("run_store_coins.png");
  s.Click(480, 663, kPatientClick);
  EXPECT_TRUE(waitFor([&] { return account().soft == soft + 5000; })) << s.LogTail();
  EXPECT_EQ(account().hard, hard + 500 - 20);
  s.Pause(1000);
  s.Key(XK_Escape);  // the reward
  s.Pause(800);

  // The chests section; a gold chest for 120 gems opens at once on its opening screen, tapped open
  // with the mouse and left with the back key.
  s.Click(609, 224, kPatientClick);
  const WindowPicture chests = s.Capture("run_store_chests.png");
  // The gold chest's details by its button, left by the back key.
  s.Click(615, 348, kPatientClick);
  s.Pause(700);
  EXPECT_GT(s.Capture("run_store_chest_info.png").ChangedIn(chests, 280, 280, 1520, 740), 20000) << "the details";
  s.Key(XK_Escape);
  s.Pause(700);
  EXPECT_LT(s.Capture("run_store_chest_info_closed.png").ChangedIn(chests, 280, 280, 1520, 740), 20000)
      << "the chests section again";
  s.Click(480, 663, kPatientClick);
  EXPECT_TRUE(waitFor([&] { return account().hard == hard + 500 - 20 - 120; })) << s.LogTail();
  s.Pause(1500);
  const WindowPicture waiting = s.Capture("run_chest_waiting.png");
  s.Click(960, 560, kPatientClick);
  s.Pause(3000);
  const WindowPicture opened = s.Capture("run_chest_opened.png");
  EXPECT_GT(opened.ChangedIn(waiting, 300, 480, 1620, 880), 20000) << "the loot row";
  s.Key(XK_Escape);
  s.Pause(1000);
  const WindowPicture back = s.Capture("run_store_after_chest.png");
  EXPECT_LT(back.ChangedIn(chests, 280, 280, 1520, 740), 20000) << "the chests section again";

  // The other sections by their tabs: the cars (the day's promo cards), the free section and the
  // offers, each drawing its own cells in place of the chests.
  struct Section {
    const char* name;
    int x;
    const char* log;
  };
  for (const Section& section : {Section{"cars", 384, "OnCarsSectionButtonClick"},
                                 Section{"free", 1284, "OnFreeSectionButtonClick"},
                                 Section{"offers", 1510, "OnSpecialOffersButtonClick"}}) {
    SCOPED_TRACE(section.name);
    s.Click(section.x, 224, kPatientClick);
    EXPECT_TRUE(s.WaitForLog(section.log, 5)) << s.LogTail();
    s.Pause(700);
    const WindowPicture shown = s.Capture(std::string("run_store_") + section.name + ".png");
    EXPECT_GT(shown.ChangedIn(chests, 280, 280, 1520, 740), 20000) << "the section's own cells";
  }

  // The customisation screen from the bottom bar; the paint section previews Race Red on the
  // showroom car, buys it, and closing the section keeps it on the car.
  s.Click(191, 1009, kPatientClick);
  s.Pause(1000);
  const WindowPicture customise = s.Capture("run_customise.png");
  s.Click(1739, 268, kPatientClick);
  const WindowPicture paints = s.Capture("run_paints.png");
  s.Click(509, 936, kPatientClick);
  const WindowPicture preview = s.Capture("run_paint_preview.png");
  EXPECT_GT(preview.ChangedIn(paints, 480, 200, 1440, 760), 2000) << "the showroom car shows the paint";
  const int softForPaint = account().soft;
  s.Click(1614, 994, kPatientClick);
  EXPECT_TRUE(waitFor([&] { return account().soft == softForPaint - kRaceRedPrice; })) << s.LogTail();
  s.Click(1739, 268, kPatientClick);  // the section closes: the look is saved
  auto painted = [&] {
    for (auto [car, colour] : account().bodyColours)
      if (car == kFirstCar) return colour;
    return -1;
  };
  EXPECT_TRUE(waitFor([&] { return painted() == kRaceRed; })) << painted() << "\n" << s.LogTail();
  s.Pause(1000);
  const WindowPicture saved = s.Capture("run_paint_saved.png");
  EXPECT_GT(saved.ChangedIn(customise, 480, 200, 1440, 760), 2000) << "the car keeps its new paint";
  s.End();
}

}  // namespace
