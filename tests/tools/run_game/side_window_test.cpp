// The settings screen and the control layout editor as a player meets them in `make run`: the top
// bar's settings button opens the screen, a setting changed by mouse and a control moved in the
// editor (from the screen's edit-controls button) and applied are both kept after the game
// restarts. Skipped without Xvfb.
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
  s.Pause(800);
  const WindowPicture settings = s.Capture("run_side_settings.png");
  ASSERT_GT(settings.ChangedIn(home, 300, 60, 1620, 1020), 20000) << "the settings screen opened";
  s.Click(kTractionToggleX, kTractionToggleY);
  s.Pause(600);
  const WindowPicture toggled = s.Capture("run_side_settings_toggled.png");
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

  ASSERT_NO_FATAL_FAILURE(s.Restart());
  ASSERT_TRUE(s.WaitForLog("Garage scene ready", 60)) << s.Log();
  s.Pause(1500);
  s.Click(kSettingsButtonX, kSettingsButtonY);
  s.Pause(800);
  const WindowPicture again = s.Capture("run_side_settings_after_restart.png");
  EXPECT_LT(again.ChangedIn(toggled, kTractionBox[0], kTractionBox[1], kTractionBox[2], kTractionBox[3]), 100)
      << "the toggle is still on";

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
