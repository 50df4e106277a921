/*
 * Drives a local games service and its scripted variant through sign-in, saved games and a
 * leaderboard, with a temporary folder for each test. Answers to requests are held until Pump, so
 * the tests make a call, pump, and then compare a log of text lines. A second service built on the
 * same folder plays the part of a later run and shows what was kept on disk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/enum_table.h"
#include "engine/platform/local_games_service.h"
#include "engine/platform/scripted_games_service.h"
#include "platform_test_support.h"

namespace eng {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Runs open, then read, the way the game's cloud saver does, and reports each answer.
std::vector<std::string> OpenAndRead(LocalGamesService& gs, const std::string& name) {
  std::vector<std::string> log;
  gs.OpenSavedGame(name, SavedGameSource::ReadCacheOrNetwork, SavedGameConflict::UseLongestPlaytime,
                   [&](SavedGameStatus s, std::shared_ptr<const SavedGame> g) {
                     log.push_back("open " + std::string(EnumToString(s)));
                     // A failed open ends the chain, so the log then holds a single line.
                     if (s != SavedGameStatus::Success) return;
                     gs.ReadSavedGame(*g, [&](SavedGameStatus rs, std::optional<std::vector<std::uint8_t>> b) {
                       log.push_back("read " + std::string(EnumToString(rs)) + " " +
                                     (b ? std::string(b->begin(), b->end()) : "<none>"));
                     });
                   });
  // The first pump answers the open, whose callback asks for the read; the second pump answers
  // that read. The callbacks write to a local log, so both pumps must run before returning.
  gs.Pump();
  gs.Pump();
  return log;
}

TEST(ScriptedGamesService, SignInGatesSavedGamesAndTheScriptInjectsFailures) {
  test::TempDir dir;
  ScriptedGamesService gs(dir.path().string());
  gs.Activate(false);
  std::vector<std::string> log;
  // The scripted refusal covers one attempt: the second Authenticate below succeeds without
  // another script call.
  gs.ScriptSignIn(false);
  gs.Authenticate([&](bool ok) { log.push_back(ok ? "signed in" : "declined"); });
  EXPECT_TRUE(log.empty()) << "answers wait for the pump";
  gs.Pump();
  EXPECT_EQ(log, std::vector<std::string>{"declined"});
  // Without a sign-in the open is refused, so no read follows.
  EXPECT_EQ(OpenAndRead(gs, "KorvessaSaveData"), std::vector<std::string>{"open AuthenticationError"});

  gs.Authenticate([&](bool ok) { log.push_back(ok ? "signed in" : "declined"); });
  gs.Pump();
  EXPECT_EQ(log.back(), "signed in");
  // A save that was never written still opens successfully, and its read succeeds with no data.
  EXPECT_EQ(OpenAndRead(gs, "KorvessaSaveData"), (std::vector<std::string>{"open Success", "read Success <none>"}));

  struct Case {
    const char* name;
    // Points to the script call that makes one step fail, or is null where the name alone must
    // cause the refusal.
    void (ScriptedGamesService::*script)(SavedGameStatus);
    std::string saveName;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"open fails", &ScriptedGamesService::ScriptOpen, "Save", {"open TimeoutError"}},
      {"read fails", &ScriptedGamesService::ScriptRead, "Save", {"open Success", "read TimeoutError <none>"}},
      {"path in the name", nullptr, "../escape", {"open BadInputError"}},
      {"hidden name", nullptr, ".consent", {"open BadInputError"}},
      {"slash", nullptr, "a/b", {"open BadInputError"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A scripted status is used up by one call. The cases share a service, and "read fails"
    // expects its open to succeed right after "open fails" has scripted a timeout.
    if (c.script) (gs.*c.script)(SavedGameStatus::TimeoutError);
    EXPECT_EQ(OpenAndRead(gs, c.saveName), c.expected);
  }
}

TEST(ScriptedGamesService, ACommittedSaveIsReadBackByALaterRunAndFailedCommitsChangeNothing) {
  test::TempDir dir;
  {
    ScriptedGamesService gs(dir.path().string());
    // A null callback is accepted when the caller doesn't need the answer. The commits below count
    // as signed in although no pump has run yet.
    gs.Authenticate(nullptr);
    SavedGame g{"KorvessaSaveData", "", 0};
    std::vector<std::string> log;
    auto commit = [&](const std::string& text) {
      gs.CommitSavedGame(g, {}, Bytes(text), [&](SavedGameStatus s, std::shared_ptr<const SavedGame>) {
        log.push_back(std::string(EnumToString(s)));
      });
    };
    commit("{\"values\":[]}");
    // The failure is scripted after the first commit was requested but before it is answered, so
    // it must touch just the second one.
    gs.ScriptCommit(SavedGameStatus::InternalError);
    commit("lost");
    gs.Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"Success", "InternalError"}));
  }
  // The first service has been destroyed by now, so what is read here comes from the folder. It
  // must be the first text, not "lost".
  ScriptedGamesService later(dir.path().string());
  later.Authenticate(nullptr);
  later.Pump();
  EXPECT_EQ(OpenAndRead(later, "KorvessaSaveData"),
            (std::vector<std::string>{"open Success", "read Success {\"values\":[]}"}));
}

TEST(LocalGamesService, ConsentPromptThenRememberedSignInAndLeaderboardBest) {
  test::TempDir dir;
  LocalGamesService gs({dir.path().string()});
  std::vector<std::string> log;
  gs.Authenticate([&](bool ok) { log.push_back(ok ? "a yes" : "a no"); });
  // Two requests made while the prompt is up share it, and one answer from the player settles both
  // in the order they were made.
  gs.Authenticate([&](bool ok) { log.push_back(ok ? "b yes" : "b no"); });
  EXPECT_TRUE(gs.consentPrompt().visible);
  EXPECT_EQ(gs.consentPrompt().acceptLabel, "Sign in");
  EXPECT_EQ(gs.consentPrompt().declineLabel, "Not now");
  gs.Pump();
  EXPECT_TRUE(log.empty()) << "no answer before the player's";
  gs.AnswerConsent(true);
  EXPECT_FALSE(gs.consentPrompt().visible);
  gs.Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"a yes", "b yes"}));

  // The highest score is neither first nor last, so keeping the first (1200) or the latest (1400)
  // would fail the check for 1500 at the end.
  for (std::int64_t score : {1200, 900, 1500, 1400}) gs.ReportScore(score, "rating_s3", [&](bool ok) {
      log.push_back(ok ? "reported" : "not reported");
    });
  // An id with a line break is refused through the callback, and its answer comes after those of
  // the four valid reports.
  gs.ReportScore(5, "bad\nid", [&](bool ok) { log.push_back(ok ? "reported" : "not reported"); });
  gs.Pump();
  EXPECT_EQ(log.back(), "not reported");

  LocalGamesService again({dir.path().string()});
  again.Authenticate([&](bool ok) { log.push_back(ok ? "again yes" : "again no"); });
  // This is checked before any pump, so the stored consent is known as soon as Authenticate is
  // called.
  EXPECT_FALSE(again.consentPrompt().visible) << "consent is remembered";
  again.Pump();
  EXPECT_EQ(log.back(), "again yes");
  again.ShowLeaderboard("rating_s3");
  EXPECT_TRUE(again.leaderboardView().visible);
  EXPECT_TRUE(again.leaderboardView().hasScore);
  EXPECT_EQ(again.leaderboardView().bestScore, 1500);
}

}  // namespace
}  // namespace eng
