#include "server/game_server.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <utility>

#include <pthread.h>

#include <asio.hpp>
#include <sodium.h>

#include "engine/data/gzip.h"
#include "engine/net/datagram.h"
#include "engine/net/frame.h"
#include "engine/web/bundle_writer.h"
#include "engine/webserver/local_web_server.h"
#include "game/content/common_settings.h"
#include "game/content/db.h"
#include "server/account_store.h"
#include "server/battle_hall.h"
#include "server/commit_queue.h"
#include "server/game_rules.h"
#include "server/payload_defaults.h"
#include "server/server_log.h"
#include "server/store_rules.h"

namespace kvserver {

namespace {
using asio::ip::tcp;
using asio::ip::udp;
using eng::net::TypedObject;
constexpr std::size_t kReadChunkBytes = 64 * 1024;
/// Largest frame before the login: a hello, or a login with its name, password and parameters.
constexpr std::size_t kPreLoginFrameBytes = 16 * 1024;
/// Most values in one request from a client (the largest the game sends hold a few hundred).
constexpr std::size_t kMaxRequestValues = 16 * 1024;
constexpr std::size_t kMaxLoginBytes = 128;
constexpr std::size_t kMaxPasswordBytes = 1024;
constexpr const char* kDictionaryPath = "/Dictionary/dictionaries_korvessa.json";
constexpr const char* kTyrePresetsPath = "/quendle/carTiresHelper.txt";

// Login refusals: code and message.
enum LoginRefusal : std::int32_t {
  kBadZone = 1,
  kBadVersion = 2,
  kBadUserId = 3,
  kBanned = 4,
  kWrongPassword = 5,
  kAlreadyLoggedIn = 6,
  kStoreFailed = 7,
};

bool ValidLogin(std::string_view login) {
  if (login.empty() || login.size() > kMaxLoginBytes) return false;
  for (unsigned char c : login)
    if (!(std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '@' || c == ':')) return false;
  return true;
}
}  // namespace

struct GameServer::Impl {
  struct Session {
    Session(tcp::socket s, const eng::net::FrameLimits& limits, std::shared_ptr<std::atomic<std::uint64_t>> records)
        : socket(std::move(s)), reader(limits), readBuffer(kReadChunkBytes), loginTimer(socket.get_executor()),
          records_(std::move(records)) {
      *records_ += 1;
    }
    ~Session() { *records_ -= 1; }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    int id = 0;
    tcp::socket socket;
    eng::net::FrameReader reader;
    /// Freed when the session closes (a closed session may still be referenced by a pending handler).
    std::vector<std::uint8_t> readBuffer;
    /// Closes the session when it has not logged in in time; cancelled when it logs in or closes.
    asio::steady_timer loginTimer;
    /// The peer's address; counted in `pendingPerAddress` until the login.
    asio::ip::address peer;
    bool pending = false;
    /// A login is being checked (on the hashing threads); frames wait in the reader meanwhile.
    bool loginPending = false;
    /// A change of its account is being committed (on the commit thread): its answer, and every
    /// frame after it, wait until the commit is in the file.
    bool commitPending = false;
    /// When it connected (steady clock): the oldest session without a login gives way first.
    std::chrono::steady_clock::time_point openedAt;
    /// Bytes this session holds in its frame reader, counted in `heldBytes`.
    std::size_t readerBytes = 0;
    std::deque<eng::net::Bytes> writeQueue;
    std::size_t queuedBytes = 0;
    bool writing = false;
    bool open = true;
    bool helloSeen = false;
    bool closeAfterWrite = false;
    std::optional<Account> account;
    std::uint64_t token = 0;
    std::optional<udp::endpoint> udpEndpoint;
    bool udpEnabled = true;

   private:
    std::shared_ptr<std::atomic<std::uint64_t>> records_;
  };
  using SessionPtr = std::shared_ptr<Session>;

  Impl(ServerSettings s, std::shared_ptr<const ServerClock> c)
      : settings(std::move(s)), clock(c ? std::move(c) : std::make_shared<SystemServerClock>()),
        rng(settings.seed) {}

  // ---- configuration, fixed after Start ----
  ServerSettings settings;
  std::shared_ptr<const ServerClock> clock;
  game::DB db;
  std::unique_ptr<AccountStore> store;
  /// Account commits, grouped, on a thread of their own; made at start, emptied and joined at stop.
  std::unique_ptr<CommitQueue> commits;
  /// Commits asked for during this turn of the network thread, handed in together after it (one
  /// wake of the commit thread for all of them).
  std::vector<std::pair<AccountWrite, CommitQueue::Done>> toCommit;
  std::unique_ptr<eng::LocalWebServer> web;
  std::string dictUrl;
  std::string hostsUrl;

  // ---- network thread ----
  asio::io_context io;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::optional<tcp::acceptor> acceptor;
  std::optional<udp::socket> udpSocket;
  std::array<std::uint8_t, 65536> udpBuffer{};
  udp::endpoint udpFrom;
  std::thread thread;
  std::map<int, SessionPtr> sessions;
  std::map<std::uint64_t, int> tokens;
  std::map<std::string, int, std::less<>> loggedIn;  // login → session
  /// Sessions without a login, by peer address.
  std::map<asio::ip::address, int> pendingPerAddress;
  /// Bytes held for every session: frames being read and answers queued (the memory budget).
  std::size_t heldBytes = 0;
  /// Session records alive (the stats' sessionRecords); shared with the records themselves.
  std::shared_ptr<std::atomic<std::uint64_t>> sessionRecords = std::make_shared<std::atomic<std::uint64_t>>(0);
  /// Connections refused since the last "session_refused" line (one line per second at most).
  std::uint64_t refusedSinceLine = 0;
  std::chrono::steady_clock::time_point refusedLineAt{};
  int nextSession = 1;
  std::mt19937_64 rng;
  std::unique_ptr<BattleHall> hall;
  /// Threads for the password hashes (slow on purpose); made at start, joined at stop.
  std::unique_ptr<asio::thread_pool> hashPool;
  bool running = false;
  std::uint16_t tcpPortValue = 0, udpPortValue = 0;

  // ---- shared with other threads ----
  mutable std::mutex mutex;
  std::map<std::string, CommandFault, std::less<>> faults;
  bool answering = true;
  bool udpLost = false;
  ServerStats counters;

  // ---- start and stop ----

  bool Start(std::string* error) {
    auto fail = [&](std::string why) {
      if (error) *error = why;
      Log(LogLevel::Error, "start_failed", {{"why", why}});
      return false;
    };
    auto text = ReadFile(settings.dictionaryFile);
    if (!text) return fail("cannot read the dictionary " + settings.dictionaryFile.string());
    if (!db.FinishLoadDictionaries(*text)) return fail("the dictionary does not parse");
    if (const auto* holder = db.dataHolder(); holder && holder->battlePass && holder->battlePass->unrolledLevels.empty())
      holder->battlePass->initialize();
    std::error_code ec;
    std::filesystem::create_directories(settings.dataDir, ec);
    // The account file's folder is the owner's alone (login names are the game's credential).
    std::filesystem::permissions(settings.dataDir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
    try {
      store = std::make_unique<AccountStore>(settings.dataDir / "accounts.sqlite");
    } catch (const std::exception& e) {
      return fail(e.what());
    }
    try {
      acceptor.emplace(io, tcp::endpoint(asio::ip::address_v4::loopback(), settings.tcpPort));
      udpSocket.emplace(io, udp::endpoint(asio::ip::address_v4::loopback(), settings.udpPort));
    } catch (const std::exception& e) {
      acceptor.reset();
      udpSocket.reset();
      return fail(std::string("cannot bind: ") + e.what());
    }
    tcpPortValue = acceptor->local_endpoint().port();
    udpPortValue = udpSocket->local_endpoint().port();
    if (settings.web) {
      eng::LocalWebServerSettings ws;
      // HTTPS only (the address the login and the ready line give); enough workers that idle
      // connections, each let go after webIdleTimeoutS, do not hold up the dictionary; a small
      // request log.
      ws.http = false;
      ws.threads = 64;
      ws.ioTimeoutSeconds = settings.webIdleTimeoutS;
      ws.maxRequestBodyBytes = 64u << 10;
      ws.keptRequestsPerPath = 4;
      ws.keptPaths = 64;
      ws.keptBodyBytes = 0;
      ws.countedPaths = 256;
      web = std::make_unique<eng::LocalWebServer>(ws);
      std::string why;
      if (!web->Start(&why)) return fail("web server: " + why);
      dictUrl = web->httpsUrl(kDictionaryPath);
      const std::string served = ServeImages(ServeBundles(*text));
      std::string gz;
      auto packed = eng::Gzip::CompressText(served);
      gz.assign(packed.begin(), packed.end());
      web->SetContent(kDictionaryPath, served, "application/json");
      std::string gzPath = std::string(kDictionaryPath).replace(std::string(kDictionaryPath).size() - 5, 5, ".gzip");
      web->SetContent(gzPath, gz, "application/gzip");
      std::string hosts = HostsFile();
      for (const char* name : {"clusters_dev_hosts", "clusters_dev_eu_hosts", "clusters_rc_hosts", "clusters_hosts"})
        web->SetContent(std::string("/") + name + ".json", hosts, "application/json");
      hostsUrl = web->httpsUrl("/clusters_dev_hosts.json");
      ServeTyrePresets();
    }
    commits = std::make_unique<CommitQueue>(*store, [this](std::function<void()> fn) { asio::post(io, std::move(fn)); });
    BattleHall::Hooks hooks;
    hooks.send = [this](int session, const std::string& cmd, const TypedObject& params, bool preferUdp) {
      if (auto s = Find(session)) SendToSession(s, cmd, params, preferUdp);
    };
    hooks.after = [this](std::chrono::milliseconds d, std::function<void()> fn) { After(d, std::move(fn)); };
    hooks.account = [this](int session) -> Account* {
      auto s = Find(session);
      return s && s->account ? &*s->account : nullptr;
    };
    hooks.commit = [this](Account& a) { return Commit(a); };
    hooks.nowMs = [this] { return clock->NowMs(); };
    hall = std::make_unique<BattleHall>(db, settings, std::move(hooks));
    hashPool = std::make_unique<asio::thread_pool>(2);
    work.emplace(asio::make_work_guard(io));
    Accept();
    ReceiveDatagram();
    running = true;
    thread = std::thread([this] {
      pthread_setname_np(pthread_self(), "kv-net");
      io.run();
    });
    Log(LogLevel::Info, "ready", {{"tcp", std::to_string(tcpPortValue)}, {"udp", std::to_string(udpPortValue)},
                                  {"dictionary", dictUrl}, {"hosts", hostsUrl},
                                  {"ca", web ? web->caCertificateFile().string() : ""},
                                  {"accounts", std::to_string(store->Count())}});
    return true;
  }

  /// Serves every file of the bundles folder under "/bundles/<platform>/<name>" and gives the
  /// dictionary text with its bundle addresses pointing there.
  std::string ServeBundles(std::string text) {
    if (settings.bundlesDir.empty()) return text;
    const game::CommonSettings* common = db.GetCommonSettings();
    if (!common) return text;
    const std::pair<const char*, std::string> platforms[] = {{"android", common->androidAssetBundlesURL},
                                                             {"ios", common->iosAssetBundlesURL},
                                                             {"win", common->winAssetBundlesURL}};
    std::error_code ec;
    // Bundle name -> bytes: the bundle files, then a bundle per music file not named by one.
    std::map<std::string, std::string> bundles;
    for (const auto& e : std::filesystem::directory_iterator(settings.bundlesDir, ec))
      if (e.is_regular_file(ec) && e.path().filename().string()[0] != '.')
        if (auto bytes = ReadFile(e.path())) bundles.emplace(e.path().filename().string(), std::move(*bytes));
    std::size_t music = 0;
    if (!settings.musicDir.empty())
      for (const auto& e : std::filesystem::directory_iterator(settings.musicDir, ec)) {
        if (!e.is_regular_file(ec) || e.path().extension() != ".ogg" || bundles.count(e.path().stem().string())) continue;
        if (auto bundle = MusicBundle(e.path())) {
          bundles.emplace(e.path().stem().string(), std::move(*bundle));
          ++music;
        }
      }
    for (const auto& [platform, address] : platforms) {
      const std::string local = web->httpsUrl(std::string("/bundles/") + platform + "/");
      if (!address.empty())
        for (std::size_t at = text.find(address); at != std::string::npos; at = text.find(address, at + local.size()))
          text.replace(at, address.size(), local);
      for (const auto& [name, bytes] : bundles)
        web->SetContent(std::string("/bundles/") + platform + "/" + name, bytes, "application/octet-stream");
    }
    Log(LogLevel::Info, "bundles", {{"count", std::to_string(bundles.size())}, {"music", std::to_string(music)},
                                    {"folder", settings.bundlesDir.string()}});
    return text;
  }

  /// Serves every picture of the images folder under "/images/<path inside the folder>" and gives
  /// the dictionary text with its imagesBaseURL pointing there.
  std::string ServeImages(std::string text) {
    if (settings.imagesDir.empty()) return text;
    const game::CommonSettings* common = db.GetCommonSettings();
    const std::string local = web->httpsUrl("/images/");
    std::error_code ec;
    std::size_t count = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(settings.imagesDir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      const std::filesystem::path& file = it->path();
      if (file.filename().string()[0] == '.') {
        if (it->is_directory(ec)) it.disable_recursion_pending();
        continue;
      }
      const std::string ext = file.extension().string();
      const char* type = ext == ".png" ? "image/png" : (ext == ".jpg" || ext == ".jpeg") ? "image/jpeg" : nullptr;
      if (!type || !it->is_regular_file(ec)) continue;
      if (auto bytes = ReadFile(file)) {
        web->SetContent("/images/" + file.lexically_relative(settings.imagesDir).generic_string(), *bytes, type);
        ++count;
      }
    }
    const std::string& address = common ? common->imagesBaseURL : std::string();
    if (!address.empty())
      for (std::size_t at = text.find(address); at != std::string::npos; at = text.find(address, at + local.size()))
        text.replace(at, address.size(), local);
    Log(LogLevel::Info, "images", {{"count", std::to_string(count)}, {"folder", settings.imagesDir.string()}});
    return text;
  }

  /// Serves the tyre preset file as the developers' content host does; a missing file is logged and
  /// leaves the path unanswered (404).
  void ServeTyrePresets() {
    if (settings.tyrePresetsFile.empty()) return;
    auto text = ReadFile(settings.tyrePresetsFile);
    if (!text) {
      Log(LogLevel::Warn, "tyre_presets_missing", {{"file", settings.tyrePresetsFile.string()}});
      return;
    }
    web->SetContent(kTyrePresetsPath, std::move(*text), "text/plain; charset=utf-8");
  }

  /// One music file as a bundle named after it with the one clip of that name; none (logged) when
  /// the file cannot be read or packed.
  static std::optional<std::string> MusicBundle(const std::filesystem::path& file) {
    const std::string name = file.stem().string();
    auto bytes = ReadFile(file);
    std::string error;
    eng::BundleWriter writer(name);
    if (bytes && writer.Add(name, eng::AssetKind::AudioClip, std::vector<std::uint8_t>(bytes->begin(), bytes->end()), error)) {
      std::vector<std::uint8_t> packed = writer.ToBytes();
      return std::string(packed.begin(), packed.end());
    }
    Log(LogLevel::Warn, "music_skipped", {{"file", file.string()}, {"why", bytes ? error : "unreadable"}});
    return std::nullopt;
  }

  void Stop() {
    if (!running) return;
    running = false;
    RunOnThread([this] {
      asio::error_code ignored;
      acceptor->close(ignored);
      udpSocket->close(ignored);
      std::vector<SessionPtr> all;
      for (auto& [id, s] : sessions) all.push_back(s);
      for (auto& s : all) CloseSession(s, "server stopped");
      hall.reset();
    });
    // Hashes under way finish; their answers find their sessions closed. Commits under way go into
    // the file (their answers are not sent: the sessions are closed).
    hashPool->join();
    RunOnThread([this] { HandInCommits(); });
    commits.reset();
    work.reset();
    io.stop();
    thread.join();
    if (web) web->Stop();
    Log(LogLevel::Info, "stopped", {});
  }

  static std::optional<std::string> ReadFile(const std::filesystem::path& p) {
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string out;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
      out.append(buf, n);
      if (out.size() > (64u << 20)) break;  // far beyond any dictionary
    }
    std::fclose(f);
    return out;
  }

  std::string HostsFile() const {
    return "{\"minClientBuildVersion\":" + std::to_string(settings.minClientBuildVersion) + ",\"clusters\":[{\"clusterName\":\"local\",\"ipAddressToPing\":\"127.0.0.1\","
           "\"countryCodes\":[],\"hosts\":[{\"id\":\"local-1\",\"serverUrl\":\"127.0.0.1\",\"tcpPort\":" +
           std::to_string(tcpPortValue) + ",\"udpPort\":" + std::to_string(udpPortValue) + ",\"serverZone\":\"" +
           (settings.zone.empty() ? std::string("Tarnwheel") : settings.zone) + "\"}]}]}";
  }

  template <class F>
  void RunOnThread(F fn) {
    if (std::this_thread::get_id() == thread.get_id()) {
      fn();
      return;
    }
    std::promise<void> done;
    asio::post(io, [&] {
      fn();
      done.set_value();
    });
    done.get_future().wait();
  }

  void After(std::chrono::milliseconds delay, std::function<void()> fn) {
    if (delay.count() <= 0) {
      asio::post(io, std::move(fn));
      return;
    }
    auto timer = std::make_shared<asio::steady_timer>(io, delay);
    timer->async_wait([timer, fn = std::move(fn)](const asio::error_code& ec) {
      if (!ec) fn();
    });
  }

  // ---- TCP ----

  void Accept() {
    acceptor->async_accept([this](const asio::error_code& ec, tcp::socket socket) {
      if (!acceptor->is_open()) return;
      if (!ec) Admit(std::move(socket));
      Accept();
    });
  }

  /// A new connection: refused when its address already has `maxPendingPerAddress` connections
  /// without a login, or when the server is full and every session is logged in; a full server makes
  /// room by closing the oldest connection that has not logged in, so idle sockets never lock out a
  /// login.
  void Admit(tcp::socket socket) {
    asio::error_code ec;
    const tcp::endpoint remote = socket.remote_endpoint(ec);
    if (ec) return;
    const asio::ip::address peer = remote.address();
    const char* refusal = nullptr;
    if (auto it = pendingPerAddress.find(peer); it != pendingPerAddress.end() && it->second >= settings.maxPendingPerAddress)
      refusal = "too many connections without a login";
    else if (int(sessions.size()) >= settings.maxSessions && !EvictOldestPending())
      refusal = "full";
    if (refusal) {
      socket.close(ec);
      Refused(refusal);
      return;
    }
    socket.set_option(tcp::no_delay(true), ec);
    // Until the login a session reads only small frames (hello and login).
    eng::net::FrameLimits limits;
    limits.maxFrameBytes = kPreLoginFrameBytes;
    auto s = std::make_shared<Session>(std::move(socket), limits, sessionRecords);
    s->id = nextSession++;
    s->peer = peer;
    s->pending = true;
    s->openedAt = std::chrono::steady_clock::now();
    pendingPerAddress[peer] += 1;
    sessions[s->id] = s;
    Count([](ServerStats& c) { c.sessionsOpen += 1; });
    StartRead(s);
    // A connection that has not logged in by then gives its place back.
    s->loginTimer.expires_after(std::chrono::seconds(settings.loginDeadlineS));
    s->loginTimer.async_wait([this, weak = std::weak_ptr<Session>(s)](const asio::error_code& e) {
      if (e) return;
      if (auto late = weak.lock(); late && late->open && !late->account) CloseSession(late, "no login");
    });
  }

  /// Closes the oldest session that has not logged in; false when there is none.
  bool EvictOldestPending() {
    SessionPtr oldest;
    for (auto& [id, s] : sessions)
      if (s->pending && (!oldest || s->openedAt < oldest->openedAt)) oldest = s;
    if (!oldest) return false;
    CloseSession(oldest, "made room");
    return true;
  }

  /// Counts a refused connection; logs one line a second at most, with the count since the last.
  void Refused(const char* why) {
    refusedSinceLine += 1;
    const auto now = std::chrono::steady_clock::now();
    if (now - refusedLineAt < std::chrono::seconds(1)) return;
    Log(LogLevel::Warn, "session_refused", {{"why", why}, {"refused", std::to_string(refusedSinceLine)},
                                            {"sessions", std::to_string(sessions.size())}});
    refusedSinceLine = 0;
    refusedLineAt = now;
  }

  /// The session's logged in: it no longer counts against its address and reads full-size frames.
  void LoggedIn(const SessionPtr& s) {
    if (!s->pending) return;
    s->pending = false;
    if (auto it = pendingPerAddress.find(s->peer); it != pendingPerAddress.end() && --it->second <= 0) pendingPerAddress.erase(it);
    s->loginTimer.cancel();
    // Full-size frames, but no request holds more than kMaxRequestValues values, so that decoding
    // one stays short on the network thread (the wire's own cap is for the server's answers).
    eng::net::FrameLimits limits;
    limits.values.maxValues = kMaxRequestValues;
    s->reader.SetLimits(limits);
  }

  /// Keeps `heldBytes` in step with the session's reader; false (the session closed) when the
  /// server's memory budget is spent.
  bool TrackReader(const SessionPtr& s) {
    const std::size_t now = s->reader.capacity();
    heldBytes = heldBytes - s->readerBytes + now;
    s->readerBytes = now;
    if (heldBytes <= settings.memoryBudgetBytes) return true;
    Log(LogLevel::Warn, "memory_budget", {{"session", std::to_string(s->id)}, {"held", std::to_string(heldBytes)},
                                          {"budget", std::to_string(settings.memoryBudgetBytes)}});
    CloseSession(s, "memory budget");
    return false;
  }

  template <class F>
  void Count(F f) {
    std::lock_guard lock(mutex);
    f(counters);
  }

  void StartRead(const SessionPtr& s) {
    s->socket.async_read_some(asio::buffer(s->readBuffer), [this, s](const asio::error_code& ec, std::size_t n) {
      if (!s->open) return;
      if (ec) {
        CloseSession(s, "peer closed");
        return;
      }
      s->reader.Append({s->readBuffer.data(), n});
      ProcessFrames(s);
    });
  }

  /// Handles the buffered frames and reads on; a login being checked holds the rest back (and the
  /// reading) until it is decided, so requests keep their order behind it.
  void ProcessFrames(const SessionPtr& s) {
    try {
      while (s->open && !s->loginPending && !s->commitPending) {
        std::optional<eng::net::Frame> frame = s->reader.Next();
        if (!frame) break;
        HandleFrame(s, std::move(*frame));
      }
    } catch (const eng::net::ProtocolError& e) {
      Log(LogLevel::Warn, "protocol_error", {{"session", std::to_string(s->id)}, {"why", e.what()}});
      CloseSession(s, "protocol error");
      return;
    }
    if (s->open && !s->loginPending && !s->commitPending && TrackReader(s)) StartRead(s);
  }

  void HandleFrame(const SessionPtr& s, eng::net::Frame&& frame) {
    using namespace eng::net;
    if (std::holds_alternative<HelloFrame>(frame)) {
      if (s->helloSeen) throw ProtocolError("repeated hello");
      s->helloSeen = true;
      QueueWrite(s, EncodeFrame(WelcomeFrame{}));
      return;
    }
    if (!s->helloSeen) throw ProtocolError("frame before the hello");
    if (auto* login = std::get_if<LoginFrame>(&frame)) {
      HandleLogin(s, *login);
      return;
    }
    if (auto* ext = std::get_if<ExtensionFrame>(&frame)) {
      if (s->account) HandleRequest(s, ext->command, ext->params, false);
      return;
    }
    throw ProtocolError(std::string("unexpected ") + FrameTypeName(TypeOf(frame)) + " frame from a client");
  }

  void RefuseLogin(const SessionPtr& s, std::int32_t code, std::string message, std::string_view login) {
    Log(LogLevel::Info, "login_refused", {{"session", std::to_string(s->id)}, {"user", MaskUser(login)},
                                          {"code", std::to_string(code)}, {"why", message}});
    QueueWrite(s, eng::net::EncodeFrame(eng::net::LoginErrorFrame{code, std::move(message)}));
  }

  void HandleLogin(const SessionPtr& s, const eng::net::LoginFrame& login) {
    const std::string& name = login.userName;
    if (s->account) return RefuseLogin(s, kAlreadyLoggedIn, "already logged in", name);
    if (!ValidLogin(name)) return RefuseLogin(s, kBadUserId, "bad user id", "");
    if (login.password.size() > kMaxPasswordBytes) return RefuseLogin(s, kWrongPassword, "wrong password", name);
    if (!settings.zone.empty() && login.zone != settings.zone) return RefuseLogin(s, kBadZone, "unknown zone", name);
    if (auto v = login.params.TryGetInt(Protocol::ProtocolVersionKey); v && *v != Protocol::Version)
      return RefuseLogin(s, kBadVersion, "protocol version " + std::to_string(*v) + " is not served", name);
    if (const char* why = Throttled(s->peer, name)) return RefuseLogin(s, kWrongPassword, why, name);
    // The password's hash is slow on purpose: it is made on the hashing threads, and the session
    // reads nothing more until the login is decided.
    std::optional<AccountStore::StoredPassword> stored = store->PasswordOf(name);
    s->loginPending = true;
    asio::post(*hashPool, [this, s, name, password = login.password, stored = std::move(stored)]() mutable {
      LoginVerdict v;
      v.existed = stored.has_value();
      if (stored) {
        v.match = AccountStore::VerifyPassword(*stored, password);
        if (v.match && stored->legacy()) v.pwhash = AccountStore::HashPassword(password);
      } else {
        v.pwhash = AccountStore::HashPassword(password);
      }
      sodium_memzero(password.data(), password.size());
      asio::post(io, [this, s, name = std::move(name), v = std::move(v)] {
        s->loginPending = false;
        if (!s->open) return;
        FinishLogin(s, name, v);
        ProcessFrames(s);
      });
    });
  }

  struct LoginVerdict {
    bool existed = false;
    bool match = false;
    std::string pwhash;  ///< a new account's, or an older row's new hash
  };

  void FinishLogin(const SessionPtr& s, const std::string& name, const LoginVerdict& v) {
    if (v.existed && !v.match) {
      NoteLoginFailure(s->peer, name);
      return RefuseLogin(s, kWrongPassword, "wrong password", name);
    }
    if (!v.existed) {
      Account fresh = NewAccount(db, settings, clock->NowMs());
      fresh.login = name;
      // Another session may have made it meanwhile: then its password decides.
      if (auto again = store->PasswordOf(name)) return RefuseLogin(s, kWrongPassword, "wrong password", name);
      if (!store->CreateHashed(name, v.pwhash, fresh)) return RefuseLogin(s, kStoreFailed, "account not stored", name);
      Log(LogLevel::Info, "account_created", {{"user", MaskUser(name)}});
    } else if (!v.pwhash.empty() && store->UpgradePassword(name, v.pwhash)) {
      Log(LogLevel::Info, "password_rehashed", {{"user", MaskUser(name)}});
    }
    loginFailures.erase(name);
    // A session of this user taking over from an older one reads the account with the older
    // one's last change in it.
    if (loggedIn.count(name)) {
      HandInCommits();
      commits->Flush();
    }
    if (store->IsBanned(name)) return RefuseLogin(s, kBanned, "banned", name);
    std::optional<Account> account = store->Load(name);
    if (!account) return RefuseLogin(s, kStoreFailed, "account unreadable", name);
    // One session per user: a second login takes over and the older session is told why.
    if (auto it = loggedIn.find(name); it != loggedIn.end())
      if (auto old = Find(it->second)) Disconnect(old, "kick");
    s->account = std::move(account);
    s->account->freshLogin = true;
    loggedIn[name] = s->id;
    LoggedIn(s);
    s->token = NewToken();
    tokens[s->token] = s->id;
    eng::net::LoginOkFrame ok;
    ok.user = eng::net::ServerUser{std::int32_t(s->account->id), name};
    ok.data.PutString(Protocol::ClientDictUrlKey, dictUrl).PutInt(Protocol::ClientDictVersionKey, settings.dictVersion);
    ok.udpToken = s->token;
    QueueWrite(s, eng::net::EncodeFrame(ok));
    Count([](ServerStats& c) { c.logins += 1; });
    Log(LogLevel::Info, "login", {{"session", std::to_string(s->id)}, {"user", MaskUser(name)},
                                  {"account", std::to_string(s->account->id)}});
  }

  /// Failed logins in the running minute, by login name and by address.
  struct Failures {
    int count = 0;
    std::chrono::steady_clock::time_point since;
  };
  std::map<std::string, Failures, std::less<>> loginFailures;
  std::map<asio::ip::address, Failures> addressFailures;

  template <class Map, class K>
  static int FailuresIn(Map& m, const K& key, std::chrono::steady_clock::time_point now) {
    auto it = m.find(key);
    if (it == m.end()) return 0;
    if (now - it->second.since > std::chrono::minutes(1)) {
      m.erase(it);
      return 0;
    }
    return it->second.count;
  }

  /// Why a login is refused before its password is checked (too many failures a minute for that
  /// name or address); null when it may go on.
  const char* Throttled(const asio::ip::address& peer, std::string_view name) {
    const auto now = std::chrono::steady_clock::now();
    const bool byName = FailuresIn(loginFailures, name, now) >= settings.maxLoginFailuresPerName;
    const bool byAddress = FailuresIn(addressFailures, peer, now) >= settings.maxLoginFailuresPerAddress;
    if (!byName && !byAddress) return nullptr;
    Log(LogLevel::Warn, "login_throttled", {{"user", MaskUser(name)}, {"by", byName ? "name" : "address"}});
    return "too many attempts";
  }

  void NoteLoginFailure(const asio::ip::address& peer, const std::string& name) {
    const auto now = std::chrono::steady_clock::now();
    auto note = [&](auto& m, const auto& key) {
      // Bounded: expired entries go first, and all of them when that is not enough.
      if (m.size() >= 16384) std::erase_if(m, [&](const auto& e) { return now - e.second.since > std::chrono::minutes(1); });
      if (m.size() >= 16384) m.clear();
      auto [it, fresh] = m.try_emplace(key, Failures{0, now});
      if (now - it->second.since > std::chrono::minutes(1)) it->second = Failures{0, now};
      it->second.count += 1;
    };
    note(loginFailures, name);
    note(addressFailures, peer);
  }

  /// UDP session tokens come from the system's random source, not from the seeded generator: a
  /// token that follows from the seed could be guessed to take over a session's UDP path.
  std::uint64_t NewToken() {
    std::uint64_t t;
    do randombytes_buf(&t, sizeof t);
    while (t == 0 || tokens.count(t) != 0);
    return t;
  }

  /// Commits the account and waits for it (behind every commit queued before).
  bool Commit(Account& a, std::string_view storeTransaction = {}) { return CommitNow(AccountWrite::Of(a, storeTransaction)); }

  /// Queues a commit to be handed in after this turn of the network thread.
  void QueueCommit(AccountWrite write, CommitQueue::Done done) {
    if (toCommit.empty())
      asio::post(io, [this] { HandInCommits(); });
    toCommit.emplace_back(std::move(write), std::move(done));
  }

  void HandInCommits() {
    if (commits && !toCommit.empty()) commits->SubmitAll(std::exchange(toCommit, {}));
  }

  bool CommitNow(AccountWrite write) {
    HandInCommits();  // behind the commits asked for before
    bool ok = commits->CommitNow(std::move(write));
    if (ok) Count([](ServerStats& c) { c.commits += 1; });
    return ok;
  }

  void HandleRequest(const SessionPtr& s, const std::string& command, const TypedObject& params, bool viaUdp) {
    CommandFault fault;
    {
      std::lock_guard lock(mutex);
      counters.requests += 1;
      // A client names its commands: past a few hundred names the rest share one count.
      auto& byCommand = counters.requestsByCommand;
      if (byCommand.size() < 256 || byCommand.count(command)) byCommand[command] += 1;
      else byCommand["(other)"] += 1;
      if (!answering) return;
      if (auto it = faults.find(command); it != faults.end()) fault = it->second;
    }
    EndLapsedMembership(s);
    std::optional<TypedObject> answer;
    std::string answerCommand;
    std::vector<RuleEvent> events;
    if (command == "p" || command == "pu") {
      answer = params;
      answerCommand = command;
    } else if (command == "set_udp_enabled_request") {
      try {
        s->udpEnabled = Protocol::SuccessProxy(params).success;
      } catch (const Protocol::PayloadError&) {
      }
    } else if (command == "send_message_request") {
      answer = SendMessage(s, params);
      answerCommand = "send_message_response";
    } else if (BattleHall::Handles(command)) {
      answer = hall->Handle(s->id, command, params);
      if (auto a = AnswerCommandOf(command)) answerCommand = std::string(*a);
    } else if (const RuleRow* rule = FindRule(command)) {
      RuleContext ctx{*s->account, db, settings, clock->NowMs(), rng, store.get()};
      RuleOutcome out;
      try {
        out = rule->apply(ctx, params);
      } catch (const std::exception& e) {
        Log(LogLevel::Error, "rule_failed", {{"command", command}, {"why", e.what()}});
        out = RuleOutcome{};
        Reload(s);
        out.answer = command == kStoreReceiptCommand ? StoreRefusal(*s->account) : DefaultAnswerOf(command);
      }
      answerCommand = command == kStoreReceiptCommand ? std::string(kStoreReceiptAnswer)
                                                      : std::string(AnswerCommandOf(command).value_or(""));
      if (out.changed) {
        AccountWrite write = AccountWrite::Of(*s->account, out.storeTransaction);
        write.decals = std::move(out.decals);
        if (!viaUdp && !s->commitPending) {
          // The commit thread takes it (grouped with the other sessions' commits); the answer and
          // the session's next frames wait for it.
          s->commitPending = true;
          auto later = std::make_shared<RuleOutcome>(std::move(out));
          QueueCommit(std::move(write), [this, s, command, answerCommand, fault, later](bool ok) {
            s->commitPending = false;
            if (ok) Count([](ServerStats& c) { c.commits += 1; });
            if (!s->open || !s->account) return;  // closed or taken over meanwhile: nothing is answered
            if (!ok) RefuseAfterFailedCommit(s, command, *later);
            Answer(s, answerCommand, std::move(later->answer), std::move(later->events), false, fault);
            ProcessFrames(s);
          });
          return;
        }
        if (!CommitNow(std::move(write))) RefuseAfterFailedCommit(s, command, out);
      }
      answer = std::move(out.answer);
      events = std::move(out.events);
    } else if (auto a = AnswerCommandOf(command)) {
      answer = DefaultAnswerOf(command);
      answerCommand = std::string(*a);
    } else if (!IsClientCommand(command)) {
      Log(LogLevel::Warn, "unknown_command", {{"session", std::to_string(s->id)}, {"command", command.substr(0, 64)}});
    }
    if (answer) Answer(s, answerCommand, std::move(*answer), std::move(events), viaUdp, fault);
    else
      for (const auto& e : events) SendToSession(s, e.command, e.params, false);
  }

  /// The account put back as stored and the rule's answer turned into a refusal (no events).
  void RefuseAfterFailedCommit(const SessionPtr& s, const std::string& command, RuleOutcome& out) {
    Reload(s);
    out.answer = command == kStoreReceiptCommand ? StoreRefusal(*s->account) : DefaultAnswerOf(command);
    out.events.clear();
  }

  /// Sends a request's answer and then its events (the fault controls may drop or delay it; a
  /// dropped answer leaves its events to go alone).
  void Answer(const SessionPtr& s, const std::string& answerCommand, TypedObject answer, std::vector<RuleEvent> events,
              bool viaUdp, const CommandFault& fault) {
    if (answerCommand.empty() || fault.drop) {
      for (const auto& e : events) SendToSession(s, e.command, e.params, false);
      return;
    }
    auto send = [this, s, answerCommand, answer = std::move(answer), viaUdp, events = std::move(events)] {
      if (!s->open) return;
      if (viaUdp) SendDatagram(s, answerCommand, answer);
      else SendToSession(s, answerCommand, answer, false);
      Count([](ServerStats& c) { c.answers += 1; });
      for (const auto& e : events) SendToSession(s, e.command, e.params, false);
    };
    if (fault.delay.count() > 0) After(fault.delay, std::move(send));
    else send();
  }

  /// Ends a membership whose time is up (checked at every request, pings included, so a session
  /// hears of it within a ping interval) and tells the session.
  void EndLapsedMembership(const SessionPtr& s) {
    RuleContext ctx{*s->account, db, settings, clock->NowMs(), rng};
    auto event = kvserver::EndLapsedMembership(ctx);
    if (!event) return;
    if (!Commit(*s->account)) {
      Reload(s);
      return;
    }
    SendToSession(s, event->command, event->params, false);
  }

  /// Puts the session's account back as stored (after a failed commit or rule).
  void Reload(const SessionPtr& s) {
    if (auto stored = store->Load(s->account->login)) s->account = std::move(stored);
  }

  TypedObject SendMessage(const SessionPtr& s, const TypedObject& params) {
    Protocol::SendMessageResultProxy out;
    try {
      Protocol::SendMessageProxy msg(params);
      if (msg.freeText && msg.freeText->size() > 256) return WritePayload(out);
      for (auto& [id, other] : sessions) {
        if (!other->account || other->account->id != msg.targetPlayerId || other == s) continue;
        Protocol::MessageEventProxy ev;
        ev.type = msg.type;
        ev.inviteResponse = msg.inviteResponse;
        ev.phraseDictId = msg.phraseDictId;
        ev.freeText = msg.freeText;
        ev.from = Complete<Protocol::UserInfoProxy>();
        ev.from->id = s->account->id;
        ev.from->league = s->account->state.league;
        ev.from->iconDictId = s->account->state.iconDictId;
        ev.from->name = s->account->state.name;
        SendToSession(other, "message_event", WritePayload(ev), false);
        out.success = true;
      }
    } catch (const Protocol::PayloadError&) {
    }
    return WritePayload(out);
  }

  void SendToSession(const SessionPtr& s, const std::string& command, const TypedObject& params, bool preferUdp) {
    // A lost datagram is lost: the client notices by its UDP ping and switches UDP off.
    if (preferUdp && s->udpEndpoint && s->udpEnabled) {
      if (SendDatagram(s, command, params)) return;
    }
    try {
      QueueWrite(s, eng::net::EncodeExtensionFrame(eng::net::FrameType::ExtensionResponse, command, params));
    } catch (const std::exception& e) {
      Log(LogLevel::Error, "encode_failed", {{"command", command}, {"why", e.what()}});
    }
  }

  void QueueWrite(const SessionPtr& s, eng::net::Bytes bytes) {
    if (!s->open) return;
    s->queuedBytes += bytes.size();
    heldBytes += bytes.size();
    if (s->queuedBytes > settings.maxQueuedBytes) {
      Log(LogLevel::Warn, "slow_client", {{"session", std::to_string(s->id)}, {"queued", std::to_string(s->queuedBytes)}});
      CloseSession(s, "too much queued");
      return;
    }
    if (heldBytes > settings.memoryBudgetBytes) {
      Log(LogLevel::Warn, "memory_budget", {{"session", std::to_string(s->id)}, {"held", std::to_string(heldBytes)},
                                            {"budget", std::to_string(settings.memoryBudgetBytes)}});
      CloseSession(s, "memory budget");
      return;
    }
    s->writeQueue.push_back(std::move(bytes));
    if (!s->writing) DoWrite(s);
  }

  void DoWrite(const SessionPtr& s) {
    s->writing = true;
    asio::async_write(s->socket, asio::buffer(s->writeQueue.front()), [this, s](const asio::error_code& ec, std::size_t) {
      if (!s->open) return;
      if (ec) {
        CloseSession(s, "peer closed");
        return;
      }
      s->queuedBytes -= s->writeQueue.front().size();
      heldBytes -= s->writeQueue.front().size();
      s->writeQueue.pop_front();
      if (!s->writeQueue.empty()) {
        DoWrite(s);
        return;
      }
      s->writing = false;
      if (s->closeAfterWrite) CloseSession(s, "server closed");
    });
  }

  void Disconnect(const SessionPtr& s, const std::string& reason) {
    QueueWrite(s, eng::net::EncodeFrame(eng::net::DisconnectFrame{reason}));
    s->closeAfterWrite = true;
    ForgetLogin(s);
    s->account.reset();  // nothing more is taken from a session being closed (all of it is committed)
    if (!s->writing) CloseSession(s, reason);
  }

  void ForgetLogin(const SessionPtr& s) {
    if (!s->account) return;
    if (auto it = loggedIn.find(s->account->login); it != loggedIn.end() && it->second == s->id) loggedIn.erase(it);
    if (hall) hall->SessionClosed(s->id);
  }

  void CloseSession(const SessionPtr& s, const std::string& detail) {
    if (!s->open) return;
    ForgetLogin(s);
    s->open = false;
    asio::error_code ignored;
    s->socket.shutdown(tcp::socket::shutdown_both, ignored);
    s->socket.close(ignored);
    if (s->token != 0) tokens.erase(s->token);
    // Its memory goes now, not when the last handler that refers to it has run.
    if (s->pending) {
      if (auto it = pendingPerAddress.find(s->peer); it != pendingPerAddress.end() && --it->second <= 0)
        pendingPerAddress.erase(it);
      s->pending = false;
    }
    s->loginTimer.cancel();
    heldBytes -= s->queuedBytes + s->readerBytes;
    s->queuedBytes = 0;
    s->readerBytes = 0;
    s->writeQueue.clear();
    s->reader = eng::net::FrameReader();
    std::vector<std::uint8_t>().swap(s->readBuffer);
    sessions.erase(s->id);
    Count([](ServerStats& c) { c.sessionsOpen -= 1; });
    Log(LogLevel::Debug, "session_closed", {{"session", std::to_string(s->id)}, {"why", detail}});
  }

  SessionPtr Find(int id) {
    auto it = sessions.find(id);
    return it == sessions.end() ? nullptr : it->second;
  }

  SessionPtr FindLogin(const std::string& login) {
    auto it = loggedIn.find(login);
    return it == loggedIn.end() ? nullptr : Find(it->second);
  }

  // ---- UDP ----

  void ReceiveDatagram() {
    udpSocket->async_receive_from(asio::buffer(udpBuffer), udpFrom, [this](const asio::error_code& ec, std::size_t n) {
      if (!udpSocket->is_open()) return;
      if (!ec) HandleDatagram(n);
      ReceiveDatagram();
    });
  }

  void HandleDatagram(std::size_t n) {
    {
      std::lock_guard lock(mutex);
      if (udpLost) return;
    }
    eng::net::Datagram d;
    try {
      d = eng::net::DecodeDatagram({udpBuffer.data(), n});
    } catch (const eng::net::ProtocolError&) {
      return;
    }
    auto t = tokens.find(d.token);
    if (t == tokens.end()) return;
    auto s = Find(t->second);
    if (!s) return;
    if (d.type == eng::net::DatagramType::UdpInit) {
      s->udpEndpoint = udpFrom;
      auto ack = eng::net::EncodeDatagram(eng::net::Datagram{eng::net::DatagramType::UdpInitAck, s->token, {}, {}});
      asio::error_code ignored;
      udpSocket->send_to(asio::buffer(ack), udpFrom, 0, ignored);
      return;
    }
    if (d.type != eng::net::DatagramType::Extension || !s->udpEndpoint || *s->udpEndpoint != udpFrom) return;
    HandleRequest(s, d.command, d.params, true);
  }

  bool SendDatagram(const SessionPtr& s, const std::string& command, const TypedObject& params) {
    {
      std::lock_guard lock(mutex);
      if (udpLost) return true;  // lost on the way
    }
    if (!s->udpEndpoint) return false;
    try {
      auto bytes = eng::net::EncodeDatagram(eng::net::DatagramType::ExtensionResponse, s->token, command, params);
      asio::error_code ignored;
      udpSocket->send_to(asio::buffer(bytes), *s->udpEndpoint, 0, ignored);
      return true;
    } catch (const std::exception&) {
      return false;  // too large for a datagram: the caller falls back to TCP
    }
  }
};

GameServer::GameServer(ServerSettings settings, std::shared_ptr<const ServerClock> clock)
    : impl_(std::make_unique<Impl>(std::move(settings), std::move(clock))) {}

GameServer::~GameServer() { Stop(); }

bool GameServer::Start(std::string* error) { return impl_->Start(error); }
void GameServer::Stop() { impl_->Stop(); }
std::uint16_t GameServer::tcpPort() const { return impl_->tcpPortValue; }
std::uint16_t GameServer::udpPort() const { return impl_->udpPortValue; }

eng::net::ConnectionSettings GameServer::connectionSettings() const {
  eng::net::ConnectionSettings c;
  c.host = "127.0.0.1";
  c.tcpPort = impl_->tcpPortValue;
  c.udpPort = impl_->udpPortValue;
  c.zone = impl_->settings.zone.empty() ? "Tarnwheel" : impl_->settings.zone;
  return c;
}

std::string GameServer::dictionaryUrl() const { return impl_->dictUrl; }
std::string GameServer::hostsUrl() const { return impl_->hostsUrl; }
std::filesystem::path GameServer::caCertificateFile() const {
  return impl_->web ? impl_->web->caCertificateFile() : std::filesystem::path();
}

void GameServer::SetFault(const std::string& command, CommandFault fault) {
  std::lock_guard lock(impl_->mutex);
  impl_->faults[command] = fault;
}
void GameServer::ClearFaults() {
  std::lock_guard lock(impl_->mutex);
  impl_->faults.clear();
}
void GameServer::SetAnswering(bool answering) {
  std::lock_guard lock(impl_->mutex);
  impl_->answering = answering;
}
void GameServer::SetUdpLost(bool lost) {
  std::lock_guard lock(impl_->mutex);
  impl_->udpLost = lost;
}

bool GameServer::Kick(const std::string& login) {
  bool found = false;
  impl_->RunOnThread([&] {
    if (auto s = impl_->FindLogin(login)) {
      found = true;
      impl_->Disconnect(s, "kick");
    }
  });
  return found;
}

bool GameServer::Ban(const std::string& login) {
  bool found = false;
  impl_->RunOnThread([&] {
    found = impl_->store->SetBanned(login, true);
    if (auto s = impl_->FindLogin(login)) impl_->Disconnect(s, "ban");
  });
  return found;
}

bool GameServer::Unban(const std::string& login) {
  bool found = false;
  impl_->RunOnThread([&] { found = impl_->store->SetBanned(login, false); });
  return found;
}

bool GameServer::ForceReconnect(const std::string& login, bool immediate, bool toAnotherServer) {
  Protocol::ForceReconnectProxy p;
  p.immediate = immediate;
  p.toAnotherServer = toAnotherServer;
  return Push(login, "force_reconnect_event", WritePayload(p));
}

bool GameServer::Push(const std::string& login, const std::string& command, const TypedObject& params) {
  bool found = false;
  impl_->RunOnThread([&] {
    if (auto s = impl_->FindLogin(login)) {
      found = true;
      impl_->SendToSession(s, command, params, false);
    }
  });
  return found;
}

ServerStats GameServer::stats() const {
  ServerStats out;
  {
    std::lock_guard lock(impl_->mutex);
    out = impl_->counters;
  }
  out.sessionRecords = *impl_->sessionRecords;
  if (impl_->running) impl_->RunOnThread([&] { out.heldBytes = impl_->heldBytes; });
  return out;
}

}  // namespace kvserver
