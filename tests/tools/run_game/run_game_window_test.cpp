// `make run` as a person meets it: its script starts the local server and the game, which opens its
// window on a virtual X server and plays until the window's close button is pressed, then exits 0;
// a second start meanwhile refuses and leaves the first's server log alone. A returning player
// lands on the garage home, whose showroom camera comes to rest at the home's fixed view (a drag
// there leaves it), and renames themself by typing on the name screen (the server keeps the
// name); from the customisation screen's decals section they place a decal by mouse in the decal
// editor and save it (the server keeps the design and the decal bought). A ride started from the
// command line in a window pauses and resumes by the back key and the pause menu's button, ends on
// its result screen, whose button leads back to the garage. With the developer switch
// ("--dev-gui") the log viewer's button and the top bar's network button open their screens by
// mouse. Skipped without Xvfb.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "engine/data/preference_store.h"
#include "engine/image/image_codec.h"
#include "game/progress/decals_data.h"
#include "server/account.h"
#include "server/account_store.h"
#include "tests/engine/render_window/virtual_display.h"
#include "tests/support/unique_temp_dir.h"

// Last: the X11 headers define macros (None, Bool, ...) that clash with ordinary names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/engine/render_window/x_injector.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The garage top bar's network button (developer switch on), canvas units from the top left.
constexpr float kNetworkButtonX = 1009, kNetworkButtonY = 58;

/// A port nothing listens on right now (TCP and UDP both free when asked).
int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

/// Ends the run's process group once this test process is gone, however it goes: a test killed by
/// its time-out runs no destructor, and a game left running (drawing in software) starves every
/// later test. A forked watcher waits on a pipe whose only writer is this process.
void WatchForTestDeath(pid_t group) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  const pid_t watcher = fork();
  if (watcher == 0) {
    // Only the pipe's read end: an inherited descriptor (the turn lock) would outlive the test.
    for (int fd = 3; fd < 4096; ++fd)
      if (fd != fds[0]) close(fd);
    char c;
    while (read(fds[0], &c, 1) != 0) {
    }
    kill(-group, SIGKILL);
    _exit(0);
  }
  close(fds[0]);
  if (watcher < 0) close(fds[1]);
  // The write end stays open (and out of every spawned program) until this process ends.
}

/// The run script as `make run` starts it, its output into `log`.
pid_t StartRun(const std::vector<std::string>& env, int port, const fs::path& log,
               const std::vector<std::string>& gameArgs = {}) {
  std::vector<std::string> args = {"/bin/bash", KV_SOURCE_DIR "/scripts/run-game.sh", KV_BUILD_DIR,
                                   std::to_string(port), "DEV"};
  args.insert(args.end(), gameArgs.begin(), gameArgs.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envCopy = env;
  std::vector<char*> envp;
  for (auto& e : envCopy) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  // Its own process group, so a failed test can end the script with the server and game it started.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, "/bin/bash", &files, &attr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&files);
  if (pid > 0) WatchForTestDeath(pid);
  return pid;
}

/// The exit code once the process has ended within `seconds`; -1 when it still runs then.
int WaitExit(pid_t pid, double seconds) {
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (Clock::now() > until) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

/// Ends a run's whole process group (script, server, game) if the test leaves it running.
struct RunGuard {
  pid_t pid = -1;
  ~RunGuard() {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(-pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// The top-level window named "Korvessa" on the display, or 0.
::Window FindGameWindow(Display* d) {
  ::Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
  unsigned count = 0;
  ::Window found = 0;
  if (!XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(d, children[i], &name) && name) {
      if (std::string(name) == "Korvessa") found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

/// What the window manager sends when the title bar's close button is pressed.
void PressCloseButton(Display* d, ::Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", 0);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", 0));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, 0, NoEventMask, &e);
  XFlush(d);
}

/// Held by a test while its game runs: two whole games (each drawing its window in software, with
/// its own server) on one loaded machine starve each other, so these tests take turns.
// A whole session drawn in software plays several times slower in a sanitizer build, past the
// waits of the longer cases below; those run in the plain build, where the game's code is the same.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif
#else
constexpr bool kSanitizerBuild = false;
#endif
#define KV_SKIP_LONG_SESSION_UNDER_SANITIZERS() \
  if (kSanitizerBuild) GTEST_SKIP() << "a long software-drawn session: run in the plain build only"

struct OneGameAtATime {
  int fd = -1;
  OneGameAtATime() {
    // Close-on-exec: a game started under the lock must not hold it after this test is gone.
    fd = open((fs::temp_directory_path() / "kv-run-game-window.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) flock(fd, LOCK_EX);
  }
  ~OneGameAtATime() {
    if (fd >= 0) close(fd);
  }
};

/// The environment of a run: the player's and the server's data in `dir`, the game on `display`.
std::vector<std::string> RunEnvironment(const eng::testing::VirtualDisplay& display, const fs::path& dir) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("DISPLAY=", 0) && v.rfind("WAYLAND_DISPLAY=", 0) && v.rfind("KV_PERSISTENT_DIR=", 0) &&
        v.rfind("KV_RUN_DATA_DIR=", 0) && v.rfind("ASAN_OPTIONS=", 0))
      env.push_back(v);
  }
  // Under the address sanitizer the windowed game's GL driver leaves allocations behind in a module
  // it has unloaded by the exit, which no suppression can name; the game's own leaks are checked by
  // the in-process tests.
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0");
  env.push_back("DISPLAY=" + display.display());
  env.push_back("SDL_VIDEODRIVER=x11");
  env.push_back("SDL_AUDIODRIVER=dummy");
  env.push_back("KV_PERSISTENT_DIR=" + (dir / "player").string());
  env.push_back("KV_RUN_DATA_DIR=" + (dir / "server").string());
  return env;
}

TEST(RunGameWindowTest, TheGamePlaysUntilItsWindowIsClosedAndASecondStartRefuses) {
  const std::string xvfb = eng::testing::FindXvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it): window path not tested";
  const OneGameAtATime turn;
  eng::testing::VirtualDisplay display;
  std::string error;
  ASSERT_TRUE(display.Start(xvfb, error)) << error;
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
  const int code = WaitExit(first, 20.0);
  EXPECT_EQ(code, 0) << ReadAll(dir / "first.log");
  const std::string gameLog = ReadAll(dir / "first.log");
  EXPECT_NE(gameLog.find("Korvessa stopped"), std::string::npos) << gameLog;
  XCloseDisplay(x);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

/// A capture of the window's pixels, top row first.
struct WindowPicture {
  int width = 0, height = 0;
  std::vector<eng::Color32> pixels;
  /// Pixels inside the canvas box (1920 x 1080 units, from the top left) whose colour moved by
  /// more than 40 of 255 in a channel from `other`'s.
  int ChangedIn(const WindowPicture& other, int x0, int y0, int x1, int y1) const {
    const float k = float(width) / 1920.0f;
    int changed = 0;
    for (int y = int(y0 * k); y < int(y1 * k) && y < height; ++y)
      for (int x = int(x0 * k); x < int(x1 * k) && x < width; ++x) {
        const eng::Color32 a = pixels[std::size_t(y * width + x)], b = other.pixels[std::size_t(y * width + x)];
        if (std::abs(a.r - b.r) > 40 || std::abs(a.g - b.g) > 40 || std::abs(a.b - b.b) > 40) ++changed;
      }
    return changed;
  }
};

/// The window's pixels now, also written to `png` for a person to look at.
WindowPicture CaptureWindow(Display* d, ::Window w, const fs::path& png) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(d, w, &attributes);
  WindowPicture picture;
  XImage* image = XGetImage(d, w, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
  if (!image) return picture;
  picture.width = attributes.width;
  picture.height = attributes.height;
  picture.pixels.resize(std::size_t(picture.width) * std::size_t(picture.height));
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      picture.pixels[std::size_t(y * picture.width + x)] = eng::Color32{
          std::uint8_t((p & image->red_mask) >> 16), std::uint8_t((p & image->green_mask) >> 8), std::uint8_t(p & image->blue_mask), 255};
    }
  XDestroyImage(image);
  std::string error;
  const std::vector<std::uint8_t> bytes = eng::EncodePng(picture.width, picture.height, picture.pixels, error);
  fs::create_directories(png.parent_path());
  std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return picture;
}

/// The name of the one account the run's server stored (empty when there is not exactly one).
std::string StoredPlayerName(const fs::path& accountFile) {
  sqlite3* db = nullptr;
  std::string name;
  if (sqlite3_open_v2(accountFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* rows = nullptr;
    int count = 0;
    if (sqlite3_prepare_v2(db, "SELECT id, login, data FROM accounts", -1, &rows, nullptr) == SQLITE_OK) {
      while (sqlite3_step(rows) == SQLITE_ROW) {
        ++count;
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(rows, 2));
        const kvserver::Account account = kvserver::Account::Decode(
            sqlite3_column_int64(rows, 0), reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)),
            {data, std::size_t(sqlite3_column_bytes(rows, 2))});
        name = account.state.name.value_or("");
      }
      sqlite3_finalize(rows);
    }
    if (count != 1) name.clear();
  }
  sqlite3_close(db);
  return name;
}

/// The one account the run's server stored: its id, the cars it owns and its owned items as
/// (item, car) pairs (id 0 when there is not exactly one account).
struct StoredAccount {
  std::int64_t id = 0;
  std::vector<int> cars;
  std::vector<std::pair<int, int>> items;
};
StoredAccount ReadStoredAccount(const fs::path& accountFile) {
  sqlite3* db = nullptr;
  StoredAccount out;
  int count = 0;
  if (sqlite3_open_v2(accountFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id, login, data FROM accounts", -1, &rows, nullptr) == SQLITE_OK) {
      while (sqlite3_step(rows) == SQLITE_ROW) {
        ++count;
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(rows, 2));
        const kvserver::Account account = kvserver::Account::Decode(
            sqlite3_column_int64(rows, 0), reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)),
            {data, std::size_t(sqlite3_column_bytes(rows, 2))});
        out.id = account.id;
        for (const auto& c : account.state.cars) out.cars.push_back(c->dictId);
        for (const auto& i : account.state.customizations) out.items.emplace_back(i->dictId, i->carId);
      }
      sqlite3_finalize(rows);
    }
  }
  sqlite3_close(db);
  if (count != 1) out = {};
  return out;
}

TEST(RunGameWindowTest, AReturningPlayerLandsOnTheHomeAndRenamesByKeys) {
  const std::string xvfb = eng::testing::FindXvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it): window path not tested";
  const OneGameAtATime turn;
  eng::testing::VirtualDisplay display;
  std::string error;
  ASSERT_TRUE(display.Start(xvfb, error, "1920x1080x24")) << error;  // the whole window on screen
  const fs::path dir = kvtest::UniqueTempDir("kv-run-home-");
  // A player who has been through the tutorial on this device: the garage opens on its home.
  fs::create_directories(dir / "player");
  {
    auto prefs = eng::PreferenceStore::Open((dir / "player" / "prefs.db").string());
    ASSERT_TRUE(prefs.ok());
    ASSERT_TRUE(prefs.value()->SetString("globalTutorialSteps", R"({"tutorialWasAutoSkipped":true})").ok());
  }
  const pid_t run = StartRun(RunEnvironment(display, dir), FreePort(), dir / "game.log");
  ASSERT_GT(run, 0);
  RunGuard guard{run};
  Display* x = XOpenDisplay(display.display().c_str());
  ASSERT_NE(x, nullptr);
  ::Window window = 0;
  for (auto until = Clock::now() + std::chrono::seconds(30); !window && Clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    window = FindGameWindow(x);
  }
  ASSERT_NE(window, 0u) << ReadAll(dir / "game.log");
  for (auto until = Clock::now() + std::chrono::seconds(60);
       ReadAll(dir / "game.log").find("Garage scene ready") == std::string::npos && Clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_NE(ReadAll(dir / "game.log").find("Garage scene ready"), std::string::npos) << ReadAll(dir / "game.log");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));

  XWindowAttributes attributes{};
  XGetWindowAttributes(x, window, &attributes);
  ASSERT_NEAR(float(attributes.width) / float(attributes.height), 16.0f / 9.0f, 0.01f) << "the canvas is laid out at 16:9";
  const float k = float(attributes.width) / 1920.0f;
  eng::testing::XInjector input(x, window, attributes.height);
  // Canvas units from the top left to the injector's pixels from the bottom left.
  auto at = [&](float cx, float cy) { input.MoveTo({cx * k, float(attributes.height) - cy * k}); };
  auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  auto click = [&](float cx, float cy) {
    at(cx, cy);
    pause(150);
    input.Button(true);
    pause(150);
    input.Button(false);
    pause(400);
  };
  auto key = [&](KeySym sym) {
    input.Key(sym, true);
    pause(60);
    input.Key(sym, false);
    pause(60);
  };
  const fs::path pictures = fs::temp_directory_path() / "kv_gui";

  // The first login of the day: the server grants the day's bonus and its calendar shows over the
  // home; its button closes it.
  for (auto until = Clock::now() + std::chrono::seconds(20);
       ReadAll(dir / "game.log").find("DailyBonusPanel.SetupPanel dayNum=0") == std::string::npos && Clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_NE(ReadAll(dir / "game.log").find("DailyBonusPanel.SetupPanel dayNum=0"), std::string::npos) << ReadAll(dir / "game.log");
  pause(500);
  const WindowPicture calendar = CaptureWindow(x, window, pictures / "run_daily_bonus.png");
  click(960, 757);
  pause(500);
  EXPECT_GT(CaptureWindow(x, window, pictures / "run_daily_bonus_closed.png").ChangedIn(calendar, 700, 700, 1220, 800), 2000)
      << "the calendar's button closed it";

  // The home: the showroom camera eases to the home's fixed view and comes to rest there.
  const int box[4] = {460, 130, 1440, 640};
  WindowPicture still = CaptureWindow(x, window, pictures / "run_home.png");
  ASSERT_GT(still.width, 0);
  // At rest: four captures half a second apart alike (one alike pair may only be a slow frame).
  int alike = 0;
  for (auto until = Clock::now() + std::chrono::seconds(30); alike < 4 && Clock::now() < until;) {
    pause(500);
    WindowPicture next = CaptureWindow(x, window, pictures / "run_home.png");
    alike = next.ChangedIn(still, box[0], box[1], box[2], box[3]) < 200 ? alike + 1 : 0;
    still = std::move(next);
  }
  const bool rested = alike >= 4;
  ASSERT_TRUE(rested) << "the showroom never came to rest";
  // The home's view is a static camera: a drag across the empty middle leaves it where it is (and
  // opens nothing: a drag's end is no tap on the car).
  at(560, 600);
  pause(150);
  input.Button(true);
  for (int i = 1; i <= 20; ++i) {
    pause(40);
    at(560 + 30.0f * float(i), 600);
  }
  pause(100);
  input.Button(false);
  pause(1200);
  const WindowPicture dragged = CaptureWindow(x, window, pictures / "run_home_dragged.png");
  EXPECT_LT(dragged.ChangedIn(still, box[0], box[1], box[2], box[3]), 200) << "the home's camera holds its view";

  // The name screen from the profile button; the name typed in place of the old one and saved.
  click(250, 60);
  pause(500);
  CaptureWindow(x, window, pictures / "run_name_screen.png");
  click(830, 310);
  key(XK_End);
  for (int i = 0; i < 16; ++i) key(XK_BackSpace);
  for (KeySym sym : {XK_d, XK_r, XK_i, XK_f, XK_t, XK_e, XK_r, XK_7, XK_7}) key(sym);
  pause(300);
  CaptureWindow(x, window, pictures / "run_name_typed.png");
  click(1360, 310);
  pause(1000);
  CaptureWindow(x, window, pictures / "run_name_saved.png");
  click(960, 880);
  pause(500);
  CaptureWindow(x, window, pictures / "run_home_renamed.png");

  PressCloseButton(x, window);
  EXPECT_EQ(WaitExit(run, 20.0), 0) << ReadAll(dir / "game.log");
  XCloseDisplay(x);
  EXPECT_EQ(StoredPlayerName(dir / "server" / "accounts.sqlite"), "drifter77") << ReadAll(dir / "game.log");
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}


TEST(RunGameWindowTest, TheDecalsSectionLeadsToTheEditorWhereADecalIsPlacedByMouseAndSaved) {
  KV_SKIP_LONG_SESSION_UNDER_SANITIZERS();
  const std::string xvfb = eng::testing::FindXvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it): window path not tested";
  const OneGameAtATime turn;
  eng::testing::VirtualDisplay display;
  std::string error;
  ASSERT_TRUE(display.Start(xvfb, error, "1920x1080x24")) << error;
  const fs::path dir = kvtest::UniqueTempDir("kv-run-decals-");
  fs::create_directories(dir / "player");
  {
    auto prefs = eng::PreferenceStore::Open((dir / "player" / "prefs.db").string());
    ASSERT_TRUE(prefs.ok());
    ASSERT_TRUE(prefs.value()->SetString("globalTutorialSteps", R"({"tutorialWasAutoSkipped":true})").ok());
  }
  const pid_t run = StartRun(RunEnvironment(display, dir), FreePort(), dir / "game.log");
  ASSERT_GT(run, 0);
  RunGuard guard{run};
  Display* x = XOpenDisplay(display.display().c_str());
  ASSERT_NE(x, nullptr);
  ::Window window = 0;
  for (auto until = Clock::now() + std::chrono::seconds(30); !window && Clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    window = FindGameWindow(x);
  }
  ASSERT_NE(window, 0u) << ReadAll(dir / "game.log");
  auto logHas = [&](const std::string& text) { return ReadAll(dir / "game.log").find(text) != std::string::npos; };
  auto waitFor = [&](const std::string& text, int seconds) {
    for (auto until = Clock::now() + std::chrono::seconds(seconds); !logHas(text) && Clock::now() < until;)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return logHas(text);
  };
  ASSERT_TRUE(waitFor("Garage scene ready", 60)) << ReadAll(dir / "game.log");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));

  XWindowAttributes attributes{};
  XGetWindowAttributes(x, window, &attributes);
  const float k = float(attributes.width) / 1920.0f;
  eng::testing::XInjector input(x, window, attributes.height);
  auto at = [&](float cx, float cy) { input.MoveTo({cx * k, float(attributes.height) - cy * k}); };
  auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  auto click = [&](float cx, float cy) {
    at(cx, cy);
    pause(150);
    input.Button(true);
    pause(150);
    input.Button(false);
    pause(400);
  };
  const fs::path pictures = fs::temp_directory_path() / "kv_gui";

  // A new account's first daily bonus shows on the home first: its reward taken.
  ASSERT_TRUE(waitFor("DailyBonusPanel.SetupPanel", 20)) << ReadAll(dir / "game.log");
  pause(1500);
  CaptureWindow(x, window, pictures / "run_decals_home.png");
  click(960, 756);
  pause(2500);
  CaptureWindow(x, window, pictures / "run_decals_bonus_taken.png");
  // The bottom bar's garage button, then the decals section: the editor opens on the car's decals.
  at(200, 1000);
  pause(300);
  click(191, 1016);
  pause(2500);
  if (!logHas("OnGarageButtonClick")) {
    click(191, 1016);
    pause(2500);
  }
  CaptureWindow(x, window, pictures / "run_decals_customisation.png");
  click(1740, 537);
  ASSERT_TRUE(waitFor("SetDecalsEditorModeForVehicle #1", 20)) << ReadAll(dir / "game.log");
  pause(2500);
  const WindowPicture opened = CaptureWindow(x, window, pictures / "run_decals_editor.png");
  ASSERT_GT(opened.width, 0);

  // The first decal of the picker goes on the car at the aim; the move handle dragged to the left
  // takes it along the body.
  click(505, 914);
  pause(2500);
  const WindowPicture placed = CaptureWindow(x, window, pictures / "run_decals_placed.png");
  at(960, 470);
  pause(150);
  input.Button(true);
  for (int i = 1; i <= 20; ++i) {
    pause(50);
    at(960 - 12.0f * float(i), 470 + 3.0f * float(i));
  }
  pause(300);
  input.Button(false);
  pause(2500);
  const WindowPicture dragged = CaptureWindow(x, window, pictures / "run_decals_dragged.png");
  EXPECT_GT(dragged.ChangedIn(placed, 300, 130, 1660, 820), 500) << "the decal and the camera moved";

  // Done: the decal is not owned yet, so the purchase screen offers it; bought, the design is sent.
  click(1790, 270);
  pause(1500);
  CaptureWindow(x, window, pictures / "run_decals_purchase.png");
  click(1149, 756);
  ASSERT_TRUE(waitFor("saveToServerAndContinue success!", 20)) << ReadAll(dir / "game.log");
  pause(1500);
  CaptureWindow(x, window, pictures / "run_decals_saved.png");

  PressCloseButton(x, window);
  EXPECT_EQ(WaitExit(run, 20.0), 0) << ReadAll(dir / "game.log");
  XCloseDisplay(x);
  const StoredAccount account = ReadStoredAccount(dir / "server" / "accounts.sqlite");
  ASSERT_NE(account.id, 0);
  ASSERT_FALSE(account.cars.empty());
  const int car = account.cars.front();
  kvserver::AccountStore store(dir / "server" / "accounts.sqlite");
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
  fs::remove_all(dir, ignored);
}

/// A run started as `make run ARGS="..."` for a returning player (the tutorial done), its window
/// found, with the mouse and keys of a person at it.
struct DeveloperRun {
  eng::testing::VirtualDisplay display;
  fs::path dir;
  RunGuard guard;
  Display* x = nullptr;
  ::Window window = 0;
  float k = 1;
  int height = 0;
  std::unique_ptr<eng::testing::XInjector> input;

  std::string Log() const { return ReadAll(dir / "game.log"); }
  /// The end of the game's log, for a failure message.
  std::string LogTail() const {
    const std::string all = Log();
    return all.size() > 4000 ? all.substr(all.size() - 4000) : all;
  }
  bool WaitForLog(const std::string& line, int seconds) const {
    for (auto until = Clock::now() + std::chrono::seconds(seconds);
         Log().find(line) == std::string::npos && Clock::now() < until;)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return Log().find(line) != std::string::npos;
  }
  static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  /// A click at a screen pixel from the top left, held long enough for a slow frame (the window is
  /// drawn in software) to see the press and the release apart.
  void ClickPixel(float px, float py) {
    input->MoveTo({px, float(height) - py});
    Pause(400);
    input->Button(true);
    Pause(500);
    input->Button(false);
    Pause(1500);
  }
  /// A click at a point in canvas units from the top left.
  void Click(float cx, float cy) { ClickPixel(cx * k, cy * k); }
  WindowPicture Capture(const std::string& name) {
    return CaptureWindow(x, window, fs::temp_directory_path() / "kv_gui" / name);
  }
  ~DeveloperRun() {
    if (x) XCloseDisplay(x);
  }
};

/// Starts the run; fails the test (and leaves `window` 0) when its window does not show.
void StartDeveloperRun(DeveloperRun& run, const std::string& prefix, const std::vector<std::string>& args) {
  const std::string xvfb = eng::testing::FindXvfb();
  std::string error;
  ASSERT_TRUE(run.display.Start(xvfb, error, "1920x1080x24")) << error;
  run.dir = kvtest::UniqueTempDir(prefix);
  fs::create_directories(run.dir / "player");
  {
    auto prefs = eng::PreferenceStore::Open((run.dir / "player" / "prefs.db").string());
    ASSERT_TRUE(prefs.ok());
    ASSERT_TRUE(prefs.value()->SetString("globalTutorialSteps", R"({"tutorialWasAutoSkipped":true})").ok());
  }
  run.guard.pid = StartRun(RunEnvironment(run.display, run.dir), FreePort(), run.dir / "game.log", args);
  ASSERT_GT(run.guard.pid, 0);
  run.x = XOpenDisplay(run.display.display().c_str());
  ASSERT_NE(run.x, nullptr);
  for (auto until = Clock::now() + std::chrono::seconds(30); !run.window && Clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    run.window = FindGameWindow(run.x);
  }
  ASSERT_NE(run.window, 0u) << run.Log();
  XWindowAttributes attributes{};
  XGetWindowAttributes(run.x, run.window, &attributes);
  run.k = float(attributes.width) / 1920.0f;
  run.height = attributes.height;
  run.input = std::make_unique<eng::testing::XInjector>(run.x, run.window, attributes.height);
}

void EndDeveloperRun(DeveloperRun& run) {
  PressCloseButton(run.x, run.window);
  EXPECT_EQ(WaitExit(run.guard.pid, 20.0), 0) << run.Log();
  std::error_code ignored;
  fs::remove_all(run.dir, ignored);
}

TEST(RunGameWindowTest, WithTheDeveloperSwitchTheLogViewerAndTheServerTestsAreReachedByMouse) {
  KV_SKIP_LONG_SESSION_UNDER_SANITIZERS();
  if (eng::testing::FindXvfb().empty()) GTEST_SKIP() << "Xvfb is not installed: window path not tested";
  const OneGameAtATime turn;
  DeveloperRun run;
  StartDeveloperRun(run, "kv-run-devtools-", {"--dev-gui"});
  if (!run.window) return;
  ASSERT_TRUE(run.WaitForLog("Garage scene ready", 60)) << run.Log();
  ASSERT_TRUE(run.WaitForLog("DailyBonusPanel.SetupPanel dayNum=0", 20)) << run.Log();
  run.Pause(800);
  run.Click(960, 757);  // the daily bonus calendar's button
  run.Pause(800);
  const WindowPicture home = run.Capture("run_dev_home.png");

  // The "LOGS" button (screen pixels 20, 120, 50 x 50): the viewer over the home, then closed.
  run.ClickPixel(45, 145);
  const WindowPicture logs = run.Capture("run_dev_logs.png");
  EXPECT_GT(logs.ChangedIn(home, 400, 200, 1500, 900), 20000) << "the log viewer opened\n" << run.LogTail();
  run.ClickPixel(45, 145);
  EXPECT_LT(run.Capture("run_dev_logs_closed.png").ChangedIn(home, 400, 200, 1500, 900), 20000)
      << "the log viewer closed";

  // The top bar's network button: the server test screen; its close button.
  run.Click(kNetworkButtonX, kNetworkButtonY);
  const WindowPicture tests = run.Capture("run_dev_server_tests.png");
  EXPECT_GT(tests.ChangedIn(home, 300, 100, 1600, 1000), 20000) << "the server test screen opened\n" << run.LogTail();
  run.Click(960, 976);
  EXPECT_LT(run.Capture("run_dev_server_tests_closed.png").ChangedIn(home, 300, 100, 1600, 1000), 20000)
      << "the server test screen closed";
  EndDeveloperRun(run);
}

TEST(RunGameWindowTest, ARidePausesByKeysAndMouseAndItsResultLeadsBackToTheGarage) {
  KV_SKIP_LONG_SESSION_UNDER_SANITIZERS();
  const std::string xvfb = eng::testing::FindXvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it): window path not tested";
  const OneGameAtATime turn;
  eng::testing::VirtualDisplay display;
  std::string error;
  ASSERT_TRUE(display.Start(xvfb, error, "1920x1080x24")) << error;
  const fs::path dir = kvtest::UniqueTempDir("kv-run-ride-");
  fs::create_directories(dir / "player");
  {
    auto prefs = eng::PreferenceStore::Open((dir / "player" / "prefs.db").string());
    ASSERT_TRUE(prefs.ok());
    ASSERT_TRUE(prefs.value()->SetString("globalTutorialSteps", R"({"tutorialWasAutoSkipped":true})").ok());
  }
  // The drift ride on the harbour's drift track, the test driver at the wheel.
  const pid_t run = StartRun(RunEnvironment(display, dir), FreePort(), dir / "game.log", {"--ride", "DRIFT", "--track", "2"});
  ASSERT_GT(run, 0);
  RunGuard guard{run};
  Display* x = XOpenDisplay(display.display().c_str());
  ASSERT_NE(x, nullptr);
  ::Window window = 0;
  for (auto until = Clock::now() + std::chrono::seconds(30); !window && Clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    window = FindGameWindow(x);
  }
  ASSERT_NE(window, 0u) << ReadAll(dir / "game.log");
  auto waitLog = [&](const std::string& line, int seconds) {
    for (auto until = Clock::now() + std::chrono::seconds(seconds);
         ReadAll(dir / "game.log").find(line) == std::string::npos && Clock::now() < until;)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return ReadAll(dir / "game.log").find(line) != std::string::npos;
  };
  ASSERT_TRUE(waitLog("Ride demo: riding", 90)) << ReadAll(dir / "game.log");

  XWindowAttributes attributes{};
  XGetWindowAttributes(x, window, &attributes);
  const float k = float(attributes.width) / 1920.0f;
  eng::testing::XInjector input(x, window, attributes.height);
  auto at = [&](float cx, float cy) { input.MoveTo({cx * k, float(attributes.height) - cy * k}); };
  auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  auto click = [&](float cx, float cy) {
    at(cx, cy);
    pause(150);
    input.Button(true);
    pause(150);
    input.Button(false);
    pause(400);
  };
  auto key = [&](KeySym sym) {
    input.Key(sym, true);
    pause(60);
    input.Key(sym, false);
    pause(60);
  };
  const fs::path pictures = fs::temp_directory_path() / "kv_gui";
  // The track beside the menu's window: it stands still while the ride is paused and moves while
  // the car drives.
  const int side[4] = {40, 300, 560, 800};
  auto still = [&](const std::string& name) {
    const WindowPicture a = CaptureWindow(x, window, pictures / (name + ".png"));
    pause(700);
    const WindowPicture b = CaptureWindow(x, window, pictures / (name + ".png"));
    return b.ChangedIn(a, side[0], side[1], side[2], side[3]) < 200;
  };
  // Within a while (a loaded machine draws slowly) the picture stands still, or moves.
  auto becomes = [&](bool wantStill, const std::string& name) {
    for (auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;)
      if (still(name) == wantStill) return true;
    return false;
  };
  EXPECT_TRUE(becomes(false, "run_ride_riding")) << "the car drives";

  // Escape pauses, Escape resumes (after the menu's short delay); then the menu's resume button.
  for (int by = 0; by < 2; ++by) {
    SCOPED_TRACE(by == 0 ? "the back key" : "the resume button");
    key(XK_Escape);
    pause(800);
    ASSERT_TRUE(becomes(true, by == 0 ? "run_ride_paused" : "run_ride_paused_again")) << "the ride is paused";
    pause(500);  // the menu drawn
    if (by == 0)
      key(XK_Escape);
    else
      click(960, 341);
    EXPECT_TRUE(becomes(false, "run_ride_resumed")) << "the ride goes on";
  }

  // The ride to its finish; its result screen, whose button leads back to the garage.
  ASSERT_TRUE(waitLog("Ride demo: ride finished", 240)) << ReadAll(dir / "game.log");
  pause(2500);
  CaptureWindow(x, window, pictures / "run_ride_result.png");
  EXPECT_EQ(ReadAll(dir / "game.log").find("Ride demo: leaving the result"), std::string::npos)
      << "in a window the player leaves the result";
  click(960, 867);
  ASSERT_TRUE(waitLog("Ride demo: back in the garage", 60)) << ReadAll(dir / "game.log");
  pause(1500);
  CaptureWindow(x, window, pictures / "run_ride_back_in_garage.png");
  EXPECT_EQ(WaitExit(run, 0), -1) << "the game plays on in the garage";

  PressCloseButton(x, window);
  EXPECT_EQ(WaitExit(run, 20.0), 0) << ReadAll(dir / "game.log");
  XCloseDisplay(x);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
