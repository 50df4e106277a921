#pragma once
// A scripted games service for tests: the local service in a folder of the test's choosing, with
// sign-ins answered by the script instead of the consent prompt (unscripted: accepted) and
// failures injected per operation, in order (unscripted: Success). Contract as in games_service.h.
#include <deque>

#include "engine/platform/local_games_service.h"

namespace eng {

class ScriptedGamesService final : public LocalGamesService {
 public:
  explicit ScriptedGamesService(std::string folder) : LocalGamesService({std::move(folder)}) {}

  /// The next consent question's answer.
  void ScriptSignIn(bool accepted) { signIns_.push_back(accepted); }
  void ScriptOpen(SavedGameStatus status) { statuses_[0].push_back(status); }
  void ScriptRead(SavedGameStatus status) { statuses_[1].push_back(status); }
  void ScriptCommit(SavedGameStatus status) { statuses_[2].push_back(status); }

 private:
  void AskConsent() override;
  SavedGameStatus Injected(Op op) override;

  std::deque<bool> signIns_;
  std::deque<SavedGameStatus> statuses_[3];
};

}  // namespace eng
