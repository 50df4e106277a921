#pragma once
// The payloads of the game-server protocol: every message body the game sends or receives is one
// payload, a small record class nested in `Protocol` (declared here in its base `ProtocolPayloads`)
// and derived from `Protocol::BaseProxy`. On the wire a payload is one eng::net::TypedObject whose keys
// are the payload's field names, misspellings included.
//
//   Protocol::BuyRequestProxy buy(carId, true);                  // field constructor, table order
//   client.SendExtensionRequest("buy_car_request", *buy.toServerObject());
//   Protocol::BuyCarResultProxy result(received);              // parse constructor; may throw
//
// Each payload class lists its fields with `Fields` in table order; one generic reader and writer
// (payload_io.h) serve every class:
//   - writing puts every field under its key in order, zeros, false, empty and none values included;
//     a none object field or list element cannot be written (PayloadError);
//   - reading takes each key in order with the getter of its kind: an absent bool, int, long, float,
//     string or bytes key reads as false, 0, 0, 0.0f, none, none; a key of another kind (an int under a
//     long key, say) fails; an absent object or list key fails; an empty array reads as an empty list;
//     keys the payload does not know are ignored;
//   - any failure inside a nested payload or list element fails the whole outermost payload: the parse
//     constructor throws PayloadError and nothing half-read is handed out. Payload code never logs.
//
// C++ types of the fields by wire kind: bool, std::int32_t (or an int-based enum), std::int64_t,
// float, std::optional<std::string>, std::optional<eng::net::Bytes>, std::shared_ptr<Payload> (object)
// and ProxyList<Payload> (array of objects). Payloads, their nested payloads and list elements are held
// by shared ownership, so receivers may keep records and change them in place.
//
// The payload classes are defined by the protocol (game/online/protocol/); this header, which
// declares them, sits in the game core so that the core's shortcuts can name them.
//
// Everything here runs on the main thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/typed_object.h"

namespace game {

/// The payload half of `Protocol`: the payload classes, the list helpers and the payload error.
/// `Protocol` derives from it, so every name here is reached as `Protocol::Name`.
struct ProtocolPayloads {
  class PayloadError;
  class BaseProxy;

  /// A list-valued field: the elements of one object array, in array order.
  template <class T>
  using ProxyList = std::vector<std::shared_ptr<T>>;
  /// Builds one list element from its typed object (through the element class's parse constructor).
  template <class T>
  using ElementConstructor = std::shared_ptr<T> (*)(const eng::net::TypedObject& object);

  /// Size of the binary car state carried by the car-state payloads, in bytes.
  static constexpr std::size_t CarStateArraySize = 57;

  /// The element constructor of class T.
  template <class T>
  static std::shared_ptr<T> ConstructElement(const eng::net::TypedObject& object) {
    return std::make_shared<T>(object);
  }
  /// Reads a typed array into a new list, element by element in array order. Throws PayloadError
  /// (naming the element's index) when an element cannot be read.
  template <class T>
  static ProxyList<T> serverToProxyList(const eng::net::TypedArray& array, ElementConstructor<T> construct);
  template <class T>
  static ProxyList<T> serverToProxyList(const eng::net::TypedArray& array) {
    return serverToProxyList<T>(array, &ConstructElement<T>);
  }
  /// Writes a list into a new typed array, one object per element in list order. Throws PayloadError
  /// for a none element.
  template <class T>
  static eng::net::TypedArray proxyListToServer(const ProxyList<T>& list);

  // The payload classes, in the order of the protocol's tables.
  // Common payloads (common_payloads.h).
  class EmptyProxy;
  class PingProxy;
  class ForceReconnectProxy;
  class CanContinueBattleProxy;
  class IdProxy;
  class LongIdProxy;
  class DoubleIdProxy;
  class IdArrayProxy;
  class StringProxy;
  class StringArrayProxy;
  class SuccessProxy;
  class ErrorProxy;
  class NewNameProxy;
  class LeagueProxy;
  class Vector3Proxy;
  // Account state (account_payloads.h).
  class UserStateProxy;
  class MoneyStateProxy;
  class CarProxy;
  class CardProxy;
  class CustomizationProxy;
  class SlotProxy;
  class ChestProxy;
  class SpecialOfferProxy;
  class SubscriptionStatusProxy;
  class UserInfoProxy;
  class SendMessageProxy;
  class SendMessageResultProxy;
  class MessageEventProxy;
  // Economy (economy_payloads.h).
  class FreeChestAcquireProxy;
  class InstantlyOpenChestProxy;
  class ChestOpeningResultProxy;
  class PurchaseResultProxy;
  class BuyRequestProxy;
  class BuyCarResultProxy;
  class UpgradeCarResultProxy;
  class PromoCardsListProxy;
  class PromoCardProxy;
  class BuyPromoCardResultProxy;
  class BuyCustomizationProxy;
  class BuyCustomizationArrayProxy;
  class BuyCustomizationResultProxy;
  class BuyCustomizationArrayResultProxy;
  class ChangeCustomizationProxy;
  class ChangeSuspensionProxy;
  class PrizeResultProxy;
  class PrizePartProxy;
  class PrizeProxy;
  class StoreReceiptProxy;
  class BonusResultProxy;
  class DailyBonusResultProxy;
  class MissionCompleteProxy;
  class MissionRewardProxy;
  class SeasonStateProxy;
  class SeasonRewardProxy;
  // Battles (battle_payloads.h).
  class BattleSettingsProxy;
  class CreateCustomBattleProxy;
  class JoinCustomBattleProxy;
  class ListCustomBattlesProxy;
  class ShortCustomBattleInfoPageProxy;
  class ShortCustomBattleInfoProxy;
  class EnterQueueProxy;
  class EnterQueueResultProxy;
  class BattleInfoProxy;
  class PlayerInfoProxy;
  class CurrentBattleStateProxy;
  class OnTrackDropSpawnedProxy;
  class OnTrackDropRemovedProxy;
  class CarStateArrayProxy;
  class CarStateProxy;
  class WorldStateArrayProxy;
  class WorldStateProxy;
  class PlayerStateProxy;
  class BattleResultProxy;
  class TutorialBattleResultProxy;
  class BattleRewardProxy;
  class PlayerResultProxy;
  // Quests, battle pass and decals (quest_payloads.h).
  class QuestProgressReqProxy;
  class QuestStatusArrayProxy;
  class QuestStatusProxy;
  class DailyQuestsRefreshReqProxy;
  class DailyQuestsRefreshResProxy;
  class BattlePassStatusProxy;
  class DecalRequestProxy;
  class FullDecalDataProxy;
  class DecalDataProxy;
  class DecalUpdateResultProxy;
};

/// A payload that cannot be read from a received typed object (an absent object or list key, a value
/// of the wrong kind, unusable car-state bytes), or cannot be written (a none object field or list
/// element). Thrown by parse constructors, `toServerObject` and the list helpers. A failure inside a
/// nested payload or list element is reported for the outermost payload, with the key path to it:
///
///   Protocol.UserStateProxy: "cars[1].dictId" read as int but holds long
///
/// The response handler logs "Exception handling response: " followed by what() and drops the answer.
class ProtocolPayloads::PayloadError : public std::runtime_error {
 public:
  /// `payload`: class name of the payload that failed ("UserStateProxy"); `path`: key path from it to
  /// the failing value ("cars[1].dictId"); `problem`: what is wrong there ("read as int but holds long").
  PayloadError(std::string payload, std::string path, std::string problem);

  const std::string& payload() const { return payload_; }
  const std::string& path() const { return path_; }
  const std::string& problem() const { return problem_; }

  /// The same failure seen from the payload that holds the failing one under `key`.
  PayloadError UnderKey(std::string_view key, std::string outerPayload) const;
  /// The same failure seen from the list that holds the failing element at `index`.
  PayloadError AtIndex(std::size_t index) const;

 private:
  std::string payload_;
  std::string path_;
  std::string problem_;
};

/// Base of every payload class. Payloads are mutable records; every class derives from this one
/// directly and adds its fields, a field constructor, a parse constructor and `toServerObject`.
class ProtocolPayloads::BaseProxy {
 public:
  virtual ~BaseProxy() = default;

  /// The debug text of the payload: the one-line dump of the typed object that toServerObject gives
  /// (for log lines only; long strings cut). Throws PayloadError where toServerObject does.
  virtual std::string ToString() const;
  /// Writes the payload into a typed object with every key, in table order. A new object on every
  /// call, except for EmptyProxy, whose one shared empty object is returned every time.
  virtual std::shared_ptr<const eng::net::TypedObject> toServerObject() const = 0;

 protected:
  BaseProxy() = default;
  BaseProxy(const BaseProxy&) = default;
  BaseProxy& operator=(const BaseProxy&) = default;
};

}  // namespace game

#include "game/core/payload_io.h"
