/*
 * Runs a scriptable game server on loopback TCP and UDP ports and keeps a record of what clients
 * did. One background thread runs the asio loop and does all socket and session work; public calls
 * reach sessions only by posting to that loop. Two mutexes cover what callers share with it: one
 * for the script (login rule, replies, drop rate, welcome), one for the records and open session
 * ids. A TCP session must send a hello before other frames, then logs in to get a token, and that
 * token ties its datagrams to the session.
 */
#include "engine/net/test_server.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include <asio.hpp>

namespace eng::net {

namespace {
using asio::ip::tcp;
using asio::ip::udp;
constexpr std::size_t kReadChunkBytes = 64 * 1024;

ServerRecord MakeRecord(ServerRecord::Kind kind, int session, Transport transport = Transport::Tcp) {
  ServerRecord r;
  r.kind = kind;
  r.session = session;
  r.transport = transport;
  return r;
}
}  // namespace

// An empty `command` makes the answer go out under the command of the request; see Reply.
ScriptedReply ScriptedReply::Canned(TypedObject params, std::chrono::milliseconds delay, std::string command) {
  ScriptedReply r;
  r.mode = Mode::Canned;
  r.params = std::move(params);
  r.delay = delay;
  r.command = std::move(command);
  return r;
}

ScriptedReply ScriptedReply::Echo(std::chrono::milliseconds delay) {
  ScriptedReply r;
  r.mode = Mode::Echo;
  r.delay = delay;
  return r;
}

LoginDecision LoginDecision::Accept(TypedObject data) {
  LoginDecision d;
  d.data = std::move(data);
  return d;
}

LoginDecision LoginDecision::Refuse(std::int32_t code, std::string message) {
  LoginDecision d;
  d.kind = Kind::Refuse;
  d.errorCode = code;
  d.errorMessage = std::move(message);
  return d;
}

// The attempt is still recorded, but nothing is sent back and the session's login state stays as
// it was, which lets a caller see how a client copes with silence.
LoginDecision LoginDecision::Ignore() {
  LoginDecision d;
  d.kind = Kind::Ignore;
  return d;
}

// Callbacks capture a raw `this`, which holds because the destructor joins the thread before any
// member goes away.
struct TestServer::Impl {
  // State of one TCP connection, touched only on the server thread. Pending callbacks hold a
  // shared pointer to it, so it can outlive its entry in `sessions`; they test `open` to notice
  // that it was closed meanwhile.
  struct Session {
    explicit Session(tcp::socket s, const FrameLimits& limits) : socket(std::move(s)), reader(limits) {}
    int id = 0;
    tcp::socket socket;
    FrameReader reader;
    std::array<std::uint8_t, kReadChunkBytes> readBuffer{};
    std::deque<Bytes> writeQueue;
    bool writing = false;
    bool open = true;
    bool helloSeen = false;
    bool loggedIn = false;
    bool closeAfterWrite = false;
    std::string userName;
    // 0 until a login is accepted.
    std::uint64_t token = 0;
    std::optional<udp::endpoint> udpEndpoint;
  };
  using SessionPtr = std::shared_ptr<Session>;

  // Binding to port 0 lets the system pick free ports, so several servers can run side by side.
  // The ports are read before the thread starts and do not change afterwards, which is why the
  // getters need no lock. The thread starts last, when every member it uses exists.
  explicit Impl(TestServerOptions o)
      : options(std::move(o)),
        work(asio::make_work_guard(io)),
        acceptor(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0)),
        udpSocket(io, udp::endpoint(asio::ip::address_v4::loopback(), 0)),
        rng(options.seed),
        tokenRng(options.seed ^ 0x9e3779b97f4a7c15ull) {
    tcpPort = acceptor.local_endpoint().port();
    udpPort = udpSocket.local_endpoint().port();
    Accept();
    ReceiveDatagram();
    thread = std::thread([this] { io.run(); });
  }

  // stop() makes run() return without waiting for pending reads or timers, and join() waits for a
  // callback that is still running. A login rule must therefore not destroy the server: it runs on
  // the very thread being joined.
  ~Impl() {
    work.reset();
    io.stop();
    thread.join();
  }

  // ---- record ----

  void Record(ServerRecord r) {
    {
      std::lock_guard lock(recordMutex);
      records.push_back(std::move(r));
    }
    // Notified after the lock is released, so a woken waiter does not block on it at once.
    recordChanged.notify_all();
  }

  // ---- TCP ----

  void Accept() {
    acceptor.async_accept([this](const asio::error_code& ec, tcp::socket socket) {
      if (!ec) {
        asio::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        auto s = std::make_shared<Session>(std::move(socket), options.frameLimits);
        s->id = nextSession++;
        sessions[s->id] = s;
        {
          std::lock_guard lock(recordMutex);
          // Added before the Connected record, so whoever waits for that record already finds the
          // id in openSessions().
          open.insert(s->id);
        }
        Record(MakeRecord(ServerRecord::Kind::Connected, s->id));
        StartRead(s);
      }
      if (acceptor.is_open()) Accept();
    });
  }

  // Keeps one read outstanding per session. A read may bring part of a frame or several frames, so
  // the bytes go to the reader and the loop takes out complete frames until none is left. A
  // protocol error from the reader or from HandleFrame closes the session.
  void StartRead(const SessionPtr& s) {
    s->socket.async_read_some(asio::buffer(s->readBuffer), [this, s](const asio::error_code& ec, std::size_t n) {
      if (!s->open) return;
      if (ec) {
        CloseSession(s, "peer closed");
        return;
      }
      s->reader.Append({s->readBuffer.data(), n});
      try {
        while (s->open) {
          std::optional<Frame> frame = s->reader.Next();
          if (!frame) break;
          HandleFrame(s, std::move(*frame));
        }
      } catch (const ProtocolError& e) {
        CloseSession(s, std::string("protocol error: ") + e.what());
        return;
      }
      if (s->open) StartRead(s);
    });
  }

  // Handles one client frame by throwing ProtocolError on a wrong order or type, which StartRead
  // turns into a close. Frames are recorded before they are acted on, so a record does not prove
  // that the answer has been sent.
  void HandleFrame(const SessionPtr& s, Frame&& frame) {
    if (std::holds_alternative<HelloFrame>(frame)) {
      if (s->helloSeen) throw ProtocolError("repeated hello");
      // Set even when the welcome is withheld, so a client that goes on without one is still
      // served.
      s->helloSeen = true;
      Record(MakeRecord(ServerRecord::Kind::Hello, s->id));
      bool welcome;
      {
        std::lock_guard lock(scriptMutex);
        welcome = options.welcome;
      }
      if (welcome) QueueWrite(s, EncodeFrame(WelcomeFrame{}, options.frameLimits));
      return;
    }
    if (!s->helloSeen) throw ProtocolError("frame before the hello");
    if (auto* login = std::get_if<LoginFrame>(&frame)) {
      ServerRecord r = MakeRecord(ServerRecord::Kind::Login, s->id);
      r.command = login->userName;
      r.params = login->params;
      r.detail = login->zone;
      Record(std::move(r));
      std::function<LoginDecision(const LoginAttempt&)> rule;
      {
        std::lock_guard lock(scriptMutex);
        // The rule is copied out and called without the lock, so it may itself call SetReply or
        // the other script setters.
        rule = loginRule;
      }
      LoginDecision decision = rule ? rule(LoginAttempt{s->id, login->zone, login->userName, login->password,
                                                        std::move(login->params)})
                                    : LoginDecision::Accept();
      switch (decision.kind) {
        case LoginDecision::Kind::Accept: {
          // A repeated login retires the old token; datagrams that still carry it are then
          // recorded as BadDatagram.
          if (s->token != 0) tokens.erase(s->token);
          s->token = NewToken();
          tokens[s->token] = s->id;
          s->loggedIn = true;
          s->userName = login->userName;
          LoginOkFrame ok;
          if (!decision.withoutUser) ok.user = ServerUser{s->id, login->userName};
          ok.data = std::move(decision.data);
          ok.udpToken = s->token;
          QueueWrite(s, EncodeFrame(ok, options.frameLimits));
          break;
        }
        case LoginDecision::Kind::Refuse:
          QueueWrite(s, EncodeFrame(LoginErrorFrame{decision.errorCode, decision.errorMessage}, options.frameLimits));
          break;
        case LoginDecision::Kind::Ignore: break;
      }
      return;
    }
    if (auto* ext = std::get_if<ExtensionFrame>(&frame)) {
      ServerRecord r = MakeRecord(ServerRecord::Kind::Extension, s->id);
      r.command = ext->command;
      r.params = ext->params;
      Record(std::move(r));
      // Requests made before login are recorded but get no answer.
      if (s->loggedIn) Reply(s, ext->command, std::move(ext->params), Transport::Tcp);
      return;
    }
    throw ProtocolError(std::string("unexpected ") + FrameTypeName(TypeOf(frame)) + " frame from a client");
  }

  // Writes go out one at a time in queue order, because overlapping async_write calls on one
  // socket could mix their bytes.
  void QueueWrite(const SessionPtr& s, Bytes bytes) {
    if (!s->open) return;
    s->writeQueue.push_back(std::move(bytes));
    if (!s->writing) DoWrite(s);
  }

  void DoWrite(const SessionPtr& s) {
    s->writing = true;
    // The buffer points into the front element, which must stay in the queue until the write
    // completes. Appending to a deque does not move its elements, so QueueWrite may add more
    // meanwhile.
    asio::async_write(s->socket, asio::buffer(s->writeQueue.front()), [this, s](const asio::error_code& ec, std::size_t) {
      if (!s->open) return;
      if (ec) {
        CloseSession(s, "peer closed");
        return;
      }
      s->writeQueue.pop_front();
      if (!s->writeQueue.empty()) {
        DoWrite(s);
        return;
      }
      s->writing = false;
      if (s->closeAfterWrite) CloseSession(s, "server closed");
    });
  }

  // Closes once; later calls do nothing, so the first `detail` is the one recorded. Callbacks
  // still pending find `open` false and return.
  void CloseSession(const SessionPtr& s, const std::string& detail, bool abrupt = false) {
    if (!s->open) return;
    s->open = false;
    asio::error_code ignored;
    if (abrupt) {
      // A linger time of zero makes close() drop unsent data and reset the connection, instead of
      // ending it in the normal way.
      s->socket.set_option(asio::socket_base::linger(true, 0), ignored);
    } else {
      s->socket.shutdown(tcp::socket::shutdown_both, ignored);
    }
    s->socket.close(ignored);
    if (s->token != 0) tokens.erase(s->token);
    sessions.erase(s->id);
    {
      std::lock_guard lock(recordMutex);
      // Removed before the Closed record, so a waiter that sees the record no longer finds the id
      // in openSessions().
      open.erase(s->id);
    }
    ServerRecord r = MakeRecord(ServerRecord::Kind::Closed, s->id);
    r.detail = detail;
    Record(std::move(r));
  }

  SessionPtr Find(int id) {
    auto it = sessions.find(id);
    return it == sessions.end() ? nullptr : it->second;
  }

  std::uint64_t NewToken() {
    std::uint64_t t;
    // Draws again on 0, which means no token, and on a token already in use.
    do t = tokenRng();
    while (t == 0 || tokens.count(t) != 0);
    return t;
  }

  // ---- replies ----

  void Reply(const SessionPtr& s, const std::string& command, TypedObject request, Transport transport) {
    ScriptedReply reply;
    {
      std::lock_guard lock(scriptMutex);
      auto it = replies.find(command);
      if (it != replies.end()) reply = it->second;
      else reply = transport == Transport::Tcp ? options.defaultTcpReply : options.defaultUdpReply;
    }
    if (reply.mode == ScriptedReply::Mode::None) return;
    TypedObject params = reply.mode == ScriptedReply::Mode::Echo ? std::move(request) : std::move(reply.params);
    std::string answer = reply.command.empty() ? command : reply.command;
    After(reply.delay, [this, s, answer, params = std::move(params), transport] {
      SendResponse(s, answer, params, transport);
    });
  }

  // Without a delay `fn` runs at once, inside the caller. With delays order can change: a reply
  // delayed by 50 ms is overtaken by one requested 10 ms later without delay.
  void After(std::chrono::milliseconds delay, std::function<void()> fn) {
    if (delay.count() <= 0) {
      fn();
      return;
    }
    auto timer = std::make_shared<asio::steady_timer>(io, delay);
    // The callback owns the timer; if the last reference went away earlier, the wait would be
    // cancelled.
    timer->async_wait([timer, fn = std::move(fn)](const asio::error_code& ec) {
      if (!ec) fn();
    });
  }

  // Uses UDP only when it is asked for and the session has opened its UDP path; otherwise the
  // response goes over TCP. The session may have closed during the delay, hence the first check.
  void SendResponse(const SessionPtr& s, const std::string& command, const TypedObject& params, Transport transport) {
    if (!s->open) return;
    if (transport == Transport::Udp && s->udpEndpoint) {
      try {
        auto d = std::make_shared<Bytes>(
            EncodeDatagram(DatagramType::ExtensionResponse, s->token, command, params, options.datagramLimits));
        // The callback holds `d` so that the bytes live until the send is done.
        udpSocket.async_send_to(asio::buffer(*d), *s->udpEndpoint, [d](const asio::error_code&, std::size_t) {});
        return;
      } catch (const TypedError&) {
        // too large for a datagram: over TCP
      }
    }
    QueueWrite(s, EncodeExtensionFrame(FrameType::ExtensionResponse, command, params, options.frameLimits));
  }

  // ---- UDP ----

  void ReceiveDatagram() {
    // One buffer and one sender field are enough, since the next receive starts only after
    // OnDatagram returns. Errors other than cancellation do not end the loop.
    udpSocket.async_receive_from(asio::buffer(udpBuffer), udpSender, [this](const asio::error_code& ec, std::size_t n) {
      if (ec == asio::error::operation_aborted || !udpSocket.is_open()) return;
      if (!ec) OnDatagram(n);
      ReceiveDatagram();
    });
  }

  void OnDatagram(std::size_t n) {
    Datagram d;
    try {
      d = DecodeDatagram({udpBuffer.data(), n}, options.datagramLimits);
    } catch (const ProtocolError& e) {
      // Session 0 stands for no session, as real ids start at 1.
      ServerRecord r = MakeRecord(ServerRecord::Kind::BadDatagram, 0, Transport::Udp);
      r.detail = e.what();
      Record(std::move(r));
      return;
    }
    double rate;
    {
      std::lock_guard lock(scriptMutex);
      // The draw lies between 0 and 1 and drops the datagram when below the rate: at 0.25 a draw
      // of 0.2 drops it and 0.6 lets it through. At rate 0 nothing is dropped.
      rate = options.udpDropRate;
    }
    // One draw per decoded datagram, whatever the rate, so the sequence depends only on the seed.
    const bool dropped = std::uniform_real_distribution<double>(0.0, 1.0)(rng) < rate;
    auto token = tokens.find(d.token);
    SessionPtr s = token == tokens.end() ? nullptr : Find(token->second);
    if (!s || (d.type != DatagramType::UdpInit && d.type != DatagramType::Extension)) {
      ServerRecord r = MakeRecord(ServerRecord::Kind::BadDatagram, 0, Transport::Udp);
      r.detail = !s ? "unknown session token" : std::string("unexpected ") + DatagramTypeName(d.type);
      Record(std::move(r));
      return;
    }
    ServerRecord r = MakeRecord(
        d.type == DatagramType::UdpInit ? ServerRecord::Kind::UdpInit : ServerRecord::Kind::Extension, s->id,
        Transport::Udp);
    r.command = d.command;
    r.params = d.params;
    // Dropped datagrams are recorded too, with this flag, so callers can count what arrived as
    // well as what was answered.
    r.dropped = dropped;
    Record(std::move(r));
    if (dropped) return;
    if (d.type == DatagramType::UdpInit) {
      // Later requests must come from this same address and port; a new init from elsewhere moves
      // the path.
      s->udpEndpoint = udpSender;
      auto ack = std::make_shared<Bytes>(
          EncodeDatagram(DatagramType::UdpInitAck, s->token, {}, TypedObject{}, options.datagramLimits));
      udpSocket.async_send_to(asio::buffer(*ack), udpSender, [ack](const asio::error_code&, std::size_t) {});
      return;
    }
    if (!s->udpEndpoint || *s->udpEndpoint != udpSender) return;  // requests only on an opened path
    Reply(s, d.command, std::move(d.params), Transport::Udp);
  }

  // ---- fields ----

  TestServerOptions options;  // the script parts behind scriptMutex
  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work;
  tcp::acceptor acceptor;
  udp::socket udpSocket;
  std::thread thread;
  std::uint16_t tcpPort = 0;
  std::uint16_t udpPort = 0;

  std::mutex scriptMutex;
  std::function<LoginDecision(const LoginAttempt&)> loginRule;
  std::map<std::string, ScriptedReply> replies;

  mutable std::mutex recordMutex;
  mutable std::condition_variable recordChanged;
  std::vector<ServerRecord> records;
  // Copy of the ids in `sessions` that other threads can read under recordMutex.
  std::set<int> open;

  // server thread only
  std::map<int, SessionPtr> sessions;
  std::map<std::uint64_t, int> tokens;
  int nextSession = 1;
  std::mt19937_64 rng;
  // A generator of its own, so that the number of logins does not shift the sequence of datagram
  // drops.
  std::mt19937_64 tokenRng;
  std::array<std::uint8_t, 64 * 1024> udpBuffer{};
  udp::endpoint udpSender;
};

TestServer::TestServer(TestServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
TestServer::~TestServer() = default;

std::uint16_t TestServer::tcpPort() const { return impl_->tcpPort; }
std::uint16_t TestServer::udpPort() const { return impl_->udpPort; }

ConnectionSettings TestServer::settings(std::string zone) const {
  ConnectionSettings s;
  s.host = "127.0.0.1";
  s.tcpPort = impl_->tcpPort;
  s.zone = std::move(zone);
  s.udpHost = "127.0.0.1";
  s.udpPort = impl_->udpPort;
  return s;
}

// The rule runs on the server thread and holds up all sessions while it runs. An empty function
// brings back accepting everyone.
void TestServer::SetLoginRule(std::function<LoginDecision(const LoginAttempt&)> rule) {
  std::lock_guard lock(impl_->scriptMutex);
  impl_->loginRule = std::move(rule);
}

void TestServer::SetReply(const std::string& command, ScriptedReply reply) {
  std::lock_guard lock(impl_->scriptMutex);
  impl_->replies[command] = std::move(reply);
}

void TestServer::SetUdpDropRate(double rate) {
  std::lock_guard lock(impl_->scriptMutex);
  impl_->options.udpDropRate = rate;
}

void TestServer::SetWelcome(bool welcome) {
  std::lock_guard lock(impl_->scriptMutex);
  impl_->options.welcome = welcome;
}

// The session is looked up when the posted task runs, before the delay; an unknown id is ignored.
// No login is required.
void TestServer::Push(int session, std::string command, TypedObject params, std::chrono::milliseconds delay,
                      Transport transport) {
  Impl* impl = impl_.get();
  asio::post(impl->io, [impl, session, command = std::move(command), params = std::move(params), delay, transport] {
    Impl::SessionPtr s = impl->Find(session);
    if (!s) return;
    impl->After(delay, [impl, s, command, params, transport] { impl->SendResponse(s, command, params, transport); });
  });
}

void TestServer::DisconnectSession(int session, std::string reason) {
  Impl* impl = impl_.get();
  asio::post(impl->io, [impl, session, reason = std::move(reason)] {
    Impl::SessionPtr s = impl->Find(session);
    if (!s) return;
    impl->QueueWrite(s, EncodeFrame(DisconnectFrame{reason}, impl->options.frameLimits));
    // Setting this after QueueWrite is in time, because the write's callback runs later on this
    // same thread. Frames queued earlier go out first, and the session closes once the queue is
    // empty.
    s->closeAfterWrite = true;
  });
}

void TestServer::CloseAbruptly(int session) {
  Impl* impl = impl_.get();
  asio::post(impl->io, [impl, session] {
    if (Impl::SessionPtr s = impl->Find(session)) impl->CloseSession(s, "server closed abruptly", true);
  });
}

// The bytes go out as given, with no framing added, so a caller can send malformed or partial
// frames. They still take their turn behind queued writes.
void TestServer::SendRaw(int session, Bytes bytes) {
  Impl* impl = impl_.get();
  asio::post(impl->io, [impl, session, bytes = std::move(bytes)]() mutable {
    if (Impl::SessionPtr s = impl->Find(session)) impl->QueueWrite(s, std::move(bytes));
  });
}

std::vector<ServerRecord> TestServer::records() const {
  std::lock_guard lock(impl_->recordMutex);
  return impl_->records;
}

// The predicate is tried at once, so records already present count, and again after each new one.
// It runs with recordMutex held and must not call records(), Count() or openSessions(), which
// would lock it again. Returns false if it still fails at the timeout.
bool TestServer::WaitFor(const std::function<bool(const std::vector<ServerRecord>&)>& predicate,
                         std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->recordMutex);
  return impl_->recordChanged.wait_for(lock, timeout, [&] { return predicate(impl_->records); });
}

// Session 0 and an empty command match anything; for Login records the command is the user name.
// An old record satisfies it immediately, so waiting for a second occurrence needs WaitFor with a
// count.
bool TestServer::WaitForRecord(ServerRecord::Kind kind, std::chrono::milliseconds timeout, int session,
                               const std::string& command) const {
  return WaitFor(
      [&](const std::vector<ServerRecord>& records) {
        for (const auto& r : records)
          if (r.kind == kind && (session == 0 || r.session == session) && (command.empty() || r.command == command))
            return true;
        return false;
      },
      timeout);
}

// Searches from the newest record back and returns the session of the latest login attempt, or
// nothing on timeout. The attempt is recorded before the rule decides, so it may yet be refused.
std::optional<int> TestServer::WaitForLogin(std::chrono::milliseconds timeout) const {
  std::optional<int> session;
  WaitFor(
      [&](const std::vector<ServerRecord>& records) {
        for (auto it = records.rbegin(); it != records.rend(); ++it)
          if (it->kind == ServerRecord::Kind::Login) {
            session = it->session;
            return true;
          }
        return false;
      },
      timeout);
  return session;
}

std::vector<int> TestServer::openSessions() const {
  std::lock_guard lock(impl_->recordMutex);
  return {impl_->open.begin(), impl_->open.end()};
}

// Counts dropped datagrams as well, since they are recorded under the same kinds.
std::size_t TestServer::Count(ServerRecord::Kind kind, const std::string& command) const {
  std::lock_guard lock(impl_->recordMutex);
  std::size_t n = 0;
  for (const auto& r : impl_->records)
    if (r.kind == kind && (command.empty() || r.command == command)) ++n;
  return n;
}

}  // namespace eng::net
