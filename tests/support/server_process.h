#pragma once
// The local game server executable as a child process on ephemeral loopback ports, for tests whose
// server must not share the test's process (the server's bot drives its cars in an engine world of
// its own, which must not become the test's current world). The constructor waits for the server's
// "ready" line; a thread then keeps reading the server's log, so a long battle never fills the pipe.
// The destructor stops the server (SIGTERM) and waits for it.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace kvtest {

class ServerProcess {
 public:
  /// `exe`: the server executable; `extraArgs` follow the data folder and the ephemeral ports.
  ServerProcess(const std::string& exe, const std::filesystem::path& dataDir, std::vector<std::string> extraArgs = {}) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> args = {exe, "--data-dir", dataDir.string(), "--tcp-port", "0", "--udp-port", "0", "--no-web"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    err_ = fdopen(fds[0], "r");
    char line[4096];
    while (pid_ > 0 && err_ && std::fgets(line, sizeof line, err_)) {
      std::string l(line);
      if (l.find("event=ready") == std::string::npos) continue;
      auto port = [&](const std::string& key) {
        auto at = l.find(" " + key + "=");
        return at == std::string::npos ? 0 : std::stoi(l.substr(at + key.size() + 2));
      };
      tcpPort_ = std::uint16_t(port("tcp"));
      udpPort_ = std::uint16_t(port("udp"));
      break;
    }
    if (err_) drain_ = std::thread([f = err_] {
      char rest[4096];
      while (std::fgets(rest, sizeof rest, f)) {
      }
    });
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (drain_.joinable()) drain_.join();  // the pipe ends with the process
    if (err_) std::fclose(err_);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool ready() const { return tcpPort_ != 0; }
  std::uint16_t tcpPort() const { return tcpPort_; }
  std::uint16_t udpPort() const { return udpPort_; }

 private:
  pid_t pid_ = 0;
  std::FILE* err_ = nullptr;
  std::thread drain_;
  std::uint16_t tcpPort_ = 0, udpPort_ = 0;
};

}  // namespace kvtest
