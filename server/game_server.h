#pragma once
// The local game server: TCP and UDP on 127.0.0.1 in the wire form of engine/net, logins by user
// id, the account rules (game_rules.h) and battles (battle_hall.h) on accounts kept in SQLite, and
// the hosts file and the game dictionary over the local web server.
//
//   ServerSettings s;  s.dataDir = dir;  s.tcpPort = 0;  s.udpPort = 0;
//   GameServer server(s, clock);          // clock: the rules' clock (ms epoch); default the system's
//   std::string error;
//   if (!server.Start(&error)) ...;
//   client.Connect(server.connectionSettings());
//   server.SetFault("buy_car_request", {.drop = true});
//   server.Stop();
//
// Threading: the network, the rules and the battles run on the server's one network thread
// ("kv-net"), so an account is never touched by two requests at once and answers leave in the
// order their requests came (unless a fault delays one). Commits go to a commit thread of their
// own ("kv-commit", grouped: commit_queue.h); a session waits for its commit before its next frame
// is read. Every public member may be called from any thread; the actions post to the network
// thread and wait for it.
//
// An answered change is never lost: a request that changes the account is committed to the file
// before its answer is written to the socket; a commit that fails puts the account back as stored
// and answers with a refusal.
//
// Fault controls (for tests): per command, drop the answer (the request is applied, the answer is
// lost) or delay it; stop answering every request; lose every datagram both ways; kick, ban or
// force a reconnect of a logged-in user.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/net/game_client.h"
#include "engine/net/typed_object.h"
#include "server/server_clock.h"
#include "server/server_settings.h"

namespace kvserver {

struct CommandFault {
  /// Apply the request but never send its answer.
  bool drop = false;
  /// Send the answer this long after it was made.
  std::chrono::milliseconds delay{0};
};

struct ServerStats {
  std::uint64_t requests = 0;   ///< extension requests received from logged-in sessions
  std::map<std::string, std::uint64_t> requestsByCommand;  ///< the same, per command (past 256 names: "(other)")
  std::uint64_t answers = 0;    ///< answers written (events not counted)
  std::uint64_t commits = 0;    ///< account commits
  std::uint64_t logins = 0;
  std::uint64_t sessionsOpen = 0;
  /// Session records still in memory (open or waiting for a handler to let go of them).
  std::uint64_t sessionRecords = 0;
  /// Bytes held for all sessions: frames being read and answers queued.
  std::uint64_t heldBytes = 0;
};

class GameServer {
 public:
  explicit GameServer(ServerSettings settings, std::shared_ptr<const ServerClock> clock = nullptr);
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  /// Reads the dictionary, opens the account file, binds the ports and starts serving. False with
  /// the reason on failure (nothing is left running then).
  bool Start(std::string* error = nullptr);
  /// Closes every session and stops; idempotent.
  void Stop();

  std::uint16_t tcpPort() const;
  std::uint16_t udpPort() const;
  /// Settings that reach this server, zone included.
  eng::net::ConnectionSettings connectionSettings() const;
  /// The dictionary address sent at login ("" without the web server).
  std::string dictionaryUrl() const;
  /// Address of the hosts file of the development host type ("" without the web server).
  std::string hostsUrl() const;
  /// PEM file of the authority of the web server's certificate ("" without the web server).
  std::filesystem::path caCertificateFile() const;

  // ---- fault controls ----
  void SetFault(const std::string& command, CommandFault fault);
  void ClearFaults();
  /// False: every request is received and then ignored (no rule runs, nothing is answered).
  void SetAnswering(bool answering);
  /// True: every datagram is dropped, in and out.
  void SetUdpLost(bool lost);
  /// Ends the user's session with "kick"; false when the user is not logged in.
  bool Kick(const std::string& login);
  /// Marks the account banned (later logins are refused) and ends its session with "ban".
  bool Ban(const std::string& login);
  bool Unban(const std::string& login);
  /// Sends "force_reconnect_event" to the user.
  bool ForceReconnect(const std::string& login, bool immediate, bool toAnotherServer);
  /// Sends any event to the user (message, membership change, force garage ...).
  bool Push(const std::string& login, const std::string& command, const eng::net::TypedObject& params);

  ServerStats stats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kvserver
