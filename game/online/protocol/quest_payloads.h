#pragma once
// Quest, battle-pass and decal payloads. Decal bytes are the compressed decal data of a car: the gzip
// of the UTF-8 JSON text of its decals record. Durations marked ms are 64-bit millisecond counts counted
// down from receipt.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/net/typed_object.h"
#include "game/core/protocol_payloads.h"

namespace game {

/// Sent with "q_prog_req" for quest counters that the client reports itself; the client sends counterType
/// RateGame (14) after the rate-the-game prompt and WatchAds (5) after a rewarded ad, each with addedProgress
/// 1.
class ProtocolPayloads::QuestProgressReqProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t counterType = 0;  ///< QuestCounterType of the counter to advance
  std::int32_t addedProgress = 0;  ///< how much to add

  QuestProgressReqProxy() = default;
  QuestProgressReqProxy(std::int32_t counterType, std::int32_t addedProgress)
      : counterType(counterType), addedProgress(addedProgress) {}
  explicit QuestProgressReqProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("counterType", &QuestProgressReqProxy::counterType);
    v("addedProgress", &QuestProgressReqProxy::addedProgress);
  }
};

/// Received with "qlist_resp" (the answer to "qlist_req", empty body), "q_prog_resp" (the answer to
/// "q_prog_req") and the server event "qdelta_evt" (statuses that changed); nested as
/// DailyQuestsRefreshResProxy.dailies.
class ProtocolPayloads::QuestStatusArrayProxy final : public ProtocolPayloads::BaseProxy {
 public:
  ProxyList<QuestStatusProxy> qsarray;  ///< quest statuses

  QuestStatusArrayProxy() = default;
  explicit QuestStatusArrayProxy(ProxyList<QuestStatusProxy> qsarray) : qsarray(std::move(qsarray)) {}
  explicit QuestStatusArrayProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("qsarray", &QuestStatusArrayProxy::qsarray);
  }
};

/// The status of one quest; an element of qsarray and of UserStateProxy.dailyQuests. The quest's identity is
/// a nested object, not two int keys. The client also builds zero statuses locally for quests the server has
/// not reported.
class ProtocolPayloads::QuestStatusProxy final : public ProtocolPayloads::BaseProxy {
 public:
  /// the quest: firstId the dictionary quest id, secondId the car or track it depends on, else 0
  std::shared_ptr<DoubleIdProxy> questDictId;
  std::int32_t counterValue = 0;  ///< the quest's counter
  std::int32_t completedSteps = 0;  ///< reward steps reached
  std::int32_t claimedSteps = 0;  ///< reward steps claimed

  QuestStatusProxy() = default;
  QuestStatusProxy(std::shared_ptr<DoubleIdProxy> questDictId, std::int32_t counterValue,
                   std::int32_t completedSteps, std::int32_t claimedSteps)
      : questDictId(std::move(questDictId)), counterValue(counterValue), completedSteps(completedSteps),
        claimedSteps(claimedSteps) {}
  explicit QuestStatusProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("questDictId", &QuestStatusProxy::questDictId);
    v("counterValue", &QuestStatusProxy::counterValue);
    v("completedSteps", &QuestStatusProxy::completedSteps);
    v("claimedSteps", &QuestStatusProxy::claimedSteps);
  }
};

/// Sent with "dqr_req" to re-roll the daily quests.
class ProtocolPayloads::DailyQuestsRefreshReqProxy final : public ProtocolPayloads::BaseProxy {
 public:
  bool payMoney = false;  ///< a paid re-roll (hard currency); false for a free one and for the timed refresh

  DailyQuestsRefreshReqProxy() = default;
  explicit DailyQuestsRefreshReqProxy(bool payMoney) : payMoney(payMoney) {}
  explicit DailyQuestsRefreshReqProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("payMoney", &DailyQuestsRefreshReqProxy::payMoney);
  }
};

/// Received with "dqr_resp". Its new quests are wrapped in a QuestStatusArrayProxy object under dailies,
/// whereas the user state carries its daily quests as a direct object array.
class ProtocolPayloads::DailyQuestsRefreshResProxy final : public ProtocolPayloads::BaseProxy {
 public:
  bool success = false;  ///< the quests were re-rolled
  std::int32_t dailyQuestsRefreshCounter = 0;  ///< re-rolls used
  std::int64_t dailyQuestsRefreshIn = 0;  ///< ms until the server rolls new daily quests
  std::shared_ptr<MoneyStateProxy> moneyState;  ///< the wallet after a paid re-roll
  std::shared_ptr<QuestStatusArrayProxy> dailies;  ///< the new daily quests

  DailyQuestsRefreshResProxy() = default;
  DailyQuestsRefreshResProxy(bool success, std::int32_t dailyQuestsRefreshCounter,
                             std::int64_t dailyQuestsRefreshIn, std::shared_ptr<MoneyStateProxy> moneyState,
                             std::shared_ptr<QuestStatusArrayProxy> dailies)
      : success(success), dailyQuestsRefreshCounter(dailyQuestsRefreshCounter),
        dailyQuestsRefreshIn(dailyQuestsRefreshIn), moneyState(std::move(moneyState)),
        dailies(std::move(dailies)) {}
  explicit DailyQuestsRefreshResProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("success", &DailyQuestsRefreshResProxy::success);
    v("dailyQuestsRefreshCounter", &DailyQuestsRefreshResProxy::dailyQuestsRefreshCounter);
    v("dailyQuestsRefreshIn", &DailyQuestsRefreshResProxy::dailyQuestsRefreshIn);
    v("moneyState", &DailyQuestsRefreshResProxy::moneyState);
    v("dailies", &DailyQuestsRefreshResProxy::dailies);
  }
};

/// The player's battle-pass progress; nested as UserStateProxy.battlePassState and
/// PrizeResultProxy.battlePassState.
class ProtocolPayloads::BattlePassStatusProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t expCount = 0;  ///< battle-pass experience in total
  std::int32_t completedLevel = 0;  ///< the level reached
  std::int32_t completedSubstep = 0;  ///< the substep reached within completedLevel
  std::int32_t claimedLevel = 0;  ///< the level whose rewards are being claimed
  std::int32_t claimedSubstep = 0;  ///< substeps of claimedLevel claimed
  /// prizes that the premium pass adds (the premium offer screen shows their soft currency, hard currency and
  /// battle-pass experience totals)
  ProxyList<PrizeProxy> cumulativeBonus;
  bool isVipActive = false;  ///< the premium pass is active
  bool isBPAdWatched = false;  ///< the ad reward at the start of claimedLevel was claimed

  BattlePassStatusProxy() = default;
  BattlePassStatusProxy(std::int32_t expCount, std::int32_t completedLevel, std::int32_t completedSubstep,
                        std::int32_t claimedLevel, std::int32_t claimedSubstep,
                        ProxyList<PrizeProxy> cumulativeBonus, bool isVipActive, bool isBPAdWatched)
      : expCount(expCount), completedLevel(completedLevel), completedSubstep(completedSubstep),
        claimedLevel(claimedLevel), claimedSubstep(claimedSubstep),
        cumulativeBonus(std::move(cumulativeBonus)), isVipActive(isVipActive), isBPAdWatched(isBPAdWatched) {}
  explicit BattlePassStatusProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("expCount", &BattlePassStatusProxy::expCount);
    v("completedLevel", &BattlePassStatusProxy::completedLevel);
    v("completedSubstep", &BattlePassStatusProxy::completedSubstep);
    v("claimedLevel", &BattlePassStatusProxy::claimedLevel);
    v("claimedSubstep", &BattlePassStatusProxy::claimedSubstep);
    v("cumulativeBonus", &BattlePassStatusProxy::cumulativeBonus);
    v("isVipActive", &BattlePassStatusProxy::isVipActive);
    v("isBPAdWatched", &BattlePassStatusProxy::isBPAdWatched);
  }
};

/// Sent with "gdecal_req" to fetch the decals of any player's car.
class ProtocolPayloads::DecalRequestProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int64_t userId = 0;  ///< the car's owner, server user id
  std::int32_t carId = 0;  ///< the car, vehicle dictionary id

  DecalRequestProxy() = default;
  DecalRequestProxy(std::int64_t userId, std::int32_t carId) : userId(userId), carId(carId) {}
  explicit DecalRequestProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("userId", &DecalRequestProxy::userId);
    v("carId", &DecalRequestProxy::carId);
  }
};

/// Received with "gdecal_resp"; the cars controller keeps the data in the decal cache under (userId, carId,
/// decalVersion) and passes it to everyone waiting for that car.
class ProtocolPayloads::FullDecalDataProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int64_t userId = 0;  ///< the car's owner, server user id
  std::int32_t carId = 0;  ///< the car, vehicle dictionary id
  std::int32_t decalVersion = 0;  ///< version of this decal data
  std::optional<eng::net::Bytes> data;  ///< compressed decal data

  FullDecalDataProxy() = default;
  FullDecalDataProxy(std::int64_t userId, std::int32_t carId, std::int32_t decalVersion,
                     std::optional<eng::net::Bytes> data)
      : userId(userId), carId(carId), decalVersion(decalVersion), data(std::move(data)) {}
  explicit FullDecalDataProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("userId", &FullDecalDataProxy::userId);
    v("carId", &FullDecalDataProxy::carId);
    v("decalVersion", &FullDecalDataProxy::decalVersion);
    v("data", &FullDecalDataProxy::data);
  }
};

/// Sent with "sdecal_req" to store the decals of one of the player's own cars.
class ProtocolPayloads::DecalDataProxy final : public ProtocolPayloads::BaseProxy {
 public:
  std::int32_t carId = 0;  ///< the car, vehicle dictionary id
  std::optional<eng::net::Bytes> data;  ///< compressed decal data

  DecalDataProxy() = default;
  DecalDataProxy(std::int32_t carId, std::optional<eng::net::Bytes> data)
      : carId(carId), data(std::move(data)) {}
  explicit DecalDataProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("carId", &DecalDataProxy::carId);
    v("data", &DecalDataProxy::data);
  }
};

/// Received with "sdecal_resp". On success the client sets the car record's decalsVersion to decalVersion and
/// caches its own decal data under it.
class ProtocolPayloads::DecalUpdateResultProxy final : public ProtocolPayloads::BaseProxy {
 public:
  bool success = false;  ///< the data was stored
  std::int32_t carDictId = 0;  ///< the car, vehicle dictionary id
  std::int32_t decalVersion = 0;  ///< the version the server gave the stored data

  DecalUpdateResultProxy() = default;
  DecalUpdateResultProxy(bool success, std::int32_t carDictId, std::int32_t decalVersion)
      : success(success), carDictId(carDictId), decalVersion(decalVersion) {}
  explicit DecalUpdateResultProxy(const eng::net::TypedObject& object);
  std::shared_ptr<const eng::net::TypedObject> toServerObject() const override;

  template <class V>
  static void Fields(V& v) {
    v("success", &DecalUpdateResultProxy::success);
    v("carDictId", &DecalUpdateResultProxy::carDictId);
    v("decalVersion", &DecalUpdateResultProxy::decalVersion);
  }
};

}  // namespace game
