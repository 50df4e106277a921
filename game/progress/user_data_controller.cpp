/*
 * Keeps the player's profile, wallet and membership in memory and announces changes through
 * events. SetupData fills it and subscribes to the protocol; later answers arrive in small
 * handlers that mostly pass their values to the same setters. setSubscriptionStatus ties the parts
 * together: it applies money carried by a status, tells listeners and re-arms the expiry callback,
 * whose request brings back the next status. Since protocol_ is a plain pointer, ForgetProtocol
 * has to run before the protocol goes away.
 */
#include "game/progress/user_data_controller.h"

#include "engine/core/log.h"
#include "game/core/extensions_common.h"
#include "game/core/time_helper.h"
#include "game/core/utils_common.h"
#include "game/physics/extensions.h"
#include "game/progress/payload_text.h"

namespace game {

namespace {
// A function-local static is built on first use and lives until program exit, so the pointer kept
// in localClock_ stays valid. A clock passed by the caller is not owned and must outlive the
// controller.
const eng::SystemUtcClock& SystemClock() {
  static const eng::SystemUtcClock clock;
  return clock;
}
}  // namespace

UserDataController::UserDataController(const eng::UtcClock* localClock)
    : localClock_(localClock ? localClock : &SystemClock()) {}

UserDataController::~UserDataController() {
  // The timer and the protocol events both refer to this object, so both registrations must go
  // before its members do. The removal has to name the same object and method as the AddCallback
  // in setSubscriptionStatus.
  TimeHelper::RemoveCallback(this, &UserDataController::OnSubscriptionExpired);
  ForgetProtocol();
}

void UserDataController::ForgetProtocol() {
  // Makes a second call do nothing, as when the owner calls this and the destructor follows. A
  // pending expiry callback is left in place; OnSubscriptionExpired returns early once protocol_
  // is null.
  if (!protocol_) return;
  protocol_->changeNameRequest().onGetResponce().Remove(this, &UserDataController::ChangeNameRequest_onGetResponce);
  protocol_->fbLikeRequest().onGetResponce().Remove(this, &UserDataController::FbLikeRequest_onGetResponce);
  protocol_->subscriptionStatusChangeEvent().onGetResponce().Remove(
      this, &UserDataController::SubscriptionStatusChangeEvent_onGetResponce);
  protocol_->subscriptionStatusRequest().onGetResponce().Remove(
      this, &UserDataController::SubscriptionStatusRequest_onGetResponce);
  protocol_->changeUserIconRequest().onGetResponce().Remove(this, &UserDataController::OnchangeUserIconResponce);
  protocol_ = nullptr;
}

long long UserDataController::LocalNowMs() const { return localClock_->NowMs(); }

void UserDataController::setName(const std::string& value) {
  // An equal value returns silently. Otherwise the field is stored before the event, so a
  // subscriber that reads name() already gets the new one; the other setters keep this order too.
  if (name_ == value) return;
  name_ = value;
  Extensions::SafeCall(onNameChanged, name_);
}

void UserDataController::setIconDictId(int value) {
  if (iconDictId_ == value) return;
  iconDictId_ = value;
  Extensions::SafeCall(onIconDictIdChanged, iconDictId_);
}

void UserDataController::setRating(int value) {
  if (rating_ == value) return;
  rating_ = value;
  Extensions::SafeCall(onRatingChanged, rating_);
}

void UserDataController::setComboPoints(int value) {
  if (comboPoints_ == value) return;
  comboPoints_ = value;
  Extensions::SafeCall(onComboPointsChanged, comboPoints_);
}

void UserDataController::SetSoftMoney(int value) {
  if (moneyState_->soft == value) return;
  // Writes into the shared record, so everyone holding the pointer from moneyState() sees the
  // change. onMoneyChanged hands out that same record, not a copy.
  moneyState_->soft = value;
  Extensions::SafeCall(onSoftMoneyChanged, value);
  Extensions::SafeCall(onMoneyChanged, moneyState_);
}

void UserDataController::SetHardMoney(int value) {
  if (moneyState_->hard == value) return;
  moneyState_->hard = value;
  Extensions::SafeCall(onHardMoneyChanged, value);
  Extensions::SafeCall(onMoneyChanged, moneyState_);
}

void UserDataController::SetCups(int value) {
  if (moneyState_->cup == value) return;
  moneyState_->cup = value;
  Extensions::SafeCall(onCupsChanged, value);
  Extensions::SafeCall(onMoneyChanged, moneyState_);
}

void UserDataController::SetMoneyState(const std::shared_ptr<Protocol::MoneyStateProxy>& state) {
  // One -1 in soft or hard rejects the whole record: soft 100, hard -1, cup 5 leaves even the cups
  // alone.
  if (!state || state->soft == -1 || state->hard == -1) return;
  // Copied first: the record may be the wallet itself or change under a subscriber.
  const Protocol::MoneyStateProxy values = *state;
  // Subscribers run between these steps. A listener to the soft event still reads the old hard and
  // cup values, so a consistent view exists only after the last setter.
  SetSoftMoney(values.soft);
  SetHardMoney(values.hard);
  SetCups(values.cup);
}

std::shared_ptr<Protocol::MoneyStateProxy> UserDataController::GetMoneyState() const {
  // Builds a separate record, so the caller's snapshot does not follow later wallet changes.
  return std::make_shared<Protocol::MoneyStateProxy>(moneyState_->soft, moneyState_->hard, moneyState_->cup);
}

void UserDataController::SetupData(Protocol& protocol, const std::shared_ptr<Protocol::UserStateProxy>& state) {
  // Has to run while protocol_ still points at the previous object. A reconnect on the same
  // protocol skips it, because the subscriptions below are renewed anyway.
  if (protocol_ && protocol_ != &protocol) {
    protocol_->changeNameRequest().onGetResponce().Remove(this, &UserDataController::ChangeNameRequest_onGetResponce);
    protocol_->fbLikeRequest().onGetResponce().Remove(this, &UserDataController::FbLikeRequest_onGetResponce);
    protocol_->subscriptionStatusChangeEvent().onGetResponce().Remove(
        this, &UserDataController::SubscriptionStatusChangeEvent_onGetResponce);
    protocol_->subscriptionStatusRequest().onGetResponce().Remove(
        this, &UserDataController::SubscriptionStatusRequest_onGetResponce);
  }
  protocol_ = &protocol;
  // Without a state the earlier profile, wallet and membership stay as they were, and the handlers
  // below are not added.
  if (!state) {
    eng::Log::Error("UserDataController.SetupData: no user state");
    return;
  }
  setName(state->name.value_or(std::string()));
  setIconDictId(state->iconDictId);
  setRating(state->rating);
  setComboPoints(state->comboPoints);
  // The login wallet is taken as it is: no wallet event.
  if (state->moneyState) moneyState_ = state->moneyState;
  // These plain fields raise no event, so code that shows them must read them again after
  // SetupData.
  league = state->league;
  winStreak = state->winStreak;
  allTimeSoftMoney = state->allTimeSoftMoney;
  allTimeMatches = state->allTimeMatches;
  allTimeWins = state->allTimeWins;
  allTimeMaxWinStreak = state->allTimeMaxWinStreak;
  hasMadeFbLike = state->hasMadeFbLike;
  // Comes after the login wallet was adopted, so money inside the status is compared with that
  // wallet and not with the one from before the login.
  if (state->subscriptionStatus) setSubscriptionStatus(state->subscriptionStatus);
  hasReceivedCrossPromoReward = state->hasReceivedCrossPromoReward;
  innerServerUserId = state->id;
  // A missing status still goes through the setter with a fresh record. On reconnect this replaces
  // the earlier membership and drops its pending callback, without logging the null error.
  if (!state->subscriptionStatus)
    setSubscriptionStatus(std::make_shared<Protocol::SubscriptionStatusProxy>(
        false, 1, nullptr, nullptr, Protocol::ProxyList<Protocol::CarProxy>{}, Protocol::ProxyList<Protocol::CarProxy>{}));

  auto changeName = protocol.changeNameRequest().onGetResponce();
  // Removing before adding leaves one registration however often SetupData runs on the same
  // protocol; otherwise one answer would run the handler several times.
  changeName.Remove(this, &UserDataController::ChangeNameRequest_onGetResponce);
  changeName.Add(this, &UserDataController::ChangeNameRequest_onGetResponce);
  auto fbLike = protocol.fbLikeRequest().onGetResponce();
  fbLike.Remove(this, &UserDataController::FbLikeRequest_onGetResponce);
  fbLike.Add(this, &UserDataController::FbLikeRequest_onGetResponce);
  auto changeEvent = protocol.subscriptionStatusChangeEvent().onGetResponce();
  changeEvent.Remove(this, &UserDataController::SubscriptionStatusChangeEvent_onGetResponce);
  changeEvent.Add(this, &UserDataController::SubscriptionStatusChangeEvent_onGetResponce);
  auto statusReply = protocol.subscriptionStatusRequest().onGetResponce();
  statusReply.Remove(this, &UserDataController::SubscriptionStatusRequest_onGetResponce);
  statusReply.Add(this, &UserDataController::SubscriptionStatusRequest_onGetResponce);
}

void UserDataController::SetNewUnlockedLeagueIfNeeded(int unlockedLeagueId,
                                                       std::shared_ptr<Protocol::MoneyStateProxy> reward) {
  // With league 3, unlocking 3 or 2 does nothing. Unlocking 5 jumps straight to 5 and queues one
  // entry, with none for 4.
  if (league >= unlockedLeagueId) return;
  league = unlockedLeagueId;
  // Must log before the push below, which moves the reward away. A null reward logs zeros and is
  // still queued, so whoever shows the queue has to check for it.
  eng::Log::Info(ExtensionsCommon::TryFormat(
      "!!!!!!!!!!!!SetMaxUnlockedLeagueIfNeeded  data.reward.soft ={0} data.reward.hard={1}",
      reward ? reward->soft : 0, reward ? reward->hard : 0));
  gainedLegueUpRewards.push_back({unlockedLeagueId, std::move(reward)});
  Extensions::SafeCall(onUnlockLeague, unlockedLeagueId);
}

void UserDataController::SetUserAvatarOnServer(int newUserIconId) {
  if (!protocol_) {
    eng::Log::Error("SetUserAvatarOnServer before SetupData");
    return;
  }
  // The local icon does not change here. It changes when the answer arrives, and to the id in that
  // answer, which need not be the one requested.
  protocol_->changeUserIconRequest().Request(std::make_shared<Protocol::IdProxy>(newUserIconId),
                                             {this, &UserDataController::OnchangeUserIconResponce});
}

void UserDataController::OnchangeUserIconResponce(std::shared_ptr<Protocol::IdProxy> answer) {
  if (answer) setIconDictId(answer->id);
}

void UserDataController::setSubscriptionStatus(std::shared_ptr<Protocol::SubscriptionStatusProxy> status) {
  // Read before the status is replaced, because isSubscriptionActive looks at subscriptionStatus_
  // and the event needs the old value.
  const bool wasActive = isSubscriptionActive();
  subscriptionStatus_ = std::move(status);
  // endsIn is a duration in milliseconds, not a date, so it only has meaning together with this
  // stamp.
  subscriptionStatusSettedTimeMs_ = LocalNowMs();
  if (subscriptionStatus_) {
    const auto& s = *subscriptionStatus_;
    eng::Log::Info(ExtensionsCommon::TryFormat(
        "New subscription state: isActive={0}, endsIn={1}, endsInFormatted={2}", s.isActive, s.endsIn,
        UtilsCommon::SecondsToFormattedStringWithDays(float(double(s.endsIn) / 1000.0))));
    eng::Log::Info("New subscription proxy: " + PayloadText(subscriptionStatus_.get()));
    // Applied before the membership event, so its subscribers already see the new wallet.
    SetMoneyState(s.moneyState);
  } else {
    eng::Log::Error("New m_subscriptionStatus = null!");
  }
  // Raised even when nothing flipped: renewing an active membership gives (true, true).
  Extensions::SafeCall(onSubscriptionStatusChanged, wasActive, isSubscriptionActive());
  // Cancelling first means only the latest status can trigger a request. With endsIn 60000 the new
  // callback comes after 90 s, 30 s past the moment isSubscriptionVerifyed turns false.
  TimeHelper::RemoveCallback(this, &UserDataController::OnSubscriptionExpired);
  if (isSubscriptionActive() && isSubscriptionVerifyed())
    TimeHelper::AddCallback(float(double(subscriptionStatus_->endsIn) / 1000.0 + 30.0), this,
                            &UserDataController::OnSubscriptionExpired);
}

bool UserDataController::isSubscriptionVerifyed() const {
  // The active check also rules out a null status, which is what makes reading endsIn valid here.
  // With stamp 1000000 and endsIn 60000 the result is true up to 1059999 and false from 1060000.
  if (!isSubscriptionActive() || subscriptionStatus_->endsIn <= 0) return false;
  return LocalNowMs() < subscriptionStatusSettedTimeMs_ + subscriptionStatus_->endsIn;
}

void UserDataController::OnSubscriptionExpired() {
  // The protocol may have been forgotten while the callback was pending. Nothing is rescheduled
  // here; the answer reaches setSubscriptionStatus, which arms the next callback if the membership
  // is still verified.
  if (!protocol_) return;
  protocol_->subscriptionStatusRequest().Request(Protocol::EmptyProxy::instance());
}

void UserDataController::ChangeNameRequest_onGetResponce(std::shared_ptr<Protocol::NewNameProxy> answer) {
  // A refused or missing answer keeps the old name, while a success without a name sets an empty
  // one.
  if (answer && answer->success) setName(answer->newName.value_or(std::string()));
}

void UserDataController::FbLikeRequest_onGetResponce(std::shared_ptr<Protocol::BonusResultProxy> answer) {
  // Only ever switches the flag on; a failed answer does not clear it.
  if (answer && answer->success) hasMadeFbLike = true;
}

void UserDataController::SubscriptionStatusChangeEvent_onGetResponce(
    std::shared_ptr<Protocol::SubscriptionStatusProxy> status) {
  setSubscriptionStatus(std::move(status));
}

void UserDataController::SubscriptionStatusRequest_onGetResponce(
    std::shared_ptr<Protocol::SubscriptionStatusProxy> status) {
  // Requested and server-sent statuses take the same path. A null one is passed on too, and ends
  // the membership locally.
  setSubscriptionStatus(std::move(status));
}

}  // namespace game
