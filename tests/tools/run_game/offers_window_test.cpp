// `make run` as a person meets the battle pass: from the garage home the top bar's pass button opens
// the pass; its premium button opens the premium offer, whose buy button brings up the local
// store's dialog; bought there with the keys, the server takes the store's signed receipt, the
// account's pass turns premium and the pass shows it bought. Skipped without Xvfb.
#include <gtest/gtest.h>

#include <sqlite3.h>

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
// premium offer's buy button.
constexpr float kPassButtonX = 540, kPassButtonY = 50;
constexpr float kPremiumButtonX = 1292, kPremiumButtonY = 134;
constexpr float kBuyPremiumX = 760, kBuyPremiumY = 786;

/// The one account the run's server stored; none when there is not exactly one.
std::optional<kvserver::Account> StoredAccountRecord(const fs::path& accountFile) {
  sqlite3* db = nullptr;
  std::optional<kvserver::Account> found;
  int count = 0;
  if (sqlite3_open_v2(accountFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id, login, data FROM accounts", -1, &rows, nullptr) == SQLITE_OK) {
      while (sqlite3_step(rows) == SQLITE_ROW) {
        ++count;
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(rows, 2));
        found = kvserver::Account::Decode(sqlite3_column_int64(rows, 0),
                                          reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)),
                                          {data, std::size_t(sqlite3_column_bytes(rows, 2))});
      }
      sqlite3_finalize(rows);
    }
  }
  sqlite3_close(db);
  if (count != 1) found.reset();
  return found;
}

TEST(RunGameWindowTest, ThePassFromTheTopBarSellsItsPremiumThroughTheLocalStoresDialog) {
  if (eng::testing::FindXvfb().empty())
    GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it): window path not tested";
  const OneGameAtATime turn;
  GameSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start("kv-run-offers-"));
  if (!s.window) return;
  ASSERT_TRUE(s.WaitForLog("Garage scene ready", 60)) << s.Log();
  // The day's bonus calendar a new account's first garage shows; its button closes it.
  ASSERT_TRUE(s.WaitForLog("DailyBonusPanel.SetupPanel dayNum=0", 20)) << s.Log();
  s.Pause(500);
  s.Click(960, 757);
  s.Pause(500);
  ASSERT_TRUE(s.WaitForLog("OnInitialized: PASS", 20)) << "the store is set up\n" << s.LogTail();
  const fs::path accounts = s.dir / "server" / "accounts.sqlite";
  auto premium = [&] {
    auto a = StoredAccountRecord(accounts);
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
  s.End();
}

}  // namespace
