// `make run` as a person meets it: its script starts the local server and the game, which opens its
// window on a virtual X server and plays until the window's close button is pressed, then exits 0;
// a second start meanwhile refuses and leaves the first's server log alone. A returning player
// lands on the garage home, whose showroom camera comes to rest at the home's fixed view (a drag
// there leaves it), and renames themself by typing on the name screen (the server keeps the
// name); from the customisation screen's decals section they place a decal by mouse in the decal
// editor and save it (the server keeps the design and the decal bought). A ride started from the
// command line in a window pauses and resumes by the back key and the pause menu's button, ends on
// its result screen, which shows the player's car in its picture and whose button leads back to the
// garage. With the developer switch
// ("--dev-gui") the log viewer's button and the top bar's network button open their screens by
// mouse. Skipped without Xvfb.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/progress/decals_data.h"
#include "server/account_store.h"
#include "tests/support/unique_temp_dir.h"

// Last: it brings in the X11 headers, whose macros clash with ordinary names.
#include "tests/tools/run_game/game_session.h"

namespace {

using namespace kvrun;

// The garage top bar's network button (developer switch on), canvas units from the top left.
constexpr float kNetworkButtonX = 1009, kNetworkButtonY = 58;

#define KV_NEEDS_XVFB()              \
  if (eng::testing::FindXvfb().empty()) \
  GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it): window path not tested"

TEST(RunGameWindowTest, TheGamePlaysUntilItsWindowIsClosedAndASecondStartRefuses) {
  KV_NEEDS_XVFB();
  const OneGameAtATime turn;
  eng::testing::VirtualDisplay display;
  std::string error;
  ASSERT_TRUE(display.Start(eng::testing::FindXvfb(), error)) << error;
  const fs::path dir = kvtest::UniqueTempDir("kv-run-game-");
  const std::vector<std::string> env = RunEnvironment(display, dir);
  const int port = FreePort();
  const pid_t first = StartRun(env, port, dir / "first.log");
  ASSERT_GT(first, 0);
  RunGuard firstGuard{first};

  Display* x = XOpenDisplay(display.display().c_str());
  ASSERT_NE(x, nullptr);
  ::Window window = 0;
  for (auto until = Clock::now() + std::chrono::seconds(30); !window && Clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    window = FindGameWindow(x);
    ASSERT_EQ(WaitExit(first, 0), -1) << ReadAll(dir / "first.log");  // still starting
  }
  ASSERT_NE(window, 0u) << ReadAll(dir / "first.log");
  // Well past the 120 frames of an off-screen run, the game still plays.
  EXPECT_EQ(WaitExit(first, 5.0), -1) << ReadAll(dir / "first.log");
  const std::string serverLog = ReadAll(dir / "server" / "server.log");
  EXPECT_NE(serverLog.find("event=login"), std::string::npos) << serverLog;

  // A second start refuses at once and touches nothing of the first.
  const pid_t second = StartRun(env, port, dir / "second.log");
  ASSERT_GT(second, 0);
  RunGuard secondGuard{second};
  EXPECT_EQ(WaitExit(second, 30.0), 1);
  EXPECT_NE(ReadAll(dir / "second.log").find("already running"), std::string::npos) << ReadAll(dir / "second.log");
  EXPECT_EQ(ReadAll(dir / "server" / "server.log").substr(0, serverLog.size()), serverLog);
  EXPECT_EQ(WaitExit(first, 0), -1) << "the first run goes on";

  PressCloseButton(x, window);
  const int code = WaitExit(first, 60.0);
  EXPECT_EQ(code, 0) << ReadAll(dir / "first.log");
  const std::string gameLog = ReadAll(dir / "first.log");
  EXPECT_NE(gameLog.find("Korvessa stopped"), std::string::npos) << gameLog;
  XCloseDisplay(x);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

TEST(RunGameWindowTest, AReturningPlayerLandsOnTheHomeAndRenamesByKeys) {
  KV_NEEDS_XVFB();
  const OneGameAtATime turn;
  GameSession s;  // a player who has been through the tutorial on this device: the garage opens on its home
  ASSERT_NO_FATAL_FAILURE(s.Start("kv-run-home-"));
  ASSERT_NEAR(float(s.width) / float(s.height), 16.0f / 9.0f, 0.01f) << "the canvas is laid out at 16:9";

  // The first login of the day: the server grants the day's bonus and its calendar shows over the
  // home; its button closes it.
  ASSERT_TRUE(s.OpenOnHome());
  s.Pause(500);

  // The home: the showroom camera eases to the home's fixed view and comes to rest there.
  const int box[4] = {460, 130, 1440, 640};
  WindowPicture still = s.Capture("run_home.png");
  ASSERT_GT(still.width, 0);
  // At rest: four captures half a second apart alike (one alike pair may only be a slow frame).
  int alike = 0;
  for (auto until = Clock::now() + std::chrono::seconds(30); alike < 4 && Clock::now() < until;) {
    s.Pause(500);
    WindowPicture next = s.Capture("run_home.png");
    alike = next.ChangedIn(still, box[0], box[1], box[2], box[3]) < 200 ? alike + 1 : 0;
    still = std::move(next);
  }
  ASSERT_GE(alike, 4) << "the showroom never came to rest";
  // The home's view is a static camera: a drag across the empty middle leaves it where it is (and
  // opens nothing: a drag's end is no tap on the car).
  s.Drag(560, 600, 1160, 600, 20, 40);
  s.Pause(1200);
  const WindowPicture dragged = s.Capture("run_home_dragged.png");
  EXPECT_LT(dragged.ChangedIn(still, box[0], box[1], box[2], box[3]), 200) << "the home's camera holds its view";

  // The name screen from the profile button; the name typed in place of the old one and saved.
  s.Click(250, 60);
  s.Pause(500);
  s.Capture("run_name_screen.png");
  s.Click(830, 310);
  s.Key(XK_End);
  for (int i = 0; i < 16; ++i) s.Key(XK_BackSpace);
  for (KeySym sym : {XK_d, XK_r, XK_i, XK_f, XK_t, XK_e, XK_r, XK_7, XK_7}) s.Key(sym);
  s.Pause(300);
  s.Capture("run_name_typed.png");
  s.Click(1360, 310);
  s.Pause(1000);
  s.Capture("run_name_saved.png");
  s.Click(960, 880);
  s.Pause(500);
  s.Capture("run_home_renamed.png");

  const fs::path accounts = s.dir / "server" / "accounts.sqlite";
  const std::string log = s.Log();
  PressCloseButton(s.x, s.window);
  EXPECT_EQ(WaitExit(s.guard.pid, 60.0), 0) << s.Log();
  EXPECT_EQ(ReadStoredAccount(accounts).name, "drifter77") << log;
  std::error_code ignored;
  fs::remove_all(s.dir, ignored);
}

TEST(RunGameWindowTest, TheDecalsSectionLeadsToTheEditorWhereADecalIsPlacedByMouseAndSaved) {
  KV_SKIP_LONG_SESSION_UNDER_SANITIZERS();
  KV_NEEDS_XVFB();
  const OneGameAtATime turn;
  GameSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start("kv-run-decals-"));
  // A new account's first daily bonus shows on the home first: its reward taken.
  ASSERT_TRUE(s.OpenOnHome());
  s.Pause(2500);
  s.Capture("run_decals_bonus_taken.png");
  // The bottom bar's garage button, then the decals section: the editor opens on the car's decals.
  s.At(200, 1000);
  s.Pause(300);
  s.Click(191, 1016);
  s.Pause(2500);
  if (!s.LogHas("OnGarageButtonClick")) {
    s.Click(191, 1016);
    s.Pause(2500);
  }
  s.Capture("run_decals_customisation.png");
  s.Click(1740, 537);
  ASSERT_TRUE(s.WaitForLog("SetDecalsEditorModeForVehicle #1", 20)) << s.Log();
  s.Pause(2500);
  const WindowPicture opened = s.Capture("run_decals_editor.png");
  ASSERT_GT(opened.width, 0);

  // The first decal of the picker goes on the car at the aim; the move handle dragged to the left
  // takes it along the body.
  s.Click(505, 914);
  s.Pause(2500);
  const WindowPicture placed = s.Capture("run_decals_placed.png");
  s.Drag(960, 470, 720, 530, 20, 50);
  s.Pause(2500);
  const WindowPicture dragged = s.Capture("run_decals_dragged.png");
  EXPECT_GT(dragged.ChangedIn(placed, 300, 130, 1660, 820), 500) << "the decal and the camera moved";

  // Done: the decal is not owned yet, so the purchase screen offers it; bought, the design is sent.
  s.Click(1790, 270);
  s.Pause(1500);
  s.Capture("run_decals_purchase.png");
  s.Click(1149, 756);
  ASSERT_TRUE(s.WaitForLog("saveToServerAndContinue success!", 20)) << s.Log();
  s.Pause(1500);
  s.Capture("run_decals_saved.png");

  const fs::path accounts = s.dir / "server" / "accounts.sqlite";
  PressCloseButton(s.x, s.window);
  EXPECT_EQ(WaitExit(s.guard.pid, 60.0), 0) << s.Log();
  const StoredAccount account = ReadStoredAccount(accounts);
  ASSERT_NE(account.id, 0);
  ASSERT_FALSE(account.cars.empty());
  const int car = account.cars.front();
  kvserver::AccountStore store(accounts);
  const auto stored = store.LoadDecals(account.id, car);
  ASSERT_TRUE(stored.has_value()) << "no design stored";
  const auto design = game::DecalsData::DeserializeCompressed(stored->data);
  ASSERT_TRUE(design.ok());
  ASSERT_EQ(design.value().slotCount(), 1u);
  const auto& layers = design.value().slots->at(0).layers();
  ASSERT_EQ(layers.size(), 1u);
  const int item = layers[0]->customizationItemId;
  EXPECT_GT(item, 0);
  EXPECT_NE(std::find(account.items.begin(), account.items.end(), std::make_pair(item, car)), account.items.end())
      << "the decal was bought for the car";
  std::error_code ignored;
  fs::remove_all(s.dir, ignored);
}

TEST(RunGameWindowTest, WithTheDeveloperSwitchTheLogViewerAndTheServerTestsAreReachedByMouse) {
  KV_SKIP_LONG_SESSION_UNDER_SANITIZERS();
  KV_NEEDS_XVFB();
  const OneGameAtATime turn;
  GameSession run;
  ASSERT_NO_FATAL_FAILURE(run.Start("kv-run-devtools-", {.args = {"--dev-gui"}}));
  ASSERT_TRUE(run.OpenOnHome());
  run.Pause(800);
  const WindowPicture home = run.Capture("run_dev_home.png");

  // The "LOGS" button (screen pixels 20, 120, 50 x 50): the viewer over the home, then closed.
  run.ClickPixel(45, 145, kPatientClick);
  const WindowPicture logs = run.Capture("run_dev_logs.png");
  EXPECT_GT(logs.ChangedIn(home, 400, 200, 1500, 900), 20000) << "the log viewer opened\n" << run.LogTail();
  run.ClickPixel(45, 145, kPatientClick);
  EXPECT_LT(run.Capture("run_dev_logs_closed.png").ChangedIn(home, 400, 200, 1500, 900), 20000)
      << "the log viewer closed";

  // The top bar's network button: the server test screen; its close button.
  run.Click(kNetworkButtonX, kNetworkButtonY, kPatientClick);
  const WindowPicture tests = run.Capture("run_dev_server_tests.png");
  EXPECT_GT(tests.ChangedIn(home, 300, 100, 1600, 1000), 20000) << "the server test screen opened\n" << run.LogTail();
  run.Click(960, 976, kPatientClick);
  EXPECT_LT(run.Capture("run_dev_server_tests_closed.png").ChangedIn(home, 300, 100, 1600, 1000), 20000)
      << "the server test screen closed";
  run.End();
}

// The result screen's car picture box, canvas units from the top left.
constexpr int kPictureX0 = 1040, kPictureY0 = 340, kPictureX1 = 1400, kPictureY1 = 620;

/// Pixels inside the result screen's picture box whose colour is more than 40 of 255 away in a
/// channel from the box's top-left pixel (the picture's empty background).
int PixelsUnlikeThePictureBackground(const WindowPicture& p, float k) {
  auto at = [&](int cx, int cy) { return p.pixels[std::size_t(int(cy * k) * p.width + int(cx * k))]; };
  const eng::Color32 back = at(kPictureX0, kPictureY0);
  int count = 0;
  for (int y = kPictureY0; y < kPictureY1; y += 2)
    for (int x = kPictureX0; x < kPictureX1; x += 2) {
      const eng::Color32 c = at(x, y);
      if (std::abs(c.r - back.r) > 40 || std::abs(c.g - back.g) > 40 || std::abs(c.b - back.b) > 40) ++count;
    }
  return count;
}

TEST(RunGameWindowTest, ARidePausesByKeysAndMouseAndItsResultLeadsBackToTheGarage) {
  KV_SKIP_LONG_SESSION_UNDER_SANITIZERS();
  KV_NEEDS_XVFB();
  const OneGameAtATime turn;
  GameSession s;
  // The drift ride on the harbour's drift track, the test driver at the wheel, drawn at the low
  // quality as a slow machine's player picks: at full quality a software-drawn frame full of tyre
  // smoke takes seconds, and the ride's 120 s of game time once outlasted the 240 s wait.
  ASSERT_NO_FATAL_FAILURE(
      s.Start("kv-run-ride-", {.args = {"--ride", "DRIFT", "--track", "2", "--quality", "LOW"}}));
  ASSERT_TRUE(s.WaitForLog("Ride demo: riding", 90)) << s.Log();
  // The track beside the menu's window: it stands still while the ride is paused and moves while
  // the car drives (within a while: a loaded machine draws slowly).
  auto becomes = [&](bool wantStill, const std::string& name) { return s.Becomes(wantStill, name + ".png", 40, 300, 560, 800); };
  EXPECT_TRUE(becomes(false, "run_ride_riding")) << "the car drives";

  // Escape pauses, Escape resumes (after the menu's short delay); then the menu's resume button.
  for (int by = 0; by < 2; ++by) {
    SCOPED_TRACE(by == 0 ? "the back key" : "the resume button");
    s.Key(XK_Escape);
    s.Pause(800);
    ASSERT_TRUE(becomes(true, by == 0 ? "run_ride_paused" : "run_ride_paused_again")) << "the ride is paused";
    s.Pause(500);  // the menu drawn
    if (by == 0)
      s.Key(XK_Escape);
    else
      s.Click(960, 341);
    EXPECT_TRUE(becomes(false, "run_ride_resumed")) << "the ride goes on";
  }

  // The ride to its finish; its result screen shows the player's car in its picture (taken in the
  // car studio a second of game time after the screen opens, so a few seconds later on a slow
  // window: the check waits for the picture routine's last line); its button leads back to the garage.
  ASSERT_TRUE(s.WaitForLog("Ride demo: ride finished", 240)) << s.Log();
  ASSERT_TRUE(s.WaitForLog("SpawnCarForPicture finished: CarPictureStudio", 60)) << s.LogTail();
  s.Pause(500);
  const WindowPicture result = s.Capture("run_ride_result.png");
  EXPECT_GT(PixelsUnlikeThePictureBackground(result, s.k), 500) << "the picture box shows the car";
  EXPECT_FALSE(s.LogHas("Ride demo: leaving the result")) << "in a window the player leaves the result";
  s.Click(960, 867);
  ASSERT_TRUE(s.WaitForLog("Ride demo: back in the garage", 60)) << s.Log();
  s.Pause(1500);
  s.Capture("run_ride_back_in_garage.png");
  EXPECT_EQ(WaitExit(s.guard.pid, 0), -1) << "the game plays on in the garage";
  s.End();
}

}  // namespace
