// `make run`'s ride choice as a person meets it: from the garage home the single-player button opens
// the ride-mode screen, whose training button lists the training tracks, and the return key rides
// the selected one (the ride state loads its track); the ride-mode screen's multiplayer side, its
// leagues and the return key on the player's own league card reach the battle queue, which the
// server answers. Two short
// sessions (each stops there). Skipped without Xvfb.
#include <gtest/gtest.h>

#include <string>

// Last: it brings in the X11 headers, whose macros clash with ordinary names.
#include "tests/tools/run_game/game_session.h"

namespace {

using namespace kvrun;

// Canvas units from the top left.
constexpr float kSoloX = 1727, kSoloY = 1015;                // the home's bottom bar: single player
constexpr float kTrainingX = 534, kTrainingY = 655;          // ride mode: training
constexpr float kMultiplayerX = 1399, kMultiplayerY = 866;   // ride mode: the multiplayer side
constexpr float kLeaguesX = 650, kLeaguesY = 655;            // ride mode, multiplayer: leagues

#define KV_NEEDS_XVFB()              \
  if (eng::testing::FindXvfb().empty()) \
  GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it): window path not tested"

/// How often `line` is in the game's log so far.
int Count(const GameSession& s, const std::string& line) {
  const std::string log = s.Log();
  int n = 0;
  for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + line.size())) ++n;
  return n;
}

/// Waits up to `seconds` for the `n`th `line` in the game's log.
bool WaitForNth(const GameSession& s, const std::string& line, int n, int seconds) {
  for (auto until = Clock::now() + std::chrono::seconds(seconds); Clock::now() < until; GameSession::Pause(200))
    if (Count(s, line) >= n) return true;
  return Count(s, line) >= n;
}

/// Clicks the home's single-player button (again once if the first click fell on a slow frame).
void OpenRideModes(GameSession& s, int nth) {
  s.Click(kSoloX, kSoloY);
  if (!WaitForNth(s, "OnSingleplayerButtonClick", nth, 5)) s.Click(kSoloX, kSoloY);
  ASSERT_TRUE(WaitForNth(s, "OnSingleplayerButtonClick", nth, 10)) << s.LogTail();
  s.Pause(1500);
}

/// A returning player's session up to the home, the day's bonus taken off it.
void StartAtHome(GameSession& s, const std::string& prefix) {
  ASSERT_NO_FATAL_FAILURE(s.Start(prefix));
  ASSERT_NE(s.window, 0u);
  ASSERT_TRUE(s.OpenOnHome());
  s.Pause(1000);
}

TEST(RunGameWindowTest, TheSinglePlayerButtonsTrainingListRidesTheSelectedTrackByTheReturnKey) {
  KV_SKIP_LONG_SESSION_UNDER_SANITIZERS();
  KV_NEEDS_XVFB();
  const OneGameAtATime turn;
  GameSession s;
  ASSERT_NO_FATAL_FAILURE(StartAtHome(s, "kv-run-training-"));
  ASSERT_NO_FATAL_FAILURE(OpenRideModes(s, 1));
  s.Capture("run_choice_modes.png");
  s.Click(kTrainingX, kTrainingY);
  s.Pause(2000);
  s.Capture("run_choice_training.png");
  // The list selects its first open track; the return key rides it.
  s.Key(XK_Return, 300);
  ASSERT_TRUE(s.WaitForLog("LoadScene trackId=", 20)) << s.LogTail();
  ASSERT_TRUE(s.WaitForLog("[States] \tENTER: RideState", 5)) << s.LogTail();
  s.Pause(1000);
  s.Capture("run_choice_training_ride.png");
  s.End();
}

TEST(RunGameWindowTest, TheRideModesMultiplayerLeaguesPlayReachesTheBattleQueue) {
  KV_SKIP_LONG_SESSION_UNDER_SANITIZERS();
  KV_NEEDS_XVFB();
  const OneGameAtATime turn;
  GameSession s;
  ASSERT_NO_FATAL_FAILURE(StartAtHome(s, "kv-run-queue-"));
  ASSERT_NO_FATAL_FAILURE(OpenRideModes(s, 1));
  s.Click(kMultiplayerX, kMultiplayerY);
  s.Pause(1500);
  s.Capture("run_choice_multiplayer.png");
  s.Click(kLeaguesX, kLeaguesY);
  s.Pause(2000);
  s.Capture("run_choice_leagues.png");
  // By keys: the screen selects the player's own league card, and Return on it plays that league.
  s.Key(XK_Return, 300);
  ASSERT_TRUE(s.WaitForLog("BattleQueuePanel.OnEnterQueueSuccess res.success=True", 30)) << s.LogTail();
  s.Pause(500);
  s.Capture("run_choice_queue.png");
  s.End();
}

}  // namespace
