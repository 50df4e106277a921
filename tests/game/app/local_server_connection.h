// The game's live connection to a local game server a test started on loopback.
#pragma once

#include "game/app/live_connection.h"
#include "server/game_server.h"

namespace game::test {

/// Host "local" at 127.0.0.1 on the server's TCP and UDP ports.
inline LiveConnectionSettings LocalServerConnection(const kvserver::GameServer& server) {
  LiveConnectionSettings live;
  live.host.id = "local";
  live.host.serverUrl = "127.0.0.1";
  live.host.tcpPort = server.tcpPort();
  live.host.udpPort = server.udpPort();
  return live;
}

}  // namespace game::test
