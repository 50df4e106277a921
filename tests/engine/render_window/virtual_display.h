#pragma once
// A virtual X server (Xvfb) for the window tests: started on a free display number, which the
// server reports itself (-displayfd), and stopped with the object.
#include <SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

extern char** environ;

namespace eng::testing {

/// The Xvfb program on PATH, or empty when it is not installed.
inline std::string FindXvfb() {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= p.size()) {
    std::size_t end = p.find(':', start);
    std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::filesystem::path candidate = std::filesystem::path(dir) / "Xvfb";
    std::error_code ec;
    if (!dir.empty() && std::filesystem::exists(candidate, ec)) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

class VirtualDisplay {
 public:
  /// Starts Xvfb with one screen of `screen` ("WIDTHxHEIGHTxDEPTH"); windows must fit on it for
  /// their pixels to be read back.
  bool Start(const std::string& xvfb, std::string& error, const std::string& screen = "1024x768x24") {
    int fds[2];
    if (pipe(fds) != 0) {
      error = "pipe failed";
      return false;
    }
    std::string fd = std::to_string(fds[1]);
    const char* argv[] = {xvfb.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                          nullptr};
    if (posix_spawn(&pid_, xvfb.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      error = "Xvfb could not be started";
      close(fds[0]);
      close(fds[1]);
      return false;
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      error = "Xvfb did not report a display";
      return false;
    }
    display_ = ":" + number;
    return true;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }
  /// Points this process's windows at the display: DISPLAY set, no Wayland, SDL on X11.
  void UseForWindows() const {
    setenv("DISPLAY", display_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace eng::testing
