/*
 * Keeps a player's sign-in, saved games and best scores in one folder and answers requests through
 * queue_. signedIn_ gates the saved-game calls and score reports: Authenticate sets it when the
 * consent file exists, otherwise AnswerConsent settles it for everyone waiting. A saved game is
 * opened first, which builds a SavedGame without touching the disk, then read or committed under
 * the name that object carries. File work runs inside the call itself; just the answer waits for
 * the next Pump.
 */
#include "engine/platform/local_games_service.h"

#include <charconv>
#include <sstream>

#include "engine/core/log.h"
#include "engine/data/files.h"

namespace eng {

// The name becomes part of a path under "saves/", so separators are refused and a leading dot is
// too, which rules out "." and "..". For example "slot_1.v2" passes, while "slot 1" fails at the
// space and "a/b" at the slash.
bool IsSavedGameName(const std::string& name) {
  if (name.empty() || name.size() > 100 || name[0] == '.') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '-';
    if (!ok) return false;
  }
  return true;
}

namespace {
// 16 * 1,048,576 = 16,777,216 bytes. Commit accepts exactly this size and refuses one byte more;
// read passes the same number as its limit.
constexpr std::size_t kMaxSavedGameBytes = 16u << 20;  // a saved game larger than this is refused
// A tab separates id from score and a line break ends the entry in leaderboards.txt, so an id
// holding either could not be read back as written.
bool IsBoardId(const std::string& id) { return !id.empty() && id.find_first_of("\t\r\n") == std::string::npos; }
}  // namespace

LocalGamesService::LocalGamesService(LocalGamesServiceSettings settings) : settings_(std::move(settings)) {}

std::string LocalGamesService::Path(const std::string& relative) const {
  std::string folder =
      settings_.folder.empty() ? Files::Join(Files::persistentDataPath(), "games_service") : settings_.folder;
  return Files::Join(folder, relative);
}

void LocalGamesService::Debug(const std::string& text) const {
  if (debugLog_) Log::Info("GamesService: " + text);
}

void LocalGamesService::Activate(bool debugLog) {
  debugLog_ = debugLog;
  activated_ = true;
  Debug("activated");
}

void LocalGamesService::Authenticate(SignInCallback done) {
  Debug("sign-in requested");
  // The existence of the consent file is enough; its text is not looked at.
  if (signedIn_ || Files::Exists(Path("consent"))) {
    signedIn_ = true;
    queue_.Post([done = std::move(done)] {
      if (done) done(true);
    });
    return;
  }
  // Store the callback before asking: an AskConsent override may call AnswerConsent at once, and
  // it must find the callback here. Only the first waiter asks, so three calls made before the
  // answer cause one prompt and get three equal answers.
  waiting_.push_back(std::move(done));
  if (waiting_.size() == 1) AskConsent();
}

void LocalGamesService::AskConsent() {
  prompt_.visible = true;
  prompt_.title = "Sign in";
  prompt_.message = "Keep your progress in a saved game and your scores on leaderboards on this computer?";
  prompt_.acceptLabel = "Sign in";
  prompt_.declineLabel = "Not now";
}

void LocalGamesService::AnswerConsent(bool accepted) {
  prompt_ = ConsentPrompt{};
  if (accepted) {
    // A failure to keep the consent is logged but does not undo the sign-in, which then holds for
    // this session.
    if (auto s = Files::CreateDirectory(Path("")); !s) Log::Error("GamesService: " + s.error());
    if (auto s = Files::WriteTextAtomic(Path("consent"), "yes\n"); !s)
      Log::Error("GamesService: consent not kept: " + s.error());
  }
  signedIn_ = accepted;
  Debug(accepted ? "signed in" : "sign-in declined");
  // A moved-from deque has no guaranteed content, so the clear makes sure that the next
  // Authenticate sees size 1 and asks again.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& cb : waiting)
    queue_.Post([cb = std::move(cb), accepted] {
      if (cb) cb(accepted);
    });
}

// Removing the file matters as much as the flag: while it exists, the next Authenticate signs in
// without asking. Saved games and scores stay on disk.
void LocalGamesService::SignOut() {
  signedIn_ = false;
  (void)Files::Delete(Path("consent"));
}

void LocalGamesService::OpenSavedGame(const std::string& name, SavedGameSource, SavedGameConflict,
                                      OpenCallback done) {
  Debug("open saved game " + name);
  // The first failing test decides, so a signed-out call with a bad name reports
  // AuthenticationError, and Injected is consulted only after both tests pass. Whether a file
  // exists is not checked: opening a name that was never saved succeeds.
  SavedGameStatus status = !signedIn_                ? SavedGameStatus::AuthenticationError
                           : !IsSavedGameName(name) ? SavedGameStatus::BadInputError
                                                    : Injected(Op::Open);
  std::shared_ptr<const SavedGame> game;
  if (status == SavedGameStatus::Success) {
    auto g = std::make_shared<SavedGame>();
    g->name = name;
    g->description = "Saved game " + name;
    game = std::move(g);
  }
  queue_.Post([done = std::move(done), status, game] {
    if (done) done(status, game);
  });
}

void LocalGamesService::ReadSavedGame(const SavedGame& game, ReadCallback done) {
  SavedGameStatus status = !signedIn_                      ? SavedGameStatus::AuthenticationError
                           : !IsSavedGameName(game.name) ? SavedGameStatus::BadInputError
                                                         : Injected(Op::Read);
  // Stays without a value when no file exists, and the status is still Success. That is how a
  // caller tells a game never saved from a failed read, which gives InternalError.
  std::optional<std::vector<std::uint8_t>> bytes;
  if (status == SavedGameStatus::Success) {
    std::string path = Path("saves/" + game.name + ".bin");
    if (Files::Exists(path)) {
      auto r = Files::ReadBytes(path, kMaxSavedGameBytes);
      if (r)
        bytes = std::move(*r);
      else {
        Log::Warning("GamesService: " + r.error());
        status = SavedGameStatus::InternalError;
      }
    }
  }
  // The lambda is mutable so that the captured bytes can be moved into the callback instead of
  // copied.
  queue_.Post([done = std::move(done), status, bytes = std::move(bytes)]() mutable {
    if (done) done(status, std::move(bytes));
  });
}

void LocalGamesService::CommitSavedGame(const SavedGame& game, SavedGameMetadataUpdate update,
                                        std::vector<std::uint8_t> data, CommitCallback done) {
  SavedGameStatus status = !signedIn_                      ? SavedGameStatus::AuthenticationError
                           : !IsSavedGameName(game.name) ? SavedGameStatus::BadInputError
                           : data.size() > kMaxSavedGameBytes ? SavedGameStatus::BadInputError
                                                              : Injected(Op::Commit);
  std::shared_ptr<const SavedGame> result;
  if (status == SavedGameStatus::Success) {
    // The folder must exist before the write. If creating it fails, the write is skipped and s
    // still holds that first error for the log.
    Status s = Files::CreateDirectory(Path("saves"));
    if (s) s = Files::WriteAtomic(Path("saves/" + game.name + ".bin"), data);
    if (!s) {
      Log::Warning("GamesService: " + s.error());
      status = SavedGameStatus::InternalError;
    } else {
      // The caller's object is const, so the update goes into a copy, and fields the update leaves
      // unset keep their old values. The file receives only data; description and played time
      // travel in this object.
      auto g = std::make_shared<SavedGame>(game);
      if (update.description) g->description = *update.description;
      if (update.playedSeconds) g->playedSeconds = *update.playedSeconds;
      result = std::move(g);
    }
  }
  queue_.Post([done = std::move(done), status, result] {
    if (done) done(status, result);
  });
}

std::string LocalGamesService::Describe(const SavedGame& game) const { return game.description; }

// Appends the usable lines to out in file order and returns false, with out unchanged, when the
// text cannot be read.
bool LocalGamesService::ReadBoards(std::vector<std::pair<std::string, std::int64_t>>& out) const {
  auto text = Files::ReadText(Path("leaderboards.txt"), 1u << 20);
  if (!text) return false;
  std::istringstream in(*text);
  std::string line;
  while (std::getline(in, line)) {
    auto tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) continue;
    std::int64_t v = 0;
    const char* b = line.data() + tab + 1;
    const char* e = line.data() + line.size();
    auto [p, ec] = std::from_chars(b, e, v);
    // The number must fill the rest of the line: "main\t120" yields 120, while "main\t12x" is
    // skipped because parsing stops at the x. A value outside 64 bits sets ec and is skipped too.
    if (ec != std::errc() || p != e) continue;
    out.emplace_back(line.substr(0, tab), v);
  }
  return true;
}

void LocalGamesService::ReportScore(std::int64_t score, const std::string& leaderboardId,
                                    std::function<void(bool)> done) {
  bool ok = signedIn_ && IsBoardId(leaderboardId);
  if (ok) {
    std::vector<std::pair<std::string, std::int64_t>> boards;
    // The result is not needed: with no file yet, the list stays empty and this score becomes its
    // first entry.
    ReadBoards(boards);
    bool found = false;
    for (auto& [id, best] : boards)
      if (id == leaderboardId) {
        found = true;
        // A best score only rises. With 120 stored, a report of 90 leaves 120, yet the whole file
        // is rewritten and the answer is still true.
        if (score > best) best = score;
      }
    if (!found) boards.emplace_back(leaderboardId, score);
    std::string text;
    for (const auto& [id, best] : boards) text += id + "\t" + std::to_string(best) + "\n";
    Status s = Files::CreateDirectory(Path(""));
    if (s) s = Files::WriteTextAtomic(Path("leaderboards.txt"), text);
    if (!s) {
      Log::Warning("GamesService: " + s.error());
      ok = false;
    }
  }
  queue_.Post([done = std::move(done), ok] {
    if (done) done(ok);
  });
}

void LocalGamesService::ShowLeaderboard(const std::string& leaderboardId) {
  // Start from a fresh view so that a score from a board shown earlier cannot remain when this one
  // has none. Sign-in is not required here.
  board_ = LeaderboardView{};
  board_.visible = true;
  board_.leaderboardId = leaderboardId;
  std::vector<std::pair<std::string, std::int64_t>> boards;
  ReadBoards(boards);
  for (const auto& [id, best] : boards)
    if (id == leaderboardId) {
      board_.hasScore = true;
      board_.bestScore = best;
    }
}

}  // namespace eng
