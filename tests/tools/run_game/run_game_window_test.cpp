// `make run` as a person meets it: its script starts the local server and the game, which opens its
// window on a virtual X server and plays until the window's close button is pressed, then exits 0;
// a second start meanwhile refuses and leaves the first's server log alone. Skipped without Xvfb.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/render_window/virtual_display.h"
#include "tests/support/unique_temp_dir.h"

// Last: the X11 headers define macros (None, Bool, ...) that clash with ordinary names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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

/// The run script as `make run` starts it, its output into `log`.
pid_t StartRun(const std::vector<std::string>& env, int port, const fs::path& log) {
  std::vector<std::string> args = {"/bin/bash", KV_SOURCE_DIR "/scripts/run-game.sh", KV_BUILD_DIR,
                                   std::to_string(port), "DEV"};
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

TEST(RunGameWindowTest, TheGamePlaysUntilItsWindowIsClosedAndASecondStartRefuses) {
  const std::string xvfb = eng::testing::FindXvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it): window path not tested";
  eng::testing::VirtualDisplay display;
  std::string error;
  ASSERT_TRUE(display.Start(xvfb, error)) << error;
  const fs::path dir = kvtest::UniqueTempDir("kv-run-game-");
  // The player's and the server's data in the test's folder; the game on the virtual display.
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

}  // namespace
