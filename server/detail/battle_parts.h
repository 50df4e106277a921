#pragma once
// The battle hall's own records of a battle and its players, shared by its two source files
// (battle_hall.cpp: queue, races and rewards; battle_rooms.cpp: custom rooms). Network thread only.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/battle_hall.h"
#include "server/payload_defaults.h"

namespace kvserver {

/// World states kept per battle for players who have not confirmed them (30 s at 10 ticks/s).
inline constexpr std::size_t kWorldHistoryTicks = 300;
/// World states in one batch during the race: the oldest unconfirmed ones first, so that a client
/// behind catches up a few ticks per tick; the batch stays well under the datagram cap.
inline constexpr std::int32_t kWorldBatchTicks = 8;

struct BattleHall::Player {
  int session = 0;  // 0: the bot
  std::int64_t accountId = 0;
  /// The session was lost during the race; the player may come back until `awayTicket` expires.
  bool away = false;
  std::uint64_t awayTicket = 0;
  std::int32_t playerNum = 0;
  std::shared_ptr<Protocol::PlayerInfoProxy> info;
  bool ready = false;
  bool left = false;
  std::optional<eng::net::Bytes> lastState;
  std::int32_t lastTick = -1;
  std::optional<Protocol::BattleResultProxy> result;
  /// The client's last tick without a gap ("c"); -1 until its first confirmation. A client that
  /// confirms is sent every tick after this one again with each world-state batch (a lost datagram
  /// costs it a tick); one that never confirms gets each tick once.
  std::int32_t confirmedTick = -1;
  bool confirms = false;
};

struct BattleHall::Battle {
  std::uint64_t id = 0;
  std::int32_t league = 0;
  std::int32_t trackId = 0;
  /// Length of a lap of the track along its racing line, m (0: not known); for tracks without a
  /// time-attack time to go by.
  double lapMeters = 0;
  std::vector<Player> players;
  bool started = false;
  bool finished = false;
  std::int32_t tick = 0;
  /// The world states of the last ticks sent (oldest first; `history.front()` is tick
  /// `historyFirstTick`), kept for the players who have not confirmed them yet; at most
  /// kWorldHistoryTicks.
  std::deque<std::shared_ptr<Protocol::WorldStateProxy>> history;
  std::int32_t historyFirstTick = 0;
  std::int32_t botDp = 0;
  int botCar = -1;  // the bot's car in the bot driver; -1: the scripted path
  /// A custom room (free roam): listed, joined and left while it runs; no bot, no time limit, no
  /// rewards; it ends when its last player leaves.
  bool room = false;
  game::BattleModeType mode = game::BattleModeType::LeagueDuel;
  /// A room made for the maker's private grind ride (mode Grind): never listed nor joined; its
  /// result pays the Grind reward.
  bool grind = false;
  std::int32_t roomId = 0;
  std::string name;
  std::string password;
  bool nonPublic = false;
  std::int32_t maxPlayers = 2;
  bool collisions = false;
  /// Players in the battle who have not left.
  int Present() const {
    return int(std::count_if(players.begin(), players.end(), [](const Player& p) { return p.session != 0 && !p.left; }));
  }
};

}  // namespace kvserver
