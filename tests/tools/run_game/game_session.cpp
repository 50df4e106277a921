#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/data/preference_store.h"
#include "engine/image/image_codec.h"
#include "server/account.h"
#include "tests/support/unique_temp_dir.h"

// Last: it brings in the X11 headers, whose macros clash with ordinary names.
#include "tests/tools/run_game/game_session.h"

#include <X11/Xutil.h>

extern char** environ;

namespace kvrun {
namespace {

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

}  // namespace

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

pid_t StartRun(const std::vector<std::string>& env, int port, const fs::path& log,
               const std::vector<std::string>& gameArgs) {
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

int WaitExit(pid_t pid, double seconds) {
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (Clock::now() > until) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

RunGuard::~RunGuard() {
  if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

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

OneGameAtATime::OneGameAtATime() {
  // Close-on-exec: a game started under the lock must not hold it after this test is gone.
  fd = open((fs::temp_directory_path() / "kv-run-game-window.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) flock(fd, LOCK_EX);
}

OneGameAtATime::~OneGameAtATime() {
  if (fd >= 0) close(fd);
}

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

bool MarkTutorialDone(const fs::path& dir) {
  fs::create_directories(dir / "player");
  auto prefs = eng::PreferenceStore::Open((dir / "player" / "prefs.db").string());
  return prefs.ok() && prefs.value()->SetString("globalTutorialSteps", R"({"tutorialWasAutoSkipped":true})").ok();
}

int WindowPicture::ChangedIn(const WindowPicture& other, int x0, int y0, int x1, int y1) const {
  const float k = float(width) / 1920.0f;
  int changed = 0;
  for (int y = int(y0 * k); y < int(y1 * k) && y < height; ++y)
    for (int x = int(x0 * k); x < int(x1 * k) && x < width; ++x) {
      const eng::Color32 a = pixels[std::size_t(y * width + x)], b = other.pixels[std::size_t(y * width + x)];
      if (std::abs(a.r - b.r) > 40 || std::abs(a.g - b.g) > 40 || std::abs(a.b - b.b) > 40) ++changed;
    }
  return changed;
}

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

std::optional<kvserver::Account> ReadStoredAccountRecord(const fs::path& accountFile) {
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

StoredAccount ReadStoredAccount(const fs::path& accountFile) {
  StoredAccount out;
  const std::optional<kvserver::Account> account = ReadStoredAccountRecord(accountFile);
  if (!account) return out;
  out.id = account->id;
  out.name = account->state.name.value_or("");
  if (account->state.moneyState) {
    out.soft = account->state.moneyState->soft;
    out.hard = account->state.moneyState->hard;
  }
  for (const auto& c : account->state.cars) {
    out.cars.push_back(c->dictId);
    out.bodyColours.emplace_back(c->dictId, c->bodyColorDictId);
  }
  for (const auto& i : account->state.customizations) out.items.emplace_back(i->dictId, i->carId);
  for (const auto& c : account->state.chests) out.chests.emplace_back(c->slotId, c->dictId);
  for (const auto& c : account->state.cards) out.cards.emplace_back(c->carId, c->count);
  return out;
}

void GameSession::Start(const std::string& prefix, const SessionOptions& options) {
  const std::string xvfb = eng::testing::FindXvfb();
  ASSERT_FALSE(xvfb.empty()) << "Xvfb is not installed (scripts/install-deps.sh installs it)";
  std::string error;
  ASSERT_TRUE(display.Start(xvfb, error, options.screen)) << error;
  dir = kvtest::UniqueTempDir(prefix);
  fs::create_directories(dir / "player");
  if (options.returningPlayer) {
    ASSERT_TRUE(MarkTutorialDone(dir));
  }
  guard.pid = StartRun(RunEnvironment(display, dir), FreePort(), dir / "game.log", options.args);
  ASSERT_GT(guard.pid, 0);
  x = XOpenDisplay(display.display().c_str());
  ASSERT_NE(x, nullptr);
  for (auto until = Clock::now() + std::chrono::seconds(30); !window && Clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    window = FindGameWindow(x);
  }
  ASSERT_NE(window, 0u) << Log();
  XWindowAttributes attributes{};
  XGetWindowAttributes(x, window, &attributes);
  width = attributes.width;
  height = attributes.height;
  k = float(width) / 1920.0f;
  input = std::make_unique<eng::testing::XInjector>(x, window, height);
}

void GameSession::End() {
  PressCloseButton(x, window);
  EXPECT_EQ(WaitExit(guard.pid, 60.0), 0) << Log();
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

void GameSession::Restart(const SessionOptions& options, const std::function<void()>& whileClosed) {
  PressCloseButton(x, window);
  ASSERT_EQ(WaitExit(guard.pid, 60.0), 0) << Log();
  if (whileClosed) whileClosed();
  fs::rename(dir / "game.log", dir / "game.before-restart.log");
  window = 0;
  guard.pid = StartRun(RunEnvironment(display, dir), FreePort(), dir / "game.log", options.args);
  ASSERT_GT(guard.pid, 0);
  for (auto until = Clock::now() + std::chrono::seconds(30); !window && Clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    window = FindGameWindow(x);
  }
  ASSERT_NE(window, 0u) << Log();
  input = std::make_unique<eng::testing::XInjector>(x, window, height);
}

std::string GameSession::Log() const { return ReadAll(dir / "game.log"); }

std::string GameSession::LogTail(std::size_t bytes) const {
  const std::string all = Log();
  return all.size() > bytes ? all.substr(all.size() - bytes) : all;
}

bool GameSession::LogHas(const std::string& line) const { return Log().find(line) != std::string::npos; }

bool GameSession::WaitForLog(const std::string& line, int seconds) const {
  for (auto until = Clock::now() + std::chrono::seconds(seconds); !LogHas(line) && Clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return LogHas(line);
}

void GameSession::Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

::testing::AssertionResult GameSession::OpenOnHome(bool firstDailyBonus) {
  if (!WaitForLog("Garage scene ready", 60))
    return ::testing::AssertionFailure() << "the garage did not open\n" << LogTail();
  if (!firstDailyBonus) return ::testing::AssertionSuccess();
  if (!WaitForLog("DailyBonusPanel.SetupPanel dayNum=0", 20))
    return ::testing::AssertionFailure() << "the day's bonus calendar did not show\n" << LogTail();
  Pause(800);
  const WindowPicture calendar = Capture("run_daily_bonus.png");
  Click(960, 757, kPatientClick);
  for (auto until = Clock::now() + std::chrono::seconds(10);;) {
    if (Capture("run_daily_bonus_closed.png").ChangedIn(calendar, 700, 700, 1220, 800) > 2000)
      return ::testing::AssertionSuccess();
    if (Clock::now() > until) return ::testing::AssertionFailure() << "the calendar's button did not close it\n" << LogTail();
    Pause(250);
  }
}

void GameSession::At(float cx, float cy) { input->MoveTo({cx * k, float(height) - cy * k}); }

void GameSession::Press(bool down) { input->Button(down); }

void GameSession::Click(float cx, float cy, ClickTiming t) { ClickPixel(cx * k, cy * k, t); }

void GameSession::ClickPixel(float px, float py, ClickTiming t) {
  input->MoveTo({px, float(height) - py});
  Pause(t.before);
  input->Button(true);
  Pause(t.hold);
  input->Button(false);
  Pause(t.after);
}

void GameSession::Drag(float fromX, float fromY, float toX, float toY, int steps, int stepMs) {
  At(fromX, fromY);
  Pause(150);
  input->Button(true);
  for (int i = 1; i <= steps; ++i) {
    Pause(stepMs);
    const float f = float(i) / float(steps);
    At(fromX + (toX - fromX) * f, fromY + (toY - fromY) * f);
  }
  Pause(300);
  input->Button(false);
}

void GameSession::Key(KeySym sym, int holdMs) {
  input->Key(sym, true);
  Pause(holdMs);
  input->Key(sym, false);
  Pause(60);
}

void GameSession::HoldKey(KeySym sym, bool down) { input->Key(sym, down); }

WindowPicture GameSession::Capture(const std::string& name) {
  return CaptureWindow(x, window, fs::temp_directory_path() / "kv_gui" / name);
}

bool GameSession::StandsStill(const std::string& name, int x0, int y0, int x1, int y1, int ms) {
  const WindowPicture a = Capture(name);
  Pause(ms);
  const WindowPicture b = Capture(name);
  return b.ChangedIn(a, x0, y0, x1, y1) < 200;
}

bool GameSession::Becomes(bool wantStill, const std::string& name, int x0, int y0, int x1, int y1, int seconds) {
  for (auto until = Clock::now() + std::chrono::seconds(seconds); Clock::now() < until;)
    if (StandsStill(name, x0, y0, x1, y1) == wantStill) return true;
  return false;
}

GameSession::~GameSession() {
  if (x) XCloseDisplay(x);
}

}  // namespace kvrun
