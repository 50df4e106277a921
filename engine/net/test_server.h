#pragma once
// A scriptable game server on the loopback interface, speaking the same wire form as GameClient;
// for tests, and as the base of a local server.
//
//   TestServer server;                                     // 127.0.0.1, ephemeral TCP and UDP ports
//   server.SetReply("p", ScriptedReply::Echo());           // answer pings with their own body
//   server.SetReply("user_state_request", ScriptedReply::Canned(state, 50ms));
//   GameClient client;
//   client.Connect(server.settings("Tarnwheel"));
//   ...
//   auto session = server.WaitForLogin(2s);
//   server.DisconnectSession(*session, "kick");
//
// The server runs on its own thread. Every public member may be called from any thread; the login
// rule runs on the server's thread. Every wait takes a time-out and never blocks longer.
//
// UDP: datagrams carry the session token of a login. The drop rate throws away that share of the
// datagrams that arrive (init and requests alike), drawn from a seeded generator so that a given
// order of datagrams is dropped the same way on every run.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/datagram.h"
#include "engine/net/frame.h"
#include "engine/net/game_client.h"
#include "engine/net/typed_object.h"

namespace eng::net {

/// How the server answers one extension command.
struct ScriptedReply {
  enum class Mode { None, Canned, Echo };
  Mode mode = Mode::None;
  /// The canned answer (Canned only).
  TypedObject params;
  /// Command of the answer; empty: the request's own command.
  std::string command;
  /// Time between the request's arrival and the answer.
  std::chrono::milliseconds delay{0};

  static ScriptedReply None() { return {}; }
  static ScriptedReply Canned(TypedObject params, std::chrono::milliseconds delay = {}, std::string command = {});
  static ScriptedReply Echo(std::chrono::milliseconds delay = {});
};

/// A login as the login rule sees it.
struct LoginAttempt {
  int session = 0;
  std::string zone;
  std::string userName;
  std::string password;
  TypedObject params;
};

/// The login rule's answer.
struct LoginDecision {
  enum class Kind { Accept, Refuse, Ignore };
  Kind kind = Kind::Accept;
  /// Accept: the login data; `withoutUser` sends an answer that carries no user.
  TypedObject data;
  bool withoutUser = false;
  /// Refuse: the error.
  std::int32_t errorCode = 0;
  std::string errorMessage;

  static LoginDecision Accept(TypedObject data = {});
  static LoginDecision Refuse(std::int32_t code, std::string message);
  /// No answer at all (the client's own login time-out decides).
  static LoginDecision Ignore();
};

enum class Transport { Tcp, Udp };

/// One thing the server received or noticed, in arrival order.
struct ServerRecord {
  enum class Kind {
    Connected,      // a TCP connection was accepted
    Hello,          // the client's hello
    Login,          // a login (the password is not kept)
    Extension,      // an extension request
    UdpInit,        // a UDP init datagram
    Closed,         // the session ended (`detail`: "peer closed", "server closed", "protocol error: ...")
    BadDatagram,    // a datagram that did not decode or carried no known token
  };
  Kind kind = Kind::Connected;
  int session = 0;
  Transport transport = Transport::Tcp;
  /// Extension: the command; Login: the user name.
  std::string command;
  /// Extension: the request; Login: the login parameters.
  TypedObject params;
  /// Login: the zone; Closed and BadDatagram: what happened.
  std::string detail;
  /// UDP records: the drop rate threw the datagram away.
  bool dropped = false;
};

struct TestServerOptions {
  FrameLimits frameLimits;
  DatagramLimits datagramLimits;
  /// Share of arriving datagrams thrown away, 0 to 1.
  double udpDropRate = 0.0;
  std::uint64_t seed = 1;
  /// Answer of commands without a script, over TCP and over UDP.
  ScriptedReply defaultTcpReply = ScriptedReply::None();
  ScriptedReply defaultUdpReply = ScriptedReply::Echo();
  /// False: accept connections but never welcome them (the client's connect time-out runs out).
  bool welcome = true;
};

class TestServer {
 public:
  explicit TestServer(TestServerOptions options = {});
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  std::uint16_t tcpPort() const;
  std::uint16_t udpPort() const;
  /// Connection settings that reach this server.
  ConnectionSettings settings(std::string zone = "test") const;

  // ---- script ----
  /// Decides every login; default: accept with empty data.
  void SetLoginRule(std::function<LoginDecision(const LoginAttempt&)> rule);
  /// The answer to `command`, over either transport (replaces the defaults for it).
  void SetReply(const std::string& command, ScriptedReply reply);
  void SetUdpDropRate(double rate);
  void SetWelcome(bool welcome);

  // ---- actions on a session ----
  /// Sends an extension event to the session after `delay` (over UDP when asked and the session has
  /// opened its UDP path).
  void Push(int session, std::string command, TypedObject params, std::chrono::milliseconds delay = {},
            Transport transport = Transport::Tcp);
  /// Tells the session why and closes it ("kick", "ban", "idle", ...).
  void DisconnectSession(int session, std::string reason);
  /// Closes the session's socket at once, without a word (reset).
  void CloseAbruptly(int session);
  /// Writes raw bytes to the session's TCP stream.
  void SendRaw(int session, Bytes bytes);

  // ---- record ----
  std::vector<ServerRecord> records() const;
  /// Waits until `predicate` holds for the records, at most `timeout`; false on time-out.
  bool WaitFor(const std::function<bool(const std::vector<ServerRecord>&)>& predicate,
               std::chrono::milliseconds timeout) const;
  /// Waits for a record of `kind` (optionally of one session or command); false on time-out.
  bool WaitForRecord(ServerRecord::Kind kind, std::chrono::milliseconds timeout, int session = 0,
                     const std::string& command = {}) const;
  /// The session of the newest login attempt, once one has come; none on time-out.
  std::optional<int> WaitForLogin(std::chrono::milliseconds timeout) const;
  /// Sessions whose connection is open.
  std::vector<int> openSessions() const;
  /// Records of `kind`.
  std::size_t Count(ServerRecord::Kind kind, const std::string& command = {}) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng::net
