#pragma once
// The game-server connection of a real run: a "ServerManager" object kept across scene loads that
// holds the connection manager, its neighbours and the adapter the start state logs in through.
//
//   settings.host = {"local", "127.0.0.1", 9933, 9933, "Tarnwheel"};      // one custom host, or
//   settings.hostsBaseAddress = "https://127.0.0.1:8443/";                 // the hosts file there
//   LiveConnection::Spawn(settings);   // in the start scene, before the state machine starts
//
// With a hosts address the hosts file of the host type is downloaded at the first attempt and the
// cluster and hosts are chosen from it (its fatal popups are log lines until the screens exist);
// without one every attempt goes to the one host of the settings. The player is the one
// UserIDHelper's provider decides (on Linux the desktop provider: a GUID kept in the protected
// store), logging in with its id and its (empty) password; the identity may drop the connection,
// which then logs in again. The dictionary named by the login answer is loaded by the game
// dictionary service (its download uses the game's HTTP client). The account state of each login
// and reconnect, the pause and the returns to the garage go to the game director (GDManager, found
// when they happen; the hosts file's minimum build decides its out-of-date check). While the object lives the start
// state's connection is this one; its destruction puts the stand-in back. Main thread only.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "game/app/app_neighbours.h"
#include "game/online/connection/server_manager.h"

namespace game {

struct LiveConnectionSettings {
  /// The server every attempt goes to when there is no hosts address.
  ServerHostParams host;
  /// Folder of the hosts files (ending with "/"); empty: connect to `host` only.
  std::string hostsBaseAddress;
  /// Which hosts file of that folder.
  HostType hostType = HostType::DEV;
  /// Time-outs of each attempt, s.
  float connectTimeout = 15.0f;
  float loginTimeout = 5.0f;
  float loadDictionariesTimeout = 15.0f;
};

/// Parses "host:port" (one port for TCP and UDP) into `host`; false on anything else.
bool ParseServerAddress(const std::string& text, ServerHostParams& host);
/// Parses a host type's name ("DEV", "DEV_EU", "RC", "PROD"); false on anything else.
bool ParseHostType(std::string_view text, HostType& type);

class LiveConnection : public eng::Component {
 public:
  LiveConnection();
  ~LiveConnection() override;
  /// Makes the object, configures its manager and makes it the start state's connection.
  static LiveConnection* Spawn(const LiveConnectionSettings& settings);

  ServerManager* manager() const { return manager_; }

  void OnDestroy() override;

 private:
  struct Neighbours;
  class Adapter;
  ServerManager* manager_ = nullptr;
  std::unique_ptr<Neighbours> neighbours_;
  std::unique_ptr<Adapter> adapter_;
};

}  // namespace game
