// The stored look as a player sees it in `make run`'s window: an account whose car the server keeps
// painted red, with the fourth rims in neon green and a large flame decal, shows that look on the
// garage's showroom car and on the car of a ride started from the command line. Skipped without
// Xvfb, and under the sanitizers (three starts of a software-drawn game).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>

#include "game/progress/decals_data.h"
#include "server/account.h"
#include "server/account_store.h"

// Last: it brings in the X11 headers, whose macros clash with ordinary names.
#include "tests/tools/run_game/game_session.h"

namespace {

using namespace kvrun;

// Dictionary items: the "Race Red" paint, the fourth rims, the "Neon Green" wheel colour and the
// first flame decal.
constexpr int kRedPaint = 103, kRims = 4, kGreenWheels = 304, kFlames = 401;

/// The one stored account, read as the server stores it; none when there is not exactly one.
std::optional<kvserver::Account> OnlyAccount(const fs::path& file) {
  sqlite3* db = nullptr;
  std::optional<kvserver::Account> out;
  int count = 0;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id, login, data FROM accounts", -1, &rows, nullptr) == SQLITE_OK) {
      while (sqlite3_step(rows) == SQLITE_ROW) {
        ++count;
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(rows, 2));
        out = kvserver::Account::Decode(sqlite3_column_int64(rows, 0),
                                        reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)),
                                        {data, std::size_t(sqlite3_column_bytes(rows, 2))});
      }
      sqlite3_finalize(rows);
    }
  }
  sqlite3_close(db);
  return count == 1 ? out : std::nullopt;
}

/// One slot with a large flame on each side of the car, tinted yellow.
std::vector<std::uint8_t> FlameDesign() {
  game::DecalsData design;
  auto& slot = design.slots->emplace_back();
  for (float x : {-4.0f, 4.0f}) {
    auto layer = std::make_shared<game::DecalData>();
    layer->customizationItemId = kFlames;
    layer->decalPosition = {x, 1.5f};
    layer->decalScale = {3, 3};
    layer->decalColor32 = {255, 220, 40, 255};
    slot.decals->push_back(layer);
  }
  return design.SerializeCompressed();
}

/// Pixels inside the canvas box (canvas units from the top left) of a strong red (the paint) or a
/// strong green (the wheels).
int Count(const WindowPicture& p, int x0, int y0, int x1, int y1, bool red) {
  const float k = float(p.width) / 1920.0f;
  int n = 0;
  for (int y = int(y0 * k); y < int(y1 * k) && y < p.height; ++y)
    for (int x = int(x0 * k); x < int(x1 * k) && x < p.width; ++x) {
      const eng::Color32 c = p.pixels[std::size_t(y * p.width + x)];
      n += red ? (c.r > 150 && c.g < 90 && c.b < 90) : (c.g > 150 && c.r < 120 && c.b < 120);
    }
  return n;
}

TEST(RunGameWindowTest, TheGarageCarAndTheRideCarWearTheLookTheServerKeeps) {
  KV_SKIP_LONG_SESSION_UNDER_SANITIZERS();
  if (eng::testing::FindXvfb().empty()) GTEST_SKIP() << "Xvfb is not installed: window path not tested";
  const OneGameAtATime turn;
  GameSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start("kv-run-look-"));
  ASSERT_TRUE(s.OpenOnHome(false));
  s.Pause(1500);

  // While the game is closed the server's record of the car gets its look, and the daily bonus is
  // put off so that nothing covers the car.
  const fs::path accounts = s.dir / "server" / "accounts.sqlite";
  int carId = 0;
  ASSERT_NO_FATAL_FAILURE(s.Restart({}, [&] {
    auto account = OnlyAccount(accounts);
    ASSERT_TRUE(account && !account->state.cars.empty());
    auto& car = *account->state.cars.front();
    carId = car.dictId;
    car.bodyColorDictId = kRedPaint;
    car.frontRimDictId = car.rearRimDictId = kRims;
    car.frontWheelColorId = car.rearWheelColorId = kGreenWheels;
    car.decalsVersion = 1;
    for (int item : {kRedPaint, kRims, kGreenWheels, kFlames})
      account->state.customizations.push_back(std::make_shared<game::Protocol::CustomizationProxy>(item, carId));
    account->nextDailyBonusAt = INT64_MAX / 2;
    kvserver::AccountStore store(accounts);
    ASSERT_TRUE(store.SaveWithDecals(*account, kvserver::StoredDecals{account->id, carId, 1, FlameDesign()}));
  }));
  ASSERT_TRUE(s.OpenOnHome(false));
  s.Pause(3000);
  const WindowPicture garage = s.Capture("run_look_garage.png");
  ASSERT_GT(garage.width, 0);
  EXPECT_GT(Count(garage, 300, 300, 1300, 860, true), 20000) << "the showroom car is red";
  EXPECT_GT(Count(garage, 300, 300, 1300, 860, false), 2000) << "its wheels are green";

  // A ride on the harbour's drift track: its car is the same car in the same look.
  ASSERT_NO_FATAL_FAILURE(s.Restart({.args = {"--ride", "DRIFT", "--track", "2"}}));
  ASSERT_TRUE(s.WaitForLog("Ride demo: riding", 90)) << s.Log();
  s.Pause(1500);
  const WindowPicture ride = s.Capture("run_look_ride.png");
  EXPECT_GT(Count(ride, 700, 560, 1220, 1000, true), 10000) << "the ride's car is red";
  // Closed by the player before its end, a windowed ride started from the command line exits with 0.
  PressCloseButton(s.x, s.window);
  EXPECT_EQ(WaitExit(s.guard.pid, 60.0), 0) << s.LogTail();
  std::error_code ignored;
  fs::remove_all(s.dir, ignored);
}

}  // namespace
