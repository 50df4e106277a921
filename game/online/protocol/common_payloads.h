#pragma once
// Common payloads: the empty body, pings, ids, texts, success and error answers, a position.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/net/typed_object.h"
#include "game/core/protocol_payloads.h"

namespace game {

/// The body of every request that sends nothing and of every answer that carries nothing: no keys.
/// Requests without a body send `instance()`; answers without a body hand `instance()` to their
/// subscribers without reading the received object.
class ProtocolPayloads::EmptyProxy final : public ProtocolPayloads::BaseProxy {
 public:
  EmptyProxy() = default;

  /// The one shared empty payload.
  static const std::shared_ptr<EmptyProxy>& instance();
  /// The one shared empty typed object; nothing ever puts a key into it.
  static const std::shared_ptr<const eng::net::TypedObject>& emptyServerObject();

  /// emptyServerObject() itself, the same object on every call.
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override { return emptyServerObject(); }

  template <class V>
  static void Fields(V&) {}
};

/// Sent and answered by "p" (TCP) and "pu" (UDP).
class ProtocolPayloads::PingProxy final : public ProtocolPayloads::BaseProxy {
 public:
  /// the sender's local date and time in 100-nanosecond ticks counted from midnight, 1 January of year 1; the
  /// server returns it unchanged, and the ping time is the local time at arrival minus t
  std::int64_t t = 0;

  PingProxy() = default;
  explicit PingProxy(std::int64_t t) : t(t) {}
  explicit PingProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("t", &PingProxy::t);
  }
};

/// Received with "force_reconnect_event".
class ProtocolPayloads::ForceReconnectProxy final : public ProtocolPayloads::BaseProxy {
 public:
  bool immediate = false;  ///< reconnect at once; false: during a ride, wait until the ride state is left
  /// reconnect to the next host of the current cluster instead of the current host
  bool toAnotherServer = false;

  ForceReconnectProxy() = default;
  ForceReconnectProxy(bool immediate, bool toAnotherServer)
      : immediate(immediate), toAnotherServer(toAnotherServer) {}
  explicit ForceReconnectProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("immediate", &ForceReconnectProxy::immediate);
    v("toAnotherServer", &ForceReconnectProxy::toAnotherServer);
  }
};

/// Sent with "client_initialized_request" and received with "client_initialized_response".
class ProtocolPayloads::CanContinueBattleProxy final : public ProtocolPayloads::BaseProxy {
 public:
  /// sent: true when the client has just reconnected while its ride is in the riding state, false after a
  /// first login; received: whether the interrupted battle goes on
  bool canContinueBattle = false;

  CanContinueBattleProxy() = default;
  explicit CanContinueBattleProxy(bool canContinueBattle) : canContinueBattle(canContinueBattle) {}
  explicit CanContinueBattleProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("canContinueBattle", &CanContinueBattleProxy::canContinueBattle);
  }
};

/// Sent by eleven commands and received by three.
class ProtocolPayloads::IdProxy final : public ProtocolPayloads::BaseProxy {
 public:
  /// the object of the command: a shop item id ("purchase_request"), a chest slot id (the three chest-opening
  /// requests), a car dictionary id ("upgrade_car_request", and the promo card's car for
  /// "buy_promo_card_request"), a special offer id ("get_special_offer_status_request"), a player icon id
  /// (sent and answered by "change_user_icon_request"), an ad id ("initiate_adv_response",
  /// "finish_adv_request"), an ad reward multiplier ("multiplayer_ad_bonus_request"), or a battle tick (the
  /// car-state acknowledgement "b" and the confirm "c")
  std::int32_t id = 0;

  IdProxy() = default;
  explicit IdProxy(std::int32_t id) : id(id) {}
  explicit IdProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("id", &IdProxy::id);
  }
};

/// Only an element of SendMessageResultProxy.pendingInvites.
class ProtocolPayloads::LongIdProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int64_t id = 0;  ///< a player's server id

  LongIdProxy() = default;
  explicit LongIdProxy(std::int64_t id) : id(id) {}
  explicit LongIdProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("id", &LongIdProxy::id);
  }
};

/// Sent with "claimq_req" and nested in QuestStatusProxy.
class ProtocolPayloads::DoubleIdProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t firstId = 0;  ///< the dictionary quest id
  /// the car or track id that the quest depends on, 0 for a quest without such a dependency
  std::int32_t secondId = 0;

  DoubleIdProxy() = default;
  DoubleIdProxy(std::int32_t firstId, std::int32_t secondId) : firstId(firstId), secondId(secondId) {}
  explicit DoubleIdProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("firstId", &DoubleIdProxy::firstId);
    v("secondId", &DoubleIdProxy::secondId);
  }
};

/// A list of ids; no command carries it.
class ProtocolPayloads::IdArrayProxy final : public ProtocolPayloads::BaseProxy {
 public:
  ProxyList<IdProxy> ids;  ///< the ids, each as a one-key object

  IdArrayProxy() = default;
  explicit IdArrayProxy(ProxyList<IdProxy> ids) : ids(std::move(ids)) {}
  explicit IdArrayProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("ids", &IdArrayProxy::ids);
  }
};

/// Sent with "change_name_request".
class ProtocolPayloads::StringProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::optional<std::string> str;  ///< the text; for "change_name_request" the requested player name

  StringProxy() = default;
  explicit StringProxy(std::optional<std::string> str) : str(std::move(str)) {}
  explicit StringProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("str", &StringProxy::str);
  }
};

/// A list of strings; no command carries it.
class ProtocolPayloads::StringArrayProxy final : public ProtocolPayloads::BaseProxy {
 public:
  ProxyList<StringProxy> a;  ///< the strings, each as a one-key object

  StringArrayProxy() = default;
  explicit StringArrayProxy(ProxyList<StringProxy> a) : a(std::move(a)) {}
  explicit StringArrayProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("a", &StringArrayProxy::a);
  }
};

/// Received with "leave_queue_response", "create_custom_battle_response", "join_custom_battle_response" and
/// "tut>battle_res_res"; sent with "set_udp_enabled_request", where success is the new UDP switch and error
/// is an empty text.
class ProtocolPayloads::SuccessProxy final : public ProtocolPayloads::BaseProxy {
 public:
  bool success = false;  ///< the operation was accepted (sent: UDP enabled)
  std::optional<std::string> error;  ///< the server's error text; may be absent

  SuccessProxy() = default;
  SuccessProxy(bool success, std::optional<std::string> error) : success(success), error(std::move(error)) {}
  explicit SuccessProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("success", &SuccessProxy::success);
    v("error", &SuccessProxy::error);
  }
};

/// Received with "force_garage_event"; the game director then returns to the garage and does not read the
/// text.
class ProtocolPayloads::ErrorProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::optional<std::string> message;  ///< the server's reason

  ErrorProxy() = default;
  explicit ErrorProxy(std::optional<std::string> message) : message(std::move(message)) {}
  explicit ErrorProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("message", &ErrorProxy::message);
  }
};

/// Received with "change_name_response".
class ProtocolPayloads::NewNameProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::optional<std::string> newName;  ///< the player name that the server now holds
  bool success = false;  ///< the change was accepted

  NewNameProxy() = default;
  NewNameProxy(std::optional<std::string> newName, bool success)
      : newName(std::move(newName)), success(success) {}
  explicit NewNameProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("newName", &NewNameProxy::newName);
    v("success", &NewNameProxy::success);
  }
};

/// A league number; no command carries it.
class ProtocolPayloads::LeagueProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t league = 0;  ///< league id

  LeagueProxy() = default;
  explicit LeagueProxy(std::int32_t league) : league(league) {}
  explicit LeagueProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("league", &LeagueProxy::league);
  }
};

/// A position, nested as OnTrackDropSpawnedProxy.spawnPoint.
class ProtocolPayloads::Vector3Proxy final : public ProtocolPayloads::BaseProxy {
 public:
  float x = 0.0f;  ///< world x of the track scene
  float y = 0.0f;  ///< world y (up)
  float z = 0.0f;  ///< world z

  Vector3Proxy() = default;
  Vector3Proxy(float x, float y, float z) : x(x), y(y), z(z) {}
  explicit Vector3Proxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("x", &Vector3Proxy::x);
    v("y", &Vector3Proxy::y);
    v("z", &Vector3Proxy::z);
  }
};

}  // namespace game
