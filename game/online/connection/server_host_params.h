#pragma once
// The host records of the game-server connection: which hosts file to use, one host, and the
// connection settings made from a host.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/net/game_client.h"

namespace game {

/// Which hosts file to use.
enum class HostType : int { DEV = 0, DEV_EU = 1, RC = 2, PROD = 3 };

/// One game-server host; the members are also the hosts file's names.
struct ServerHostParams {
  /// Address used when a host of the hosts file gives none: the local game server.
  static constexpr std::string_view kDefaultServerUrl = "127.0.0.1";

  /// Host id; may be empty (then a failure on it is not counted towards "all hosts failed").
  std::string id;
  /// Host name or address, for TCP and UDP.
  std::string serverUrl{kDefaultServerUrl};
  std::uint16_t tcpPort = 9933;
  std::uint16_t udpPort = 9933;
  /// Zone the login names.
  std::string serverZone = "Tarnwheel";
  bool operator==(const ServerHostParams&) const = default;

  template <class V>
  static void Fields(V& v) {
    v("id", &ServerHostParams::id);
    v("serverUrl", &ServerHostParams::serverUrl);
    v("tcpPort", &ServerHostParams::tcpPort);
    v("udpPort", &ServerHostParams::udpPort);
    v("serverZone", &ServerHostParams::serverZone);
  }
};

/// Connection settings of a host: TCP and UDP on the same address.
inline eng::net::ConnectionSettings ServerConfigOf(const ServerHostParams& host) {
  eng::net::ConnectionSettings settings;
  settings.host = host.serverUrl;
  settings.tcpPort = host.tcpPort;
  settings.zone = host.serverZone;
  settings.udpHost = host.serverUrl;
  settings.udpPort = host.udpPort;
  return settings;
}

/// A user id as the logs show it: the first two and the last two characters, the rest starred;
/// ids of six characters or fewer are starred whole.
std::string MaskUserId(const std::string& userId);

}  // namespace game
