#include "server/battle_hall.h"


#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "game/content/common_settings.h"
#include "server/payload_defaults.h"
#include "server/detail/battle_parts.h"
#include "server/offers.h"
#include "server/quest_book.h"
#include "server/result_checks.h"
#include "server/seasons.h"
#include "server/server_log.h"

namespace kvserver {

namespace {
using TO = eng::net::TypedObject;
// The commands that Handles claims. A command added to Handle needs its name here as well.
constexpr std::string_view kCommands[] = {"enter_queue_request", "leave_queue_request", "ready_to_battle_request",
                                          "a", "c", "battle_result_request", "battle_concede_request",
                                          "tut_battle_res_req", "create_custom_battle_request",
                                          "join_custom_battle_request", "l_cb_rq", "client_initialized_request"};

// Writes the float's four bytes lowest first, whatever the machine's own order: 0.5f is 0x3F000000
// and becomes 00 00 00 3F. The buffer must already reach at + 4 bytes.
void PutFloat(eng::net::Bytes& b, std::size_t at, float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, 4);
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(u >> (8 * i));
}
}  // namespace

BattleHall::BattleHall(const game::DB& db, const ServerSettings& settings, Hooks hooks)
    : db_(db), settings_(settings), hooks_(std::move(hooks)), rng_(settings.seed ^ 0xb0bull) {}

// Delayed callbacks share this flag and look at it before they touch the object, so those still
// waiting do nothing from here on.
BattleHall::~BattleHall() { *alive_ = false; }

bool BattleHall::Handles(std::string_view command) {
  return std::find(std::begin(kCommands), std::end(kCommands), command) != std::end(kCommands);
}

// Builds the state of a bot that has no physics car: a steady circle of radius 40 at speed 15, or
// 0.375 radians a second and about 16.8 seconds a lap. At second 0 it is at (40, 0.5, 0) and moves
// along +z.
eng::net::Bytes BattleHall::BotCarState(double seconds, std::int32_t driftPoints) {
  constexpr double kRadius = 40.0, kSpeed = 15.0;
  double angle = seconds * kSpeed / kRadius;
  eng::net::Bytes b(Protocol::CarStateArraySize, 0);
  PutFloat(b, 0, float(kRadius * std::cos(angle)));
  PutFloat(b, 4, 0.5f);
  PutFloat(b, 8, float(kRadius * std::sin(angle)));
  // Heading along the circle: a turn about the up axis.
  double yaw = -angle;
  // A quaternion in the order x, y, z, w. The angle is negative so that the heading agrees with
  // the velocity written below, (-sin, 0, cos) times the speed.
  PutFloat(b, 12, 0.0f);
  PutFloat(b, 16, float(std::sin(yaw / 2)));
  PutFloat(b, 20, 0.0f);
  PutFloat(b, 24, float(std::cos(yaw / 2)));
  PutFloat(b, 28, float(-kSpeed * std::sin(angle)));
  PutFloat(b, 32, 0.0f);
  PutFloat(b, 36, float(kSpeed * std::cos(angle)));
  // One turn covers 2π × 0.33, about 2.07, so a speed of 15 makes some 7.23 turns a second or 434
  // a minute.
  float rpm = float(kSpeed / (2 * std::numbers::pi * 0.33) * 60.0);
  PutFloat(b, 40, rpm);
  PutFloat(b, 44, rpm);
  PutFloat(b, 48, 0.1f);
  b[52] = 3;
  // The points follow the single byte at 52 without padding, lowest byte first, in bytes 53 to 56.
  std::uint32_t dp = std::uint32_t(driftPoints);
  for (int i = 0; i < 4; ++i) b[53 + i] = std::uint8_t(dp >> (8 * i));
  return b;
}

std::int32_t BattleHall::BotPoints(const Battle& b) const {
  // The bot's drawn total is reached after two minutes of racing, in even steps.
  const double seconds = double(b.tick) / std::max(1, settings_.ticksPerSec);
  // With botDp 30000 and 20 ticks a second, tick 1200 is second 60 and gives 15000; from second
  // 120 on the total stays at 30000.
  return std::int32_t(b.botDp * std::min(1.0, seconds / 120.0));
}

// Finds the unfinished battle in which this session still takes part. The player pointer is set
// only on a hit and points into the battle's own list, so it ends with the battle. Bots have
// session 0, which a real session must therefore not use.
BattleHall::Battle* BattleHall::BattleOf(int session, Player** player) {
  for (auto& [id, b] : battles_)
    for (auto& p : b->players)
      if (p.session == session && !p.left && !b->finished) {
        if (player) *player = &p;
        return b.get();
      }
  return nullptr;
}

// Returns the answer to a command, or no value for those that get none, such as "c" and a
// concession.
std::optional<TO> BattleHall::Handle(int session, std::string_view command, const TO& request) {
  if (command == "enter_queue_request") {
    Protocol::EnterQueueResultProxy out;
    Account* a = hooks_.account(session);
    // A request that cannot be read leaves this empty; ownsCar then stays false and the player is
    // refused like one without the car.
    std::optional<Protocol::EnterQueueProxy> req;
    try {
      req.emplace(request);
    } catch (const Protocol::PayloadError&) {
    }
    bool ownsCar = false;
    if (a && req)
      for (const auto& c : a->state.cars) ownsCar = ownsCar || c->dictId == req->carDictId;
    bool queued = std::any_of(queue_.begin(), queue_.end(), [&](const auto& q) { return q.first == session; });
    if (!ownsCar || queued || BattleOf(session)) return WritePayload(out);
    // No new battles in the last minutes of a season.
    if (const auto* common = db_.GetCommonSettings()) {
      const std::int64_t now = hooks_.nowMs();
      // The setting is widened to 64 bits before it becomes milliseconds. With a setting of 300,
      // queueing stops once fewer than 300,000 ms of the season are left.
      if (SeasonAt(db_, settings_.seasonStartMs, now).endMs - now < std::int64_t(common->stopMatchMakingSecondsBeforeSeasonEnd) * 1000)
        return WritePayload(out);
    }
    // Match runs later and takes the chosen car from here.
    queuedCar_[session] = req->carDictId;
    out.success = true;
    // Names this one stay in the queue, so that a timer from an earlier stay can be told apart.
    std::uint64_t ticket = nextQueueTicket_++;
    // A second player of the same league makes a battle at once.
    auto other = std::find_if(queue_.begin(), queue_.end(), [&](const auto& q) {
      // A waiting session that no longer has an account is passed over.
      Account* b = hooks_.account(q.first);
      return b && b->state.league == a->state.league;
    });
    if (other != queue_.end()) {
      // Copied first, because the erase makes the iterator invalid.
      int first = other->first;
      queue_.erase(other);
      // Making the match through hooks_.after lets this answer be returned before Match sends its
      // start messages.
      hooks_.after(std::chrono::milliseconds(0), [this, alive = alive_, first, session] {
        if (*alive) Match({first, session}, false);
      });
    } else {
      queue_.emplace_back(session, ticket);
      // After botWaitMs the player gets a bot, if this same stay still lasts. A player who queued
      // with ticket 7, left and queued again with ticket 8 is not found by the first timer, which
      // looks for the pair with 7.
      hooks_.after(std::chrono::milliseconds(settings_.botWaitMs), [this, alive = alive_, session, ticket] {
        if (!*alive) return;
        auto it = std::find(queue_.begin(), queue_.end(), std::make_pair(session, ticket));
        if (it == queue_.end()) return;
        queue_.erase(it);
        Match({session}, true);
      });
    }
    return WritePayload(out);
  }
  if (command == "leave_queue_request") {
    Protocol::SuccessProxy out;
    // The size before and after tells whether anything was removed; a player who has been matched
    // is no longer in the queue and gets the error.
    auto before = queue_.size();
    std::erase_if(queue_, [&](const auto& q) { return q.first == session; });
    out.success = queue_.size() != before;
    if (!out.success) out.error = "not in the queue";
    return WritePayload(out);
  }
  if (command == "ready_to_battle_request") {
    Player* me = nullptr;
    Battle* b = BattleOf(session, &me);
    if (b && b->room && b->started && !me->ready) {
      me->ready = true;  // a room already racing: this player starts at once
      hooks_.send(session, "race_start_event", TO{}, false);
    } else if (b && !me->ready) {
      me->ready = true;
      // Bots and players who have left do not hold up the start.
      bool all = std::all_of(b->players.begin(), b->players.end(), [](const Player& p) { return p.session == 0 || p.ready || p.left; });
      if (all && !b->started) {
        // Set at once and not in the callback, so that a race is started a single time. Tick
        // schedules itself, and a second start would run two chains of ticks for one battle.
        b->started = true;
        std::uint64_t id = b->id;
        hooks_.after(std::chrono::milliseconds(0), [this, alive = alive_, id] {
          if (!*alive) return;
          // The battle may have been called off between the request and this callback.
          auto it = battles_.find(id);
          if (it == battles_.end()) return;
          for (const auto& p : it->second->players)
            if (p.session != 0 && !p.left) hooks_.send(p.session, "race_start_event", TO{}, false);
          Tick(id);
        });
        const auto* league = db_.GetLeagueById(b->league);
        // The longest race: a league limit of 180 seconds makes Finish run after 195, and without
        // a limit it is 315. Rooms get no such timer. When the race has ended earlier, Finish
        // finds no battle and returns.
        int limitS = league && league->maxRaceDurationSec > 0 ? league->maxRaceDurationSec : 300;
        if (!b->room)
          hooks_.after(std::chrono::seconds(limitS + 15), [this, alive = alive_, id] {
            if (*alive) Finish(id);
          });
      }
    }
    return WritePayload(Protocol::CurrentBattleStateProxy{});
  }
  if (command == "a") {
    Player* me = nullptr;
    Battle* b = BattleOf(session, &me);
    // Stays -1 in the answer when the session is in no battle.
    std::int32_t last = -1;
    try {
      Protocol::CarStateArrayProxy states(request);
      if (b) {
        // Only states newer than the last one taken count, so repeated or late ticks do not move
        // the car back. With lastTick 10, a batch of 9 to 12 leaves the state of tick 12, and 12
        // is the answer.
        for (const auto& s : states.a)
          if (s->t > me->lastTick) {
            me->lastTick = s->t;
            me->lastState = eng::net::Bytes(s->d->begin(), s->d->begin() + Protocol::CarStateArraySize);
          }
        last = me->lastTick;
      }
    } catch (const Protocol::PayloadError&) {
      return std::nullopt;  // a bad batch is dropped, like a bad datagram
    }
    return WritePayload(Protocol::IdProxy(last));
  }
  if (command == "c") {
    Player* me = nullptr;
    Battle* b = BattleOf(session, &me);
    if (!b) return std::nullopt;
    try {
      // Confirmations are cumulative and may arrive out of order: the highest one counts, and none
      // beyond the last tick sent.
      const std::int32_t id = std::clamp(Protocol::IdProxy(request).id, -1, b->tick - 1);
      // From the first confirmation on, WorldBatch sends this player all its unconfirmed ticks and
      // not just the newest. Before the first tick the clamp's range is -1 to -1, so a
      // confirmation then confirms nothing.
      me->confirms = true;
      me->confirmedTick = std::max(me->confirmedTick, id);
      TrimHistory(*b);
    } catch (const Protocol::PayloadError&) {
    }
    return std::nullopt;
  }
  if (command == "battle_result_request" || command == "battle_concede_request") {
    std::string refusal;
    Player* me = nullptr;
    Battle* b = BattleOf(session, &me);
    if (b && b->room && b->grind && command == "battle_result_request") {
      // A grind ride's result pays its points and offers its video bonus once.
      if (Account* a = hooks_.account(session)) {
        // A missing game mode entry gives a bonus of zero.
        const auto* grind = db_.GetDictionaryGameModeMetaByType(game::BattleModeType::Grind);
        a->grindAdBonus = AdBonusTicket{grind ? grind->adBonusSoft : 0, grind ? grind->adBonusHard : 0};
      }
      // The result is handled while the player is still in the room; neither b nor me is used
      // after LeaveRoom.
      refusal = GrindResult(*b, *me, request);
      LeaveRoom(*b, *me);
    } else if (b && b->room) {
      LeaveRoom(*b, *me);  // free roam has no results: the player leaves the room
    } else if (b && !me->result) {
      if (command == "battle_result_request") {
        try {
          me->result.emplace(request);
        } catch (const Protocol::PayloadError&) {
          // An unreadable result becomes a blank one, so the player still counts as done and the
          // race can end.
          me->result.emplace();
        }
        // A result that cannot have been driven in the time the race has run counts as no points.
        const double raceSeconds = double(b->tick) / std::max(1, settings_.ticksPerSec);
        // The check uses the car and level recorded when the battle was made and the time counted
        // in server ticks, not what the client says of them.
        const auto& car = me->info && me->info->car ? me->info->car : nullptr;
        refusal = ImplausibleResult(db_, *me->result, car ? car->dictId : 0, car ? car->level : 1, b->trackId, raceSeconds,
                                    RaceCheckLimits{.slackS = settings_.resultSlackS}, b->lapMeters);
        if (!refusal.empty()) {
          Log(LogLevel::Warn, "result_refused", {{"battle", std::to_string(b->id)}, {"player", std::to_string(me->playerNum)},
                                                 {"account", std::to_string(me->accountId)}, {"dp", std::to_string(me->result->dp)},
                                                 {"race_s", std::to_string(raceSeconds)}, {"why", refusal}});
          // The blank result replaces the refused one, so the rest of the race goes on as usual.
          me->result.emplace();
        }
      } else {
        // Conceding both ends the wait for this player and marks it as left, and Finish passes
        // over players who left.
        me->result.emplace();
        me->left = true;
      }
      bool all = std::all_of(b->players.begin(), b->players.end(),
                             [](const Player& p) { return p.session == 0 || p.result || p.left; });
      if (all) {
        std::uint64_t id = b->id;
        // Finish erases the battle, so it is put off and finds the battle again by its id.
        hooks_.after(std::chrono::milliseconds(0), [this, alive = alive_, id] {
          if (*alive) Finish(id);
        });
      }
    }
    if (command == "battle_concede_request") return std::nullopt;
    TO answer;
    if (!refusal.empty()) answer.PutString("error", refusal);  // the client reads nothing of it; for the record
    return answer;
  }
  if (command == "tut_battle_res_req") {
    Protocol::SuccessProxy out;
    Account* a = hooks_.account(session);
    if (a && !a->tutorialDone) {
      // The flag is set for the commit and taken back when that fails, so the account in memory
      // agrees with the stored one and the client may try again.
      a->tutorialDone = true;
      out.success = hooks_.commit(*a);
      if (!out.success) a->tutorialDone = false;
    } else {
      out.error = "tutorial already done";
    }
    return WritePayload(out);
  }
  if (command == "client_initialized_request") return WritePayload(Continue(session, request));
  if (command == "create_custom_battle_request") return CreateRoom(session, request);
  if (command == "join_custom_battle_request") return JoinRoom(session, request);
  if (command == "l_cb_rq") return ListRooms(request);
  return std::nullopt;
}

// Gives the lap length of a track, measured once for each pair of scene and configuration. It
// returns 0 when the track is unknown, has a goldTATime, names no scene or cannot be measured now.
double BattleHall::LapMetersOf(std::int32_t trackId) {
  const auto* track = db_.GetTrackById(trackId);
  if (!track || track->goldTATime > 0 || track->sceneName.empty()) return 0;
  const auto key = std::make_pair(track->sceneName, track->configPrefabName);
  if (auto it = lapMeters_.find(key); it != lapMeters_.end()) return it->second;
  // The driver is replaced only when it has another scene loaded and no bot car is using it.
  if (!botDriver_ || (botDriver_->trackScene() != track->sceneName && botDriver_->carCount() == 0)) {
    botDriver_.reset();  // one driver at a time: its world is the engine's current world
    botDriver_ = std::make_unique<BotDriver>(track->sceneName, track->configPrefabName);
    // The bots' clock starts again with each new driver, because Tick gives it the time since this
    // moment.
    botDriverStart_ = std::chrono::steady_clock::now();
  }
  // This 0 is not put in lapMeters_, so a later battle on the track tries again.
  if (botDriver_->trackScene() != track->sceneName) return 0;  // bots drive another track: measured later
  const double meters = botDriver_->LapMeters(track->configPrefabName);
  lapMeters_[key] = meters;
  Log(LogLevel::Info, "track_measured", {{"track", std::to_string(trackId)}, {"lap_m", std::to_string(std::int64_t(meters))}});
  return meters;
}

// Builds the battle outside battles_, sends the start messages and stores it at the end. The race
// itself does not run yet; it begins when the players report ready.
void BattleHall::Match(std::vector<int> sessions, bool withBot) {
  auto battle = std::make_unique<Battle>();
  battle->id = nextBattleId_++;
  Account* first = hooks_.account(sessions.front());
  // Each other session then gets a battle of its own against a bot: {5, 9} with 5 gone becomes
  // Match({9}, true).
  if (!first) {
    // The first player is gone; put the others back through a fresh bot wait.
    for (std::size_t i = 1; i < sessions.size(); ++i) Match({sessions[i]}, true);
    return;
  }
  battle->league = first->state.league;
  const auto* league = db_.GetLeagueById(battle->league);
  if (league && !league->tracks.empty()) {
    // The bounds are inclusive, hence size - 1; the check for an empty list above keeps that from
    // wrapping round.
    std::uniform_int_distribution<std::size_t> pick(0, league->tracks.size() - 1);
    battle->trackId = league->tracks[pick(rng_)];
  }
  battle->lapMeters = LapMetersOf(battle->trackId);
  std::int32_t num = 0;
  for (int s : sessions) {
    Account* a = hooks_.account(s);
    if (!a) continue;
    Player p;
    p.session = s;
    p.accountId = a->id;
    // Counted only for players really added, so playerNum equals the position in the list. Finish
    // uses it as an index into its results.
    p.playerNum = num++;
    p.info = InfoOf(*a, queuedCar_[s], p.playerNum);
    battle->players.push_back(std::move(p));
  }
  // Also true when two players were matched but the second one's account has gone since.
  if (withBot || battle->players.size() < 2) {
    Player bot;
    bot.playerNum = num++;
    bot.info = Complete<Protocol::PlayerInfoProxy>();
    bot.info->playerNum = bot.playerNum;
    bot.info->info->league = battle->league;
    bot.info->info->iconDictId = first->state.iconDictId;
    bot.info->info->name = "Bot";
    // Writing the car out and reading it back gives the bot a copy of its own, so clearing
    // playerId does not change the player's car.
    bot.info->car = std::make_shared<Protocol::CarProxy>(game::payload_io::Write(*battle->players.front().info->car));
    bot.info->car->playerId = 0;
    bot.ready = true;
    battle->players.push_back(std::move(bot));
    std::uniform_int_distribution<std::int32_t> dp(15000, 60000);
    battle->botDp = dp(rng_);
    const auto* vehicle = db_.GetVehicleById(battle->players.front().info->car->dictId);
    // Without a settings name no physics car is added, and Tick falls back to BotCarState.
    if (vehicle && !vehicle->vehicleSettingsName.empty()) {
      // The bot drives the battle's track. The driver's world holds one track at a time: a battle on
      // another track gets a new driver once no bot is driving the old one (until then it shares it).
      const auto* track = db_.GetTrackById(battle->trackId);
      const std::string scene = track ? track->sceneName : std::string();
      if (!botDriver_ || (botDriver_->trackScene() != scene && botDriver_->carCount() == 0)) {
        botDriver_.reset();  // one driver at a time: its world is the engine's current world
        botDriver_ = scene.empty() ? std::make_unique<BotDriver>() : std::make_unique<BotDriver>(scene, track->configPrefabName);
        botDriverStart_ = std::chrono::steady_clock::now();
      }
      battle->botCar = botDriver_->AddCar(vehicle->vehicleSettingsName);
    }
  }
  Log(LogLevel::Info, "battle_start", {{"battle", std::to_string(battle->id)}, {"players", std::to_string(battle->players.size())},
                                       {"bot", !withBot ? "none" : battle->botCar >= 0 ? "physics" : "scripted"},
                                       {"track", std::to_string(battle->trackId)}});
  for (const auto& me : battle->players)
    if (me.session != 0) SendBattleStart(*battle, me);
  // std::move alone does not empty the pointer, so battle->id can still be read here; the
  // assignment moves it afterwards.
  battles_[battle->id] = std::move(battle);
}

// Sends one world state and books the next call. The chain stops by itself once the battle is
// finished or erased.
void BattleHall::Tick(std::uint64_t id) {
  auto it = battles_.find(id);
  if (it == battles_.end() || it->second->finished) return;
  Battle& b = *it->second;
  double seconds = double(b.tick) / settings_.ticksPerSec;
  Protocol::WorldStateProxy world;
  world.t = b.tick;
  for (auto& p : b.players) {
    auto ps = std::make_shared<Protocol::PlayerStateProxy>();
    ps->pNum = p.playerNum;
    if (p.session == 0) {
      const std::int32_t dp = BotPoints(b);
      if (b.botCar >= 0 && botDriver_) {
        // The driver gets the whole time since its start and not one step, so that several battles
        // sharing it do not add up to a faster clock.
        botDriver_->AdvanceTo(std::chrono::duration<double>(std::chrono::steady_clock::now() - botDriverStart_).count());
        p.lastState = botDriver_->State(b.botCar, dp);
      } else {
        p.lastState = BotCarState(seconds, dp);
      }
    }
    // A player who has sent no state yet, or has left, is marked and goes without data. One who is
    // only away keeps showing its last state.
    ps->netfail = !p.lastState || p.left;
    if (!ps->netfail) ps->data = p.lastState;
    world.a.push_back(ps);
  }
  b.history.push_back(std::make_shared<Protocol::WorldStateProxy>(std::move(world)));
  TrimHistory(b);
  // Each player gets the ticks it has not confirmed (the oldest first), or this tick alone when it
  // does not confirm; a batch too large for a datagram goes over TCP.
  const std::int32_t perBatch =
      std::clamp(std::int32_t(7000 / (110 * std::max<std::size_t>(b.players.size(), 1) + 30)), 1, kWorldBatchTicks);
  // Two players give 7000 / 250 = 28 ticks a batch and eight give 7000 / 910 = 7, before the upper
  // cap; the lower bound of 1 keeps something going out.
  for (const auto& p : b.players)
    if (p.session != 0 && !p.left) hooks_.send(p.session, "d", WorldBatch(b, p, perBatch, false), true);
  // Raised after sending, so between calls tick is the number of the next state and tick - 1 that
  // of the last one sent.
  b.tick += 1;
  hooks_.after(std::chrono::milliseconds(1000 / std::max(1, settings_.ticksPerSec)), [this, alive = alive_, id] {
    if (*alive) Tick(id);
  });
}

// Picks the kept ticks a player still needs. With ticks 5 to 9 kept and 6 confirmed it sends 7, 8
// and 9; a player who never confirms gets 9 alone, or none of them when the batch closes the race.
eng::net::TypedObject BattleHall::WorldBatch(const Battle& b, const Player& p, std::int32_t maxTicks, bool closing) const {
  Protocol::WorldStateArrayProxy batch;
  const std::int32_t end = b.historyFirstTick + std::int32_t(b.history.size());  // one past the newest kept
  std::int32_t from = p.confirms ? std::max(p.confirmedTick + 1, b.historyFirstTick) : end - (closing ? 0 : 1);
  // Ticks already dropped cannot be sent; this also keeps the index below from going negative.
  from = std::max(from, b.historyFirstTick);
  for (std::int32_t t = from; t < end && t < from + maxTicks; ++t) batch.a.push_back(b.history[std::size_t(t - b.historyFirstTick)]);
  if (closing) {
    batch.a.push_back(std::make_shared<Protocol::WorldStateProxy>());
    batch.a.back()->t = b.tick;
  }
  return WritePayload(batch);
}

void BattleHall::TrimHistory(Battle& b) {
  // A tick goes once every player has confirmed it (one who has not confirmed yet may still start
  // to, after its first confirmations were lost), and the oldest beyond the cap; the newest stays.
  std::int32_t keepFrom = b.historyFirstTick + std::int32_t(b.history.size()) - 1;
  // Players who left no longer count. With ticks 5 to 9 kept and confirmations at 6 and 8,
  // keepFrom becomes 7, so 5 and 6 go.
  for (const auto& p : b.players)
    if (p.session != 0 && !p.left) keepFrom = std::min(keepFrom, p.confirmedTick + 1);
  // The second condition drops old ticks even when unconfirmed, so a silent player cannot make the
  // history grow without end.
  while (!b.history.empty() && (b.historyFirstTick < keepFrom || b.history.size() > kWorldHistoryTicks)) {
    b.history.pop_front();
    // Moves together with pop_front, because tick t is found at index t - historyFirstTick.
    b.historyFirstTick += 1;
  }
}

// Feeds one race into the player's quests and returns those that moved. It changes the account but
// does not store it; the caller commits and then announces them.
QuestStatusList BattleHall::BattleQuests(Account& a, const Player& p, std::int32_t trackId, bool won, std::int32_t cups) {
  using C = game::QuestCounterType;
  QuestStatusList moved;
  if (!p.result) return moved;
  const auto& r = *p.result;
  const std::int32_t car = p.info && p.info->car ? p.info->car->dictId : 0;
  // The counters come from the client: each is held to what one race can give.
  const auto* league = db_.GetLeagueById(a.state.league);
  // Bounds the counts of time and distance: a 300-second league allows 300 drift seconds and
  // 30,000 metres.
  const std::int32_t raceS = league ? std::max(league->maxRaceDurationSec, 1) : 600;
  const std::pair<C, std::int32_t> counts[] = {
      {C::GainDP, r.dp},
      {C::WinTimes, won ? 1 : 0},
      {C::GainCups, std::max(cups, 0)},
      {C::DriftSeconds, std::clamp(r.driftTimeSec, 0, raceS)},
      {C::HitDriftZonesTimes, std::clamp(r.driftZoneHits, 0, 1000)},
      {C::Gain15kDPTimes, r.dp >= 15'000 ? 1 : 0},
      {C::RideLaps, std::clamp(r.lapsRidden, 0, 100)},
      {C::RideM, std::clamp(r.rodeDistanceMeters, 0, raceS * 100)},
  };
  for (const auto& [counter, amount] : counts)
    for (auto& s : AdvanceQuests(a, db_, counter, amount, car, trackId)) moved.push_back(std::move(s));
  return moved;
}

void BattleHall::Finish(std::uint64_t id) {
  auto it = battles_.find(id);
  if (it == battles_.end() || it->second->finished) return;
  Battle& b = *it->second;
  b.finished = true;
  const auto* league = db_.GetLeagueById(b.league);
  // Ranking by drift points; the bot's are drawn at the start.
  std::vector<Protocol::PlayerResultProxy> results;
  for (const auto& p : b.players) {
    Protocol::PlayerResultProxy r;
    r.playerNum = p.playerNum;
    if (p.session == 0) {
      r.dp = BotPoints(b);  // what its car states showed at the end
      r.time = float(b.tick) / settings_.ticksPerSec;
    } else if (p.result) {
      r.dp = p.result->dp;
      r.comboPoints = p.result->comboPoints;
      r.time = p.result->time;
    }
    results.push_back(r);
  }
  std::int32_t best = 0;
  for (const auto& r : results) best = std::max(best, r.dp);
  int bestCount = int(std::count_if(results.begin(), results.end(), [&](const auto& r) { return r.dp == best; }));
  for (auto& p : b.players) {
    // A player who conceded takes the battle's end as a loss too: his ride waits for it.
    if (p.session == 0) continue;
    Account* a = hooks_.account(p.session);
    if (!a) continue;
    const auto& mine = results[std::size_t(p.playerNum)];
    bool won = mine.dp == best && bestCount == 1 && best > 0;
    bool draw = mine.dp == best && bestCount > 1;
    Protocol::BattleRewardProxy reward;
    reward.won = won;
    reward.draw = draw;
    std::int32_t soft = 0, hard = 0, cup = 0, rating = 0;
    if (league) {
      soft = won ? league->winSoftMoney : league->loseSoftMoney;
      hard = won ? league->winHardMoney : league->loseHardMoney;
      cup = won ? league->winCupMoney : league->loseCupMoney;
      rating = won ? league->winRatingPoints : -league->loseRatingPoints;
    }
    auto& m = *a->state.moneyState;
    auto clampAdd = [](std::int32_t& v, std::int32_t d) { v = std::int32_t(std::clamp<std::int64_t>(std::int64_t(v) + d, 0, INT32_MAX)); };
    clampAdd(m.soft, soft);
    clampAdd(m.hard, hard);
    clampAdd(m.cup, cup);
    clampAdd(a->state.rating, rating);
    if (soft > 0) a->state.allTimeSoftMoney += soft;
    a->state.allTimeMatches += 1;
    if (won) {
      a->state.allTimeWins += 1;
      a->state.winStreak += 1;
      a->state.allTimeMaxWinStreak = std::max(a->state.allTimeMaxWinStreak, a->state.winStreak);
    } else {
      a->state.winStreak = 0;
    }
    for (const auto& r : results) {
      auto pr = std::make_shared<Protocol::PlayerResultProxy>(r);
      if (r.playerNum == p.playerNum) {
        pr->ratingDelta = rating;
        pr->rating = a->state.rating;
      }
      reward.playerResults.push_back(pr);
    }
    const LeagueClimb climb = ClimbLeague(*a, db_, settings_, hooks_.nowMs());
    reward.unlockedLeagueId = climb.leagueId;
    reward.leagueUpReward = std::make_shared<Protocol::MoneyStateProxy>(climb.soft, climb.hard, 0);
    reward.newSpecialOffer = climb.offer;
    if (!reward.newSpecialOffer) {
      reward.newSpecialOffer = std::make_shared<Protocol::SpecialOfferProxy>();
      reward.newSpecialOffer->dictId = -1;
    }
    reward.reward = std::make_shared<Protocol::MoneyStateProxy>(soft, hard, cup);
    // The result screen's video bonus, won or lost: once for this duel.
    const auto* duelMode = db_.GetDictionaryGameModeMetaByType(game::BattleModeType::LeagueDuel);
    const AdBonusTicket adBonus{duelMode ? duelMode->adBonusSoft : 0, duelMode ? duelMode->adBonusHard : 0};
    a->duelAdBonus = adBonus;
    reward.pendingAdReward = std::make_shared<Protocol::MoneyStateProxy>(adBonus.soft, adBonus.hard, 0);
    reward.ratingChange = rating;
    reward.moneyState = std::make_shared<Protocol::MoneyStateProxy>(m.soft, m.hard, m.cup);
    reward.comboPoints = a->state.comboPoints;
    reward.allTimeWins = a->state.allTimeWins;
    QuestStatusList moved = BattleQuests(*a, p, b.trackId, won, cup);
    if (!hooks_.commit(*a)) continue;  // nothing is announced that was not stored
    // The history closes with a world state that holds no player states, at the tick after the last
    // one sent; the client takes world states strictly in tick order, so the ticks it has not
    // confirmed go first, over TCP.
    hooks_.send(p.session, "d", WorldBatch(b, p, std::int32_t(kWorldHistoryTicks), true), false);
    hooks_.send(p.session, "battle_reward_event", WritePayload(reward), false);
    if (!moved.empty()) hooks_.send(p.session, "qdelta_evt", WritePayload(Protocol::QuestStatusArrayProxy(std::move(moved))), false);
  }
  if (b.botCar >= 0 && botDriver_) botDriver_->RemoveCar(b.botCar);
  Log(LogLevel::Info, "battle_end", {{"battle", std::to_string(b.id)}, {"ticks", std::to_string(b.tick)}});
  battles_.erase(it);
}

// Puts a returning player back into its race. The player is found by account id, because the new
// connection has another session number.
Protocol::CanContinueBattleProxy BattleHall::Continue(int session, const TO& request) {
  Protocol::CanContinueBattleProxy out;
  // Stays false for an unreadable request, which therefore counts as not going on.
  bool wants = false;
  try {
    wants = Protocol::CanContinueBattleProxy(request).canContinueBattle;
  } catch (const Protocol::PayloadError&) {
  }
  Account* a = hooks_.account(session);
  if (!a) return out;
  for (auto& [id, b] : battles_)
    for (auto& p : b->players) {
      if (!p.away || p.left || p.accountId != a->id || b->finished) continue;
      // Also disarms the timer set in SessionClosed, which acts only on players still away.
      p.away = false;
      if (wants && !BattleOf(session)) {
        // The same player on its new session: the ticks go there from now on.
        p.session = session;
        p.confirms = false;  // the new session confirms from its own history
        // Nothing counts as confirmed any more, so TrimHistory keeps ticks for this player up to
        // the cap.
        p.confirmedTick = -1;
        out.canContinueBattle = true;
        Log(LogLevel::Info, "battle_continued", {{"battle", std::to_string(b->id)}, {"session", std::to_string(session)}});
        return out;
      }
      p.left = true;  // the client does not go on: the player has left the race
      // Finish is only scheduled here, so battles_ does not change under the loops.
      EndIfDone(*b);
    }
  return out;
}

// Schedules the end once each real player has a result or has left. Asking twice does no harm, as
// Finish ignores a battle that is gone.
void BattleHall::EndIfDone(Battle& b) {
  bool all = std::all_of(b.players.begin(), b.players.end(),
                         [](const Player& p) { return p.session == 0 || p.result || p.left; });
  if (!all) return;
  std::uint64_t id = b.id;
  hooks_.after(std::chrono::milliseconds(0), [this, alive = alive_, id] {
    if (*alive) Finish(id);
  });
}

// Takes a closed session out of the queue and then out of its battle: a room is left at once, a
// running race may keep the place for a while, and a race not yet started is called off.
void BattleHall::SessionClosed(int session) {
  std::erase_if(queue_, [&](const auto& q) { return q.first == session; });
  Player* me = nullptr;
  if (Battle* b = BattleOf(session, &me)) {
    if (b->room) {
      LeaveRoom(*b, *me);
      return;
    }
    if (b->started && !me->result && settings_.reconnectGraceMs > 0) {
      // The race goes on without the player for a while: a reconnect may take its place again.
      me->away = true;
      // A fresh number for this absence, from the counter that also numbers queue stays; only its
      // being unique matters.
      me->awayTicket = nextQueueTicket_++;
      const std::uint64_t id = b->id, ticket = me->awayTicket;
      const std::int32_t num = me->playerNum;
      hooks_.after(std::chrono::milliseconds(settings_.reconnectGraceMs), [this, alive = alive_, id, ticket, num] {
        if (!*alive) return;
        auto it = battles_.find(id);
        if (it == battles_.end()) return;
        // A player who came back and dropped out again carries a newer ticket, so the timer of the
        // first absence leaves it alone and the second one gets its full time.
        for (auto& p : it->second->players)
          if (p.playerNum == num && p.away && p.awayTicket == ticket) {
            p.away = false;
            p.left = true;
            EndIfDone(*it->second);
          }
      });
      return;
    }
    me->left = true;
    if (!b->started) {
      // A battle that loses a player before its race starts is called off: the others go back to
      // the garage and nothing is granted or taken.
      Protocol::ErrorProxy why;
      why.message = "a player left before the race";
      for (const auto& p : b->players)
        if (p.session != 0 && !p.left) hooks_.send(p.session, "force_garage_event", WritePayload(why), false);
      // Finish will not run for this battle, so the bot's car has to be removed here.
      if (b->botCar >= 0 && botDriver_) botDriver_->RemoveCar(b->botCar);
      Log(LogLevel::Info, "battle_called_off", {{"battle", std::to_string(b->id)}});
      // b and me point into the erased battle, hence the return straight after.
      battles_.erase(b->id);
      return;
    }
    // This may have been the last player the race was waiting for.
    EndIfDone(*b);
  }
}

}  // namespace kvserver
