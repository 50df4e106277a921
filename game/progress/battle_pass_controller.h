#pragma once
// `BattlePassController`: the battle pass and its quests on the client. The server owns all of it
// (level, substeps and experience, every quest's counter and steps, the daily quests and their
// re-roll counter and time); this controller mirrors the server's answers for the screens: it builds
// the regular quests from the dictionary (one per car or per track for dependent quests), merges
// status updates ("qdelta_evt", "qlist_resp", "q_prog_resp"), re-rolls the daily quests when their
// time is up ("dqr_req"), reports the two counters only the client sees (rewarded ads watched, the
// game rated; "q_prog_req", one at a time: a report made while one waits is refused and logged, not
// queued) and computes the claimed level's checkpoints. It grants nothing itself.
//
// One re-roll timer is pending at a time, on real time (TimeHelper), re-armed by every
// UpdateDailyQuestsData. "qlist_req" is sent once per run, at the first user state.
//
// Main thread only. Owned by the game director; tests make it directly.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/event.h"
#include "game/core/property_and_event.h"
#include "game/online/protocol/protocol.h"
#include "game/progress/battle_pass_quest.h"
#include "game/progress/time_left_holder.h"

namespace game {

class DB;
class RateUsController;
class UserDataController;

struct BattlePassControllerServices {
  Protocol* protocol = nullptr;
  UserDataController* user = nullptr;
  /// Raises the rate-the-game report when the player presses its button; may be none.
  RateUsController* rateUs = nullptr;
  /// The UTC clock of the daily-quest countdown (none: the system clock).
  const eng::UtcClock* clock = nullptr;
};

class BattlePassController {
 public:
  using State = std::shared_ptr<Protocol::BattlePassStatusProxy>;
  using Status = std::shared_ptr<Protocol::QuestStatusProxy>;

  explicit BattlePassController(BattlePassControllerServices services);
  ~BattlePassController();
  BattlePassController(const BattlePassController&) = delete;
  BattlePassController& operator=(const BattlePassController&) = delete;

  /// After every dictionary load: keeps `db`, unrolls the battle pass's levels and subscribes (remove
  /// then add) to "qdelta_evt", rewarded ads shown and the rate-us button.
  void InitDictionaryInfo(DB& db);
  /// At login and every reconnect: rebuilds the regular quests, applies the battle-pass state, asks
  /// for every quest status once per run and takes the daily quests.
  void SetUserData(const std::shared_ptr<Protocol::UserStateProxy>& state);
  /// Keeps a state that differs from the held one and raises OnBattlePassStateChanged(new, old).
  void ApplyBattlePassState(State state);
  /// Merges statuses into actualQuestStatuses and the matching regular and daily quests.
  void UpdateQuestsStatuses(const Protocol::ProxyList<Protocol::QuestStatusProxy>& statuses);
  /// Takes the server's daily quests, re-roll counter and ms until the next roll; re-arms the timer.
  void UpdateDailyQuestsData(const Protocol::ProxyList<Protocol::QuestStatusProxy>& statuses, int refreshCounter,
                             std::int64_t refreshInMs);
  /// Asks the server to re-roll the daily quests ("dqr_req"); the server charges and counts.
  void RefreshDailyQuests(bool payMoney);
  bool IsFreeDailyQuestsRefreshExceeded() const;
  bool IsAllDailyQuestsRefreshExceeded() const;
  int GetCompletedDailyQuestsCount() const;
  /// The claimed level's start point and one point per substep; empty before a state or outside
  /// the unrolled levels.
  std::vector<BattlePassLevelCheckPoint> GetCheckpointsForUserLvl() const;
  /// expCount - claimedLevel x expPerLevel.
  int GetExpOverClaimedLevel() const;
  /// Reports the game rated (RateGame, +1).
  void SubmitRateTheGameQuest();

  int ClaimedLevel() const { return state_ ? state_->claimedLevel : 0; }
  int ClaimedSubstep() const { return state_ ? state_->claimedSubstep : 0; }
  int CompletedLevel() const { return state_ ? state_->completedLevel : 0; }
  int CompletedSubstep() const { return state_ ? state_->completedSubstep : 0; }
  int battlePassExp() const { return state_ ? state_->expCount : 0; }
  bool isClaimedLvlAdWatched() const { return state_ && state_->isBPAdWatched; }
  bool isVIPActive() const { return state_ && state_->isVipActive; }
  const State& battlePassState() const { return state_; }
  bool Initialized() const { return initialized_; }
  /// Completed daily quests the player has seen (stored "lastDailyQuestsState").
  int lastShowedDailyQuestsState() const;
  void setLastShowedDailyQuestsState(int count);

  eng::Event<State, State> OnBattlePassStateChanged;
  eng::Event<const std::vector<std::shared_ptr<BattlePassQuest>>&> OnDailyQuestsRefreshed;
  std::vector<std::shared_ptr<BattlePassQuest>> battlePassQuests;
  std::vector<std::shared_ptr<BattlePassQuest>> battlePassDailyQuests;
  PropertyAndEvent<int> dailyQuestsRefreshCounter;
  TimeLeftHolder dailyQuestsRefreshIn;
  std::vector<Status> actualQuestStatuses;

 private:
  void Unsubscribe();
  void OnQuestDelta(std::shared_ptr<Protocol::QuestStatusArrayProxy> delta);
  void OnAdsShowed(std::string placement);
  void OnQuestList(std::shared_ptr<Protocol::QuestStatusArrayProxy> list);
  void OnQuestProgress(std::shared_ptr<Protocol::QuestStatusArrayProxy> answer);
  void OnDailyQuestsRefreshResponce(std::shared_ptr<Protocol::DailyQuestsRefreshResProxy> answer);
  void SetCallbackToRefreshDailyQuests();
  void TryUpdateDailyQuests();
  void SubmitQuestProgress(int counterType);

  BattlePassControllerServices services_;
  DB* db_ = nullptr;
  State state_;
  bool initialized_ = false;
};

}  // namespace game
