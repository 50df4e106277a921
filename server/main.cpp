// kv_server: the local game server. Runs until SIGINT or SIGTERM, then closes every session and
// the account file and exits 0. Exit status 2: bad command line; 1: the server could not start.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <pthread.h>
#include <string>
#include <vector>

#include "server/game_server.h"
#include "server/server_log.h"
#include "server/server_settings.h"

namespace {

std::filesystem::path AssetsDir(const char* argv0) {
  if (const char* env = std::getenv("KV_ASSETS_DIR"); env && *env) return env;
  std::error_code ec;
  auto exe = std::filesystem::canonical(argv0, ec);
  if (!ec) {
    for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
      if (std::filesystem::exists(dir / "assets" / "Dictionary", ec)) return dir / "assets";
  }
  return KV_SOURCE_ASSETS;
}

}  // namespace

int main(int argc, char** argv) {
  kvserver::RouteEngineLog();
  // Block the stop signals in every thread; main waits for them below.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = kvserver::ParseServerCommandLine(args, AssetsDir(argv[0]));
  if (!parsed.settings) {
    if (parsed.error.empty()) {
      std::fputs(kvserver::ServerUsage().c_str(), stdout);
      return 0;
    }
    std::fprintf(stderr, "kv_server: %s\n%s", parsed.error.c_str(), kvserver::ServerUsage().c_str());
    return 2;
  }
  kvserver::GameServer server(*parsed.settings);
  std::string error;
  if (!server.Start(&error)) return 1;
  int sig = 0;
  sigwait(&stop, &sig);
  kvserver::Log(kvserver::LogLevel::Info, "stopping", {{"signal", sig == SIGINT ? "SIGINT" : "SIGTERM"}});
  server.Stop();
  return 0;
}
