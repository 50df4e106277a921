// A whole game as `make run` starts it, for tests that play it as a person would: the run script
// starts the local server on loopback and the game, whose window opens on a virtual X server (Xvfb);
// the test moves the mouse, presses keys, reads the game's log and captures the window's pixels.
//
// Contract: one `GameSession` per test, on the test's thread. Coordinates are canvas units (1920 x
// 1080, from the top left) unless a name says pixels. The game draws in software, so every wait is
// on real time and generous; a test takes `OneGameAtATime` before it starts its game (two whole
// games on one machine starve each other), and the tests share a ctest resource lock besides.
// Skipped without Xvfb (`GameSession::Start` reports it).
#pragma once

#include <sys/types.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/color.h"
#include "server/account.h"
#include "tests/engine/render_window/virtual_display.h"

// Last: the X11 headers define macros (None, Bool, ...) that clash with ordinary names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "tests/engine/render_window/x_injector.h"

namespace kvrun {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A whole session drawn in software plays several times slower in a sanitizer build, past the
// waits of the longer cases; those run in the plain build, where the game's code is the same.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizerBuild = true;
#else
inline constexpr bool kSanitizerBuild = false;
#endif
#else
inline constexpr bool kSanitizerBuild = false;
#endif
#define KV_SKIP_LONG_SESSION_UNDER_SANITIZERS() \
  if (::kvrun::kSanitizerBuild) GTEST_SKIP() << "a long software-drawn session: run in the plain build only"

/// A port nothing listens on right now (TCP and UDP both free when asked).
int FreePort();
/// The run script as `make run` starts it, its output into `log`, in a process group of its own
/// that is killed once this test process is gone (however it goes).
pid_t StartRun(const std::vector<std::string>& env, int port, const fs::path& log,
               const std::vector<std::string>& gameArgs = {});
/// The exit code once the process has ended within `seconds`; -1 when it still runs then.
int WaitExit(pid_t pid, double seconds);
std::string ReadAll(const fs::path& p);
/// The top-level window named "Korvessa" on the display, or 0.
::Window FindGameWindow(Display* d);
/// What the window manager sends when the title bar's close button is pressed.
void PressCloseButton(Display* d, ::Window w);
/// The environment of a run: the player's and the server's data in `dir`, the game on `display`.
std::vector<std::string> RunEnvironment(const eng::testing::VirtualDisplay& display, const fs::path& dir);
/// Marks the tutorial done in the player's preferences under `dir` ("player/prefs.db"): the garage
/// then opens on its home, as for a returning player. False when the store cannot be written.
bool MarkTutorialDone(const fs::path& dir);

/// Ends a run's whole process group (script, server, game) if the test leaves it running.
struct RunGuard {
  pid_t pid = -1;
  ~RunGuard();
};

/// Held by a test while its game runs (a file lock in the temporary folder).
struct OneGameAtATime {
  int fd = -1;
  OneGameAtATime();
  ~OneGameAtATime();
  OneGameAtATime(const OneGameAtATime&) = delete;
  OneGameAtATime& operator=(const OneGameAtATime&) = delete;
};

/// A capture of the window's pixels, top row first.
struct WindowPicture {
  int width = 0, height = 0;
  std::vector<eng::Color32> pixels;
  /// Pixels inside the canvas box (canvas units, from the top left) whose colour moved by more
  /// than 40 of 255 in a channel from `other`'s.
  int ChangedIn(const WindowPicture& other, int x0, int y0, int x1, int y1) const;
};
/// The window's pixels now, also written to `png` for a person to look at.
WindowPicture CaptureWindow(Display* d, ::Window w, const fs::path& png);

/// The one account the run's server stored: its id, name, wallet, the cars it owns with their body
/// colours as (car, colour item) pairs, its owned items as (item, car) pairs, the chests in its
/// slots as (slot, chest type) pairs and its cards as (car, count) pairs (id 0 and the money -1
/// when there is not exactly one account).
struct StoredAccount {
  std::int64_t id = 0;
  std::string name;
  int soft = -1, hard = -1;
  std::vector<int> cars;
  std::vector<std::pair<int, int>> bodyColours;
  std::vector<std::pair<int, int>> items;
  std::vector<std::pair<int, int>> chests;
  std::vector<std::pair<int, int>> cards;
};
StoredAccount ReadStoredAccount(const fs::path& accountFile);
/// The same account whole, as the server keeps it (to change it while the game is closed and save
/// it with kvserver::AccountStore); none when there is not exactly one.
std::optional<kvserver::Account> ReadStoredAccountRecord(const fs::path& accountFile);

/// How long a click waits before the press, holds it and waits after the release (ms). A slow
/// software frame must see the press and the release apart.
struct ClickTiming {
  int before = 150, hold = 150, after = 400;
};
inline constexpr ClickTiming kQuickClick{150, 150, 400};
inline constexpr ClickTiming kPatientClick{400, 500, 1500};

/// What a session starts with.
struct SessionOptions {
  /// The game's arguments, as `make run ARGS="..."` passes them.
  std::vector<std::string> args;
  /// The tutorial marked done beforehand, so the garage opens on its home.
  bool returningPlayer = true;
  /// The virtual screen ("WxHxDepth"); the window fills it.
  std::string screen = "1920x1080x24";
};

/// A run started as `make run` does, its window found, with the mouse and keys of a person at it.
struct GameSession {
  eng::testing::VirtualDisplay display;
  fs::path dir;  ///< the run's data: "player/" (the device), "server/" (the local server), "game.log"
  RunGuard guard;
  Display* x = nullptr;
  ::Window window = 0;
  float k = 1;  ///< window pixels per canvas unit
  int width = 0, height = 0;
  std::unique_ptr<eng::testing::XInjector> input;

  /// Starts the run; fails the test (and leaves `window` 0) when its window does not show. Call
  /// with ASSERT_NO_FATAL_FAILURE and return when `window` is 0.
  void Start(const std::string& prefix, const SessionOptions& options = {});
  /// Presses the window's close button and expects the game to exit 0; removes `dir`.
  void End();
  /// Closes the game as End does but keeps `dir`, and starts it again on the same data (the
  /// device's preferences and the server's accounts), as a player coming back would. `whileClosed`
  /// runs once the game and its server have exited, before the start (to change the stored data).
  void Restart(const SessionOptions& options = {}, const std::function<void()>& whileClosed = {});

  std::string Log() const;
  /// The end of the game's log, for a failure message.
  std::string LogTail(std::size_t bytes = 4000) const;
  bool LogHas(const std::string& line) const;
  /// Waits up to `seconds` for `line` in the game's log.
  bool WaitForLog(const std::string& line, int seconds) const;
  static void Pause(int ms);
  /// Waits up to 60 s for the garage ("Garage scene ready"). With `firstDailyBonus`, then waits up
  /// to 20 s for the day's bonus calendar of a new account's first login ("DailyBonusPanel.SetupPanel
  /// dayNum=0"), clicks its button (960, 757) patiently and waits up to 10 s for it to close (its
  /// button's box changed on the window). A failure says which step failed, with the log's end.
  ::testing::AssertionResult OpenOnHome(bool firstDailyBonus = true);

  /// The pointer to a point in canvas units.
  void At(float cx, float cy);
  void Press(bool down);
  /// A click at a point in canvas units.
  void Click(float cx, float cy, ClickTiming t = kQuickClick);
  /// A click at a window pixel from the top left.
  void ClickPixel(float px, float py, ClickTiming t = kQuickClick);
  /// A drag with the button held from `from` to `to` in `steps` moves `stepMs` apart (canvas units).
  void Drag(float fromX, float fromY, float toX, float toY, int steps = 20, int stepMs = 50);
  /// A key pressed and released (an X key symbol, XK_...).
  void Key(KeySym sym, int holdMs = 60);
  /// A key held down (true) or let go.
  void HoldKey(KeySym sym, bool down);

  /// The window now, also written to the temporary folder's "kv_gui/<name>" for a person to see.
  WindowPicture Capture(const std::string& name);
  /// Whether the canvas box stands still over `ms` (fewer than 200 pixels changed).
  bool StandsStill(const std::string& name, int x0, int y0, int x1, int y1, int ms = 700);
  /// Within `seconds`, whether the box comes to stand still (`wantStill`) or to move.
  bool Becomes(bool wantStill, const std::string& name, int x0, int y0, int x1, int y1, int seconds = 20);

  ~GameSession();
};

}  // namespace kvrun
