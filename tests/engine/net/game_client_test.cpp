// The client against the test server on the loopback interface. Every wait is bounded.
#include "engine/net/game_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <asio.hpp>

#include "engine/core/log.h"
#include "engine/net/test_server.h"

namespace eng::net {
namespace {

/// `prefix` followed by `n` ("k12").
std::string Numbered(const char* prefix, int n) {
  std::string s(prefix);
  s += std::to_string(n);
  return s;
}

using namespace std::chrono_literals;
using Kind = ServerRecord::Kind;

constexpr auto kWait = 5s;  // upper bound of every wait; passing runs take milliseconds

/// Pumps until `done` holds or `timeout` passes; returns `done()`.
template <class F>
bool PumpUntil(GameClient& client, F done, std::chrono::milliseconds timeout = kWait) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before the first pump, so nothing is delivered when it already holds.
  // Several tests pass a condition that is never true together with a short timeout: that pumps
  // for a fixed time to show that nothing more arrives, and the false result is ignored.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    client.Pump();
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

/// Records every event the client delivers, in order.
struct EventLog {
  explicit EventLog(GameClient& client) {
    // The listener keeps the this pointer, so the log must stay where it was built, and the client
    // must not be pumped once the log is gone.
    client.OnAnyEvent([this](const ClientEvent& e) { events.push_back(e); });
  }
  // Searches from the back, so the newest event of type E wins; null if there is none. The pointer
  // leads into the events vector and may dangle after the next pump that delivers something, so
  // fetch it again instead of keeping it.
  template <class E>
  const E* Last() const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (auto* e = std::get_if<E>(&*it)) return e;
    return nullptr;
  }
  template <class E>
  int Count() const {
    int n = 0;
    for (const auto& e : events) n += std::holds_alternative<E>(e) ? 1 : 0;
    return n;
  }
  // In delivery order. Several tests index into it to check which event came first.
  std::vector<ClientEvent> events;
};

TypedObject LoginParams() {
  TypedObject p;
  p.PutInt("protocol_version", 15).PutString("fb_token", "");
  return p;
}

ClientOptions FastOptions() {
  ClientOptions o;
  o.connectTimeout = 2s;
  // With 50 ms between tries, an init whose datagrams are all lost gives up quickly. The drop-rate
  // test raises the interval to keep the client to one init datagram.
  o.udpInitRetryInterval = 50ms;
  return o;
}

/// Connects and logs in; returns the server's session id.
int ConnectAndLogin(GameClient& client, TestServer& server, EventLog& log) {
  // Runs inside Pump, so the login only goes out while the caller pumps. The listener stays
  // registered after this function returns; it uses nothing but client, which refers to the
  // caller's object.
  client.OnConnection([&](const ConnectionEvent& e) {
    if (e.success) client.Login("device-1", "pw", "", LoginParams());
  });
  client.Connect(server.settings("Tarnwheel"));
  // A login error ends the wait too, so a refused login does not use up the whole of kWait.
  // Callers check which of the two events came.
  EXPECT_TRUE(PumpUntil(client, [&] { return log.Last<LoginEvent>() || log.Last<LoginErrorEvent>(); }));
  auto session = server.WaitForLogin(kWait);
  // The ASSERT macros return without a value and cannot be used in a function returning int. A
  // missing login is therefore recorded as a failure and 0 goes back to the caller.
  EXPECT_TRUE(session.has_value());
  return session.value_or(0);
}

class GameClientTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetEchoToStderr(false); }
  // The switch is static and so outlasts the test. It is set to true here whatever it was before
  // SetUp.
  void TearDown() override { Log::SetEchoToStderr(true); }
};

TEST_F(GameClientTest, ConnectLoginRequestAndReply) {
  TestServer server;
  TypedObject loginData;
  loginData.PutString("client_dict_url", "https://example.invalid/dict.json").PutInt("client_dict_version", 9);
  // The rule compares what the server decoded, so the credentials and parameters are checked after
  // the whole way through encoder, socket and decoder.
  server.SetLoginRule([&](const LoginAttempt& a) {
    EXPECT_EQ(a.zone, "Tarnwheel");
    EXPECT_EQ(a.userName, "device-1");
    EXPECT_EQ(a.password, "pw");
    EXPECT_EQ(a.params, LoginParams());
    return LoginDecision::Accept(loginData);
  });
  TypedObject state;
  state.PutInt("level", 3).PutArray("cars", TypedArray().Add(TypedObject().PutInt("id", 1)));
  server.SetReply("user_state_request", ScriptedReply::Canned(state, 20ms));

  GameClient client(FastOptions());
  EventLog log(client);
  EXPECT_FALSE(client.isConnected());
  const int session = ConnectAndLogin(client, server, log);

  ASSERT_NE(log.Last<ConnectionEvent>(), nullptr);
  EXPECT_TRUE(log.Last<ConnectionEvent>()->success);
  ASSERT_NE(log.Last<LoginEvent>(), nullptr);
  ASSERT_TRUE(log.Last<LoginEvent>()->user.has_value());
  EXPECT_EQ(log.Last<LoginEvent>()->user->name, "device-1");
  EXPECT_EQ(log.Last<LoginEvent>()->data, loginData);
  EXPECT_TRUE(client.isConnected());
  EXPECT_TRUE(client.isLoggedIn());
  // The test server gives the user the same number as the session, which lets a test address the
  // session by the id the client sees.
  EXPECT_EQ(client.user()->id, session);

  ASSERT_TRUE(client.SendExtensionRequest("user_state_request", TypedObject()));
  ASSERT_TRUE(PumpUntil(client, [&] { return log.Last<ExtensionResponseEvent>() != nullptr; }));
  const auto* reply = log.Last<ExtensionResponseEvent>();
  EXPECT_EQ(reply->command, "user_state_request");
  EXPECT_EQ(reply->params, state);
  EXPECT_FALSE(reply->viaUdp);

  // A command without a script gets no answer; the server still records it.
  EXPECT_TRUE(client.SendExtensionRequest("silent_request", TypedObject().PutInt("id", 5)));
  // Waits until the server has recorded the request, so the check for a missing answer below does
  // not pass merely because the request was still on its way.
  ASSERT_TRUE(server.WaitForRecord(Kind::Extension, kWait, session, "silent_request"));
  for (const auto& r : server.records()) {
    if (r.command == "silent_request") {
      EXPECT_EQ(r.params.GetInt("id"), 5);
    }
  }
  client.Pump();
  // The one response is the earlier reply to user_state_request.
  EXPECT_EQ(log.Count<ExtensionResponseEvent>(), 1);
}

TEST_F(GameClientTest, RefusedAndUnansweredLogins) {
  TestServer server;
  // The user name picks the outcome, so one server can serve the three blocks below: "banned" is
  // refused, "nouser" is accepted without a user, and another name such as "quiet" gets no answer.
  server.SetLoginRule([](const LoginAttempt& a) {
    if (a.userName == "banned") return LoginDecision::Refuse(6, "User is banned");
    if (a.userName == "nouser") {
      LoginDecision d = LoginDecision::Accept();
      d.withoutUser = true;
      return d;
    }
    return LoginDecision::Ignore();
  });
  {
    GameClient client(FastOptions());
    EventLog log(client);
    client.OnConnection([&](const ConnectionEvent&) { client.Login("banned", "", "", {}); });
    client.Connect(server.settings());
    ASSERT_TRUE(PumpUntil(client, [&] { return log.Last<LoginErrorEvent>() != nullptr; }));
    EXPECT_EQ(log.Last<LoginErrorEvent>()->code, 6);
    EXPECT_EQ(log.Last<LoginErrorEvent>()->message, "User is banned");
    EXPECT_FALSE(client.isLoggedIn());
    EXPECT_TRUE(client.isConnected());  // a refused login leaves the connection up
    // Sending needs a login, not just a connection, and reports the refusal through its return
    // value.
    EXPECT_FALSE(client.SendExtensionRequest("x", {}));
  }
  {
    GameClient client(FastOptions());
    EventLog log(client);
    client.OnConnection([&](const ConnectionEvent&) { client.Login("nouser", "", "", {}); });
    client.Connect(server.settings());
    ASSERT_TRUE(PumpUntil(client, [&] { return log.Last<LoginEvent>() != nullptr; }));
    EXPECT_FALSE(log.Last<LoginEvent>()->user.has_value());
  }
  {
    GameClient client(FastOptions());
    EventLog log(client);
    client.OnConnection([&](const ConnectionEvent&) { client.Login("quiet", "", "", {}); });
    client.Connect(server.settings());
    // The login goes out from the connection listener, so the client must be pumped meanwhile.
    ASSERT_TRUE(PumpUntil(client, [&] { return server.Count(Kind::Login, "quiet") == 1; }));
    // The server already has the login here. Pumping for another 50 ms gives an answer that should
    // not exist time to show up; the server's silence must not become a login error in that time.
    PumpUntil(client, [] { return false; }, 50ms);
    EXPECT_EQ(log.Count<LoginEvent>() + log.Count<LoginErrorEvent>(), 0);
  }
}

TEST_F(GameClientTest, ConnectFailuresAreReportedAsFailedConnectionEvents) {
  // Nothing listens on this port: it is held by a socket bound but not listening, so no other
  // process can take it meanwhile (a freed port was sometimes taken by a server of a parallel test).
  asio::io_context io;
  asio::ip::tcp::socket holder(io);
  holder.open(asio::ip::tcp::v4());
  // Port 0 lets the system pick a free port, which is read back below. The holder lives until the
  // end of the test, so the port stays taken while the client tries it.
  holder.bind(asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0));
  const std::uint16_t closedPort = holder.local_endpoint().port();
  {
    GameClient client(FastOptions());
    EventLog log(client);
    ConnectionSettings s;
    s.host = "127.0.0.1";
    s.tcpPort = closedPort;
    client.Connect(s);
    // Connect returns before the outcome is known. The failure arrives later as an event, and the
    // connecting state ends with it.
    EXPECT_TRUE(client.isConnecting());
    ASSERT_TRUE(PumpUntil(client, [&] { return log.Last<ConnectionEvent>() != nullptr; }));
    EXPECT_FALSE(log.Last<ConnectionEvent>()->success);
    EXPECT_FALSE(client.isConnecting());
    EXPECT_FALSE(client.isConnected());
  }
  {
    // A server that accepts but never welcomes: the connect time-out runs out.
    TestServerOptions so;
    so.welcome = false;
    TestServer server(so);
    ClientOptions co = FastOptions();
    co.connectTimeout = 150ms;
    GameClient client(co);
    EventLog log(client);
    // Taken before Connect, so the measured span contains the whole time-out and cannot come out
    // below 150 ms when the client waits correctly.
    const auto start = std::chrono::steady_clock::now();
    client.Connect(server.settings());
    ASSERT_TRUE(PumpUntil(client, [&] { return log.Last<ConnectionEvent>() != nullptr; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
    EXPECT_FALSE(log.Last<ConnectionEvent>()->success);
    EXPECT_EQ(log.Last<ConnectionEvent>()->error, "timeout");
    // A connection that was never reported as up cannot be lost, so the time-out gives a failed
    // ConnectionEvent and no loss.
    EXPECT_EQ(log.Count<ConnectionLostEvent>(), 0);
    EXPECT_TRUE(server.WaitForRecord(Kind::Closed, kWait));  // the client hung up
  }
  {
    // One connection per client: a second Connect is answered with a failure.
    TestServer server;
    GameClient client(FastOptions());
    EventLog log(client);
    client.Connect(server.settings());
    client.Connect(server.settings());
    ASSERT_TRUE(PumpUntil(client, [&] { return log.Count<ConnectionEvent>() == 2; }));
    // The failure belongs to the second call. It is queued first because it needs no answer from
    // the server, and it leaves the first attempt running, which then succeeds.
    EXPECT_FALSE(std::get<ConnectionEvent>(log.events[0]).success);
    EXPECT_TRUE(std::get<ConnectionEvent>(log.events[1]).success);
  }
}

TEST_F(GameClientTest, ConnectionLostReasons) {
  struct Case {
    const char* what;
    std::function<void(TestServer&, int, GameClient&)> act;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"abrupt close", [](TestServer& s, int id, GameClient&) { s.CloseAbruptly(id); }, "unknown"},
      {"own abrupt drop", [](TestServer&, int, GameClient& c) { c.KillConnection(); }, "unknown"},
      {"kick", [](TestServer& s, int id, GameClient&) { s.DisconnectSession(id, "kick"); }, "kick"},
      {"ban", [](TestServer& s, int id, GameClient&) { s.DisconnectSession(id, "ban"); }, "ban"},
      {"idle", [](TestServer& s, int id, GameClient&) { s.DisconnectSession(id, "idle"); }, "idle"},
      {"garbage on the stream", [](TestServer& s, int id, GameClient&) { s.SendRaw(id, Bytes{2, 0, 0, 0, 0x77, 0x77}); },
       "unknown"},
      {"frame over the cap", [](TestServer& s, int id, GameClient&) { s.SendRaw(id, Bytes{0, 0, 0x20, 0}); }, "unknown"},
      {"unknown value kind", [](TestServer& s, int id, GameClient&) {
         s.SendRaw(id, Bytes{8, 0, 0, 0, 7, 1, 'p', 1, 1, 'k', 0x0d, 0});
       }, "unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture capture;
    TestServer server;
    GameClient client(FastOptions());
    EventLog log(client);
    const int session = ConnectAndLogin(client, server, log);
    c.act(server, session, client);
    ASSERT_TRUE(PumpUntil(client, [&] { return log.Last<ConnectionLostEvent>() != nullptr; }));
    EXPECT_EQ(log.Last<ConnectionLostEvent>()->reason, c.reason);
    EXPECT_FALSE(client.isConnected());
    EXPECT_FALSE(client.isLoggedIn());
    EXPECT_FALSE(client.SendExtensionRequest("x", {}));
    // The connection ends cleanly: the server sees it closed, and nothing follows the loss.
    EXPECT_TRUE(PumpUntil(client, [&] { return server.openSessions().empty(); }));
    PumpUntil(client, [] { return false; }, 20ms);
    EXPECT_EQ(log.Count<ConnectionLostEvent>(), 1);
    EXPECT_TRUE(std::holds_alternative<ConnectionLostEvent>(log.events.back()));
    const std::string what = c.what;
    if (c.reason == "unknown" && what != "abrupt close" && what != "own abrupt drop") {
      EXPECT_EQ(capture.Count("protocol error", LogType::Error), 1);
    }
  }
}

TEST_F(GameClientTest, OwnDisconnectReportsManualAndDropsQueuedEvents) {
  TestServer server;
  server.SetReply("p", ScriptedReply::Echo());
  GameClient client(FastOptions());
  EventLog log(client);
  ConnectAndLogin(client, server, log);

  // Answers queued but not yet pumped are dropped by the disconnect.
  for (int i = 0; i < 3; ++i) client.SendExtensionRequest("p", TypedObject().PutInt("n", i));
  // Sleeps without pumping: the queue fills by itself, and a pump here would deliver the echoes
  // that the disconnect is meant to drop.
  const auto end = std::chrono::steady_clock::now() + kWait;
  while (client.queuedEvents() < 3 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(client.queuedEvents(), 3u);
  const std::size_t before = log.events.size();
  client.Disconnect();
  EXPECT_FALSE(client.isConnected());
  // Pump returns the number of events delivered. The three echoes are gone and only the loss is
  // left, so it is 1 and not 4.
  EXPECT_EQ(client.Pump(), 1u);
  ASSERT_EQ(log.events.size(), before + 1);
  EXPECT_EQ(std::get<ConnectionLostEvent>(log.events.back()).reason, "manual");
  EXPECT_TRUE(server.WaitFor(
      [](const auto& rs) {
        // The first Closed record decides. Its detail shows that the server saw the client hang up
        // and did not end the session itself.
        for (const auto& r : rs)
          if (r.kind == Kind::Closed) return r.detail == "peer closed";
        return false;
      },
      kWait));
  PumpUntil(client, [] { return false; }, 20ms);
  EXPECT_EQ(log.events.size(), before + 1);
  client.Disconnect();  // a second disconnect says nothing
  EXPECT_EQ(client.Pump(), 0u);
}

TEST_F(GameClientTest, DisconnectBeforeTheConnectionWasDeliveredSaysNothing) {
  TestServer server;
  GameClient client(FastOptions());
  EventLog log(client);
  client.Connect(server.settings());
  const auto end = std::chrono::steady_clock::now() + kWait;
  while (client.queuedEvents() == 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  // The successful connection is queued but its listener has not run. Disconnect drops that event,
  // and since the listeners never heard of a connection, they are not told of a loss either.
  client.Disconnect();
  PumpUntil(client, [] { return false; }, 20ms);
  EXPECT_TRUE(log.events.empty());
}

TEST_F(GameClientTest, EventsArriveOnlyThroughThePumpAndInOrder) {
  TestServer server;
  GameClient client(FastOptions());
  EventLog log(client);
  client.Connect(server.settings());
  // Connection event waits in the queue until the pump.
  const auto end = std::chrono::steady_clock::now() + kWait;
  while (client.queuedEvents() == 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(log.events.empty());
  EXPECT_TRUE(client.isConnected());  // the query already knows
  client.Pump();
  ASSERT_EQ(log.events.size(), 1u);

  client.Login("u", "", "", {});
  // No pump runs from here until the queue is full, so the login, its answer and the pushes all
  // have to be handled without one.
  const auto session = server.WaitForLogin(kWait);
  ASSERT_TRUE(session);
  constexpr int kPushes = 20;
  for (int i = 0; i < kPushes; ++i) server.Push(*session, Numbered("e", i), TypedObject().PutInt("i", i));
  server.DisconnectSession(*session, "kick");

  const auto end2 = std::chrono::steady_clock::now() + kWait;
  // The two extra events are the login answer before the pushes and the loss after them: 20 + 2 =
  // 22.
  while (client.queuedEvents() < kPushes + 2 && std::chrono::steady_clock::now() < end2)
    std::this_thread::sleep_for(1ms);
  EXPECT_EQ(log.events.size(), 1u) << "no event without a pump";
  EXPECT_EQ(client.Pump(), kPushes + 2u);
  // The ConnectionEvent from the first pump is still in the log, hence 23 entries.
  ASSERT_EQ(log.events.size(), kPushes + 3u);
  EXPECT_TRUE(std::holds_alternative<LoginEvent>(log.events[1]));
  for (int i = 0; i < kPushes; ++i) {
    // Entry 0 is the connection and entry 1 the login, so push i sits at 2 + i.
    const auto& e = std::get<ExtensionResponseEvent>(log.events[2 + static_cast<std::size_t>(i)]);
    EXPECT_EQ(e.command, Numbered("e", i));
    EXPECT_EQ(e.params.GetInt("i"), i);
  }
  EXPECT_EQ(std::get<ConnectionLostEvent>(log.events.back()).reason, "kick");
}

TEST_F(GameClientTest, AServerFloodingAStalledPumpLosesTheConnectionAtTheQueueBound) {
  struct Case {
    const char* what;
    std::size_t maxBytes;
    std::size_t maxEvents;
    std::size_t payloadBytes;  // of every pushed event
  };
  // Each case leaves one bound far out of reach, so only the other can trigger: a few large events
  // in the first, many tiny ones in the second.
  const std::vector<Case> cases = {
      {"bytes bound", 2u << 20, 65536, 200u << 10},
      {"events bound", 64u << 20, 40, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture capture;
    TestServer server;
    ClientOptions options = FastOptions();
    options.maxQueuedBytes = c.maxBytes;
    options.maxQueuedEvents = c.maxEvents;
    GameClient client(options);
    EventLog log(client);
    const int session = ConnectAndLogin(client, server, log);
    const std::size_t delivered = log.events.size();

    // The main thread stops pumping; the server sends far more than the bound.
    const std::size_t pushes = std::min(c.maxEvents, c.maxBytes / c.payloadBytes + 1) * 3;
    const Bytes payload(c.payloadBytes, 0x5a);
    for (std::size_t i = 0; i < pushes; ++i) server.Push(session, "flood", TypedObject().PutBytes("b", payload));
    std::size_t mostEvents = 0;
    std::size_t mostBytes = 0;
    const auto end = std::chrono::steady_clock::now() + kWait;
    // The connection has to end without a pump. The queue is sampled about once a millisecond, so
    // a short peak may be missed; a sample over the bound is still proof of an overshoot.
    while (client.isConnected() && std::chrono::steady_clock::now() < end) {
      mostEvents = std::max(mostEvents, client.queuedEvents());
      mostBytes = std::max(mostBytes, client.queuedBytes());
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_FALSE(client.isConnected());
    EXPECT_LE(mostEvents, c.maxEvents);
    EXPECT_LE(mostBytes, c.maxBytes);
    // The waiting events are freed; only the loss is left, with its own reason.
    EXPECT_EQ(client.queuedEvents(), 1u);
    // The loss itself counts towards the bytes, so the figure need not be zero. In the bytes case
    // a single flood event left behind would already add 204800.
    EXPECT_LT(client.queuedBytes(), 1024u);
    EXPECT_EQ(client.Pump(), 1u);
    ASSERT_EQ(log.events.size(), delivered + 1);
    EXPECT_EQ(std::get<ConnectionLostEvent>(log.events.back()).reason, "overflow");
    EXPECT_FALSE(client.isLoggedIn());
    // The network thread logs the overflow just after it marks the connection closed.
    const auto logged = std::chrono::steady_clock::now() + kWait;
    while (capture.Count("reached the bound", LogType::Error) == 0 && std::chrono::steady_clock::now() < logged)
      std::this_thread::sleep_for(1ms);
    EXPECT_EQ(capture.Count("reached the bound", LogType::Error), 1);
    EXPECT_TRUE(server.WaitFor(
        [](const auto& rs) { return std::any_of(rs.begin(), rs.end(), [](const auto& r) { return r.kind == Kind::Closed; }); },
        kWait));
  }
}

TEST_F(GameClientTest, ListenersRemovedOrClientDestroyedDuringDelivery) {
  TestServer server;
  // Held by pointer so that a listener can destroy the client in the middle of a delivery.
  auto client = std::make_unique<GameClient>(FastOptions());
  EventLog log(*client);
  const int session = ConnectAndLogin(*client, server, log);

  int kept = 0, removedCalls = 0;
  // Captured by reference and filled in after the first listener is registered, so that listener
  // finds the real id when it runs.
  GameClient::ListenerId second = 0;
  client->OnExtensionResponse([&](const ExtensionResponseEvent&) {
    ++kept;
    // This runs again for "b", when the id is already gone, so removing a listener twice has to be
    // harmless.
    client->RemoveListener(second);  // removed before its turn: not called for this event either
  });
  second = client->OnExtensionResponse([&](const ExtensionResponseEvent&) { ++removedCalls; });
  server.Push(session, "a", {});
  ASSERT_TRUE(PumpUntil(*client, [&] { return kept == 1; }));
  EXPECT_EQ(removedCalls, 0);

  // A listener that destroys the client: the rest of the queue is never delivered.
  int afterDestroy = 0;
  client->OnExtensionResponse([&](const ExtensionResponseEvent& e) {
    if (e.command == "b") client.reset();
    else ++afterDestroy;
  });
  server.Push(session, "b", {});
  server.Push(session, "c", {});
  // Both events must be waiting before the pump. Otherwise "c" might simply arrive too late, and
  // its absence would prove nothing about the rest of the queue.
  const auto end = std::chrono::steady_clock::now() + kWait;
  while (client->queuedEvents() < 2 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  GameClient* raw = client.get();
  // The object is destroyed before this call returns, so Pump has to hand back its count without
  // touching its members. The count is 1 for "b"; "c" goes with the client.
  EXPECT_EQ(raw->Pump(), 1u);
  EXPECT_EQ(client, nullptr);
  EXPECT_EQ(afterDestroy, 0);
}

TEST_F(GameClientTest, UdpInitRequestsAndFallbackToTcp) {
  TestServer server;  // echoes UDP requests by default
  GameClient client(FastOptions());
  EventLog log(client);
  const int session = ConnectAndLogin(client, server, log);

  // A request that asks for UDP before UDP is up goes over TCP.
  server.SetReply("pu", ScriptedReply::Echo());
  // The last argument only asks for UDP. The request is still sent when UDP is not up, and viaUdp
  // on the answer shows which way it took.
  client.SendExtensionRequest("pu", TypedObject().PutLong("t", 1), true);
  ASSERT_TRUE(PumpUntil(client, [&] { return log.Last<ExtensionResponseEvent>() != nullptr; }));
  EXPECT_FALSE(log.Last<ExtensionResponseEvent>()->viaUdp);

  client.InitUdp();
  ASSERT_TRUE(PumpUntil(client, [&] { return log.Last<UdpInitEvent>() != nullptr; }));
  EXPECT_TRUE(log.Last<UdpInitEvent>()->success);
  EXPECT_TRUE(client.isUdpInitialized());

  client.SendExtensionRequest("pu", TypedObject().PutLong("t", 2), true);
  ASSERT_TRUE(PumpUntil(client, [&] { return log.Count<ExtensionResponseEvent>() == 2; }));
  EXPECT_TRUE(log.Last<ExtensionResponseEvent>()->viaUdp);
  // The value 2 ties this answer to the second request, as the first one carried 1.
  EXPECT_EQ(log.Last<ExtensionResponseEvent>()->params.GetLong("t"), 2);

  // Without the flag, or too large for a datagram, the same request goes over TCP.
  client.SendExtensionRequest("pu", TypedObject().PutLong("t", 3), false);
  client.SendExtensionRequest("pu", TypedObject().PutBytes("big", Bytes(20000, 1)), true);
  ASSERT_TRUE(PumpUntil(client, [&] { return log.Count<ExtensionResponseEvent>() == 4; }));
  // The last two entries are the answers to the two requests above, since nothing else is due at
  // this point.
  EXPECT_FALSE(std::get<ExtensionResponseEvent>(log.events[log.events.size() - 2]).viaUdp);
  EXPECT_FALSE(log.Last<ExtensionResponseEvent>()->viaUdp);

  // The server can push over UDP too.
  server.Push(session, "a", TypedObject().PutBytes("s", Bytes(57, 9)), 0ms, Transport::Udp);
  ASSERT_TRUE(PumpUntil(client, [&] { return log.Count<ExtensionResponseEvent>() == 5; }));
  EXPECT_TRUE(log.Last<ExtensionResponseEvent>()->viaUdp);
  // One init datagram is enough as long as the answer comes within the 50 ms retry interval.
  EXPECT_EQ(server.Count(Kind::UdpInit), 1u);

  // A second init answers at once.
  client.InitUdp();
  ASSERT_TRUE(PumpUntil(client, [&] { return log.Count<UdpInitEvent>() == 2; }));
  EXPECT_TRUE(log.Last<UdpInitEvent>()->success);
}

TEST_F(GameClientTest, UdpInitFailures) {
  {
    // Every datagram lost: the init gives up after its tries.
    TestServerOptions so;
    so.udpDropRate = 1.0;
    TestServer server(so);
    GameClient client(FastOptions());
    EventLog log(client);
    ConnectAndLogin(client, server, log);
    client.InitUdp();
    ASSERT_TRUE(PumpUntil(client, [&] { return log.Last<UdpInitEvent>() != nullptr; }));
    EXPECT_FALSE(log.Last<UdpInitEvent>()->success);
    EXPECT_FALSE(client.isUdpInitialized());
    EXPECT_TRUE(server.WaitFor(
        [](const auto& rs) {
          // The server records a datagram even when it drops it, which makes the tries countable.
          // Their number must equal udpInitAttempts, so both a missing and an extra try fail the
          // test.
          return std::count_if(rs.begin(), rs.end(), [](const ServerRecord& r) {
                   return r.kind == Kind::UdpInit && r.dropped;
                 }) == FastOptions().udpInitAttempts;
        },
        kWait));
  }
  {
    // Not logged in yet, or no UDP port.
    TestServer server;
    GameClient client(FastOptions());
    EventLog log(client);
    client.Connect(server.settings());
    ASSERT_TRUE(PumpUntil(client, [&] { return log.Last<ConnectionEvent>() != nullptr; }));
    // Connected but not logged in. The refusal comes as a UdpInitEvent, the same way as the
    // outcome of a real attempt.
    client.InitUdp();
    ASSERT_TRUE(PumpUntil(client, [&] { return log.Last<UdpInitEvent>() != nullptr; }));
    EXPECT_FALSE(log.Last<UdpInitEvent>()->success);

    GameClient noUdp(FastOptions());
    EventLog log2(noUdp);
    ConnectionSettings s = server.settings();
    s.udpPort = 0;
    noUdp.OnConnection([&](const ConnectionEvent&) { noUdp.Login("u2", "", "", {}); });
    // Called from the login listener, so the login is done by then and the UDP port of 0 is the
    // only reason left for the failure.
    noUdp.OnLogin([&](const LoginEvent&) { noUdp.InitUdp(); });
    noUdp.Connect(s);
    ASSERT_TRUE(PumpUntil(noUdp, [&] { return log2.Last<UdpInitEvent>() != nullptr; }));
    EXPECT_FALSE(log2.Last<UdpInitEvent>()->success);
  }
}

TEST_F(GameClientTest, UdpDropRateIsDeterministicForASeed) {
  // Plays one full session against a new server with the given seed and returns, for each of the
  // 40 UDP requests in order, whether it was dropped.
  auto run = [](std::uint64_t seed) {
    TestServerOptions so;
    so.seed = seed;
    TestServer server(so);
    ClientOptions co = FastOptions();
    co.udpInitRetryInterval = 3s;  // exactly one init datagram, so the draws line up between runs
    GameClient client(co);
    EventLog log(client);
    ConnectAndLogin(client, server, log);
    client.InitUdp();
    EXPECT_TRUE(PumpUntil(client, [&] { return log.Last<UdpInitEvent>() != nullptr; }));
    // Raised only once UDP is up; before that, the single init datagram could itself be lost.
    server.SetUdpDropRate(0.5);
    constexpr int kSent = 40;
    std::vector<bool> dropped;
    for (int i = 0; i < kSent; ++i) {
      // One at a time, so the server sees them in this order.
      client.SendExtensionRequest("pu", TypedObject().PutInt("n", i), true);
      // Dropped requests are recorded too, so the wait ends either way. It asks for exactly i + 1
      // UDP records before the next request is sent.
      EXPECT_TRUE(server.WaitFor(
          [&](const auto& rs) {
            std::size_t n = 0;
            for (const auto& r : rs) n += r.kind == Kind::Extension && r.transport == Transport::Udp ? 1 : 0;
            return n == static_cast<std::size_t>(i + 1);
          },
          kWait));
    }
    for (const auto& r : server.records())
      if (r.kind == Kind::Extension && r.transport == Transport::Udp) dropped.push_back(r.dropped);
    const auto kept = static_cast<std::size_t>(std::count(dropped.begin(), dropped.end(), false));
    auto answered = [&] {
      std::size_t n = 0;
      for (const auto& e : log.events)
        if (auto* x = std::get_if<ExtensionResponseEvent>(&e); x && x->viaUdp) ++n;
      return n;
    };
    // Stops as soon as enough answers are in. The extra 20 ms of pumping then lets a duplicate or
    // an answer to a dropped request arrive, which the equality check below would catch.
    EXPECT_TRUE(PumpUntil(client, [&] { return answered() >= kept; }));
    PumpUntil(client, [] { return false; }, 20ms);
    EXPECT_EQ(answered(), kept) << "every kept request answered once, no dropped one";
    return dropped;
  };
  const auto a = run(7);
  const auto b = run(7);
  EXPECT_EQ(a, b);
  const auto lost = std::count(a.begin(), a.end(), true);
  // At a rate of 0.5 about 20 of 40 are lost. The wide limits, 6 to 34, only rule out a rate that
  // has no effect or drops nearly everything.
  EXPECT_GT(lost, 5);
  EXPECT_LT(lost, 35);
}

TEST_F(GameClientTest, ServerRefusesMalformedClientFrames) {
  TestServer server;
  asio::io_context io;
  // A plain socket lets the test choose the first frame freely, without the order that GameClient
  // keeps.
  asio::ip::tcp::socket raw(io);
  raw.connect({asio::ip::address_v4::loopback(), server.tcpPort()});
  // A login before any hello.
  const Bytes login = EncodeFrame(LoginFrame{"z", "u", "", {}});
  asio::write(raw, asio::buffer(login));
  ASSERT_TRUE(server.WaitForRecord(Kind::Closed, kWait));
  const auto records = server.records();
  // This socket is the server's only connection, so its Closed record is the last one, and the
  // detail names the rule that was broken.
  EXPECT_EQ(records.back().detail, "protocol error: frame before the hello");
  EXPECT_TRUE(server.openSessions().empty());
}

}  // namespace
}  // namespace eng::net
