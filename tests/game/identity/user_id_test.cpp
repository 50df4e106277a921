// The player identity: the Android flow on the local games service (scripted sign-ins), the
// reconcile of the cloud and local ids, the consent questions through the recording dialogs, the
// local-store providers, the debug id and the cloud-profile reboot.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "core_test_support.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/data/digest.h"
#include "engine/platform/device_identifier.h"
#include "engine/platform/platform.h"
#include "engine/platform/scripted_games_service.h"
#include "game/core/try_catch_prefs.h"
#include "game/core/try_catch_protected_prefs.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/identity/fb_manager.h"
#include "game/identity/games_service_cloud_saver.h"
#include "game/identity/identity_neighbours.h"
#include "game/identity/user_id_android_provider.h"
#include "game/identity/user_id_facebook_provider.h"
#include "game/identity/user_id_helper.h"

namespace game {
namespace {

// Follows the player's id through start-up and checks where it ends: in the provider, in the local
// store and in the cloud save file. A test prepares the stored ids and consent, calls Initialize
// and pumps the platform so that the service's answers arrive; questions to the player halt the
// flow until the test presses a button in the recording dialogs. NewRun plays a restart, resetting
// the services while stores and files stay. Captured logs are searched as well, since an id may
// appear there only masked down to its last four characters. The constant is the id expected on
// Android when neither store has one.
constexpr const char* kDeviceId = "0a1b2c3d4e5f60718293a4b5c6d7e8f9";

class UserIdTest : public test::CoreTest {
 protected:
  void SetUp() override {
    // The base comes first, because NewRun uses the stores and the folder it prepares.
    CoreTest::SetUp();
    NewRun();
  }
  /// A new run of the game on the same device: services reset, stores and the games folder kept.
  void NewRun() {
    // The reset has to lead: the stores, the games service and the provider choice are all put in
    // place again after it.
    eng::Services::ResetAll();
    TryCatchPrefs::SetStore(prefs.get());
    TryCatchProtectedPrefs::SetStore(protectedPrefs.get());
    games = std::make_shared<eng::ScriptedGamesService>((folder.path() / "games").string());
    eng::Platform::SetGames(games);
    // A fixed device id makes the generated Android id predictable, so tests can compare it
    // exactly.
    eng::DeviceIdentifier::SetOverride(kDeviceId);
    UserIDHelper::Configure({IdentityPlatform::Android});
  }
  void PumpAll() {
    for (int i = 0; i < 10; ++i) eng::Platform::Pump();
  }
  // Writes the file behind the service's back, as if another device had saved it. The id goes into
  // the JSON unescaped, so it must not contain quotes or backslashes.
  void WriteCloudId(const std::string& id) const {
    auto file = folder.path() / "games" / "saves" / "KorvessaSaveData.bin";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << R"({"values":[{"key":"UserId","value":")" << id << R"("}]})";
  }
  std::string CloudId() const {
    std::ifstream in(folder.path() / "games" / "saves" / "KorvessaSaveData.bin", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    GamesServiceCloudSaver::KeyValsHolder h;
    auto parsed = eng::ReadRecordText<GamesServiceCloudSaver::KeyValsHolder>(text);
    return parsed ? parsed.value().GetValue("UserId") : std::string("<none>");
  }
  /// The player was asked before and agreed.
  void Consented() {
    TryCatchPrefs::SetInt("userWasAskedAboutCloudSave", 1);
    TryCatchPrefs::SetInt("userConfirmedCloudSave", 1);
  }
  // Looked up on every call, so it follows the provider made after a NewRun. Use it only once
  // UserIDHelper::Initialize has run.
  IUserIDProvider& provider() { return *UserIDHelper::GetUserIDProvider(); }
  RecordingIdentityDialogs& dialogs() { return IdentityNeighbours::recordingDialogs(); }
  // Returns the entries that equal one of the given texts, in the order they were logged.
  // Comparing the result with an expected list thus checks the order, and also that none of the
  // other given texts was logged.
  static std::vector<std::string> Messages(const eng::LogCapture& log, const std::vector<std::string>& among) {
    std::vector<std::string> out;
    for (const auto& e : log.entries())
      for (const auto& m : among)
        if (e.message == m) out.push_back(m);
    return out;
  }
  // Empty ids are skipped because searching for an empty string succeeds in every message and
  // would always fail the check.
  static void ExpectNoIdInClear(const eng::LogCapture& log, const std::vector<std::string>& ids) {
    for (const auto& e : log.entries())
      for (const auto& id : ids)
        if (!id.empty()) {
          EXPECT_EQ(e.message.find(id), std::string::npos) << e.message;
        }
  }

  std::shared_ptr<eng::ScriptedGamesService> games;
};

// Rows pick their messages by index, so the order here matters. The whole list also serves as the
// filter, so a message from the wrong branch makes a row fail. The texts must match the logged
// ones exactly, spelling included; the masked one is the tail of cloud-id-1111.
const std::vector<std::string> kReconcileLogs = {
    "cloudUserId is null!",
    "cloudUserId is null and localUserId is null generating new userId!",
    "cloudUserId is null and localUserId is NOT null use localUserId!",
    "cloudUserId is NOT null!",
    "cloudUserId is NOT null using cloudUserId!",
    "cloudUserId is not null and localUserId is NOT null wiil see what to use!",
    "cloudUserId = localUserId = ****1111",
    "cloudUserId != localUserId!",
};

TEST_F(UserIdTest, ReconcilesTheCloudAndLocalIds) {
  struct Row {
    const char* name;
    std::string cloud, local;
    const char* choice;  // the dialog button pressed, when a choice is asked
    std::vector<std::string> logs;
    std::string id, cloudAfter, localAfter;
  };
  const std::string c = "cloud-id-1111", l = "local-id-2222";
  // Whatever the start, all three places must end with the same id. The cloud wins over an empty
  // local store, the local id fills an empty cloud, the device id fills both, and only two
  // different ids need the player's choice.
  const Row rows[] = {
      {"neither", "", "", nullptr, {kReconcileLogs[0], kReconcileLogs[1]}, kDeviceId, kDeviceId, kDeviceId},
      {"local only", "", l, nullptr, {kReconcileLogs[0], kReconcileLogs[2]}, l, l, l},
      {"reinstall", c, "", nullptr, {kReconcileLogs[3], kReconcileLogs[4]}, c, c, c},
      {"equal", c, c, nullptr, {kReconcileLogs[3], kReconcileLogs[5], kReconcileLogs[6]}, c, c, c},
      {"differ, local chosen", c, l, "dialogs_local_profile", {kReconcileLogs[3], kReconcileLogs[5], kReconcileLogs[7]},
       l, l, l},
      {"differ, cloud chosen", c, l, "dialogs_cloud_profile", {kReconcileLogs[3], kReconcileLogs[5], kReconcileLogs[7]},
       c, c, c},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Clears the cloud file and the local ids of the row before, then starts a new run on top, so
    // the services come up with nothing stored. The row's own ids are written only after that.
    std::filesystem::remove_all(folder.path() / "games");
    ASSERT_TRUE(protectedPrefs->DeleteAll());
    NewRun();
    // Consent is given beforehand so that the save question stays away and any dialog shown is the
    // choice between the profiles.
    Consented();
    if (!r.cloud.empty()) WriteCloudId(r.cloud);
    if (!r.local.empty()) TryCatchProtectedPrefs::SetStringAndSave("user_id", r.local);

    eng::LogCapture log;
    int finished = 0;
    UserIDHelper::Initialize();
    // A success adds 1 and a failure 100, so a final count of 1 proves a single successful finish:
    // two successes would give 2, one failure 100. It is attached after Initialize, which is early
    // enough because the sign-in still has to be pumped.
    provider().onInitializationFinished().Add(eng::HandlerKey::Of("t"), [&](bool ok) { finished += ok ? 1 : 100; });
    PumpAll();
    if (r.choice) {
      ASSERT_TRUE(dialogs().shown());
      EXPECT_EQ(dialogs().shown()->headerKey, "dialogs_account_alert");
      EXPECT_EQ(dialogs().shown()->messageKey, "dialogs_wanns_load_progress_from_cloud");
      EXPECT_FALSE(dialogs().PressBack()) << "the choice cannot be dismissed";
      EXPECT_FALSE(provider().initialized()) << "the login waits for the choice";
      EXPECT_EQ(finished, 0);
      ASSERT_TRUE(dialogs().Press(r.choice));
      // The button only lets the flow continue; storing the chosen id in the cloud needs further
      // pumps.
      PumpAll();
    } else {
      EXPECT_FALSE(dialogs().shown());
    }
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(provider().initialized());
    EXPECT_TRUE(provider().isCloudAvailable());
    EXPECT_TRUE(provider().isUserIDSavedOnCloud());
    EXPECT_EQ(provider().GetUserID(), r.id);
    EXPECT_EQ(provider().GetUserPassword(), "");
    EXPECT_EQ(Messages(log, kReconcileLogs), r.logs);
    EXPECT_EQ(CloudId(), r.cloudAfter);
    EXPECT_EQ(TryCatchProtectedPrefs::GetString("user_id"), r.localAfter);
    // All three ids are searched for in every row, including those the row did not use.
    ExpectNoIdInClear(log, {c, l, kDeviceId});
  }
}

TEST_F(UserIdTest, FirstStartRefusedAsksOnceAndStaysLocal) {
  eng::LogCapture log;
  UserIDHelper::Initialize();
  // No pump has run yet: without stored consent the question comes up inside Initialize, before
  // any sign-in.
  ASSERT_TRUE(dialogs().shown());
  EXPECT_EQ(dialogs().shown()->headerKey, "dialogs_progress_sync_header");
  EXPECT_EQ(dialogs().shown()->messageKey, "dialogs_wanna_save_id_to_cloud_android");
  EXPECT_FALSE(provider().initialized());
  ASSERT_TRUE(dialogs().PressBack());  // the back key refuses, as the cancel button does
  PumpAll();
  EXPECT_TRUE(provider().initialized());
  EXPECT_FALSE(games->IsAuthenticated()) << "no sign-in is attempted";
  EXPECT_FALSE(provider().isUserIDSavedOnCloud());
  EXPECT_EQ(provider().GetUserID(), kDeviceId);
  EXPECT_EQ(TryCatchProtectedPrefs::GetString("user_id"), kDeviceId);
  EXPECT_EQ(log.Count("localUserId is null use localUserId generatubg new userId!"), 1);

  // The preferences outlive the restart, so the refusal is remembered, while the dialogs start
  // with an empty record of calls.
  NewRun();
  UserIDHelper::Initialize();
  PumpAll();
  EXPECT_FALSE(dialogs().shown()) << "later starts never ask again";
  EXPECT_TRUE(dialogs().calls.empty());
  EXPECT_FALSE(games->IsAuthenticated());
  EXPECT_EQ(provider().GetUserID(), kDeviceId);
}

TEST_F(UserIdTest, AcceptedButFailedSignInFallsBackAndStopsTrying) {
  // The script belongs to this service object and must be set before Initialize leads to the
  // sign-in.
  games->ScriptSignIn(false);
  eng::LogCapture log;
  UserIDHelper::Initialize();
  ASSERT_TRUE(dialogs().Press("common_save"));
  PumpAll();
  EXPECT_EQ(log.Count("isCloudAvailable =False"), 1);
  EXPECT_FALSE(provider().isCloudAvailable());
  EXPECT_TRUE(provider().initialized());
  EXPECT_FALSE(provider().isUserIDSavedOnCloud());
  EXPECT_EQ(provider().GetUserID(), kDeviceId);
  // The default of -1 tells a stored 0 from a value never written. The failed sign-in takes the
  // confirmation back to 0 while the asked flag stays 1, and that pair sends the next start down
  // the local path.
  EXPECT_EQ(TryCatchPrefs::GetInt("userConfirmedCloudSave", -1), 0);
  EXPECT_EQ(TryCatchPrefs::GetInt("userWasAskedAboutCloudSave", -1), 1);

  NewRun();  // the next start goes straight to the local flow: no question, no sign-in
  UserIDHelper::Initialize();
  PumpAll();
  EXPECT_TRUE(dialogs().calls.empty());
  // NewRun made a service with no scripted failure, so a player who is still signed out shows that
  // no sign-in was tried.
  EXPECT_FALSE(games->IsAuthenticated());
  EXPECT_TRUE(provider().initialized());
}

TEST_F(UserIdTest, TheDebugIdWinsEverywhereAndIsLoggedMaskedOnEveryCall) {
  Consented();
  TryCatchProtectedPrefs::SetStringAndSave("user_id", "local-id-2222");
  // The same id in both places lets the login finish without a choice, so the debug id is the only
  // thing that differs.
  WriteCloudId("local-id-2222");
  IdentityNeighbours::standInDirector().debugUserIdValue = "debug-id-9999";
  eng::LogCapture log;
  UserIDHelper::Initialize();
  PumpAll();
  EXPECT_EQ(UserIDHelper::GetUserID(), "debug-id-9999");
  EXPECT_EQ(provider().GetUserID(), "debug-id-9999");
  // One warning for each of the two calls above. Capturing began before Initialize, so the count
  // also shows that start-up itself logs none.
  EXPECT_EQ(log.Count("Using debug user id = ****9999", eng::LogType::Warning), 2);
  // The cloud gets whatever GetUserID returns, so the debug id replaces the real one there while
  // the local store is not touched.
  provider().SaveUserIDOnCloud();
  PumpAll();
  EXPECT_EQ(CloudId(), "debug-id-9999");
  EXPECT_EQ(TryCatchProtectedPrefs::GetString("user_id"), "local-id-2222") << "the local id is left alone";
  ExpectNoIdInClear(log, {"debug-id-9999", "local-id-2222"});

  IdentityNeighbours::standInDirector().debugUserIdValue.clear();
  // The debug id is consulted on each call and not stored, so clearing it brings the real id back
  // without another Initialize.
  EXPECT_EQ(UserIDHelper::GetUserID(), "local-id-2222");
}

TEST_F(UserIdTest, CloudProfileRebootAdoptsOnlyARealCloudId) {
  Consented();
  TryCatchProtectedPrefs::SetStringAndSave("user_id", "local-id-2222");
  UserIDHelper::Initialize();
  PumpAll();
  ASSERT_EQ(provider().GetUserID(), "local-id-2222");  // the empty cloud got the local id
  int reruns = 0;
  // Attached after the first login has finished, so it counts only logins started by the reboot.
  provider().onInitializationFinished().Add(eng::HandlerKey::Of("t"), [&](bool) { ++reruns; });

  // An empty cloud id changes nothing.
  WriteCloudId("");
  eng::LogCapture log;
  UserIDHelper::SaveCloudProfileToLocalAndReboot();
  PumpAll();
  EXPECT_EQ(log.Count("the cloud holds no user id", eng::LogType::Warning), 1);
  EXPECT_EQ(TryCatchProtectedPrefs::GetString("user_id"), "local-id-2222");
  EXPECT_EQ(reruns, 0);
  EXPECT_EQ(IdentityNeighbours::droppedConnections(), 0);

  // A cloud id is stored, Initialize runs again (finding equal ids) and the connection is dropped.
  WriteCloudId("cloud-id-1111");
  int drops = 0;
  IdentityNeighbours::SetConnectionDropper([&] { ++drops; });
  UserIDHelper::SaveCloudProfileToLocalAndReboot();
  PumpAll();
  EXPECT_EQ(TryCatchProtectedPrefs::GetString("user_id"), "cloud-id-1111");
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(reruns, 1);
  EXPECT_EQ(provider().GetUserID(), "cloud-id-1111");
  // The rerun reads the id just stored locally and the one in the cloud, finds them equal and so
  // asks no question.
  EXPECT_EQ(log.Count("cloudUserId = localUserId = ****1111"), 1);
}

TEST_F(UserIdTest, CloudIdWithoutASignedInPlayerIsNoneAndLeavesTheFlagAlone) {
  // Nothing was consented to, so the flow stops at the question and no player is signed in.
  UserIDHelper::Initialize();  // waits at the question
  eng::LogCapture log;
  // The outer optional tells whether the callback ran at all, the inner one whether it brought an
  // id. A single optional could not tell no answer from an answer without an id.
  std::optional<std::optional<std::string>> answer;
  provider().GetUserIDFromCloud([&](std::optional<std::string> id) { answer = id; });
  // Checked without a pump: with no player signed in the answer comes during the call itself.
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->has_value());
  EXPECT_FALSE(provider().initialized());
  EXPECT_EQ(log.Count("GetUserIDFromCloud", eng::LogType::Error), 1);
  provider().SaveUserIDOnCloud();
  EXPECT_EQ(log.Count("SaveUserIdOnCloud", eng::LogType::Error), 1);
}

TEST_F(UserIdTest, LocalStoreProvidersNeverKeepAnEmptyId) {
  struct Case {
    IdentityPlatform platform;
    const char* key;
  };
  for (Case c : {Case{IdentityPlatform::Desktop, "standalone_user_id"}, Case{IdentityPlatform::Editor, "user_id"}}) {
    // "<missing>" is a marker that is not written to the store. It separates a key that was never
    // set from one that holds an empty text; both must lead to a new id.
    for (const char* stored : {"<missing>", "", "kept-id-4444"}) {
      SCOPED_TRACE(std::string(c.key) + " " + stored);
      ASSERT_TRUE(protectedPrefs->DeleteAll());
      NewRun();
      // Has to follow NewRun, which selects Android, and come before Initialize, which makes the
      // provider.
      UserIDHelper::Configure({c.platform});
      if (std::string(stored) != "<missing>") TryCatchProtectedPrefs::SetStringAndSave(c.key, stored);
      eng::LogCapture log;
      UserIDHelper::Initialize();
      // No pump is needed, since these providers read their id from the local store within
      // Initialize.
      EXPECT_TRUE(provider().initialized());
      EXPECT_FALSE(provider().isCloudAvailable());
      EXPECT_TRUE(provider().shouldShowCloudIndicator());
      const std::string id = provider().GetUserID();
      if (std::string(stored) == "kept-id-4444") {
        EXPECT_EQ(id, stored);
        EXPECT_FALSE(log.Contains("new userId"));
      } else {
        EXPECT_TRUE(eng::IsGuidText(id)) << id;
        // A generated id is stored at once, otherwise the restart below would produce a different
        // one.
        EXPECT_EQ(TryCatchProtectedPrefs::GetString(c.key), id);
        EXPECT_EQ(log.Count("new userId = ****" + id.substr(id.size() - 4)), 1);
      }
      ExpectNoIdInClear(log, {id});
      std::optional<std::optional<std::string>> answer;
      provider().GetUserIDFromCloud([&](std::optional<std::string> v) { answer = v; });
      ASSERT_TRUE(answer && !answer->has_value());
      EXPECT_EQ(log.Count("GetUserIdFromCloud is not implemented yet!", eng::LogType::Error), 1);

      NewRun();  // the next run keeps the id
      UserIDHelper::Configure({c.platform});
      UserIDHelper::Initialize();
      EXPECT_EQ(provider().GetUserID(), id);
    }
  }
  // The protected store the ids live in is readable by its owner only.
  struct stat st {};
  ASSERT_EQ(::stat(protectedPrefs->path().c_str(), &st), 0);
  // The mask strips the file type from the mode and leaves the permission bits; 0600 is read and
  // write for the owner and nothing for group and others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(UserIdTest, TheLinuxBuildMakesTheDesktopProvider) {
  // An empty configuration replaces the Android choice made by the fixture, so the default of the
  // build decides.
  UserIDHelper::Configure({});
  EXPECT_EQ(UserIDHelper::CreateUserIdProvider()->typeName(), "UserIDStandaloneProvider");
  // Creating a provider directly does not install it in the helper, so there is still no id to
  // return.
  EXPECT_FALSE(UserIDHelper::GetUserID().has_value()) << "none before Initialize";
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// The iOS provider keeps the id in the keychain and has no cloud; the social stub never finishes.
TEST_F(UserIdTest, KeychainProviderAndTheSocialStub) {
  UserIDHelper::Configure({IdentityPlatform::IOS});
  eng::LogCapture log;
  UserIDHelper::Initialize();
  const std::string id = provider().GetUserID();
  EXPECT_TRUE(eng::IsGuidText(id)) << id;
  EXPECT_EQ(IdentityNeighbours::memoryKeychain().GetString("user_id"), id);
  EXPECT_TRUE(provider().initialized());
  EXPECT_FALSE(provider().isCloudAvailable());
  EXPECT_EQ(log.Count("isCloudAvailable =False"), 1);
  EXPECT_FALSE(games->IsAuthenticated()) << "it never signs in";
  IdentityNeighbours::memoryKeychain().values["user_id"] = "kept-in-keychain";
  // A second Initialize in the same run reads the keychain again instead of keeping the id it had,
  // so a value changed underneath is picked up.
  UserIDHelper::Initialize();
  EXPECT_EQ(provider().GetUserID(), "kept-in-keychain");

  eng::World world;
  auto* fb = eng::GameObject::Create("FBManager")->AddComponent<FBManager>();
  // An assert, since the next line reads through the pointer.
  ASSERT_TRUE(fb->wasNameAutoChangedForFB);
  EXPECT_FALSE(fb->wasNameAutoChangedForFB->GetValue());
  EXPECT_EQ(fb->GetSessionAccessToken(), "");
  UserIDFacebookProvider social;
  int finished = 0;
  social.onInitializationFinished().Add(eng::HandlerKey::Of("t"), [&](bool) { ++finished; });
  social.Initialize();
  // Even a successful event from the manager must not finish the stub: it stays uninitialized,
  // raises no event and returns empty texts.
  fb->onFBInitialized.Invoke(true);
  EXPECT_FALSE(social.initialized());
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(social.GetUserID(), "");
  EXPECT_EQ(social.GetUserPassword(), "");
  EXPECT_FALSE(social.shouldShowCloudIndicator());
  std::optional<std::optional<std::string>> answer;
  social.GetUserIDFromCloud([&](std::optional<std::string> v) { answer = v; });
  // The stub still answers the callback, with no id, so a caller waiting for it is not left
  // hanging.
  ASSERT_TRUE(answer && !answer->has_value());
  EXPECT_EQ(log.Count("GetUserIDFromCloud is not implemented!"), 1);
}

}  // namespace
}  // namespace game
