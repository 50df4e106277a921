#pragma once
// `UserDataController`: the client's mirror of the player's profile and wallet on the server (name,
// icon, rating, combo points, soft and hard currency, cups, league, statistics, membership and the
// league-up rewards waiting to be shown). Filled by `SetupData` at login and reconnect, changed
// afterwards only by server answers; every money state a server answer carries goes through
// `SetMoneyState`.
//
// A money state whose soft or hard value is -1 means "no wallet change" and is ignored as a whole.
// Change-raising properties raise only when the value differs; the wallet setters raise their own
// event and then `onMoneyChanged`, so one `SetMoneyState` may raise `onMoneyChanged` up to three
// times (soft, hard, cups, in that order). Events are raised through the safe call: a throwing
// subscriber is logged and stops only the rest of that event.
//
// Membership: the status is stamped with the local wall clock when set. While it is active and
// verified (endsIn > 0 and the local clock still before stamp + endsIn), one callback is pending on
// real time (TimeHelper) endsIn / 1000 + 30 s later; it asks the server for a fresh status. Setting a
// status cancels the pending one first.
//
// Main thread only. Owned by the game director; tests make it directly.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/event.h"
#include "game/online/protocol/protocol.h"

namespace game {

class UserDataController {
 public:
  struct LeagueUpRewardHolder {
    int newLeagueId = 0;
    std::shared_ptr<Protocol::MoneyStateProxy> reward;
  };

  /// `localClock`: the device's wall clock for the membership check (none: the system clock).
  explicit UserDataController(const eng::UtcClock* localClock = nullptr);
  ~UserDataController();
  UserDataController(const UserDataController&) = delete;
  UserDataController& operator=(const UserDataController&) = delete;

  // ---- change-raising properties ----
  const std::string& name() const { return name_; }
  void setName(const std::string& value);
  int iconDictId() const { return iconDictId_; }
  void setIconDictId(int value);
  int rating() const { return rating_; }
  void setRating(int value);
  int comboPoints() const { return comboPoints_; }
  void setComboPoints(int value);
  int softMoney() const { return moneyState_->soft; }
  int hardMoney() const { return moneyState_->hard; }
  int cups() const { return moneyState_->cup; }

  eng::Event<std::string> onNameChanged;
  eng::Event<int> onIconDictIdChanged;
  eng::Event<int> onRatingChanged;
  eng::Event<int> onComboPointsChanged;
  eng::Event<int> onSoftMoneyChanged;
  eng::Event<int> onHardMoneyChanged;
  eng::Event<int> onCupsChanged;
  /// After any one wallet field changed, with the wallet.
  eng::Event<std::shared_ptr<Protocol::MoneyStateProxy>> onMoneyChanged;
  /// A league-up from a battle reward, with the new league.
  eng::Event<int> onUnlockLeague;
  /// Every time a membership status is set: (was active, is active).
  eng::Event<bool, bool> onSubscriptionStatusChanged;

  // ---- plain properties ----
  int league = 0;
  int winStreak = 0;
  std::int64_t allTimeSoftMoney = 0;
  int allTimeMatches = 0;
  int allTimeWins = 0;
  int allTimeMaxWinStreak = 0;
  bool hasMadeFbLike = false;
  bool hasReceivedCrossPromoReward = false;
  /// The server's numeric id of the player; the decals of the player's own cars are asked under it.
  std::int64_t innerServerUserId = 0;
  /// League-up rewards not yet shown, oldest first.
  std::vector<LeagueUpRewardHolder> gainedLegueUpRewards;

  /// The wallet record itself (never none).
  const std::shared_ptr<Protocol::MoneyStateProxy>& moneyState() const { return moneyState_; }

  // ---- operations ----
  /// Applies a wallet from the server: nothing for none or when soft or hard is -1; otherwise soft,
  /// hard and cups through their setters in that order.
  void SetMoneyState(const std::shared_ptr<Protocol::MoneyStateProxy>& state);
  /// A copy of the wallet.
  std::shared_ptr<Protocol::MoneyStateProxy> GetMoneyState() const;
  /// Login and reconnect state; subscribes the permanent reply handlers on `protocol` (each removed
  /// before it is added). No wallet event is raised: the wallet record is taken as it is.
  void SetupData(Protocol& protocol, const std::shared_ptr<Protocol::UserStateProxy>& state);
  /// Removes the reply handlers from the protocol set up last and forgets it (it is going away).
  void ForgetProtocol();
  /// League-up from a battle reward: only upwards; queues the reward holder and raises onUnlockLeague.
  void SetNewUnlockedLeagueIfNeeded(int unlockedLeagueId, std::shared_ptr<Protocol::MoneyStateProxy> reward);
  void SetLeagueForced(int value) { league = value; }
  void SetHasReceivedCrossPromoReward(bool value) { hasReceivedCrossPromoReward = value; }
  /// Sends "change_user_icon_request"; the answer's id becomes `iconDictId`.
  void SetUserAvatarOnServer(int newUserIconId);

  // ---- membership ----
  const std::shared_ptr<Protocol::SubscriptionStatusProxy>& subscriptionStatus() const { return subscriptionStatus_; }
  /// The membership setter (see the file comment); none logs an error and counts as inactive.
  void setSubscriptionStatus(std::shared_ptr<Protocol::SubscriptionStatusProxy> status);
  bool isSubscriptionActive() const { return subscriptionStatus_ && subscriptionStatus_->isActive; }
  /// Active, endsIn > 0 and the local clock still before the stamp + endsIn.
  bool isSubscriptionVerifyed() const;
  /// Asks the server for a fresh membership status; the answer comes through the permanent handler.
  void OnSubscriptionExpired();

 private:
  void SetSoftMoney(int value);
  void SetHardMoney(int value);
  void SetCups(int value);
  long long LocalNowMs() const;

  void ChangeNameRequest_onGetResponce(std::shared_ptr<Protocol::NewNameProxy> answer);
  void FbLikeRequest_onGetResponce(std::shared_ptr<Protocol::BonusResultProxy> answer);
  void SubscriptionStatusChangeEvent_onGetResponce(std::shared_ptr<Protocol::SubscriptionStatusProxy> status);
  void SubscriptionStatusRequest_onGetResponce(std::shared_ptr<Protocol::SubscriptionStatusProxy> status);
  void OnchangeUserIconResponce(std::shared_ptr<Protocol::IdProxy> answer);

  const eng::UtcClock* localClock_;
  Protocol* protocol_ = nullptr;
  std::string name_;
  int iconDictId_ = 0;
  int rating_ = 0;
  int comboPoints_ = 0;
  std::shared_ptr<Protocol::MoneyStateProxy> moneyState_ = std::make_shared<Protocol::MoneyStateProxy>();
  long long subscriptionStatusSettedTimeMs_ = 0;
  std::shared_ptr<Protocol::SubscriptionStatusProxy> subscriptionStatus_;
};

}  // namespace game
