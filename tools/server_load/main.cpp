// kv_server_load [--clients N] [--requests M] [--rate R] [--server EXE]
//
// Each client logs in as its own user and sends M requests: in turn a name change (a committed
// change), the user state, a ping carrying its sequence number, and a daily bonus (granted once,
// then refused). Every answer is checked against the request it answers: a name change must come
// back with the name sent, a ping with its own number, in order. After the run the clients wait a
// moment for stray answers (answered twice), and fresh logins read every account's name back from
// the server (nothing answered was lost).
//
// Closed loop (the default): each client sends its next request when the answer to the one before
// has come. Open loop (--rate R): requests leave on a fixed schedule of R a second over all
// clients, whatever has been answered; an answer's time counts from when its request was due, so a
// server that falls behind shows it in the percentiles.
//
// Every client runs on one event loop (one thread). Clients connect from loopback addresses
// 127.0.0.2 and up, eight to an address, as players behind as many addresses would.
//
// Exit status 0 when every request was answered exactly once and every name survived.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <asio.hpp>

#include "engine/core/command_line.h"
#include "engine/net/frame.h"
#include "game/online/protocol/protocol.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using asio::ip::tcp;
using eng::net::TypedObject;
using Protocol = game::Protocol;

struct Result {
  std::vector<double> answerMs;
  int sent = 0, answered = 0, wrong = 0, extra = 0;
  bool loggedIn = false;
  std::string lastName;
};

std::uint16_t g_port = 0;

/// The request a client sends as its `i`-th, and the answer it expects.
struct Request {
  std::string command, answer, name;
  TypedObject body;
};

Request MakeRequest(int client, int i) {
  Request r;
  switch (i % 4) {
    case 0:
      r.command = "change_name_request", r.answer = "change_name_response";
      r.name = "L" + std::to_string(client) + "-" + std::to_string(i);
      r.body = *Protocol::StringProxy(r.name).toServerObject();
      break;
    case 1: r.command = "user_state_request", r.answer = "user_state_response"; break;
    case 2:
      r.command = "p", r.answer = "p";
      r.body.PutInt("t", i).PutInt("client", client);
      break;
    default: r.command = "daily_bonus_request", r.answer = "daily_bonus_response"; break;
  }
  return r;
}

/// One client's connection on the shared event loop: connect, hello, login, then its requests.
class Client : public std::enable_shared_from_this<Client> {
 public:
  Client(asio::io_context& io, int index, std::string user, Result& r)
      : socket_(io), index_(index), user_(std::move(user)), r_(r) {}

  /// Connects and logs in; `onLoggedIn` runs once the login is answered (with its success).
  void Start(std::function<void(bool)> onLoggedIn) {
    onLoggedIn_ = std::move(onLoggedIn);
    asio::error_code ec;
    socket_.open(tcp::v4(), ec);
    // Eight clients to a source address, from 127.0.0.2 on.
    const int host = 2 + index_ / 8;
    const asio::ip::address_v4 from(asio::ip::address_v4::bytes_type{127, std::uint8_t(host >> 16), std::uint8_t(host >> 8),
                                                                     std::uint8_t(host)});
    socket_.bind(tcp::endpoint(from, 0), ec);
    socket_.async_connect(tcp::endpoint(asio::ip::address_v4::loopback(), g_port), [self = shared_from_this()](const asio::error_code& e) {
      if (e) return self->LoggedIn(false);
      self->socket_.set_option(tcp::no_delay(true));
      self->Write(eng::net::EncodeFrame(eng::net::HelloFrame{}));
      TypedObject params;
      params.PutInt(Protocol::ProtocolVersionKey, Protocol::Version).PutString(Protocol::FBTokenKey, "");
      self->Write(eng::net::EncodeFrame(eng::net::LoginFrame{"Tarnwheel", self->user_, "", params}));
      self->Read();
    });
  }

  /// Sends request `i` (its answer is matched in order); `due` is when it was meant to leave.
  void Send(int i, Clock::time_point due) {
    Request req = MakeRequest(index_, i);
    Write(eng::net::EncodeExtensionFrame(eng::net::FrameType::Extension, req.command, req.body));
    r_.sent += 1;
    outstanding_.push_back({i, std::move(req), due});
  }
  /// Runs after every answer (with the number of answers still outstanding).
  std::function<void(std::size_t)> onAnswer;
  std::size_t outstanding() const { return outstanding_.size(); }
  void Close() {
    asio::error_code ignored;
    socket_.close(ignored);
  }

 private:
  struct Pending {
    int i;
    Request req;
    Clock::time_point due;
  };

  void LoggedIn(bool ok) {
    if (!onLoggedIn_) return;
    auto f = std::move(onLoggedIn_);
    onLoggedIn_ = nullptr;
    f(ok);
  }

  void Write(eng::net::Bytes bytes) {
    writes_.push_back(std::move(bytes));
    if (writes_.size() == 1) WriteNext();
  }
  void WriteNext() {
    asio::async_write(socket_, asio::buffer(writes_.front()), [self = shared_from_this()](const asio::error_code& e, std::size_t) {
      if (e) return;
      self->writes_.pop_front();
      if (!self->writes_.empty()) self->WriteNext();
    });
  }

  void Read() {
    socket_.async_read_some(asio::buffer(buffer_), [self = shared_from_this()](const asio::error_code& e, std::size_t n) {
      if (e) return self->LoggedIn(false);
      self->reader_.Append({self->buffer_.data(), n});
      try {
        while (auto frame = self->reader_.Next()) self->OnFrame(std::move(*frame));
      } catch (const std::exception&) {
        self->r_.wrong += 1;
        return;
      }
      self->Read();
    });
  }

  void OnFrame(eng::net::Frame&& frame) {
    if (std::holds_alternative<eng::net::LoginOkFrame>(frame)) return LoggedIn(true);
    if (std::holds_alternative<eng::net::LoginErrorFrame>(frame)) return LoggedIn(false);
    auto* got = std::get_if<eng::net::ExtensionResponseFrame>(&frame);
    if (!got) return;
    if (outstanding_.empty()) {
      r_.extra += 1;  // nothing asked: answered twice
      return;
    }
    Pending p = std::move(outstanding_.front());
    outstanding_.pop_front();
    r_.answerMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - p.due).count());
    r_.answered += 1;
    bool ok = got->command == p.req.answer;
    try {
      if (ok && p.req.command == "change_name_request") {
        Protocol::NewNameProxy n(got->params);
        ok = n.success && n.newName == p.req.name;
        if (ok) r_.lastName = p.req.name;
      } else if (ok && p.req.command == "p") {
        ok = got->params.GetInt("t") == p.i && got->params.GetInt("client") == index_;
      } else if (ok && p.req.command == "user_state_request") {
        Protocol::UserStateProxy state(got->params);
        ok = state.name == (r_.lastName.empty() ? std::optional<std::string>("Driver") : r_.lastName);
      } else if (ok) {
        Protocol::DailyBonusResultProxy b(got->params);
        ok = b.success == (p.i == 3);
      }
    } catch (const std::exception&) {
      ok = false;
    }
    if (!ok) r_.wrong += 1;
    if (onAnswer) onAnswer(outstanding_.size());
  }

  tcp::socket socket_;
  int index_;
  std::string user_;
  Result& r_;
  std::function<void(bool)> onLoggedIn_;
  std::deque<eng::net::Bytes> writes_;
  std::array<std::uint8_t, 64 * 1024> buffer_{};
  eng::net::FrameReader reader_;
  std::deque<Pending> outstanding_;
};

/// Runs the loop until `done` or `limit` passed.
void RunUntil(asio::io_context& io, const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  while (!done() && Clock::now() < end) {
    io.run_for(std::chrono::milliseconds(5));
    if (io.stopped()) io.restart();
  }
}

/// CPU seconds (user + system) the process has used.
/// CPU seconds (user and system) of the process, or of one thread with a "/proc/<pid>/task/<tid>" path.
double CpuSecondsAt(const std::string& procPath) {
  std::ifstream f(procPath + "/stat");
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

double CpuSeconds(pid_t pid) { return CpuSecondsAt("/proc/" + std::to_string(pid)); }

/// CPU seconds of the server's threads by thread name (threads of one name added up).
std::map<std::string, double> ThreadCpuSeconds(pid_t pid) {
  std::map<std::string, double> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream comm(e.path() / "comm");
    std::string name;
    std::getline(comm, name);
    out[name] += CpuSecondsAt(e.path().string());
  }
  return out;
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
  int clients = 200, requests = 100, rate = 0;
  std::string exe = KV_SERVER_EXE;
  eng::CommandLine cl("kv_server_load", "Load test of the game server: N clients, M requests each.");
  cl.Integer("--clients", "N", 1, 2000, &clients, "clients (default 200)")
      .Integer("--requests", "M", 1, 100000, &requests, "requests per client (default 100)")
      .Integer("--rate", "R", 0, 1000000, &rate, "open loop: requests a second over all clients (default 0: closed loop)")
      .Text("--server", "EXE", &exe, "the server executable (default: the one built beside this tool)");
  if (!cl.Parse(argc, argv, std::cout, std::cerr)) return cl.exitCode();
  // A socket per client, and as many again for the read-back.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = std::min<rlim_t>(files.rlim_max, rlim_t(clients) * 2 + 256);
  setrlimit(RLIMIT_NOFILE, &files);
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
    g_port = std::uint16_t(std::stoi(l.substr(l.find(" tcp=") + 5)));
    break;
  }
  // Keep draining the server's log so that it never blocks on a full pipe.
  std::thread drain([err] {
    char buf[4096];
    while (std::fgets(buf, sizeof buf, err)) {
    }
  });

  std::vector<Result> results(static_cast<std::size_t>(clients));
  asio::io_context io;
  std::vector<std::shared_ptr<Client>> pool;
  int loggedInCount = 0, loginsDecided = 0;
  // Logins go a few hundred at a time, as players arrive.
  int nextToStart = 0;
  std::function<void()> startMore = [&] {
    while (nextToStart < clients && nextToStart - loginsDecided < 256) {
      const int i = nextToStart++;
      auto c = std::make_shared<Client>(io, i, "load-" + std::to_string(i), results[std::size_t(i)]);
      pool.push_back(c);
      c->Start([&, i](bool ok) {
        results[std::size_t(i)].loggedIn = ok;
        loggedInCount += ok ? 1 : 0;
        loginsDecided += 1;
        startMore();
      });
    }
  };
  startMore();
  RunUntil(io, [&] { return loginsDecided == clients; }, std::chrono::seconds(120));

  const std::map<std::string, double> threadsBefore = ThreadCpuSeconds(pid);
  auto t0 = Clock::now();
  int answeredTotal = 0, sentTotal = 0;
  const int wanted = loggedInCount * requests;
  if (rate <= 0) {
    // Closed loop: each client's next request when its answer is in.
    for (int i = 0; i < clients; ++i) {
      if (!results[std::size_t(i)].loggedIn) continue;
      auto c = pool[std::size_t(i)];
      auto next = std::make_shared<int>(1);
      c->onAnswer = [&, c, next](std::size_t) {
        answeredTotal += 1;
        if (*next < requests) {
          c->Send((*next)++, Clock::now());
          sentTotal += 1;
        }
      };
      c->Send(0, Clock::now());
      sentTotal += 1;
    }
  }
  // Open loop: request k of the run is due at t0 + k / rate, from client k mod N.
  std::vector<int> sentBy(std::size_t(clients), 0);
  std::vector<std::shared_ptr<Client>> live;
  auto timer = std::make_shared<asio::steady_timer>(io);
  std::function<void()> tick;
  if (rate > 0) {
    for (int i = 0; i < clients; ++i)
      if (results[std::size_t(i)].loggedIn) live.push_back(pool[std::size_t(i)]);
    for (auto& c : live) c->onAnswer = [&](std::size_t) { answeredTotal += 1; };
    tick = [&] {
      const auto now = Clock::now();
      const long long due = std::min<long long>(wanted, (long long)(std::chrono::duration<double>(now - t0).count() * rate) + 1);
      for (; sentTotal < due; ++sentTotal) {
        const std::size_t k = std::size_t(sentTotal) % live.size();
        const auto at = t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(sentTotal) / rate));
        live[k]->Send(sentBy[k]++, at);
      }
      if (sentTotal < wanted) {
        timer->expires_after(std::chrono::microseconds(200));
        timer->async_wait([&](const asio::error_code& e) {
          if (!e) tick();
        });
      }
    };
    if (!live.empty()) tick();
  }
  RunUntil(io, [&] { return answeredTotal >= wanted; }, std::chrono::seconds(600));
  double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  // Each server thread's busy share of the run: its CPU time over the run's wall time.
  std::string busy;
  for (const auto& [name, after] : ThreadCpuSeconds(pid)) {
    auto before = threadsBefore.find(name);
    const double share = (after - (before == threadsBefore.end() ? 0.0 : before->second)) / seconds;
    char item[96];
    std::snprintf(item, sizeof item, "%s%s:%.0f%%", busy.empty() ? "" : ",", name.c_str(), 100.0 * share);
    busy += item;
  }
  // Anything that still comes was answered twice.
  RunUntil(io, [] { return false; }, std::chrono::seconds(1));
  long rss = StatusKb(pid, "VmRSS:"), peak = StatusKb(pid, "VmHWM:");
  double cpu = CpuSeconds(pid);
  for (auto& c : pool) c->Close();
  pool.clear();
  io.run_for(std::chrono::milliseconds(100));
  io.restart();

  // Read every account back through a new session: each must hold the last name answered.
  std::vector<Result> readBack(static_cast<std::size_t>(clients));
  int checked = 0, lostNames = 0;
  for (int i = 0; i < clients; ++i) {
    auto c = std::make_shared<Client>(io, i, "load-" + std::to_string(i), readBack[std::size_t(i)]);
    pool.push_back(c);
  }
  int started = 0;
  std::function<void()> readMore = [&] {
    while (started < clients && started - checked < 256) {
      const int i = started++;
      auto c = pool[std::size_t(i)];
      c->onAnswer = [&, c](std::size_t) {
        checked += 1;
        c->Close();
        readMore();
      };
      c->Start([&, c, i](bool ok) {
        if (!ok) {
          ++lostNames;
          ++checked;
          readMore();
          return;
        }
        readBack[std::size_t(i)].lastName = results[std::size_t(i)].lastName;  // the name it must hold
        c->Send(1, Clock::now());  // a user state, checked against that name
      });
    }
  };
  readMore();
  RunUntil(io, [&] { return checked == clients; }, std::chrono::seconds(120));
  for (const auto& r : readBack) lostNames += r.wrong;
  lostNames += clients - checked;
  pool.clear();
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
  std::printf("server_busy=%s\n", busy.c_str());
  std::printf("seconds=%.2f answers_per_s=%.0f p50_ms=%.2f p99_ms=%.2f max_ms=%.2f server_rss_kb=%ld server_peak_rss_kb=%ld "
              "server_cpu_s=%.2f server_exit=%d\n",
              seconds, double(answered) / seconds, pct(0.50), pct(0.99), all.empty() ? 0.0 : all.back(), rss, peak, cpu,
              WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  bool ok = loggedIn == clients && sent == clients * requests && answered == sent && extra == 0 && wrong == 0 &&
            lostNames == 0;
  return ok ? 0 : 1;
}
