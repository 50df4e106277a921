#pragma once
// `BattlePassQuest`: one quest of the battle pass as the screens read it: the dictionary quest, its
// identity (dictionary id, and the car or track id it depends on or 0) and the server's latest status
// for it. The status changes only through `UpdateStatus` with a status the server sent.
//
// `BattlePassLevelCheckPoint`: one point of the claimed level's track as the battle-pass screen draws
// it (see BattlePassController::GetCheckpointsForUserLvl). Plain records; main thread only.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/event.h"
#include "game/content/battle_pass_dict_entity.h"
#include "game/content/quest_dict_entity.h"
#include "game/online/protocol/protocol.h"

namespace game {

class BattlePassQuest {
 public:
  using Status = std::shared_ptr<Protocol::QuestStatusProxy>;

  /// A quest with a zero status: id = (dictQuest.id, secondId).
  BattlePassQuest(const QuestDictEntity& dictQuest, int secondId);
  /// Same dictionary quest and id, a fresh status with the same three counters.
  BattlePassQuest(const BattlePassQuest& other);
  BattlePassQuest& operator=(const BattlePassQuest&) = delete;

  /// Keeps `status` (the object itself) and raises OnStatusUpdated with the new and the old status.
  void UpdateStatus(Status status);
  /// completedSteps > claimedSteps, or every dictionary step is completed.
  bool isStepCompleted() const;
  /// claimedSteps >= the number of dictionary steps.
  bool isQuestCompletedAndClaimed() const;
  /// The dictionary step at `index`, clamped to the first and the last step; none without steps.
  const QuestDictEntity::QuestStep* GetRewardStep(int index) const;
  /// GetRewardStep(claimedSteps).
  const QuestDictEntity::QuestStep* GetCurrentNotClaimedStep() const;
  /// counterValue / the current step's requiredCounterValue, not clamped; 0 without a step or with
  /// a required count of 0.
  float GetProgressPart() const;
  /// A screen's claim is in flight (true) or over (false); `statusForGUI` is what it shows meanwhile.
  void SetClaimedFromGUI(bool claimed, Status guiStatus);

  int dictId() const { return dictQuest.id; }
  /// "<displayName> id=<firstId>|<secondId>".
  std::string description() const;

  QuestDictEntity dictQuest;
  std::shared_ptr<Protocol::DoubleIdProxy> id;
  Status status;
  Status statusForGUI;
  bool ClaimedFromGUI = false;
  eng::Event<Status, Status> OnStatusUpdated;
};

struct BattlePassLevelCheckPoint {
  int lvl = 0;                       ///< 0-based level
  int expToReach = 0;                ///< battle-pass experience at which the point is reached
  bool firstInLvl = false;           ///< the level-start point (its reward is taken with an ad)
  int substepInLevelIndex = -1;      ///< 0-based substep; -1 for the level start
  std::optional<Prize> rewardForFirstInLvl;                      ///< the level-start ad reward
  std::optional<BattlePassDictEntity::RewardStep> rewardStep;  ///< the substep's rewards
  bool isCompleted = false;
  bool isClaimed = false;
  int guiLvl() const { return lvl + 1; }
};

}  // namespace game
