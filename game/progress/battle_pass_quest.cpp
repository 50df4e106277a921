/*
 * Pairs one dictionary quest with its latest status and answers questions about its progress.
 * UpdateStatus swaps the status object whole, and the progress queries read it without a null
 * check, so it must never be null. Both step values are counts, which makes claimedSteps the index
 * of the next step to claim.
 */
#include "game/progress/battle_pass_quest.h"

#include <algorithm>

#include "game/core/extensions_common.h"

namespace game {

BattlePassQuest::BattlePassQuest(const QuestDictEntity& dictQuest_, int secondId)
    : dictQuest(dictQuest_),
      id(std::make_shared<Protocol::DoubleIdProxy>(dictQuest_.id, secondId)),
      status(std::make_shared<Protocol::QuestStatusProxy>(id, 0, 0, 0)) {}

// The copy gets its own status object but shares the id; subscribers and GUI values are not
// carried over.
BattlePassQuest::BattlePassQuest(const BattlePassQuest& other)
    : dictQuest(other.dictQuest),
      id(other.id),
      status(std::make_shared<Protocol::QuestStatusProxy>(other.id, other.status->counterValue,
                                                          other.status->completedSteps,
                                                          other.status->claimedSteps)) {}

void BattlePassQuest::UpdateStatus(Status newStatus) {
  Status old = std::move(status);
  status = std::move(newStatus);
  OnStatusUpdated.SafeInvoke(status, old);
}

// True with 2 completed and 1 claimed, and also once all steps are completed, claimed or not.
bool BattlePassQuest::isStepCompleted() const {
  return status->completedSteps > status->claimedSteps ||
         status->completedSteps == static_cast<int>(dictQuest.steps.size());
}

bool BattlePassQuest::isQuestCompletedAndClaimed() const {
  return status->claimedSteps >= static_cast<int>(dictQuest.steps.size());
}

// Clamped, so a fully claimed quest of 3 steps asks for index 3 and gets the last step.
const QuestDictEntity::QuestStep* BattlePassQuest::GetRewardStep(int index) const {
  if (dictQuest.steps.empty()) return nullptr;
  const int last = static_cast<int>(dictQuest.steps.size()) - 1;
  return &dictQuest.steps[static_cast<std::size_t>(std::clamp(index, 0, last))];
}

const QuestDictEntity::QuestStep* BattlePassQuest::GetCurrentNotClaimedStep() const {
  return GetRewardStep(status->claimedSteps);
}

// Not capped: a counter of 15 against a required 10 gives 1.5.
float BattlePassQuest::GetProgressPart() const {
  const auto* step = GetCurrentNotClaimedStep();
  if (!step || step->requiredCounterValue == 0) return 0.0f;
  return static_cast<float>(status->counterValue) / static_cast<float>(step->requiredCounterValue);
}

void BattlePassQuest::SetClaimedFromGUI(bool claimed, Status guiStatus) {
  ClaimedFromGUI = claimed;
  statusForGUI = std::move(guiStatus);
}

std::string BattlePassQuest::description() const {
  return dictQuest.displayName + ExtensionsCommon::TryFormat(" id={0}|{1}", id->firstId, id->secondId);
}

}  // namespace game
