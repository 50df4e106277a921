#pragma once
// Battle payloads: custom rooms, the matchmaking queue, the battle description and participants,
// pickups on the track, per-tick car and world states, and the result and reward. Durations marked ms
// are 64-bit millisecond counts counted down from receipt.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/net/typed_object.h"
#include "game/core/payload_enums.h"
#include "game/core/protocol_payloads.h"

namespace game {

/// The settings of a room to create; nested as CreateCustomBattleProxy.settings. A free-roam room is created
/// with nonPublic false, gameMode Freeride and the values chosen on the room screen; a grind ride creates its
/// own room with nonPublic true, gameMode Grind, the player's name as room name, an empty password,
/// maxPlayers 2, collisions true and the chosen track.
class ProtocolPayloads::BattleSettingsProxy final : public ProtocolPayloads::BaseProxy {
 public:
  bool nonPublic = false;  ///< the room is not listed for others
  BattleModeType gameMode = BattleModeType::Unused;
  std::optional<std::string> name;  ///< room name
  std::optional<std::string> password;  ///< password to join; empty: none
  std::int32_t maxPlayers = 0;  ///< most players in the room
  bool collisions = false;  ///< cars collide with each other
  std::int32_t trackId = 0;  ///< the track, dictionary id

  BattleSettingsProxy() = default;
  BattleSettingsProxy(bool nonPublic, BattleModeType gameMode, std::optional<std::string> name,
                      std::optional<std::string> password, std::int32_t maxPlayers, bool collisions,
                      std::int32_t trackId)
      : nonPublic(nonPublic), gameMode(gameMode), name(std::move(name)), password(std::move(password)),
        maxPlayers(maxPlayers), collisions(collisions), trackId(trackId) {}
  explicit BattleSettingsProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("nonPublic", &BattleSettingsProxy::nonPublic);
    v("gameMode", &BattleSettingsProxy::gameMode);
    v("name", &BattleSettingsProxy::name);
    v("password", &BattleSettingsProxy::password);
    v("maxPlayers", &BattleSettingsProxy::maxPlayers);
    v("collisions", &BattleSettingsProxy::collisions);
    v("trackId", &BattleSettingsProxy::trackId);
  }
};

/// Sent with "create_custom_battle_request"; answered by "create_custom_battle_response" with a SuccessProxy.
class ProtocolPayloads::CreateCustomBattleProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t carDictId = 0;  ///< the player's car for the room, vehicle dictionary id
  std::shared_ptr<BattleSettingsProxy> settings;  ///< the room

  CreateCustomBattleProxy() = default;
  CreateCustomBattleProxy(std::int32_t carDictId, std::shared_ptr<BattleSettingsProxy> settings)
      : carDictId(carDictId), settings(std::move(settings)) {}
  explicit CreateCustomBattleProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("carDictId", &CreateCustomBattleProxy::carDictId);
    v("settings", &CreateCustomBattleProxy::settings);
  }
};

/// Sent with "join_custom_battle_request"; answered by "join_custom_battle_response" with a SuccessProxy.
class ProtocolPayloads::JoinCustomBattleProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t carDictId = 0;  ///< the player's car, vehicle dictionary id
  std::int32_t id = 0;  ///< the room's id from the room list
  std::optional<std::string> password;  ///< the password typed for a room with a password

  JoinCustomBattleProxy() = default;
  JoinCustomBattleProxy(std::int32_t carDictId, std::int32_t id, std::optional<std::string> password)
      : carDictId(carDictId), id(id), password(std::move(password)) {}
  explicit JoinCustomBattleProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("carDictId", &JoinCustomBattleProxy::carDictId);
    v("id", &JoinCustomBattleProxy::id);
    v("password", &JoinCustomBattleProxy::password);
  }
};

/// Sent with "l_cb_rq" for one page of the room list; the free-roam screen always asks for gameMode Freeride,
/// starts with page 0 and asks for the next page while the answer's lastPage is false.
class ProtocolPayloads::ListCustomBattlesProxy final : public ProtocolPayloads::BaseProxy {
 public:
  BattleModeType gameMode = BattleModeType::Unused;  ///< kind of the rooms wanted
  bool onlyNotFull = false;  ///< leave out full rooms
  bool onlyNoPassword = false;  ///< leave out rooms with a password
  std::optional<std::string> namePart;  ///< text the room name must contain
  std::int32_t page = 0;  ///< page number, from 0

  ListCustomBattlesProxy() = default;
  ListCustomBattlesProxy(BattleModeType gameMode, bool onlyNotFull, bool onlyNoPassword,
                         std::optional<std::string> namePart, std::int32_t page)
      : gameMode(gameMode), onlyNotFull(onlyNotFull), onlyNoPassword(onlyNoPassword),
        namePart(std::move(namePart)), page(page) {}
  explicit ListCustomBattlesProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("gameMode", &ListCustomBattlesProxy::gameMode);
    v("onlyNotFull", &ListCustomBattlesProxy::onlyNotFull);
    v("onlyNoPassword", &ListCustomBattlesProxy::onlyNoPassword);
    v("namePart", &ListCustomBattlesProxy::namePart);
    v("page", &ListCustomBattlesProxy::page);
  }
};

/// Received with "l_cb_rs".
class ProtocolPayloads::ShortCustomBattleInfoPageProxy final : public ProtocolPayloads::BaseProxy {
 public:
  ProxyList<ShortCustomBattleInfoProxy> a;  ///< the rooms of this page
  bool lastPage = false;  ///< no page follows

  ShortCustomBattleInfoPageProxy() = default;
  ShortCustomBattleInfoPageProxy(ProxyList<ShortCustomBattleInfoProxy> a, bool lastPage)
      : a(std::move(a)), lastPage(lastPage) {}
  explicit ShortCustomBattleInfoPageProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("a", &ShortCustomBattleInfoPageProxy::a);
    v("lastPage", &ShortCustomBattleInfoPageProxy::lastPage);
  }
};

/// One room in the list. The room screen also keeps one locally for a room the player has just created: id
/// -1, name "xz", gameMode Freeride, hasPassword when a password was typed, nowPlayers 1 and the chosen
/// settings.
class ProtocolPayloads::ShortCustomBattleInfoProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t id = 0;  ///< room id (sent back in JoinCustomBattleProxy.id)
  std::optional<std::string> name;  ///< room name
  BattleModeType gameMode = BattleModeType::Unused;
  bool hasPassword = false;  ///< joining asks for a password
  std::int32_t nowPlayers = 0;  ///< players in the room now
  std::int32_t maxPlayers = 0;  ///< most players in the room
  bool collisions = false;  ///< cars collide (read by the free-roam ride to switch car collisions)
  std::int32_t trackId = 0;  ///< the track, dictionary id

  ShortCustomBattleInfoProxy() = default;
  ShortCustomBattleInfoProxy(std::int32_t id, std::optional<std::string> name, BattleModeType gameMode,
                             bool hasPassword, std::int32_t nowPlayers, std::int32_t maxPlayers,
                             bool collisions, std::int32_t trackId)
      : id(id), name(std::move(name)), gameMode(gameMode), hasPassword(hasPassword), nowPlayers(nowPlayers),
        maxPlayers(maxPlayers), collisions(collisions), trackId(trackId) {}
  explicit ShortCustomBattleInfoProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("id", &ShortCustomBattleInfoProxy::id);
    v("name", &ShortCustomBattleInfoProxy::name);
    v("gameMode", &ShortCustomBattleInfoProxy::gameMode);
    v("hasPassword", &ShortCustomBattleInfoProxy::hasPassword);
    v("nowPlayers", &ShortCustomBattleInfoProxy::nowPlayers);
    v("maxPlayers", &ShortCustomBattleInfoProxy::maxPlayers);
    v("collisions", &ShortCustomBattleInfoProxy::collisions);
    v("trackId", &ShortCustomBattleInfoProxy::trackId);
  }
};

/// Sent with "enter_queue_request" (a league duel); "leave_queue_request" has an empty body and is answered
/// by a SuccessProxy.
class ProtocolPayloads::EnterQueueProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t carDictId = 0;  ///< the player's car, vehicle dictionary id

  EnterQueueProxy() = default;
  explicit EnterQueueProxy(std::int32_t carDictId) : carDictId(carDictId) {}
  explicit EnterQueueProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("carDictId", &EnterQueueProxy::carDictId);
  }
};

/// Received with "enter_queue_response". The key season comes before success.
class ProtocolPayloads::EnterQueueResultProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t season = 0;  ///< the server's season; not read by the client
  bool success = false;  ///< the player is in the queue

  EnterQueueResultProxy() = default;
  EnterQueueResultProxy(std::int32_t season, bool success) : season(season), success(success) {}
  explicit EnterQueueResultProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("season", &EnterQueueResultProxy::season);
    v("success", &EnterQueueResultProxy::success);
  }
};

/// Received with the server event "battle_start_event"; the game director keeps it as the current battle and
/// the battle synchronisation starts from it.
class ProtocolPayloads::BattleInfoProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t league = 0;  ///< the battle's league, dictionary id
  BattleModeType gameMode = BattleModeType::Unused;
  std::int32_t ticksPerSec = 0;  ///< battle ticks per second; a tick lasts 1 / ticksPerSec s
  NetworkMode networkMode = NetworkMode::Default;
  std::int32_t trackId = 0;  ///< the track, dictionary id
  ProxyList<PlayerInfoProxy> players;  ///< the participants, the local player among them

  BattleInfoProxy() = default;
  BattleInfoProxy(std::int32_t league, BattleModeType gameMode, std::int32_t ticksPerSec,
                  NetworkMode networkMode, std::int32_t trackId, ProxyList<PlayerInfoProxy> players)
      : league(league), gameMode(gameMode), ticksPerSec(ticksPerSec), networkMode(networkMode),
        trackId(trackId), players(std::move(players)) {}
  explicit BattleInfoProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("league", &BattleInfoProxy::league);
    v("gameMode", &BattleInfoProxy::gameMode);
    v("ticksPerSec", &BattleInfoProxy::ticksPerSec);
    v("networkMode", &BattleInfoProxy::networkMode);
    v("trackId", &BattleInfoProxy::trackId);
    v("players", &BattleInfoProxy::players);
  }
};

/// One participant; an element of BattleInfoProxy.players; received alone with "player_joined_event" and
/// "player_left_event". The vehicle factory builds one locally for a car that has none (a single-player car):
/// playerNum 0, isYou true, spectator false, a UserInfoProxy made from the wallet's profile.
class ProtocolPayloads::PlayerInfoProxy final : public ProtocolPayloads::BaseProxy {
 public:
  /// the participant's number in the battle; it keys the participant's car and its states; the local player's
  /// number and spectator also choose the start countdown
  std::int32_t playerNum = 0;
  bool isYou = false;  ///< this participant is the local player
  bool spectator = false;  ///< the participant watches and does not race
  std::shared_ptr<UserInfoProxy> info;  ///< the participant's profile
  std::shared_ptr<CarProxy> car;  ///< the participant's car with its customisation

  PlayerInfoProxy() = default;
  PlayerInfoProxy(std::int32_t playerNum, bool isYou, bool spectator, std::shared_ptr<UserInfoProxy> info,
                  std::shared_ptr<CarProxy> car)
      : playerNum(playerNum), isYou(isYou), spectator(spectator), info(std::move(info)),
        car(std::move(car)) {}
  explicit PlayerInfoProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("playerNum", &PlayerInfoProxy::playerNum);
    v("isYou", &PlayerInfoProxy::isYou);
    v("spectator", &PlayerInfoProxy::spectator);
    v("info", &PlayerInfoProxy::info);
    v("car", &PlayerInfoProxy::car);
  }
};

/// Received with "ready_to_battle_response", the answer to "ready_to_battle_request" (empty body) that the
/// client sends when its track is loaded.
class ProtocolPayloads::CurrentBattleStateProxy final : public ProtocolPayloads::BaseProxy {
 public:
  ProxyList<OnTrackDropSpawnedProxy> activeOnTrackDrop;  ///< the pickups already on the track

  CurrentBattleStateProxy() = default;
  explicit CurrentBattleStateProxy(ProxyList<OnTrackDropSpawnedProxy> activeOnTrackDrop)
      : activeOnTrackDrop(std::move(activeOnTrackDrop)) {}
  explicit CurrentBattleStateProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("activeOnTrackDrop", &CurrentBattleStateProxy::activeOnTrackDrop);
  }
};

/// Received with the server event "drop_spawned_event"; also the element of
/// CurrentBattleStateProxy.activeOnTrackDrop.
class ProtocolPayloads::OnTrackDropSpawnedProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t id = 0;  ///< the drop's id in this battle
  std::int32_t dictId = 0;  ///< the pickup type, dictionary id
  std::shared_ptr<Vector3Proxy> spawnPoint;  ///< the position of the drop
  std::int64_t lifetimeMs = 0;  ///< ms the drop stays; not read by the client

  OnTrackDropSpawnedProxy() = default;
  OnTrackDropSpawnedProxy(std::int32_t id, std::int32_t dictId, std::shared_ptr<Vector3Proxy> spawnPoint,
                          std::int64_t lifetimeMs)
      : id(id), dictId(dictId), spawnPoint(std::move(spawnPoint)), lifetimeMs(lifetimeMs) {}
  explicit OnTrackDropSpawnedProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("id", &OnTrackDropSpawnedProxy::id);
    v("dictId", &OnTrackDropSpawnedProxy::dictId);
    v("spawnPoint", &OnTrackDropSpawnedProxy::spawnPoint);
    v("lifetimeMs", &OnTrackDropSpawnedProxy::lifetimeMs);
  }
};

/// Received with the server event "drop_removed_event".
class ProtocolPayloads::OnTrackDropRemovedProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t id = 0;  ///< the drop's id
  std::int32_t dictId = 0;  ///< the pickup type, dictionary id
  /// the playerNum of the participant who picked it up (compared with the local player's number)
  std::int32_t pickedByPlayerNum = 0;

  OnTrackDropRemovedProxy() = default;
  OnTrackDropRemovedProxy(std::int32_t id, std::int32_t dictId, std::int32_t pickedByPlayerNum)
      : id(id), dictId(dictId), pickedByPlayerNum(pickedByPlayerNum) {}
  explicit OnTrackDropRemovedProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("id", &OnTrackDropRemovedProxy::id);
    v("dictId", &OnTrackDropRemovedProxy::dictId);
    v("pickedByPlayerNum", &OnTrackDropRemovedProxy::pickedByPlayerNum);
  }
};

/// Sent with "a" (over UDP when enabled, else TCP); the server answers with "b", an IdProxy whose id
/// acknowledges the states up to that local tick.
class ProtocolPayloads::CarStateArrayProxy final : public ProtocolPayloads::BaseProxy {
 public:
  ProxyList<CarStateProxy> a;  ///< the local car's states not yet acknowledged, in the order built

  CarStateArrayProxy() = default;
  explicit CarStateArrayProxy(ProxyList<CarStateProxy> a) : a(std::move(a)) {}
  explicit CarStateArrayProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("a", &CarStateArrayProxy::a);
  }
};

/// One state of the local car.
///
/// Read strictly: a state whose `d` is absent, none or shorter than CarStateArraySize bytes fails to
/// read (and with it the whole batch), so no receiver ever decodes past the end of the bytes. Longer
/// byte arrays are kept; the car state is their first CarStateArraySize bytes.
class ProtocolPayloads::CarStateProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t t = 0;  ///< the local tick of the state
  std::optional<eng::net::Bytes> d;  ///< the binary car state (CarStateArraySize bytes, little-endian)

  CarStateProxy() = default;
  CarStateProxy(std::int32_t t, std::optional<eng::net::Bytes> d) : t(t), d(std::move(d)) {}
  explicit CarStateProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;
  /// Called by the reader after the keys: throws PayloadError for unusable car-state bytes.
  void CheckRead() const;

  template <class V>
  static void Fields(V& v) {
    v("t", &CarStateProxy::t);
    v("d", &CarStateProxy::d);
  }
};

/// Received with "d" (over UDP when enabled, else TCP); in the default network mode the client confirms each
/// batch with "c", an IdProxy whose id is its last tick without a gap.
class ProtocolPayloads::WorldStateArrayProxy final : public ProtocolPayloads::BaseProxy {
 public:
  /// world states of one or more server ticks; the receiver orders them by tick
  ProxyList<WorldStateProxy> a;

  WorldStateArrayProxy() = default;
  explicit WorldStateArrayProxy(ProxyList<WorldStateProxy> a) : a(std::move(a)) {}
  explicit WorldStateArrayProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("a", &WorldStateArrayProxy::a);
  }
};

/// The state of every participant at one server tick.
class ProtocolPayloads::WorldStateProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t t = 0;  ///< the server tick
  ProxyList<PlayerStateProxy> a;  ///< one state per participant

  WorldStateProxy() = default;
  WorldStateProxy(std::int32_t t, ProxyList<PlayerStateProxy> a) : t(t), a(std::move(a)) {}
  explicit WorldStateProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("t", &WorldStateProxy::t);
    v("a", &WorldStateProxy::a);
  }
};

/// One participant's state at a tick.
///
/// Read strictly: unless `netfail` is set, a state whose `data` is absent, none or shorter than
/// CarStateArraySize bytes fails to read, and with it the whole world-state batch, so no receiver ever
/// decodes past the end of the bytes. A net-failed state needs no bytes (`data` may be none). Longer
/// byte arrays are kept; the car state is their first CarStateArraySize bytes.
class ProtocolPayloads::PlayerStateProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t pNum = 0;  ///< the participant's playerNum
  std::int32_t lag = 0;  ///< the participant's lag as the server measures it; stored, not used
  bool netfail = false;  ///< the participant's connection is failing
  std::optional<eng::net::Bytes> data;  ///< the binary car state (CarStateArraySize bytes, little-endian)

  PlayerStateProxy() = default;
  PlayerStateProxy(std::int32_t pNum, std::int32_t lag, bool netfail, std::optional<eng::net::Bytes> data)
      : pNum(pNum), lag(lag), netfail(netfail), data(std::move(data)) {}
  explicit PlayerStateProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;
  /// Called by the reader after the keys: throws PayloadError for unusable car-state bytes.
  void CheckRead() const;

  template <class V>
  static void Fields(V& v) {
    v("pNum", &PlayerStateProxy::pNum);
    v("lag", &PlayerStateProxy::lag);
    v("netfail", &PlayerStateProxy::netfail);
    v("data", &PlayerStateProxy::data);
  }
};

/// The local player's result; sent with "battle_result_request" when an online ride reaches its finish or
/// time limit, and nested as TutorialBattleResultProxy.result.
class ProtocolPayloads::BattleResultProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t dp = 0;  ///< drift points of the ride
  std::int32_t comboPoints = 0;  ///< the ride's best combo multiplier
  float time = 0.0f;  ///< ride duration in seconds
  std::int32_t lastDataId = 0;  ///< the current local battle tick + 1
  std::int32_t driftTimeSec = 0;  ///< seconds spent drifting, whole seconds
  std::int32_t driftZoneHits = 0;  ///< drift zones hit
  std::int32_t lapsRidden = 0;  ///< laps completed
  std::int32_t rodeDistanceMeters = 0;  ///< distance driven in whole metres

  BattleResultProxy() = default;
  BattleResultProxy(std::int32_t dp, std::int32_t comboPoints, float time, std::int32_t lastDataId,
                    std::int32_t driftTimeSec, std::int32_t driftZoneHits, std::int32_t lapsRidden,
                    std::int32_t rodeDistanceMeters)
      : dp(dp), comboPoints(comboPoints), time(time), lastDataId(lastDataId), driftTimeSec(driftTimeSec),
        driftZoneHits(driftZoneHits), lapsRidden(lapsRidden), rodeDistanceMeters(rodeDistanceMeters) {}
  explicit BattleResultProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("dp", &BattleResultProxy::dp);
    v("comboPoints", &BattleResultProxy::comboPoints);
    v("time", &BattleResultProxy::time);
    v("lastDataId", &BattleResultProxy::lastDataId);
    v("driftTimeSec", &BattleResultProxy::driftTimeSec);
    v("driftZoneHits", &BattleResultProxy::driftZoneHits);
    v("lapsRidden", &BattleResultProxy::lapsRidden);
    v("rodeDistanceMeters", &BattleResultProxy::rodeDistanceMeters);
  }
};

/// Sent with "tut_battle_res_req" at the end of the tutorial ride; answered by "tut>battle_res_res" with a
/// SuccessProxy.
class ProtocolPayloads::TutorialBattleResultProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t trackId = 0;  ///< the track id that the tutorial track reports, dictionary id
  std::int32_t carId = 0;  ///< the car driven, vehicle dictionary id
  std::shared_ptr<BattleResultProxy> result;  ///< the ride's result

  TutorialBattleResultProxy() = default;
  TutorialBattleResultProxy(std::int32_t trackId, std::int32_t carId,
                            std::shared_ptr<BattleResultProxy> result)
      : trackId(trackId), carId(carId), result(std::move(result)) {}
  explicit TutorialBattleResultProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("trackId", &TutorialBattleResultProxy::trackId);
    v("carId", &TutorialBattleResultProxy::carId);
    v("result", &TutorialBattleResultProxy::result);
  }
};

/// Received with the server event "battle_reward_event" when the battle is decided; the multiplayer ride mode
/// applies it to the account and ends the ride. 15 keys.
class ProtocolPayloads::BattleRewardProxy final : public ProtocolPayloads::BaseProxy {
 public:
  bool won = false;  ///< the local player won
  bool draw = false;  ///< the battle was a draw; not read by the client
  bool canReride = false;  ///< a rematch may be offered (the result screen shows its rematch button)
  ProxyList<PlayerResultProxy> playerResults;  ///< every participant's result
  std::shared_ptr<MoneyStateProxy> reward;  ///< money won (an amount)
  std::int32_t ratingChange = 0;  ///< change of the local player's rating (shown)
  std::shared_ptr<MoneyStateProxy> moneyState;  ///< the wallet after the battle
  std::int32_t comboPoints = 0;  ///< the player's combo points now
  std::int64_t nextComboChestIn = 0;  ///< ms until the next combo chest
  std::int32_t allTimeWins = 0;  ///< battles won over the account's life
  std::shared_ptr<MoneyStateProxy> leagueUpReward;  ///< money granted for reaching a new league (an amount)
  /// the base of the extra money a rewarded ad can add (an amount)
  std::shared_ptr<MoneyStateProxy> pendingAdReward;
  /// an offer opened by the battle; negative dictId: none
  std::shared_ptr<SpecialOfferProxy> newSpecialOffer;
  /// the league reached, dictionary id; applied only when above the player's league
  std::int32_t unlockedLeagueId = 0;
  ProxyList<ChestProxy> chests;  ///< chests won, placed in slots

  BattleRewardProxy() = default;
  BattleRewardProxy(bool won, bool draw, bool canReride, ProxyList<PlayerResultProxy> playerResults,
                    std::shared_ptr<MoneyStateProxy> reward, std::int32_t ratingChange,
                    std::shared_ptr<MoneyStateProxy> moneyState, std::int32_t comboPoints,
                    std::int64_t nextComboChestIn, std::int32_t allTimeWins,
                    std::shared_ptr<MoneyStateProxy> leagueUpReward,
                    std::shared_ptr<MoneyStateProxy> pendingAdReward,
                    std::shared_ptr<SpecialOfferProxy> newSpecialOffer, std::int32_t unlockedLeagueId,
                    ProxyList<ChestProxy> chests)
      : won(won), draw(draw), canReride(canReride), playerResults(std::move(playerResults)),
        reward(std::move(reward)), ratingChange(ratingChange), moneyState(std::move(moneyState)),
        comboPoints(comboPoints), nextComboChestIn(nextComboChestIn), allTimeWins(allTimeWins),
        leagueUpReward(std::move(leagueUpReward)), pendingAdReward(std::move(pendingAdReward)),
        newSpecialOffer(std::move(newSpecialOffer)), unlockedLeagueId(unlockedLeagueId),
        chests(std::move(chests)) {}
  explicit BattleRewardProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("won", &BattleRewardProxy::won);
    v("draw", &BattleRewardProxy::draw);
    v("canReride", &BattleRewardProxy::canReride);
    v("playerResults", &BattleRewardProxy::playerResults);
    v("reward", &BattleRewardProxy::reward);
    v("ratingChange", &BattleRewardProxy::ratingChange);
    v("moneyState", &BattleRewardProxy::moneyState);
    v("comboPoints", &BattleRewardProxy::comboPoints);
    v("nextComboChestIn", &BattleRewardProxy::nextComboChestIn);
    v("allTimeWins", &BattleRewardProxy::allTimeWins);
    v("leagueUpReward", &BattleRewardProxy::leagueUpReward);
    v("pendingAdReward", &BattleRewardProxy::pendingAdReward);
    v("newSpecialOffer", &BattleRewardProxy::newSpecialOffer);
    v("unlockedLeagueId", &BattleRewardProxy::unlockedLeagueId);
    v("chests", &BattleRewardProxy::chests);
  }
};

/// One participant's result; an element of BattleRewardProxy.playerResults.
class ProtocolPayloads::PlayerResultProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t playerNum = 0;  ///< the participant's playerNum
  /// the participant's rating after the battle (the local player's becomes the wallet's rating)
  std::int32_t rating = 0;
  std::int32_t ratingDelta = 0;  ///< the rating change
  std::int32_t dp = 0;  ///< drift points
  std::int32_t comboPoints = 0;  ///< best combo multiplier
  float time = 0.0f;  ///< ride duration in seconds

  PlayerResultProxy() = default;
  PlayerResultProxy(std::int32_t playerNum, std::int32_t rating, std::int32_t ratingDelta, std::int32_t dp,
                    std::int32_t comboPoints, float time)
      : playerNum(playerNum), rating(rating), ratingDelta(ratingDelta), dp(dp), comboPoints(comboPoints),
        time(time) {}
  explicit PlayerResultProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("playerNum", &PlayerResultProxy::playerNum);
    v("rating", &PlayerResultProxy::rating);
    v("ratingDelta", &PlayerResultProxy::ratingDelta);
    v("dp", &PlayerResultProxy::dp);
    v("comboPoints", &PlayerResultProxy::comboPoints);
    v("time", &PlayerResultProxy::time);
  }
};

}  // namespace game
