// The game's live connection to a local game server a test started on loopback.
#pragma once

#include "game/app/live_connection.h"
#include "server/game_server.h"

namespace game::test {

/// Host "local" at 127.0.0.1 on the server's TCP and UDP ports. The attempt's time-outs are an hour
/// of the run's clock: a case's frames run that clock many times faster than the wall clock, while
/// the server answers in wall time (a login on a loaded machine outlasted the 5 s of 300 frames).
inline LiveConnectionSettings LocalServerConnection(const kvserver::GameServer& server) {
  LiveConnectionSettings live;
  live.host.id = "local";
  live.host.serverUrl = "127.0.0.1";
  live.host.tcpPort = server.tcpPort();
  live.host.udpPort = server.udpPort();
  live.connectTimeout = 3600.0f;
  live.loginTimeout = 3600.0f;
  live.loadDictionariesTimeout = 3600.0f;
  return live;
}

}  // namespace game::test
