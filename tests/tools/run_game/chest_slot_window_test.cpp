// `make run` as a person meets a chest that has finished unlocking in a garage slot: the account
// is given a silver chest in the home's first centre slot, unlocked a minute ago, while the game is
// closed; back in the game the slot clicked by mouse shows the chest's details, whose open button
// brings the opening sequence; the chest tapped open shows its loot, and the continue button goes
// back to the home with the slot empty. The server keeps the chest's coins and cards and no longer
// the chest. Skipped without Xvfb.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <string>

#include "server/account_store.h"

// Last: it brings in the X11 headers, whose macros clash with ordinary names.
#include "tests/tools/run_game/game_session.h"

namespace {

using namespace kvrun;

// The home's first centre slot (slot id 3 after the free and combo slots) and a silver chest: its
// unlock takes 3 hours, its loot is 4 cards, 1 rare and 350 coins.
constexpr int kSlot = 3, kSilverChest = 3, kSilverCards = 5, kSilverCoins = 350;
constexpr std::int64_t kSilverUnlockMs = 3 * 3600 * 1000;

// Canvas units from the top left: a point of the first slot's back clear of its picture, texts and
// collect button; the details' open button; the opening's chest and its continue button.
constexpr float kSlotX = 610, kSlotY = 800;
constexpr float kOpenNowX = 960, kOpenNowY = 840;
constexpr float kChestX = 960, kChestY = 560;
constexpr float kContinueX = 960, kContinueY = 1010;
// The first slot's box, and the middle of the details' open button (over the car's dark front and
// the second slot on the home).
constexpr int kSlotX0 = 340, kSlotY0 = 700, kSlotX1 = 620, kSlotY1 = 920;
constexpr int kButtonX0 = 750, kButtonY0 = 770, kButtonX1 = 1170, kButtonY1 = 850;

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int CardTotal(const StoredAccount& a) {
  return std::accumulate(a.cards.begin(), a.cards.end(), 0, [](int n, const auto& c) { return n + c.second; });
}

TEST(RunGameWindowTest, AnUnlockedChestInAHomeSlotOpensFromItsDetailsAndLeavesItsLootOnTheAccount) {
  KV_SKIP_LONG_SESSION_UNDER_SANITIZERS();
  if (eng::testing::FindXvfb().empty())
    GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it): window path not tested";
  const OneGameAtATime turn;
  GameSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start("kv-run-chest-slot-"));
  if (!s.window) return;
  // The first start makes the account; the chest is put in its slot while the game is closed, and
  // the day's bonus is taken (its calendar would cover the home).
  ASSERT_TRUE(s.WaitForLog("Garage scene ready", 60)) << s.Log();
  const fs::path accounts = s.dir / "server" / "accounts.sqlite";
  ASSERT_NO_FATAL_FAILURE(s.Restart({}, [&] {
    auto account = ReadStoredAccountRecord(accounts);
    ASSERT_TRUE(account.has_value());
    const std::int64_t now = NowMs();
    account->state.chests.push_back(
        std::make_shared<game::Protocol::ChestProxy>(kSlot, kSilverChest, true, 0, kSilverUnlockMs));
    account->chestUnlockAt[kSlot] = now - 60 * 1000;
    account->nextDailyBonusAt = now + 24 * 3600 * 1000;
    kvserver::AccountStore store(accounts);
    ASSERT_TRUE(store.Save(*account));
  }));
  const StoredAccount before = ReadStoredAccount(accounts);
  ASSERT_EQ(before.chests, (std::vector<std::pair<int, int>>{{kSlot, kSilverChest}}));
  ASSERT_TRUE(s.WaitForLog("Garage scene ready", 60)) << s.LogTail();
  s.Pause(1500);
  const WindowPicture home = s.Capture("run_chest_slot_home.png");

  // The slot by mouse: the chest's details with their open button (a click the first slow frames
  // miss is given again).
  WindowPicture details;
  for (int attempt = 0; attempt < 3 && details.ChangedIn(home, kButtonX0, kButtonY0, kButtonX1, kButtonY1) < 10000; ++attempt) {
    s.Click(kSlotX, kSlotY, kPatientClick);
    details = s.Capture("run_chest_slot_details.png");
  }
  ASSERT_GT(details.ChangedIn(home, kButtonX0, kButtonY0, kButtonX1, kButtonY1), 10000) << "the chest's details\n" << s.LogTail();

  // Its open button: the server opens the chest, and the opening sequence shows it.
  s.Click(kOpenNowX, kOpenNowY, kPatientClick);
  ASSERT_TRUE(s.WaitForLog("FinishChestOpeningRequest_onGetResponce success!", 10)) << s.LogTail();
  EXPECT_TRUE(s.LogHas("OnOpenNowButtonClick"));
  s.Pause(1500);
  const WindowPicture waiting = s.Capture("run_chest_slot_opening.png");
  s.Click(kChestX, kChestY, kPatientClick);
  s.Pause(3000);
  const WindowPicture opened = s.Capture("run_chest_slot_loot.png");
  EXPECT_GT(opened.ChangedIn(waiting, 300, 480, 1620, 880), 20000) << "the loot row";

  // Continue: the home again, its first slot empty.
  s.Click(kContinueX, kContinueY, kPatientClick);
  s.Pause(1000);
  const WindowPicture after = s.Capture("run_chest_slot_after.png");
  // The home's right column (season box, play button) as before; the showroom car left of it turns
  // on its own, so it is not compared.
  EXPECT_LT(after.ChangedIn(home, 1500, 280, 1920, 680), 20000) << "the home again";
  EXPECT_GT(after.ChangedIn(home, kSlotX0, kSlotY0, kSlotX1, kSlotY1), 5000) << "the slot emptied";

  const StoredAccount stored = ReadStoredAccount(accounts);
  EXPECT_TRUE(stored.chests.empty());
  EXPECT_EQ(stored.soft, before.soft + kSilverCoins);
  EXPECT_EQ(CardTotal(stored), CardTotal(before) + kSilverCards);
  s.End();
}

}  // namespace
