/*
 * Answers consent questions and storage operations from queues, oldest entry first.
 */
#include "engine/platform/scripted_games_service.h"

namespace eng {

void ScriptedGamesService::AskConsent() {
  bool accepted = true;
  if (!signIns_.empty()) {
    accepted = signIns_.front();
    signIns_.pop_front();
  }
  AnswerConsent(accepted);
}

SavedGameStatus ScriptedGamesService::Injected(Op op) {
  // The Op value is the queue index, so it must match the 0, 1 and 2 used by ScriptOpen,
  // ScriptRead and ScriptCommit.
  auto& q = statuses_[int(op)];
  if (q.empty()) return SavedGameStatus::Success;
  SavedGameStatus s = q.front();
  q.pop_front();
  return s;
}

}  // namespace eng
