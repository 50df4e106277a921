#pragma once
// Battles: the matchmaking queue, the battle from "battle_start_event" to "battle_reward_event",
// and the bot that fills a battle when no second player queues within the bot wait.
//
//   enter_queue_request  -> enter_queue_response; a second queued player of the same league, or a
//                           bot after ServerSettings::botWaitMs, makes a battle: "battle_start_event"
//                           (league, LeagueDuel, ticks per second, a track of the league, players)
//   ready_to_battle_request -> ready_to_battle_response; when every player is ready: "race_start_event"
//                           and the world ticks start: "d" every tick, over UDP when the session has
//                           opened it and switched it on, else over TCP
//   "a" car states       -> "b" with the last tick received; the newest state is relayed to the others
//   battle_result_request -> battle_result_response; when every player has reported (or conceded,
//                           left, or the league's maxRaceDurationSec passed): an empty "d" closes the
//                           history and each player gets "battle_reward_event", whose pendingAdReward
//                           (the LeagueDuel mode's adBonusSoft/Hard) "multiplayer_ad_bonus_request"
//                           may take once
//
// A battle whose player leaves before the race starts is called off: every other player gets
// "force_garage_event". A player whose session is lost during the race stays in it for
// ServerSettings::reconnectGraceMs: when the same account logs in again and its
// "client_initialized_request" asks to go on, the answer is canContinueBattle true and the race's
// ticks go to the new session; otherwise (asked not to, or the grace passed) the player has left.
//
// Custom rooms (free roam): "create_custom_battle_request" (an owned car, a track of the dictionary,
// 1..8 players, name and password of at most 32 printable bytes) makes a room and sends the maker
// "battle_start_event" (Freeride) as a battle of one; "l_cb_rq" lists the public rooms with players,
// ten a page, by mode, free places, password and name part; "join_custom_battle_request" (the room's
// id, its password, an owned car, a free place) adds the player: "battle_start_event" with everyone
// to it, "player_joined_event" to the others; a room already racing starts the newcomer at its
// "ready_to_battle_request". A result, a concession or the end of the session leaves the room
// ("player_left_event"); the last player closes it. Rooms have no bot, no time limit, no rewards;
// making or joining one counts for JoinFreeRoamTimes quests. A room asked for with gameMode Grind
// is the maker's private grind ride ("battle_start_event" with Grind; never listed nor joined):
// its "battle_result_request" pays the Grind mode's reward for the points ("battle_reward_event"),
// lets "grind_ad_bonus_request" pay the Grind mode's video bonus once, and ends it. The bot drives its car with the game's vehicle physics (bot_driver.h: a circle of 40 m on a flat
// ground, not the battle's track, which the server does not have); when its tuning record cannot be
// built it falls back to a scripted circle. Its drift points come from the seeded generator (the
// server does not score drifts). Runs on the server's network thread only.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "engine/net/typed_object.h"
#include "game/content/db.h"
#include "server/account.h"
#include "server/bot_driver.h"
#include "server/server_settings.h"

namespace kvserver {

class BattleHall {
 public:
  struct Hooks {
    /// Sends a command to a session (over UDP when `preferUdp` and the session can).
    std::function<void(int session, const std::string& command, const eng::net::TypedObject& params, bool preferUdp)> send;
    /// Runs `fn` on the network thread after `delay`.
    std::function<void(std::chrono::milliseconds delay, std::function<void()> fn)> after;
    /// The logged-in account of a session; null when the session is gone.
    std::function<Account*(int session)> account;
    /// Commits an account; false when the store failed.
    std::function<bool(Account&)> commit;
    std::function<std::int64_t()> nowMs;
  };

  BattleHall(const game::DB& db, const ServerSettings& settings, Hooks hooks);
  ~BattleHall();

  /// Whether the hall handles `command`.
  static bool Handles(std::string_view command);
  /// Handles one battle command of a logged-in session; the answer, when the command has one.
  std::optional<eng::net::TypedObject> Handle(int session, std::string_view command, const eng::net::TypedObject& request);
  /// The session ended: out of the queue, and its car stops in its battle.
  void SessionClosed(int session);
  /// Battles running (for tests and the log).
  std::size_t battleCount() const { return battles_.size(); }

  /// The 57-byte car state of the bot at `seconds` into the race.
  static eng::net::Bytes BotCarState(double seconds, std::int32_t driftPoints);

 private:
  struct Player;
  struct Battle;

  void Match(std::vector<int> sessions, bool withBot);
  void Tick(std::uint64_t battleId);
  /// The "d" batch for `p`: the kept ticks it has not confirmed, at most `maxTicks` (this tick alone
  /// for a player who does not confirm), and with `closing` the empty world state that closes the
  /// history.
  eng::net::TypedObject WorldBatch(const Battle& b, const Player& p, std::int32_t maxTicks, bool closing) const;
  /// Drops the kept world states that no player needs any more.
  void TrimHistory(Battle& b);
  void Finish(std::uint64_t battleId);
  /// The bot's drift points so far.
  std::int32_t BotPoints(const Battle& b) const;
  Battle* BattleOf(int session, Player** player = nullptr);
  /// "client_initialized_request": a player whose session was lost during the race takes its place
  /// again on this session when the client asks to go on; otherwise the player leaves that race.
  Protocol::CanContinueBattleProxy Continue(int session, const eng::net::TypedObject& request);
  /// Every player has a result or has left: the battle ends (on the next turn of the thread).
  void EndIfDone(Battle& b);
  // Custom rooms (battle_rooms.cpp).
  eng::net::TypedObject CreateRoom(int session, const eng::net::TypedObject& request);
  eng::net::TypedObject JoinRoom(int session, const eng::net::TypedObject& request);
  eng::net::TypedObject ListRooms(const eng::net::TypedObject& request);
  /// The result of a grind ride: the Grind mode's softRewardPer1000Dp for the points (a result
  /// the car cannot have driven in the ride's time counts as none; members get the ride reward
  /// percent on it), the closing world state and "battle_reward_event". The refusal, if any.
  std::string GrindResult(Battle& b, Player& me, const eng::net::TypedObject& request);
  /// The player leaves its room ("player_left_event" to the others); the last one closes it.
  void LeaveRoom(Battle& b, Player& me);
  /// JoinFreeRoamTimes quests + 1 for the session's account ("qdelta_evt").
  void CountFreeRoam(int session);
  /// The participant record of a player with the account's car `carId` (none when not owned).
  std::shared_ptr<Protocol::PlayerInfoProxy> InfoOf(const Account& a, std::int32_t carId, std::int32_t num) const;
  /// "battle_start_event" to `me` with every player present.
  void SendBattleStart(const Battle& b, const Player& me);
  /// Moves the account's quests by the player's race result; the statuses that changed.
  Protocol::ProxyList<Protocol::QuestStatusProxy> BattleQuests(Account& a, const Player& p, std::int32_t trackId,
                                                               bool won, std::int32_t cups);

  const game::DB& db_;
  const ServerSettings& settings_;
  Hooks hooks_;
  std::mt19937_64 rng_;
  /// Queued sessions in arrival order, with the time they queued (ms, steady).
  std::vector<std::pair<int, std::uint64_t>> queue_;
  std::uint64_t nextQueueTicket_ = 1;
  /// The car each session queued with.
  std::map<int, std::int32_t> queuedCar_;
  std::map<std::uint64_t, std::unique_ptr<Battle>> battles_;
  std::uint64_t nextBattleId_ = 1;
  /// Length of a lap of the track along its racing line, m, for a track without a time-attack time;
  /// 0 when it has one or it cannot be measured. Measured once per scene and configuration in the
  /// bots' world (which is made on that track when no bot drives another one).
  double LapMetersOf(std::int32_t trackId);

  /// The bots' physics world, made with the first bot.
  std::unique_ptr<BotDriver> botDriver_;
  /// Measured lap lengths, m, by track scene and configuration (0: cannot be measured).
  std::map<std::pair<std::string, std::string>, double> lapMeters_;
  std::chrono::steady_clock::time_point botDriverStart_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kvserver
