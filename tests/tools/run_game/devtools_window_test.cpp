// The developer screens of a ride as a developer meets them in `make run --dev-gui`: F9 opens the
// HUD's developer subpanel, whose tuning button opens the driving tuning screen; a row stepped up
// by mouse and "Save settings" write the car's tuning record, which reads back from the player's
// folder with the edit. The subpanel's cheats button opens the ride cheats, and from them the
// steering-assist tuning screen, whose tyre selector lists the presets of the local server and
// puts the chosen one on the car, and the replay controls; the cheats' finish button ends the ride,
// whose result leads back to the garage. The ride is drawn at the low quality: at the default one
// a software-drawn ride frame takes several tenths of a second. The log viewer and the garage's
// network button are reached in run_game_window_test.cpp. Skipped without Xvfb.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <initializer_list>
#include <regex>
#include <string>
#include <utility>

#include "engine/data/json_value.h"

// Last: it brings in the X11 headers, whose macros clash with ordinary names.
#include "tests/tools/run_game/game_session.h"

namespace {

using namespace kvrun;

#define KV_NEEDS_XVFB()                 \
  if (eng::testing::FindXvfb().empty()) \
  GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it): window path not tested"

/// A box in canvas units from the top left.
struct Box {
  int x0, y0, x1, y1;
};

// The HUD's developer subpanel (F9) and its buttons.
constexpr Box kSubpanel{45, 275, 555, 685};
constexpr float kTuningX = 410, kTuningY = 635, kCheatsX = 410, kCheatsY = 553;
// The tuning screens: their window and close button.
constexpr Box kTuningWindow{330, 60, 1590, 1020};
constexpr float kTuningCloseX = 960, kTuningCloseY = 966;
// The driving tuning list: the second stepped row ("velocitySteerSpeedCoefByDA.minInput", 44 on
// this car), its ">" button and its value; the column of the rows' names, where a button row is a
// green bar; a drag in the list from its bottom row to above its top.
constexpr float kStepUpX = 1404, kStepUpY = 453;
constexpr Box kSteppedValue{1190, 430, 1350, 476};
constexpr Box kNameColumn{400, 150, 980, 920};
constexpr float kDragX = 710, kDragFromY = 880, kDragToY = 60;
// The steering-assist screen: the tyre selector, its first preset and the row it changes.
constexpr float kSelectorX = 690, kSelectorY = 197, kFirstPresetY = 300;
constexpr Box kSelectorCaption{375, 175, 950, 220}, kPresetList{370, 225, 1010, 380};
constexpr Box kCombineValue{1335, 760, 1545, 805};  // "f_minDAToCombine": 5 here, 6 in the first preset
// The ride cheats.
constexpr Box kCheatsWindow{330, 200, 1590, 850};
constexpr float kFinishX = 1340, kFinishY = 367, kSteeringX = 1340, kSteeringY = 463, kReplayX = 579, kReplayY = 559;
// The replay controls.
constexpr Box kReplayWindow{320, 800, 1600, 1040}, kPlayButton{610, 880, 820, 930};
constexpr float kPlayX = 712, kPlayY = 904, kReplayCloseX = 1455, kReplayCloseY = 904;
constexpr float kContinueX = 960, kContinueY = 867;  // the result screen's button

// Held long enough for a frame of a loaded machine to see the press.
constexpr ClickTiming kClick{150, 300, 300};

/// The middle (canvas units) of the rows of `box` in which most pixels are green, -1 when none is.
float GreenBarY(const WindowPicture& p, Box box) {
  const float k = float(p.width) / 1920.0f;
  int first = -1, last = -1;
  for (int y = int(box.y0 * k); y < int(box.y1 * k) && y < p.height; ++y) {
    int green = 0, all = 0;
    for (int x = int(box.x0 * k); x < int(box.x1 * k) && x < p.width; ++x, ++all) {
      const eng::Color32 c = p.pixels[std::size_t(y * p.width + x)];
      if (c.g > c.r + 50 && c.g > c.b + 50) ++green;
    }
    if (all > 0 && green * 10 > all * 7) {
      if (first < 0) first = y;
      last = y;
    }
  }
  return first < 0 ? -1.0f : float(first + last) / 2.0f / k;
}

/// The number member at a path of nested objects, NaN when one is missing.
double NumberAt(eng::JsonValue v, std::initializer_list<const char*> path) {
  for (const char* key : path)
    if (!v.FindMember(key, v)) return std::nan("");
  return v.isNumber() ? v.GetDouble() : std::nan("");
}

TEST(RunGameWindowTest, InARideTheDeveloperSubpanelOpensTheTuningCheatsAndReplayScreensByMouse) {
  KV_NEEDS_XVFB();
  KV_SKIP_LONG_SESSION_UNDER_SANITIZERS();
  const OneGameAtATime turn;
  GameSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start(
      "kv-run-devride-", {.args = {"--dev-gui", "--ride", "TIME_ATTACK", "--no-test-driver", "--quality", "LOW"}}));
  if (!s.window) return;
  ASSERT_TRUE(s.WaitForLog("Ride demo: riding", 90)) << s.LogTail();
  s.Pause(800);

  // Within 15 s, the window's picture once more than `least` pixels of `box` moved from `from`'s.
  auto changes = [&](const std::string& name, const WindowPicture& from, Box box, int least) {
    WindowPicture now;
    for (auto until = Clock::now() + std::chrono::seconds(15); Clock::now() < until; GameSession::Pause(250)) {
      now = s.Capture(name);
      if (now.ChangedIn(from, box.x0, box.y0, box.x1, box.y1) > least) return std::make_pair(true, now);
    }
    return std::make_pair(false, now);
  };
  const WindowPicture hud = s.Capture("run_devride_hud.png");

  // F9: the developer subpanel; its tuning button: the driving tuning screen over the paused ride.
  s.Key(XK_F9, 150);
  auto [subpanelShown, subpanel] = changes("run_devride_subpanel.png", hud, kSubpanel, 10000);
  ASSERT_TRUE(subpanelShown) << "F9 opens the developer subpanel\n" << s.LogTail();
  s.Click(kTuningX, kTuningY, kClick);
  auto [drivingShown, driving] = changes("run_devride_driving_tuning.png", subpanel, kTuningWindow, 50000);
  ASSERT_TRUE(drivingShown) << "the tuning button opens the driving tuning screen\n" << s.LogTail();

  // A row stepped up by its ">" button shows its new value.
  s.Click(kStepUpX, kStepUpY, kClick);
  EXPECT_TRUE(changes("run_devride_driving_stepped.png", driving, kSteppedValue, 20).first) << "the value moved";

  // The list dragged up three times brings "Save settings" into view (the drags apart, so that no
  // frame sees one's release and the next one's press as one held button); pressing it writes the
  // record.
  for (int i = 0; i < 3; ++i) {
    s.Drag(kDragX, kDragFromY, kDragX, kDragToY, 16, 40);
    s.Pause(500);
  }
  const float saveY = GreenBarY(s.Capture("run_devride_driving_scrolled.png"), kNameColumn);
  ASSERT_GT(saveY, 0) << "the list scrolled to its save button";
  s.Click((kNameColumn.x0 + kNameColumn.x1) / 2.0f, saveY, kClick);
  ASSERT_TRUE(s.WaitForLog("Save settings Onclick! path=", 15)) << s.LogTail();
  std::smatch saved;
  const std::string log = s.Log();
  ASSERT_TRUE(std::regex_search(log, saved, std::regex("Save settings Onclick! path=(\\S+)")));
  const fs::path record = saved[1].str();
  EXPECT_EQ(record.parent_path(), s.dir / "player") << "in the player's folder";
  EXPECT_TRUE(std::regex_match(record.filename().string(), std::regex("kestrel_s13_[0-9]{18}\\.json")))
      << record;
  // The record reads back with the stepped row's new value and the others as they were.
  auto doc = eng::JsonDocument::ParseString(ReadAll(record));
  ASSERT_TRUE(doc.ok()) << doc.error();
  const eng::JsonValue root = doc.value().root();
  EXPECT_EQ(NumberAt(root, {"bodySettings", "cheatPhysicsSettings", "velocitySteerSpeedCoefByDA", "minInput"}), 45);
  EXPECT_EQ(NumberAt(root, {"bodySettings", "cheatPhysicsSettings", "velocitySteerSpeedCoefByDA", "maxInput"}), 55);
  EXPECT_EQ(NumberAt(root, {"bodySettings", "cheatPhysicsSettings", "maxCheatDA"}), 90);
  EXPECT_FALSE(std::isnan(NumberAt(root, {"bodySettings", "CoM", "y"}))) << "with the centre of mass";
  s.Click(kTuningCloseX, kTuningCloseY, kClick);

  // The cheats; from them the steering-assist screen, whose selector lists the local server's
  // presets: the first one chosen is named on the selector and changes the car's combine row.
  s.Click(kCheatsX, kCheatsY, kClick);
  auto [cheatsShown, cheats] = changes("run_devride_cheats.png", hud, kCheatsWindow, 50000);
  ASSERT_TRUE(cheatsShown) << "the cheats button opens the ride cheats\n" << s.LogTail();
  s.Click(kSteeringX, kSteeringY, kClick);
  auto [steeringShown, steering] = changes("run_devride_steering_tuning.png", cheats, kTuningWindow, 50000);
  ASSERT_TRUE(steeringShown) << "the cheats open the steering-assist screen\n" << s.LogTail();
  s.Click(kSelectorX, kSelectorY, kClick);
  EXPECT_TRUE(changes("run_devride_tyre_presets.png", steering, kPresetList, 5000).first)
      << "the selector lists the presets\n" << s.LogTail();
  s.Click(kSelectorX, kFirstPresetY, kClick);
  auto [chosen, withPreset] = changes("run_devride_tyre_preset_chosen.png", steering, kSelectorCaption, 300);
  EXPECT_TRUE(chosen) << "the selector names the chosen preset\n" << s.LogTail();
  EXPECT_GT(withPreset.ChangedIn(steering, kCombineValue.x0, kCombineValue.y0, kCombineValue.x1, kCombineValue.y1), 20)
      << "the preset's combine value is shown";
  s.Click(kTuningCloseX, kTuningCloseY, kClick);

  // The cheats again; their replay button: the replay controls, whose play button turns to pause.
  s.Click(kCheatsX, kCheatsY, kClick);
  ASSERT_TRUE(changes("run_devride_cheats_again.png", hud, kCheatsWindow, 50000).first) << s.LogTail();
  s.Click(kReplayX, kReplayY, kClick);
  auto [replayShown, replay] = changes("run_devride_replay.png", cheats, kReplayWindow, 50000);
  ASSERT_TRUE(replayShown) << "the cheats open the replay controls\n" << s.LogTail();
  s.Click(kPlayX, kPlayY, kClick);
  EXPECT_TRUE(changes("run_devride_replay_playing.png", replay, kPlayButton, 50).first) << "play turns to pause";
  s.Click(kReplayCloseX, kReplayCloseY, kClick);

  // The cheats' finish button ends the ride; its result leads back to the garage.
  s.Click(kCheatsX, kCheatsY, kClick);
  ASSERT_TRUE(changes("run_devride_cheats_to_finish.png", hud, kCheatsWindow, 50000).first) << s.LogTail();
  s.Click(kFinishX, kFinishY, kClick);
  ASSERT_TRUE(s.WaitForLog("Ride demo: ride finished", 30)) << s.LogTail();
  s.Pause(1500);
  s.Capture("run_devride_result.png");
  s.Click(kContinueX, kContinueY, kClick);
  ASSERT_TRUE(s.WaitForLog("Ride demo: back in the garage", 60)) << s.LogTail();
  s.End();
}

}  // namespace

