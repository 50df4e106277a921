// The settings screen and the control layout editor as a player meets them in `make run`: the top
// bar's settings button opens the screen, a setting changed by mouse and a control moved in the
// editor (from the screen's edit-controls button) and applied are both kept after the game
// restarts; then the back key closes the settings, the home's free-roam button opens the room
// browser, and in a training ride the pause menu's settings button opens the settings. Skipped
// without Xvfb.
#include <gtest/gtest.h>

#include <string>

#include "engine/data/preference_store.h"

// Last: it brings in the X11 headers, whose macros clash with ordinary names.
#include "tests/tools/run_game/game_session.h"

namespace {

using namespace kvrun;

// Canvas units from the top left of the 1920 x 1080 canvas.
constexpr float kSettingsButtonX = 1873, kSettingsButtonY = 58;    // the garage top bar's gear
constexpr float kTractionToggleX = 1580, kTractionToggleY = 414;   // the settings screen's first toggle
constexpr int kTractionBox[4] = {1545, 380, 1615, 450};
constexpr float kEditControlsX = 620, kEditControlsY = 699;        // its edit-controls button
constexpr float kApplyX = 1340, kApplyY = 241;                     // the editor's apply button
constexpr float kSteerLeftX = 155, kSteerLeftY = 910;              // the arrows layout's left button
constexpr float kMovedToX = 700, kMovedToY = 650;
constexpr float kFreeRoamX = 1296, kFreeRoamY = 442;               // the home's free-roam button
constexpr float kSoloX = 1727, kSoloY = 1015;                      // the home's single-player button
constexpr float kTrainingX = 534, kTrainingY = 655;                // the ride modes' training button
constexpr float kPauseSettingsX = 960, kPauseSettingsY = 712;      // the pause menu's settings button

constexpr int kMenuBox[4] = {620, 150, 1300, 950};                 // the pause menu's window

/// Captures the window until the box differs from `before` in many pixels (a slow window draws a
/// new screen a while after the game shows it), at most 20 s; the last capture in `last`.
bool DrawsUnlike(GameSession& s, const WindowPicture& before, const std::string& png, const int (&box)[4],
                 WindowPicture* last = nullptr) {
  for (auto until = Clock::now() + std::chrono::seconds(20);; GameSession::Pause(300)) {
    WindowPicture now = s.Capture(png);
    const bool drawn = now.ChangedIn(before, box[0], box[1], box[2], box[3]) > 20000;
    if (last) *last = std::move(now);
    if (drawn) return true;
    if (Clock::now() > until) return false;
  }
}

#define KV_NEEDS_XVFB()              \
  if (eng::testing::FindXvfb().empty()) \
  GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it): window path not tested"

TEST(RunGameWindowTest, ASettingChangedByMouseAndAControlMovedInTheEditorAreKeptAfterARestart) {
  KV_NEEDS_XVFB();
  KV_SKIP_LONG_SESSION_UNDER_SANITIZERS();
  const OneGameAtATime turn;
  GameSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start("kv-run-side-"));
  if (!s.window) return;
  ASSERT_TRUE(s.WaitForLog("Garage scene ready", 60)) << s.Log();
  // The day's bonus calendar of the first login closes by its button.
  ASSERT_TRUE(s.WaitForLog("DailyBonusPanel.SetupPanel dayNum=0", 20)) << s.Log();
  s.Pause(500);
  s.Click(960, 757);
  s.Pause(500);
  const WindowPicture home = s.Capture("run_side_home.png");

  s.Click(kSettingsButtonX, kSettingsButtonY);
  WindowPicture settings;
  ASSERT_TRUE(DrawsUnlike(s, home, "run_side_settings.png", {300, 60, 1620, 1020}, &settings))
      << "the settings screen opened";
  // A loaded machine draws the screen's opening frames slowly: the toggles are clicked once the
  // screen stands still, and the toggle is given a while to be drawn on.
  ASSERT_TRUE(s.Becomes(true, "run_side_settings_still.png", 1500, 360, 1630, 760)) << "the settings screen settled";
  settings = s.Capture("run_side_settings.png");
  s.Click(kTractionToggleX, kTractionToggleY);
  WindowPicture toggled = s.Capture("run_side_settings_toggled.png");
  for (int i = 0; i < 20 && toggled.ChangedIn(settings, kTractionBox[0], kTractionBox[1], kTractionBox[2], kTractionBox[3]) <= 300; ++i) {
    s.Pause(500);
    toggled = s.Capture("run_side_settings_toggled.png");
  }
  EXPECT_GT(toggled.ChangedIn(settings, kTractionBox[0], kTractionBox[1], kTractionBox[2], kTractionBox[3]), 300)
      << "the traction control toggle turned on";

  // The editor over the garage: the left steer button dragged up and right, then applied.
  s.Click(kEditControlsX, kEditControlsY);
  s.Pause(1000);
  const WindowPicture editor = s.Capture("run_side_edit_controls.png");
  s.Drag(kSteerLeftX, kSteerLeftY, kMovedToX, kMovedToY, 20, 50);
  s.Pause(600);
  const WindowPicture moved = s.Capture("run_side_edit_controls_moved.png");
  EXPECT_GT(moved.ChangedIn(editor, 40, 600, 1000, 1040), 20000) << "the control followed the mouse";
  s.Click(kApplyX, kApplyY);
  s.Pause(800);
  s.Capture("run_side_applied.png");

  // The second run draws at the low quality, as a player on a slow machine picks: its training ride
  // (further down) starts in seconds where the full quality's software-drawn frames take minutes.
  SessionOptions low;
  low.args = {"--quality", "LOW"};
  ASSERT_NO_FATAL_FAILURE(s.Restart(low));
  ASSERT_TRUE(s.WaitForLog("Garage scene ready", 60)) << s.Log();
  s.Pause(1500);
  const WindowPicture homeAfterRestart = s.Capture("run_side_home_after_restart.png");
  s.Click(kSettingsButtonX, kSettingsButtonY);
  WindowPicture again;
  ASSERT_TRUE(DrawsUnlike(s, homeAfterRestart, "run_side_settings_after_restart.png", {300, 60, 1620, 1020}, &again))
      << "the settings screen opened again";
  s.Pause(300);
  again = s.Capture("run_side_settings_after_restart.png");
  EXPECT_LT(again.ChangedIn(toggled, kTractionBox[0], kTractionBox[1], kTractionBox[2], kTractionBox[3]), 100)
      << "the toggle is still on";

  // The back key closes the settings; the home's free-roam button opens the room browser.
  s.Key(XK_Escape);
  WindowPicture homeAgain;
  ASSERT_TRUE(DrawsUnlike(s, again, "run_side_home_again.png", {300, 150, 1620, 1000}, &homeAgain))
      << "the settings screen closed";
  s.Pause(300);
  s.Click(kFreeRoamX, kFreeRoamY);
  EXPECT_TRUE(DrawsUnlike(s, homeAgain, "run_side_free_roam.png", {100, 150, 1820, 1000})) << "the room browser opened";
  s.Pause(500);

  // A training ride: the back key pauses it and the pause menu's settings button opens the settings.
  s.Key(XK_Escape);
  s.Pause(600);
  s.Click(kSoloX, kSoloY);
  ASSERT_TRUE(s.WaitForLog("OnSingleplayerButtonClick", 10)) << s.LogTail();
  s.Pause(1500);
  s.Click(kTrainingX, kTrainingY);
  s.Pause(1500);
  s.Key(XK_Return, 300);
  ASSERT_TRUE(s.WaitForLog("OnSetRidingState", 90)) << s.LogTail();
  s.Pause(500);
  const WindowPicture riding = s.Capture("run_side_riding.png");
  s.Key(XK_Escape);
  WindowPicture paused;
  ASSERT_TRUE(DrawsUnlike(s, riding, "run_side_pause_menu.png", kMenuBox, &paused)) << "the pause menu opened";
  s.Pause(500);  // the menu takes clicks after its short delay
  s.Click(kPauseSettingsX, kPauseSettingsY);
  EXPECT_TRUE(DrawsUnlike(s, paused, "run_side_ride_settings.png", {300, 60, 1620, 1020}))
      << "the settings screen opened over the menu";

  const fs::path prefsPath = s.dir / "player" / "prefs.db";
  PressCloseButton(s.x, s.window);
  EXPECT_EQ(WaitExit(s.guard.pid, 60.0), 0) << s.Log();
  auto prefs = eng::PreferenceStore::Open(prefsPath.string());
  ASSERT_TRUE(prefs.ok());
  EXPECT_EQ(prefs.value()->GetInt("isTracktionControlOn"), 1);
  ASSERT_TRUE(prefs.value()->HasKey("control_item_steer_leftposX"));
  // The button's pivot (its bottom left corner) followed the pointer.
  EXPECT_NEAR(prefs.value()->GetFloat("control_item_steer_leftposX"), kMovedToX, 40);
  EXPECT_NEAR(prefs.value()->GetFloat("control_item_steer_leftposY"), 1080 - kMovedToY, 40);
  EXPECT_FLOAT_EQ(prefs.value()->GetFloat("control_item_steer_leftscale"), 1.0f);
  prefs.value().reset();
  std::error_code ignored;
  fs::remove_all(s.dir, ignored);
}

}  // namespace
