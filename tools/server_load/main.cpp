// kv_server_load [--clients N] [--requests M] [--server EXE]
//
// Each client logs in as its own user and sends M requests, each after the answer to the one
// before: in turn a name change (a committed change), the user state, a ping carrying its
// sequence number, and a daily bonus (granted once, then refused). Every answer is checked against
// the request it answers: a name change must come back with the name sent, a ping with its own
// number, in order. After the run the clients wait a moment for stray answers (answered twice),
// and fresh logins read every account's name back from the server (nothing answered was lost).
//
// Exit status 0 when every request was answered exactly once and every name survived.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/core/command_line.h"
#include "engine/net/game_client.h"
#include "game/online/protocol/protocol.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using eng::net::TypedObject;
using Protocol = game::Protocol;

struct Result {
  std::vector<double> answerMs;
  int sent = 0, answered = 0, wrong = 0, extra = 0;
  bool loggedIn = false;
  std::string lastName;
};

eng::net::ConnectionSettings g_where;

bool PumpUntil(eng::net::GameClient& c, const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto end = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() > end) return false;
    if (c.Pump() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

struct Session {
  eng::net::GameClient client;
  std::deque<eng::net::ExtensionResponseEvent> inbox;
  bool Login(const std::string& user) {
    std::optional<bool> connected, logged;
    client.OnConnection([&](const eng::net::ConnectionEvent& e) { connected = e.success; });
    client.OnLogin([&](const eng::net::LoginEvent&) { logged = true; });
    client.OnLoginError([&](const eng::net::LoginErrorEvent&) { logged = false; });
    client.OnExtensionResponse([this](const eng::net::ExtensionResponseEvent& e) { inbox.push_back(e); });
    client.Connect(g_where);
    if (!PumpUntil(client, [&] { return connected.has_value(); }, std::chrono::seconds(15)) || !*connected) return false;
    TypedObject params;
    params.PutInt(Protocol::ProtocolVersionKey, Protocol::Version).PutString(Protocol::FBTokenKey, "");
    client.Login(user, "", "", params);
    return PumpUntil(client, [&] { return logged.has_value(); }, std::chrono::seconds(15)) && *logged;
  }
  std::optional<eng::net::ExtensionResponseEvent> Next(std::chrono::milliseconds timeout) {
    if (!PumpUntil(client, [&] { return !inbox.empty(); }, timeout)) return std::nullopt;
    auto e = std::move(inbox.front());
    inbox.pop_front();
    return e;
  }
};

void RunClient(int index, int requests, Result& r) {
  Session s;
  if (!s.Login("load-" + std::to_string(index))) return;
  r.loggedIn = true;
  for (int i = 0; i < requests; ++i) {
    std::string command, answer;
    TypedObject body;
    std::string name;
    switch (i % 4) {
      case 0:
        command = "change_name_request", answer = "change_name_response";
        name = "L" + std::to_string(index) + "-" + std::to_string(i);
        body = *Protocol::StringProxy(name).toServerObject();
        break;
      case 1: command = "user_state_request", answer = "user_state_response"; break;
      case 2:
        command = "p", answer = "p";
        body.PutInt("t", i).PutInt("client", index);
        break;
      default: command = "daily_bonus_request", answer = "daily_bonus_response"; break;
    }
    auto t0 = Clock::now();
    if (!s.client.SendExtensionRequest(command, body)) break;
    r.sent += 1;
    auto got = s.Next(std::chrono::seconds(10));
    if (!got) continue;
    r.answerMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    r.answered += 1;
    bool ok = got->command == answer;
    try {
      if (ok && command == "change_name_request") {
        Protocol::NewNameProxy n(got->params);
        ok = n.success && n.newName == name;
        if (ok) r.lastName = name;
      } else if (ok && command == "p") {
        ok = got->params.GetInt("t") == i && got->params.GetInt("client") == index;
      } else if (ok && command == "user_state_request") {
        Protocol::UserStateProxy state(got->params);
        ok = state.name == (r.lastName.empty() ? std::optional<std::string>("Driver") : r.lastName);
      } else if (ok) {
        Protocol::DailyBonusResultProxy b(got->params);
        ok = b.success == (i == 3);
      }
    } catch (const std::exception&) {
      ok = false;
    }
    if (!ok) r.wrong += 1;
  }
  // Anything that still comes was answered twice.
  PumpUntil(s.client, [] { return false; }, std::chrono::milliseconds(500));
  r.extra = int(s.inbox.size());
}

/// CPU seconds (user + system) the process has used.
double CpuSeconds(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto close = all.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

long StatusKb(pid_t pid, const char* key) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  int clients = 200, requests = 100;
  std::string exe = KV_SERVER_EXE;
  eng::CommandLine cl("kv_server_load", "Load test of the game server: N clients, M requests each.");
  cl.Integer("--clients", "N", 1, 2000, &clients, "clients (default 200)")
      .Integer("--requests", "M", 1, 100000, &requests, "requests per client (default 100)")
      .Text("--server", "EXE", &exe, "the server executable (default: the one built beside this tool)");
  if (!cl.Parse(argc, argv, std::cout, std::cerr)) return cl.exitCode();
  auto dataDir = std::filesystem::temp_directory_path() / ("kv-server-load-" + std::to_string(getpid()));
  std::filesystem::create_directories(dataDir);
  int fds[2];
  if (pipe(fds) != 0) return 1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<std::string> args = {exe, "--data-dir", dataDir.string(), "--tcp-port", "0", "--udp-port", "0",
                                   "--no-web", "--max-sessions", std::to_string(clients * 2 + 10)};
  std::vector<char*> av;
  for (auto& a : args) av.push_back(a.data());
  av.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, av.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", exe.c_str());
    return 1;
  }
  close(fds[1]);
  std::FILE* err = fdopen(fds[0], "r");
  char line[4096];
  while (std::fgets(line, sizeof line, err)) {
    std::string l(line);
    if (l.find("event=ready") == std::string::npos) continue;
    g_where.host = "127.0.0.1";
    g_where.tcpPort = std::uint16_t(std::stoi(l.substr(l.find(" tcp=") + 5)));
    g_where.udpPort = std::uint16_t(std::stoi(l.substr(l.find(" udp=") + 5)));
    g_where.zone = "Tarnwheel";
    break;
  }
  // Keep draining the server's log so that it never blocks on a full pipe.
  std::thread drain([err] {
    char buf[4096];
    while (std::fgets(buf, sizeof buf, err)) {
    }
  });

  std::vector<Result> results(static_cast<std::size_t>(clients));
  auto t0 = Clock::now();
  {
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) threads.emplace_back(RunClient, i, requests, std::ref(results[std::size_t(i)]));
    for (auto& t : threads) t.join();
  }
  double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  long rss = StatusKb(pid, "VmRSS:"), peak = StatusKb(pid, "VmHWM:");
  double cpu = CpuSeconds(pid);

  // Read every account back through a new session: each must hold the last name answered.
  int lostNames = 0;
  for (int i = 0; i < clients; ++i) {
    Session s;
    if (!s.Login("load-" + std::to_string(i))) {
      ++lostNames;
      continue;
    }
    s.client.SendExtensionRequest("user_state_request", {});
    auto got = s.Next(std::chrono::seconds(10));
    if (!got || Protocol::UserStateProxy(got->params).name != results[std::size_t(i)].lastName) ++lostNames;
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  drain.join();
  std::fclose(err);
  std::filesystem::remove_all(dataDir);

  std::vector<double> all;
  int sent = 0, answered = 0, wrong = 0, extra = 0, loggedIn = 0;
  for (const auto& r : results) {
    all.insert(all.end(), r.answerMs.begin(), r.answerMs.end());
    sent += r.sent, answered += r.answered, wrong += r.wrong, extra += r.extra, loggedIn += r.loggedIn ? 1 : 0;
  }
  std::sort(all.begin(), all.end());
  auto pct = [&](double p) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, std::size_t(p * double(all.size())))]; };
  std::printf("clients=%d logged_in=%d requests_sent=%d answered=%d lost=%d answered_twice=%d wrong=%d "
              "names_lost_after_run=%d\n",
              clients, loggedIn, sent, answered, sent - answered, extra, wrong, lostNames);
  std::printf("seconds=%.2f answers_per_s=%.0f p50_ms=%.2f p99_ms=%.2f max_ms=%.2f server_rss_kb=%ld server_peak_rss_kb=%ld "
              "server_cpu_s=%.2f server_exit=%d\n",
              seconds, double(answered) / seconds, pct(0.50), pct(0.99), all.empty() ? 0.0 : all.back(), rss, peak, cpu,
              WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  bool ok = loggedIn == clients && sent == clients * requests && answered == sent && extra == 0 && wrong == 0 &&
            lostNames == 0;
  return ok ? 0 : 1;
}
