#pragma once
// The games service on this machine. Sign-in asks the player for consent through a prompt that the
// user-interface layer draws (consentPrompt(), answered with AnswerConsent); once given, consent is
// remembered in the service's folder and later sign-ins answer at once. Saved games are files in
// the folder ("saves/<name>.bin"), written atomically; leaderboards keep each board's best score
// ("leaderboards.txt", one "<id>\t<score>" line per board) and ShowLeaderboard opens a view that
// lists the local player's best. Contract as in games_service.h. Main thread only.
//
// The prompt: title "Sign in", message "Keep your progress in a saved game and your scores on
// leaderboards on this computer?", buttons "Sign in" and "Not now".
//
// A subclass may answer sign-ins and script failures instead (ScriptedGamesService).
#include <deque>
#include <string>
#include <vector>

#include "engine/platform/games_service.h"
#include "engine/platform/main_thread_queue.h"

namespace eng {

struct LocalGamesServiceSettings {
  /// The service's folder; empty: "games_service" in the persistent data folder.
  std::string folder;
};

struct ConsentPrompt {
  bool visible = false;
  std::string title;
  std::string message;
  std::string acceptLabel;
  std::string declineLabel;
};

struct LeaderboardView {
  bool visible = false;
  std::string leaderboardId;
  bool hasScore = false;
  std::int64_t bestScore = 0;  ///< the local player's best
};

class LocalGamesService : public GamesService {
 public:
  explicit LocalGamesService(LocalGamesServiceSettings settings = {});

  void Activate(bool debugLog) override;
  bool activated() const override { return activated_; }
  void Authenticate(SignInCallback done) override;
  bool IsAuthenticated() const override { return signedIn_; }
  void OpenSavedGame(const std::string& name, SavedGameSource source, SavedGameConflict conflict,
                     OpenCallback done) override;
  void ReadSavedGame(const SavedGame& game, ReadCallback done) override;
  void CommitSavedGame(const SavedGame& game, SavedGameMetadataUpdate update, std::vector<std::uint8_t> data,
                       CommitCallback done) override;
  std::string Describe(const SavedGame& game) const override;
  void ReportScore(std::int64_t score, const std::string& leaderboardId, std::function<void(bool)> done) override;
  void ShowLeaderboard(const std::string& leaderboardId) override;
  int Pump() override { return queue_.Pump(); }

  const ConsentPrompt& consentPrompt() const { return prompt_; }
  /// The player's answer to the consent prompt.
  void AnswerConsent(bool accepted);
  const LeaderboardView& leaderboardView() const { return board_; }
  void CloseLeaderboard() { board_ = LeaderboardView{}; }
  /// Signs out and forgets the consent.
  void SignOut();

 protected:
  /// A sign-in waits for consent; the desktop shows the prompt. Subclasses answer with
  /// AnswerConsent (now or later).
  virtual void AskConsent();
  /// The status an operation ends with before any work is done; Success lets it proceed.
  enum class Op { Open, Read, Commit };
  virtual SavedGameStatus Injected(Op) { return SavedGameStatus::Success; }

 private:
  std::string Path(const std::string& relative) const;
  bool ReadBoards(std::vector<std::pair<std::string, std::int64_t>>& out) const;
  void Debug(const std::string& text) const;

  LocalGamesServiceSettings settings_;
  bool activated_ = false;
  bool debugLog_ = false;
  bool signedIn_ = false;
  ConsentPrompt prompt_;
  std::deque<SignInCallback> waiting_;
  LeaderboardView board_;
  MainThreadQueue queue_;
};

}  // namespace eng
