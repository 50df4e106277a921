#pragma once
// The games service: the player's sign-in (with their consent), saved games opened by name and
// read or committed as bytes, and leaderboards (report a score, show the board).
//
// Threading: call on the main thread. Every answer runs on the main thread at a later Pump (the
// frame loop pumps once per frame), never inside the call; each request gets exactly one answer,
// in the order the requests were made.
//
// Saved games need a signed-in player (otherwise AuthenticationError). Names are 1 to 100
// characters of letters, digits, '.', '_' and '-', not starting with '.'; others answer
// BadInputError. Reading a saved game never written answers Success with no bytes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/enum_table.h"

namespace eng {

enum class SavedGameStatus { Success, AuthenticationError, BadInputError, InternalError, TimeoutError };
KV_ENUM(SavedGameStatus, Success, AuthenticationError, BadInputError, InternalError, TimeoutError)

enum class SavedGameSource { ReadCacheOrNetwork, ReadNetworkOnly };
enum class SavedGameConflict { UseLongestPlaytime, UseMostRecentlySaved, UseOriginal, UseUnmerged };

/// An opened saved game.
struct SavedGame {
  std::string name;
  std::string description;
  double playedSeconds = 0;
};

/// Metadata changes of a commit; empty members leave the metadata as it is.
struct SavedGameMetadataUpdate {
  std::optional<std::string> description;
  std::optional<double> playedSeconds;
};

class GamesService {
 public:
  using SignInCallback = std::function<void(bool signedIn)>;
  using OpenCallback = std::function<void(SavedGameStatus, std::shared_ptr<const SavedGame>)>;
  using ReadCallback = std::function<void(SavedGameStatus, std::optional<std::vector<std::uint8_t>>)>;
  using CommitCallback = std::function<void(SavedGameStatus, std::shared_ptr<const SavedGame>)>;

  virtual ~GamesService() = default;

  /// Makes the service the game's social platform; `debugLog` logs each request.
  virtual void Activate(bool debugLog) = 0;
  virtual bool activated() const = 0;

  /// Signs the local player in (asking for consent where the platform does); one answer.
  virtual void Authenticate(SignInCallback done) = 0;
  virtual bool IsAuthenticated() const = 0;

  virtual void OpenSavedGame(const std::string& name, SavedGameSource source, SavedGameConflict conflict,
                             OpenCallback done) = 0;
  /// The whole stored contents; none when never written.
  virtual void ReadSavedGame(const SavedGame& game, ReadCallback done) = 0;
  /// Replaces the stored contents with `data`.
  virtual void CommitSavedGame(const SavedGame& game, SavedGameMetadataUpdate update,
                               std::vector<std::uint8_t> data, CommitCallback done) = 0;
  /// A text for the log.
  virtual std::string Describe(const SavedGame& game) const = 0;

  /// Reports a score to a leaderboard; the answer says whether it was recorded.
  virtual void ReportScore(std::int64_t score, const std::string& leaderboardId, std::function<void(bool)> done) = 0;
  /// Shows the leaderboard screen.
  virtual void ShowLeaderboard(const std::string& leaderboardId) = 0;

  virtual int Pump() = 0;
};

/// Whether `name` is a saved-game name the service accepts (see above).
bool IsSavedGameName(const std::string& name);

}  // namespace eng
