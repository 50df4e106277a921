// The cloud copy of the player's record in the games service's saved game, on the local games
// service in a temporary folder with scripted sign-ins and failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core_test_support.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/platform/scripted_games_service.h"
#include "game/identity/games_service_cloud_saver.h"
#include "game/core/try_catch_prefs.h"
#include "game/core/try_catch_protected_prefs.h"
#include "game/identity/games_service_manager.h"

namespace game {
namespace {

// Runs the cloud saver against a games service whose saved game is a plain file in the test's
// folder, so a test can plant or read the cloud's bytes directly. The saver holds the record in
// memory; a set with its second argument true also starts a write, and a load queues a callback
// that is answered once the platform has been pumped. Tests that need the file therefore sign in,
// act on the saver, call PumpAll and only then look at the results. The last test leaves the saver
// aside and counts activations of the service.
class CloudSaverTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The fixture shares ownership with the platform, so tests can still script failures on the
    // service after handing it over.
    games = std::make_shared<eng::ScriptedGamesService>((folder.path() / "games").string());
    eng::Platform::SetGames(games);
  }
  // The sign-in is completed by pumping. A failed assert leaves only this helper, not the calling
  // test, so the checks after it would still run.
  void SignIn() {
    games->Authenticate([](bool) {});
    PumpAll();
    ASSERT_TRUE(games->IsAuthenticated());
  }
  void PumpAll() {
    // One request can start the next from its answer, as a load first opens the saved game and
    // then reads it. Ten rounds leave room for such chains.
    for (int i = 0; i < 10; ++i) eng::Platform::Pump();
  }
  std::filesystem::path SaveFile() const { return folder.path() / "games" / "saves" / "KorvessaSaveData.bin"; }
  // Creates the folder first, since nothing may have been saved yet. The stream is a temporary, so
  // the file is flushed and closed when the statement ends.
  void WriteSave(const std::string& bytes) const {
    std::filesystem::create_directories(SaveFile().parent_path());
    std::ofstream(SaveFile(), std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string, the same as an empty one. Tests that care about the
  // difference ask the file system whether it exists.
  std::string ReadSave() const {
    std::ifstream in(SaveFile(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::shared_ptr<eng::ScriptedGamesService> games;
};

TEST_F(CloudSaverTest, WritesTheRecordAsCompactJsonInInsertionOrder) {
  auto& saver = GamesServiceCloudSaver::Instance();
  saver.SetUserId("abc", false);
  EXPECT_EQ(saver.RecordText(), R"({"values":[{"key":"UserId","value":"abc"}]})");
  EXPECT_FALSE(std::filesystem::exists(SaveFile())) << "without autosave only memory changes";

  SignIn();
  // Capturing starts after the sign-in, so the counts below cover the saves alone.
  eng::LogCapture log;
  saver.SetTestValue("t1", false);
  saver.SetUserId("player-abcd", true);  // replaces the first entry's value, keeps the order
  PumpAll();
  EXPECT_EQ(ReadSave(), R"({"values":[{"key":"UserId","value":"player-abcd"},{"key":"TestValue","value":"t1"}]})");
  EXPECT_EQ(log.Count(R"(stringToSave = {"values":[{"key":"UserId","value":"****abcd"},{"key":"TestValue","value":"t1"}]})"), 1)
      << "the log shows the id masked";
  EXPECT_EQ(log.Count("player-abcd"), 0);
  // Only the second set asked for a save, so there is exactly one write, and it carries the test
  // value that had been changed in memory alone.
  EXPECT_EQ(log.Count(" written"), 1);
}

TEST_F(CloudSaverTest, SavingWithoutASignedInPlayerWritesNothing) {
  eng::LogCapture log;
  GamesServiceCloudSaver::Instance().SetUserId("abc", true);
  PumpAll();
  EXPECT_EQ(log.Count("Not authenticated!"), 1);
  EXPECT_FALSE(std::filesystem::exists(SaveFile()));
}

// Every outcome of a load answers every callback queued before it exactly once, in order, with
// the value in memory at that moment; a later answer finds the queue empty.
TEST_F(CloudSaverTest, EveryLoadOutcomeAnswersTheQueuedCallbacksOnce) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;  // none: never written
    // Left empty, the service answers that step in its normal way; a status makes that step fail
    // with it.
    std::optional<eng::SavedGameStatus> openFails, readFails;
    const char* expectedLog;
    std::string expectedId;  // with "mem" set in memory before the load
  };
  // Only the complete record changes the id. The cut-off one is not empty, so it gets as far as
  // the merge message, yet the value in memory must survive it.
  const Case cases[] = {
      {"no save yet", std::nullopt, {}, {}, "No data saved to the cloud yet...", "mem"},
      {"open fails", R"({"values":[{"key":"UserId","value":"cloud"}]})", eng::SavedGameStatus::TimeoutError, {},
       "Error opening game: TimeoutError", "mem"},
      {"read fails", R"({"values":[{"key":"UserId","value":"cloud"}]})", {}, eng::SavedGameStatus::InternalError,
       "Error reading game: InternalError", "mem"},
      {"empty text", "", {}, {}, "Loaded save string doesn't have any content", "mem"},
      {"not a record", "{\"values\":[{\"key\":", {}, {}, "Merging with existing game progress.", "mem"},
      {"a record", R"({"values":[{"key":"TestValue","value":"x"},{"key":"UserId","value":"cloud"}]})", {}, {},
       "SaveGameLoaded, success=Success", "cloud"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reset drops the saver with its memory and queue, so no case sees the one before. The
    // stores, the folder and the service are then set up anew; a new service also carries no
    // scripted failure over.
    eng::Services::ResetAll();
    TryCatchPrefs::SetStore(prefs.get());
    TryCatchProtectedPrefs::SetStore(protectedPrefs.get());
    std::filesystem::remove_all(folder.path() / "games");
    games = std::make_shared<eng::ScriptedGamesService>((folder.path() / "games").string());
    eng::Platform::SetGames(games);
    SignIn();
    if (c.stored) {
      // Written through the service itself, as a previous run would have.
      WriteSave(*c.stored);
      if (c.stored->empty()) std::filesystem::resize_file(SaveFile(), 0);
    }
    if (c.openFails) games->ScriptOpen(*c.openFails);
    if (c.readFails) games->ScriptRead(*c.readFails);

    auto& saver = GamesServiceCloudSaver::Instance();
    // Without autosave: a write here would replace the cloud bytes that the case has just planted.
    saver.SetUserId("mem", false);
    eng::LogCapture log;
    std::vector<std::string> answers;
    saver.LoadUserId([&](std::string id) { answers.push_back("first " + id); });
    saver.LoadUserId([&](std::string id) { answers.push_back("second " + id); });
    EXPECT_TRUE(answers.empty()) << "answers come at a later pump";
    PumpAll();
    EXPECT_EQ(answers, (std::vector<std::string>{"first " + c.expectedId, "second " + c.expectedId}));
    // At least once, not exactly once, because two loads were asked for and the number of log
    // lines is not part of the rule.
    EXPECT_GE(log.Count(c.expectedLog), 1);
  }
}

TEST_F(CloudSaverTest, ALoadReplacesTheRecordInMemory) {
  SignIn();
  WriteSave(R"({"values":[{"key":"UserId","value":"cloud"}]})");
  auto& saver = GamesServiceCloudSaver::Instance();
  saver.SetTestValue("before", false);
  std::string id;
  saver.LoadUserId([&](std::string v) { id = v; });
  PumpAll();
  EXPECT_EQ(id, "cloud");
  // The cloud record holds only UserId, so the value set before the load shows whether the list
  // was replaced or mixed.
  EXPECT_EQ(saver.GetTestVal(), "") << "entries absent from the cloud are dropped from memory";

  // A callback that throws is logged and the others still run.
  eng::LogCapture log;
  int ran = 0;
  // Queued first on purpose: if its exception escaped, the second callback would not run and the
  // pump itself would throw into the test.
  saver.LoadTestVal([](std::string) { throw std::runtime_error("panel gone"); });
  saver.LoadTestVal([&](std::string) { ++ran; });
  PumpAll();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(log.Count("panel gone", eng::LogType::Exception), 1);
}

// Counts activations and still passes each one on, so the manager meets a service that behaves
// like the local one.
class CountingGames final : public eng::LocalGamesService {
 public:
  using LocalGamesService::LocalGamesService;
  void Activate(bool debugLog) override {
    ++activations;
    LocalGamesService::Activate(debugLog);
  }
  int activations = 0;
};

TEST_F(CloudSaverTest, TheManagerActivatesTheGamesServiceOnce) {
  auto counting = std::make_shared<CountingGames>(eng::LocalGamesServiceSettings{(folder.path() / "g2").string()});
  eng::Platform::SetGames(counting);
  // Create is not given a world, so one has to exist before the object is made.
  eng::World world;
  auto* manager = eng::GameObject::Create("GamesServiceManager")->AddComponent<GamesServiceManager>();
  manager->InitializaeIfNeed();
  world.StepFrame(0.0f, 0.0f);  // Start asks again
  manager->InitializaeIfNeed();
  // Three requests were made, one directly, one from Start during the frame and one directly
  // again, and only the first may reach the service.
  EXPECT_EQ(counting->activations, 1);
  EXPECT_TRUE(manager->initialized);
}

}  // namespace
}  // namespace game
