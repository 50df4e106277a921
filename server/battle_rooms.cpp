// The battle hall's custom rooms (free roam): made with "create_custom_battle_request", listed with
// "l_cb_rq", joined with "join_custom_battle_request" and left by a result, a concession or the end of
// the session. See battle_hall.h.
#include <algorithm>
#include <cmath>

#include "engine/net/codec.h"
#include "game/content/common_settings.h"
#include "game/content/quest_dict_entity.h"
#include "server/battle_hall.h"
#include "server/detail/battle_parts.h"
#include "server/quest_book.h"
#include "server/result_checks.h"
#include "server/server_log.h"

namespace kvserver {

namespace {
using TO = eng::net::TypedObject;
// Limits count bytes, not characters, so a name made of two-byte UTF-8 letters can hold 16 of
// them. ListRooms cuts its search text to the same length.
constexpr std::size_t kMaxRoomNameBytes = 32;
constexpr std::size_t kMaxRoomPasswordBytes = 32;
constexpr std::int32_t kMaxRoomPlayers = 8;
constexpr std::size_t kRoomsPerPage = 10;

/// Printable, valid UTF-8 of at most `max` bytes.
bool RoomText(const std::string& s, std::size_t max) {
  // An empty string passes, which is how a room without a name or password gets through. The
  // characters are taken as unsigned char so that UTF-8 bytes from 0x80 up compare as large
  // values; as signed ones, 0xC3 would be -61, count as below the space and reject every accented
  // letter.
  return s.size() <= max && eng::net::IsValidUtf8(s) &&
         std::none_of(s.begin(), s.end(), [](unsigned char c) { return c < ' ' || c == 0x7f; });
}

// Only the error is filled in and success keeps its default; the callers return this before they
// have changed any battle.
TO Refusal(std::string why) {
  Protocol::SuccessProxy out;
  out.error = std::move(why);
  return WritePayload(out);
}
}  // namespace

// Builds a snapshot of the account for one battle. When no car matches carId the car is left as
// Complete made it, so callers must check both that it is set and that its dictId is the one asked
// for.
std::shared_ptr<Protocol::PlayerInfoProxy> BattleHall::InfoOf(const Account& a, std::int32_t carId, std::int32_t num) const {
  auto info = Complete<Protocol::PlayerInfoProxy>();
  info->playerNum = num;
  info->info->id = a.id;
  info->info->league = a.state.league;
  info->info->iconDictId = a.state.iconDictId;
  info->info->name = a.state.name;
  // The car is written out and read back into a new record, so the battle holds its own copy
  // instead of sharing the account's.
  for (const auto& c : a.state.cars)
    if (c->dictId == carId) info->car = std::make_shared<Protocol::CarProxy>(game::payload_io::Write(*c));
  return info;
}

// The message differs per receiver: the list is the same for everyone present, but isYou is set
// only on the entry whose session is the receiver's.
void BattleHall::SendBattleStart(const Battle& b, const Player& me) {
  Protocol::BattleInfoProxy info;
  info.league = b.league;
  info.gameMode = b.mode;
  info.ticksPerSec = settings_.ticksPerSec;
  info.networkMode = game::NetworkMode::Default;
  info.trackId = b.trackId;
  for (const auto& p : b.players) {
    if (p.left) continue;
    // The flag goes on a fresh copy, because p.info is kept in the battle and reused for the other
    // receivers.
    auto copy = std::make_shared<Protocol::PlayerInfoProxy>(game::payload_io::Write(*p.info));
    copy->isYou = p.session == me.session;
    info.players.push_back(copy);
  }
  hooks_.send(me.session, "battle_start_event", WritePayload(info), false);
}

void BattleHall::CountFreeRoam(int session) {
  Account* a = hooks_.account(session);
  if (!a) return;
  // When no quest moved there is nothing to store or send, and the client hears of progress only
  // after the commit succeeded.
  auto moved = AdvanceQuests(*a, db_, game::QuestCounterType::JoinFreeRoamTimes, 1);
  if (moved.empty() || !hooks_.commit(*a)) return;
  hooks_.send(session, "qdelta_evt", WritePayload(Protocol::QuestStatusArrayProxy(std::move(moved))), false);
}

TO BattleHall::CreateRoom(int session, const TO& request) {
  Account* a = hooks_.account(session);
  std::optional<Protocol::CreateCustomBattleProxy> req;
  // A payload that cannot be decoded leaves req empty and is refused together with a missing
  // account or missing settings.
  try {
    req.emplace(request);
  } catch (const Protocol::PayloadError&) {
  }
  if (!a || !req || !req->settings) return Refusal("not a room");
  const auto& s = *req->settings;
  const std::string name = s.name.value_or(""), password = s.password.value_or("");
  if (!RoomText(name, kMaxRoomNameBytes) || !RoomText(password, kMaxRoomPasswordBytes)) return Refusal("bad room name or password");
  if (!db_.GetTrackById(s.trackId)) return Refusal("unknown track");
  if (s.maxPlayers < 1 || s.maxPlayers > kMaxRoomPlayers) return Refusal("room size out of range");
  auto info = InfoOf(*a, req->carDictId, 0);
  if (!info->car || info->car->dictId != req->carDictId) return Refusal("car not owned");
  // A session may be in one battle or in the queue, not both, since BattleOf finds a player's
  // battle by session alone.
  if (BattleOf(session) || std::any_of(queue_.begin(), queue_.end(), [&](const auto& q) { return q.first == session; }))
    return Refusal("already queued or in a battle");
  auto room = std::make_unique<Battle>();
  room->id = nextBattleId_++;
  room->room = true;
  // A grind room is the maker's own ride: private, paid by its drift points at its result.
  room->grind = s.gameMode == game::BattleModeType::Grind;
  room->mode = room->grind ? game::BattleModeType::Grind : game::BattleModeType::Freeride;
  room->roomId = std::int32_t(room->id);
  room->league = a->state.league;
  room->trackId = s.trackId;
  // Kept with the room because GrindResult passes it to the plausibility check of the result.
  room->lapMeters = LapMetersOf(room->trackId);
  // The default name is built from roomId, so the id has to be assigned first: room 7 without a
  // name becomes "Room 7".
  room->name = name.empty() ? "Room " + std::to_string(room->roomId) : name;
  if (room->grind) {
    room->nonPublic = true;  // never listed, and joined by no one (JoinRoom)
  } else {
    room->password = password;
    room->nonPublic = s.nonPublic;
  }
  room->maxPlayers = s.maxPlayers;
  room->collisions = s.collisions;
  Player me;
  me.session = session;
  me.accountId = a->id;
  me.info = info;
  room->players.push_back(std::move(me));
  // Taken before the pointer moves into the map. The move leaves the Battle at the same address,
  // so b stays valid while room becomes null.
  Battle& b = *room;
  battles_[room->id] = std::move(room);
  Log(LogLevel::Info, "room_made", {{"room", std::to_string(b.roomId)}, {"track", std::to_string(b.trackId)},
                                    {"mode", b.mode == game::BattleModeType::Grind ? "grind" : "freeride"}});
  Protocol::SuccessProxy out;
  out.success = true;
  // Answered first, then the room starts as a battle of one.
  const std::uint64_t id = b.id;
  // The callback carries the id and looks the room up again, because the room may have closed or
  // the maker left by the time it runs. The copied alive flag is tested before any member is
  // touched, in case the hall itself is gone.
  hooks_.after(std::chrono::milliseconds(0), [this, alive = alive_, id, session] {
    if (!*alive) return;
    auto it = battles_.find(id);
    if (it == battles_.end()) return;
    for (const auto& p : it->second->players)
      if (p.session == session && !p.left) SendBattleStart(*it->second, p);
    if (it->second->mode != game::BattleModeType::Grind) CountFreeRoam(session);
  });
  return WritePayload(out);
}

TO BattleHall::JoinRoom(int session, const TO& request) {
  Account* a = hooks_.account(session);
  std::optional<Protocol::JoinCustomBattleProxy> req;
  try {
    req.emplace(request);
  } catch (const Protocol::PayloadError&) {
  }
  if (!a || !req) return Refusal("not a room");
  // The map also holds matchmade battles, so the id must belong to a room. Finished rooms can
  // still be there until their deferred erase runs and are skipped.
  auto it = std::find_if(battles_.begin(), battles_.end(), [&](const auto& e) {
    return e.second->room && !e.second->finished && e.second->roomId == req->id &&
           e.second->mode != game::BattleModeType::Grind;
  });
  if (it == battles_.end()) return Refusal("no such room");
  Battle& b = *it->second;
  // Present players are counted, not the whole list, so a place is free again once its player has
  // left.
  if (b.Present() >= b.maxPlayers) return Refusal("the room is full");
  if (!b.password.empty() && req->password.value_or("") != b.password) return Refusal("wrong password");
  // The number is the length of the list including those who left. With players 0 and 1 listed and
  // 0 gone, the newcomer gets 2 and does not clash with player 1.
  auto info = InfoOf(*a, req->carDictId, std::int32_t(b.players.size()));
  if (!info->car || info->car->dictId != req->carDictId) return Refusal("car not owned");
  if (BattleOf(session) || std::any_of(queue_.begin(), queue_.end(), [&](const auto& q) { return q.first == session; }))
    return Refusal("already queued or in a battle");
  Player me;
  me.session = session;
  me.accountId = a->id;
  me.playerNum = info->playerNum;
  me.info = info;
  // Sent before the newcomer is added to the list, so it gets no event about itself; it learns of
  // everyone from its own start event.
  for (const auto& p : b.players)
    if (!p.left) hooks_.send(p.session, "player_joined_event", WritePayload(*info), false);
  b.players.push_back(std::move(me));
  Protocol::SuccessProxy out;
  out.success = true;
  const std::uint64_t id = b.id;
  hooks_.after(std::chrono::milliseconds(0), [this, alive = alive_, id, session] {
    if (!*alive) return;
    auto found = battles_.find(id);
    if (found == battles_.end()) return;
    for (const auto& p : found->second->players)
      if (p.session == session && !p.left) SendBattleStart(*found->second, p);
    CountFreeRoam(session);
  });
  return WritePayload(out);
}

TO BattleHall::ListRooms(const TO& request) {
  Protocol::ShortCustomBattleInfoPageProxy out;
  out.lastPage = true;
  std::optional<Protocol::ListCustomBattlesProxy> req;
  try {
    req.emplace(request);
  } catch (const Protocol::PayloadError&) {
    // An unreadable request is answered with an empty last page, not with an error.
    return WritePayload(out);
  }
  const std::string part = req->namePart.value_or("").substr(0, kMaxRoomNameBytes);
  std::vector<const Battle*> rooms;
  for (const auto& [id, b] : battles_) {
    if (!b->room || b->finished || b->nonPublic || b->Present() == 0) continue;
    // Unused as the requested mode means no filter by mode.
    if (req->gameMode != game::BattleModeType::Unused && req->gameMode != b->mode) continue;
    if (req->onlyNotFull && b->Present() >= b->maxPlayers) continue;
    if (req->onlyNoPassword && !b->password.empty()) continue;
    if (!part.empty() && b->name.find(part) == std::string::npos) continue;
    rooms.push_back(b.get());
  }
  // Pages count from 0 and a negative one is read as 0. With 23 rooms, page 2 starts at 20 and
  // shows three; a page past the end shows none. The order is that of the battle ids, so oldest
  // first, and pages can shift as rooms open and close between requests.
  const std::size_t first = std::size_t(std::max(0, req->page)) * kRoomsPerPage;
  for (std::size_t i = first; i < rooms.size() && i < first + kRoomsPerPage; ++i) {
    const Battle& b = *rooms[i];
    out.a.push_back(std::make_shared<Protocol::ShortCustomBattleInfoProxy>(b.roomId, b.name, b.mode, !b.password.empty(),
                                                                           b.Present(), b.maxPlayers, b.collisions, b.trackId));
  }
  // With exactly 20 rooms, page 1 gives 20 >= 20 and is the last, so the client is not sent on to
  // an empty page.
  out.lastPage = first + kRoomsPerPage >= rooms.size();
  return WritePayload(out);
}

// Pays one grind ride. A refused result does not stop the flow: it is replaced by an empty one,
// the ride is still closed and answered with a reward event, and the reason is returned to the
// caller. Neither the player nor the battle is marked as ended here.
std::string BattleHall::GrindResult(Battle& b, Player& me, const TO& request) {
  if (me.left || me.result) return "result already given";
  Account* a = hooks_.account(me.session);
  try {
    me.result.emplace(request);
  } catch (const Protocol::PayloadError&) {
    // An unreadable result is stored as an empty one, so it still uses up the single result this
    // player may give.
    me.result.emplace();
  }
  // The ride's length comes from the server's own ticks, not from the client: 900 ticks at 30 per
  // second are 30 s. The max keeps a zero setting from dividing by zero.
  const double rideSeconds = double(b.tick) / std::max(1, settings_.ticksPerSec);
  const auto& car = me.info && me.info->car ? me.info->car : nullptr;
  std::string refusal = ImplausibleResult(db_, *me.result, car ? car->dictId : 0, car ? car->level : 1, b.trackId,
                                          rideSeconds, RaceCheckLimits{.slackS = settings_.resultSlackS}, b.lapMeters);
  if (!refusal.empty()) {
    Log(LogLevel::Warn, "result_refused", {{"battle", std::to_string(b.id)}, {"account", std::to_string(me.accountId)},
                                           {"dp", std::to_string(me.result->dp)}, {"race_s", std::to_string(rideSeconds)},
                                           {"why", refusal}});
    me.result.emplace();
  }
  if (!a) return refusal;
  const auto* mode = db_.GetDictionaryGameModeMetaByType(game::BattleModeType::Grind);
  const std::int64_t per1000 = mode ? std::max(0, mode->softRewardPer1000Dp) : 0;
  // Multiplied in 64 bits before dividing, then capped to 32. At 50 per 1000, 12345 points give
  // 617250 / 1000 = 617; the fraction is dropped.
  std::int32_t soft = std::int32_t(std::min<std::int64_t>(std::int64_t(std::max(0, me.result->dp)) * per1000 / 1000, INT32_MAX));
  const game::CommonSettings* common = db_.GetCommonSettings();
  // The percentage replaces the whole reward instead of being added to it: at 120, a reward of 617
  // becomes 740.
  if (common && a->membershipActive && hooks_.nowMs() < a->membershipEndsAt)
    soft = std::int32_t(std::nearbyint(float(common->subscriptionRaceRewardPercent) * 0.01f * float(soft)));
  auto& m = *a->state.moneyState;
  const std::int32_t before = m.soft;
  // The balance stops at INT32_MAX, so what was really gained is taken from the difference to
  // before. From 2147483000, a reward of 1000 adds only 647, and 647 is what the event reports.
  m.soft = std::int32_t(std::clamp<std::int64_t>(std::int64_t(m.soft) + soft, 0, INT32_MAX));
  a->state.allTimeSoftMoney += m.soft - before;
  Protocol::BattleRewardProxy reward;
  auto mine = std::make_shared<Protocol::PlayerResultProxy>();
  mine->playerNum = me.playerNum;
  mine->dp = me.result->dp;
  mine->comboPoints = me.result->comboPoints;
  mine->time = me.result->time;
  mine->rating = a->state.rating;
  reward.playerResults.push_back(mine);
  reward.reward = std::make_shared<Protocol::MoneyStateProxy>(m.soft - before, 0, 0);
  reward.moneyState = std::make_shared<Protocol::MoneyStateProxy>(m.soft, m.hard, m.cup);
  reward.leagueUpReward = std::make_shared<Protocol::MoneyStateProxy>(0, 0, 0);
  reward.newSpecialOffer = std::make_shared<Protocol::SpecialOfferProxy>();
  reward.newSpecialOffer->dictId = -1;
  reward.comboPoints = a->state.comboPoints;
  reward.allTimeWins = a->state.allTimeWins;
  if (!hooks_.commit(*a)) {
    m.soft = before;  // nothing is announced that was not stored
    return "store failed";
  }
  Log(LogLevel::Info, "grind_reward", {{"battle", std::to_string(b.id)}, {"account", std::to_string(me.accountId)},
                                       {"dp", std::to_string(me.result->dp)}, {"soft", std::to_string(soft)}});
  // Neither message asks for UDP, and the closing world state is sent ahead of the reward.
  hooks_.send(me.session, "d", WorldBatch(b, me, std::int32_t(kWorldHistoryTicks), true), false);
  hooks_.send(me.session, "battle_reward_event", WritePayload(reward), false);
  return refusal;
}

// Safe to call twice, as the left flag ends the second call. The flag is set before the loop so
// that the leaver gets no event about itself.
void BattleHall::LeaveRoom(Battle& b, Player& me) {
  if (me.left) return;
  me.left = true;
  for (const auto& p : b.players)
    if (!p.left) hooks_.send(p.session, "player_left_event", WritePayload(*me.info), false);
  if (b.Present() > 0) return;
  Log(LogLevel::Info, "room_closed", {{"room", std::to_string(b.roomId)}, {"ticks", std::to_string(b.tick)}});
  b.finished = true;  // the tick loop stops at its next turn; the record goes with it
  const std::uint64_t id = b.id;
  // Erasing at once would destroy b and me while the caller may still hold references to them, so
  // the record is removed on a later turn, by id. Until then the finished flag keeps it out of the
  // list and closed to joiners.
  hooks_.after(std::chrono::milliseconds(0), [this, alive = alive_, id] {
    if (*alive) battles_.erase(id);
  });
}

}  // namespace kvserver
