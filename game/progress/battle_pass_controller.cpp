/*
 * Keeps the client's picture of the battle pass and its quests in step with the server's answers.
 * InitDictionaryInfo must come before SetUserData, which needs the dictionary to build quests.
 * After that, quest statuses merge through UpdateQuestsStatuses, the pass state goes through
 * ApplyBattlePassState, and UpdateDailyQuestsData replaces the daily set whole. That last method
 * also arms the timer that leads, through TryUpdateDailyQuests and RefreshDailyQuests, back to
 * itself with the next roll.
 */
#include "game/progress/battle_pass_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "game/content/common_settings.h"
#include "game/content/db.h"
#include "game/core/extensions_common.h"
#include "game/core/time_helper.h"
#include "game/core/try_catch_prefs.h"
#include "game/progress/ads_manager.h"
#include "game/progress/rate_us_controller.h"
#include "game/progress/user_data_controller.h"

namespace game {

namespace {
constexpr const char* kLastDailyQuestsStateKey = "lastDailyQuestsState";

const CommonSettings& Settings(const DB* db) {
  static const CommonSettings defaults;
  const CommonSettings* settings = db ? db->GetCommonSettings() : nullptr;
  return settings ? *settings : defaults;
}
}  // namespace

BattlePassController::BattlePassController(BattlePassControllerServices services)
    : dailyQuestsRefreshIn(0, services.clock), services_(std::move(services)) {}

// The timer and the events hold this object's address, so both must be let go here; the protocol
// and rateUs have to outlive the controller.
BattlePassController::~BattlePassController() {
  TimeHelper::RemoveCallback(this, &BattlePassController::TryUpdateDailyQuests);
  Unsubscribe();
}

void BattlePassController::Unsubscribe() {
  services_.protocol->questDeltaEvent().onGetResponce().Remove(this, &BattlePassController::OnQuestDelta);
  AdsManager::onAdsShowed().Remove(this, &BattlePassController::OnAdsShowed);
  if (services_.rateUs)
    services_.rateUs->OnUserClickRateUsButton.Remove(this, &BattlePassController::SubmitRateTheGameQuest);
}

void BattlePassController::InitDictionaryInfo(DB& db) {
  db_ = &db;
  // Unrolled once per loaded dictionary: a second unroll of the same record would append every level again.
  if (const JSONDataHolder* data = db.dataHolder(); data && data->battlePass && data->battlePass->unrolledLevels.empty())
    data->battlePass->initialize();
  services_.protocol->dailyQuestsRefreshRequest().debugMode = true;
  services_.protocol->questDeltaEvent().debugMode = true;
  // Without this removal a second dictionary load would subscribe twice, and one watched ad would
  // be reported as two.
  Unsubscribe();
  services_.protocol->questDeltaEvent().onGetResponce().Add(this, &BattlePassController::OnQuestDelta);
  AdsManager::onAdsShowed().Add(this, &BattlePassController::OnAdsShowed);
  if (services_.rateUs)
    services_.rateUs->OnUserClickRateUsButton.Add(this, &BattlePassController::SubmitRateTheGameQuest);
}

// Regular quests are built first, because the statuses asked for below can only land in quests
// that exist. A null state leaves everything as it was.
void BattlePassController::SetUserData(const std::shared_ptr<Protocol::UserStateProxy>& state) {
  if (!state) return;
  battlePassQuests.clear();
  const JSONDataHolder* data = db_ ? db_->dataHolder() : nullptr;
  if (data) {
    std::vector<int> vehicleIds, trackIds;
    for (const auto* vehicle : db_->GetAllVehicles())
      if (vehicle) vehicleIds.push_back(vehicle->id);
    for (const auto* track : db_->GetAllTracks())
      if (track) trackIds.push_back(track->id);
    for (const QuestDictEntity& quest : data->quests) {
      // Daily quests are picked by the server and are built in UpdateDailyQuestsData from the
      // statuses it sends.
      if (quest.type == QuestType::Daily) continue;
      switch (quest.dependencyType) {
        case QuestDependencyType::None:
          battlePassQuests.push_back(std::make_shared<BattlePassQuest>(quest, 0));
          break;
        case QuestDependencyType::Car:
          // One dictionary quest becomes one quest per car, told apart by the second id: with cars
          // 4, 7 and 9, quest 12 gives 12|4, 12|7 and 12|9. Independent quests use 0 there.
          for (int id : vehicleIds) battlePassQuests.push_back(std::make_shared<BattlePassQuest>(quest, id));
          break;
        case QuestDependencyType::Track:
          for (int id : trackIds) battlePassQuests.push_back(std::make_shared<BattlePassQuest>(quest, id));
          break;
      }
    }
  }
  ApplyBattlePassState(state->battlePassState);
  // The flag is set by the answer, not by sending, so a request that got no answer is sent again
  // at the next user state.
  if (!initialized_) {
    services_.protocol->listQuestsRequest().Request(Protocol::EmptyProxy::instance(),
                                                    {this, &BattlePassController::OnQuestList});
  }
  UpdateDailyQuestsData(state->dailyQuests, state->dailyQuestsRefreshCounter, state->dailyQuestsRefreshIn);
}

void BattlePassController::OnQuestList(std::shared_ptr<Protocol::QuestStatusArrayProxy> list) {
  if (list) UpdateQuestsStatuses(list->qsarray);
  initialized_ = true;
}

void BattlePassController::ApplyBattlePassState(State state) {
  if (!state) return;
  if (state_ && ExtensionsCommon::SameAs(state_.get(), state.get())) return;
  // The new state is in place before the event, so handlers that read the getters see it. On the
  // first state `old` is null.
  State old = std::move(state_);
  state_ = std::move(state);
  OnBattlePassStateChanged.SafeInvoke(state_, old);
}

void BattlePassController::OnQuestDelta(std::shared_ptr<Protocol::QuestStatusArrayProxy> delta) {
  if (delta) UpdateQuestsStatuses(delta->qsarray);
}

// A status with an id is kept in actualQuestStatuses even when no quest object matches it; a
// matching quest in either list also raises its own update event.
void BattlePassController::UpdateQuestsStatuses(const Protocol::ProxyList<Protocol::QuestStatusProxy>& statuses) {
  eng::Log::Info("UpdateQuestsStatuses");
  for (const Status& received : statuses) {
    if (!received || !received->questDictId) continue;
    eng::Log::Info(ExtensionsCommon::TryFormat("{0}|{1} {2}", received->questDictId->firstId,
                                               received->questDictId->secondId, received->counterValue));
    auto same = [&](const auto& held) { return ExtensionsCommon::IsSame(held->questDictId.get(), received->questDictId.get()); };
    if (auto it = std::find_if(actualQuestStatuses.begin(), actualQuestStatuses.end(), same);
        it != actualQuestStatuses.end()) {
      ExtensionsCommon::SetDataFrom(it->get(), received.get());
    } else {
      // A separate status object that shares only the id: the quests below keep the received
      // object itself, so refilling this entry later does not alter theirs behind their event.
      actualQuestStatuses.push_back(std::make_shared<Protocol::QuestStatusProxy>(
          received->questDictId, received->counterValue, received->completedSteps, received->claimedSteps));
    }
    auto quest = [&](const auto& q) { return ExtensionsCommon::IsSame(q->id.get(), received->questDictId.get()); };
    if (auto it = std::find_if(battlePassQuests.begin(), battlePassQuests.end(), quest); it != battlePassQuests.end())
      (*it)->UpdateStatus(received);
    if (auto it = std::find_if(battlePassDailyQuests.begin(), battlePassDailyQuests.end(), quest);
        it != battlePassDailyQuests.end())
      (*it)->UpdateStatus(received);
  }
}

// The event comes last, when counter, timer and list all hold the new set. Quests are built anew
// each time, so a screen still holding an earlier object gets no more updates through it.
void BattlePassController::UpdateDailyQuestsData(const Protocol::ProxyList<Protocol::QuestStatusProxy>& statuses,
                                                 int refreshCounter, std::int64_t refreshInMs) {
  dailyQuestsRefreshCounter.SetValue(refreshCounter);
  dailyQuestsRefreshIn.UpdateLeftMilliseconds(refreshInMs);
  SetCallbackToRefreshDailyQuests();
  eng::Log::Warning(ExtensionsCommon::TryFormat("refreshIn={0} !!!!!!!!!!!!!!!!!!!", refreshInMs));

  battlePassDailyQuests.clear();
  const JSONDataHolder* data = db_ ? db_->dataHolder() : nullptr;
  for (const Status& status : statuses) {
    if (!status || !status->questDictId) continue;
    const QuestDictEntity* dictQuest = nullptr;
    if (data)
      for (const QuestDictEntity& quest : data->quests)
        if (quest.id == status->questDictId->firstId) {
          dictQuest = &quest;
          break;
        }
    if (!dictQuest) {
      // The quest object needs its dictionary quest: a status the dictionary cannot explain is left out.
      eng::Log::Error(ExtensionsCommon::TryFormat("Daily quest {0} is not in the dictionary; skipped",
                                                  status->questDictId->firstId));
      continue;
    }
    auto quest = std::make_shared<BattlePassQuest>(*dictQuest, status->questDictId->secondId);
    quest->UpdateStatus(status);
    battlePassDailyQuests.push_back(std::move(quest));
  }
  const int completed = GetCompletedDailyQuestsCount();
  // The seen count is only ever lowered here: with 3 seen, a new set with 0 completed stores 0, so
  // its completions count as unseen; with 1 seen and 2 completed it stays 1.
  if (completed < lastShowedDailyQuestsState()) setLastShowedDailyQuestsState(completed);
  OnDailyQuestsRefreshed.SafeInvoke(battlePassDailyQuests);
}

void BattlePassController::SetCallbackToRefreshDailyQuests() {
  TimeHelper::RemoveCallback(this, &BattlePassController::TryUpdateDailyQuests);
  // One second is added so the timer fires after the expiry: 90000 ms left gives 91 s. An overdue
  // countdown of -5000 ms gives -4, raised to 0.
  const double leftSeconds = double(dailyQuestsRefreshIn.GetActualTimeLeft().count()) / 1000.0;
  const float delay = static_cast<float>(std::max(0.0, leftSeconds + 1.0));
  TimeHelper::AddCallback(delay, this, &BattlePassController::TryUpdateDailyQuests);
}

void BattlePassController::TryUpdateDailyQuests() {
  // Checked again because the delay runs on real time and the countdown on its own clock: with 500
  // ms still left, the timer is set anew for 1.5 s.
  if (dailyQuestsRefreshIn.GetActualTimeLeft().count() <= 0) {
    RefreshDailyQuests(false);
    return;
  }
  SetCallbackToRefreshDailyQuests();
}

void BattlePassController::RefreshDailyQuests(bool payMoney) {
  services_.protocol->dailyQuestsRefreshRequest().Request(
      std::make_shared<Protocol::DailyQuestsRefreshReqProxy>(payMoney),
      {this, &BattlePassController::OnDailyQuestsRefreshResponce});
}

void BattlePassController::OnDailyQuestsRefreshResponce(std::shared_ptr<Protocol::DailyQuestsRefreshResProxy> answer) {
  if (!answer || !answer->success) {
    eng::Log::Info("OnDailyQuestsRefreshResponce success = false");
    return;
  }
  if (services_.user) services_.user->SetMoneyState(answer->moneyState);
  // A successful answer without dailies empties the daily list but still takes the counter and the
  // time.
  UpdateDailyQuestsData(answer->dailies ? answer->dailies->qsarray : Protocol::ProxyList<Protocol::QuestStatusProxy>{},
                        answer->dailyQuestsRefreshCounter, answer->dailyQuestsRefreshIn);
}

bool BattlePassController::IsFreeDailyQuestsRefreshExceeded() const {
  return dailyQuestsRefreshCounter.Value() >= Settings(db_).freeDailyQuestsRefreshCount;
}

// One counter covers both kinds of re-roll: with 2 free and 3 paid, the free ones are used up at 2
// and all of them at 5.
bool BattlePassController::IsAllDailyQuestsRefreshExceeded() const {
  const CommonSettings& settings = Settings(db_);
  return dailyQuestsRefreshCounter.Value() >=
         settings.freeDailyQuestsRefreshCount + settings.paidDailyQuestsRefreshCount;
}

int BattlePassController::GetCompletedDailyQuestsCount() const {
  return static_cast<int>(std::count_if(battlePassDailyQuests.begin(), battlePassDailyQuests.end(),
                                        [](const auto& quest) { return quest->isStepCompleted(); }));
}

int BattlePassController::lastShowedDailyQuestsState() const {
  return TryCatchPrefs::GetInt(kLastDailyQuestsStateKey, 0);
}

void BattlePassController::setLastShowedDailyQuestsState(int count) {
  TryCatchPrefs::SetInt(kLastDailyQuestsStateKey, count);
}

std::vector<BattlePassLevelCheckPoint> BattlePassController::GetCheckpointsForUserLvl() const {
  std::vector<BattlePassLevelCheckPoint> points;
  const JSONDataHolder* data = db_ ? db_->dataHolder() : nullptr;
  if (!state_ || !data || !data->battlePass) return points;
  const BattlePassDictEntity& pass = *data->battlePass;
  const int L = state_->claimedLevel;
  const BattlePassDictEntity::Level* level = pass.getLevel(L);
  if (!level) return points;
  const int E = pass.expPerLevel;
  // Single precision, rounded half to even (the default rounding mode of nearbyint).
  const int step = static_cast<int>(std::nearbyint(static_cast<float>(E) / float(BattlePassDictEntity::SubstepsPerLevel)));

  // The start point has no substep, hence index -1; it carries the level's ad reward and is
  // claimed once that ad was watched.
  BattlePassLevelCheckPoint first;
  first.lvl = L;
  first.substepInLevelIndex = -1;
  first.firstInLvl = true;
  first.expToReach = L * E;
  first.rewardForFirstInLvl = pass.newLevelAdReward;
  first.isClaimed = state_->isBPAdWatched;
  first.isCompleted = state_->completedLevel >= L;
  points.push_back(first);
  for (int i = 0; i < static_cast<int>(level->substeps.size()); ++i) {
    BattlePassLevelCheckPoint point;
    point.lvl = L;
    point.substepInLevelIndex = i;
    // The cap matters when the step was rounded up: if E is 35 and a level has 10 substeps, 3.5
    // becomes 4 and the ninth point would need 36; for L 2 it is 70 + 35 = 105.
    point.expToReach = L * E + std::min((i + 1) * step, E);
    point.rewardStep = level->substeps[static_cast<std::size_t>(i)];
    point.isClaimed = i < state_->claimedSubstep;
    // Compares level first, then substep: with level 5 and substep 2 completed, every point of
    // level 4 is completed, but of level 5 only indexes 0 and 1.
    point.isCompleted = L < state_->completedLevel || (L == state_->completedLevel && i < state_->completedSubstep);
    points.push_back(std::move(point));
  }
  return points;
}

// Exceeds one level's worth when completed levels are unclaimed: 3500 exp with level 2 claimed and
// 1000 per level gives 1500. Without a dictionary E is 0 and the whole exp comes back.
int BattlePassController::GetExpOverClaimedLevel() const {
  const JSONDataHolder* data = db_ ? db_->dataHolder() : nullptr;
  const int E = data && data->battlePass ? data->battlePass->expPerLevel : 0;
  return battlePassExp() - ClaimedLevel() * E;
}

void BattlePassController::OnAdsShowed(std::string) { SubmitQuestProgress(int(QuestCounterType::WatchAds)); }

void BattlePassController::SubmitRateTheGameQuest() { SubmitQuestProgress(int(QuestCounterType::RateGame)); }

// Sends an increment of 1 and changes nothing locally; OnQuestProgress merges the statuses that
// come back.
void BattlePassController::SubmitQuestProgress(int counterType) {
  services_.protocol->recordQuestProgressRequest().Request(
      std::make_shared<Protocol::QuestProgressReqProxy>(counterType, 1),
      {this, &BattlePassController::OnQuestProgress});
}

void BattlePassController::OnQuestProgress(std::shared_ptr<Protocol::QuestStatusArrayProxy> answer) {
  if (answer) UpdateQuestsStatuses(answer->qsarray);
}

}  // namespace game
