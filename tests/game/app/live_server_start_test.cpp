// The game's start-up against the local game server (in process, loopback, its web server on):
// the start state logs in through the real connection manager (to one custom host, or to the host
// of the server's own hosts file), the dictionary is downloaded over HTTPS from the server and the
// machine reaches the garage.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "core_test_support.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/data/digest.h"
#include "engine/platform/address_opener.h"
#include "engine/platform/platform.h"
#include "engine/platform/scripted_games_service.h"
#include "engine/data/files.h"
#include "engine/web/web_system.h"
#include "game/garage/home/garage_canvas.h"
#include "game/progress/iap_manager.h"
#include "game/app/app_neighbours.h"
#include "game/app/app_setup.h"
#include "game/app/start_screens.h"
#include "game/app/garage_state.h"
#include "game/app/live_connection.h"
#include "game/app/ride_state.h"
#include "game/content/db.h"
#include "game/customisation/customization_controller.h"
#include "game/garage/store/store_screens.h"
#include "game/core/dependency_injector.h"
#include "game/core/states/states.h"
#include "game/core/try_catch_prefs.h"
#include "game/core/try_catch_protected_prefs.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/gui/framework/base_popup_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/text_localization.h"
#include "game/identity/identity_neighbours.h"
#include "game/identity/user_id_helper.h"
#include "game/core/time_helper.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/shared_panels.h"
#include "game/online/connection/hosts_controller.h"
#include "game/progress/cars_controller.h"
#include "game/progress/gd_manager.h"
#include "engine/data/text_case.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/progress_adapters.h"
#include "game/progress/ads_manager.h"
#include "game/progress/user_data_controller.h"
#include "game/ride/ride_neighbours.h"
#include "game/analytics/analytics_neighbours.h"
#include "game/ride/stand_ins/ride_services_stand_in.h"
#include "server/game_server.h"
#include "tests/game/app/local_server_connection.h"
#include "server/server_clock.h"
#include "server/server_settings.h"

namespace game {
namespace {

class LiveServerStartTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    eng::Files::SetPersistentDataPath((folder.path() / "persistent").string());
    kvserver::ServerSettings s;
    s.dataDir = folder.path() / "server";
    s.dictionaryFile = std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Dictionary" / "dictionaries_korvessa.json";
    s.tcpPort = 0;
    s.udpPort = 0;
    s.botWaitMs = 200;
    settings = s;
    server = std::make_unique<kvserver::GameServer>(s, std::make_shared<kvserver::ManualServerClock>());
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
    StartWorld();
  }
  /// A new run of the game: a world with the web services trusting the server's CA, the start-up
  /// on the live connection to the server, and the start scene loaded.
  void StartWorld(bool fromHostsFile = false) {
    world.reset();
    world = std::make_unique<eng::World>();
    eng::WebServicesSettings web;
    web.http.caBundlePath = server->caCertificateFile().string();
    eng::WebSystem::Install(*world, std::make_unique<eng::WebServices>(web));
    TimeHelper::Spawn();
    for (const char* scene : {"Garage", "track_port", "RideCommon"}) world->RegisterScene(scene, [](eng::Scene&) {});
    LiveConnectionSettings live = test::LocalServerConnection(*server);
    if (fromHostsFile) {
      const std::string hostsUrl = server->hostsUrl();
      live.hostsBaseAddress = hostsUrl.substr(0, hostsUrl.rfind('/') + 1);
      live.hostType = HostType::DEV;
      live.host.tcpPort = live.host.udpPort = 1;  // not used
    }
    RegisterAppStartUp(live);
    world->LoadScene(kStartSceneName);
  }
  void TearDown() override {
    world.reset();
    if (server) server->Stop();
    eng::Files::SetPersistentDataPath("");
    CoreTest::TearDown();
  }
  /// Steps frames of no game time (and `realDelta` s of the run's real clock) until `done`, at most
  /// a few wall seconds.
  bool StepUntil(const std::function<bool()>& done, float realDelta = 0.0f) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      world->StepFrame(0.0f, realDelta);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  /// Stops the server and starts a new one on the same data, ports and settings but `change`.
  void RestartServer(const std::function<void(kvserver::ServerSettings&)>& change = {}) {
    kvserver::ServerSettings s = settings;
    s.tcpPort = server->tcpPort();
    s.udpPort = server->udpPort();
    if (change) change(s);
    server->Stop();
    server = std::make_unique<kvserver::GameServer>(s, std::make_shared<kvserver::ManualServerClock>());
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
  }
  StartLoginFailedPanel* LoginFailedScreen() const {
    auto* gui = world->FindObjectOfType<GUIManager>();
    StartLoginFailedPanel* p = gui ? gui->GetPanelFromInstances<StartLoginFailedPanel>() : nullptr;
    return p && p->gameObject()->activeInHierarchy() ? p : nullptr;
  }
  kvserver::ServerSettings settings;
  std::unique_ptr<kvserver::GameServer> server;
  std::unique_ptr<eng::World> world;
};

TEST_F(LiveServerStartTest, LogsInDownloadsTheDictionaryAndReachesTheGarage) {
  DB* db = DI::DependencyInjector::Resolve<DB>();
  ASSERT_TRUE(StepUntil([] { return dynamic_cast<GarageState*>(States::current()) != nullptr; }));
  auto* live = world->FindObjectOfType<LiveConnection>();
  ASSERT_NE(live, nullptr);
  EXPECT_TRUE(live->manager()->isConnected());
  EXPECT_TRUE(AppNeighbours::connection().isConnected());
  EXPECT_TRUE(AppNeighbours::scriptedConnection().calls.empty());
  // The dictionary is the server's own, downloaded for this login and kept on the device.
  EXPECT_TRUE(db->initialized());
  EXPECT_FALSE(db->GetAllTracks().empty());
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "persistent" / "cacheDict.json"));

  // The player is the desktop identity's: a GUID kept in the protected store, never logged in clear.
  const std::string userId = TryCatchProtectedPrefs::GetString("standalone_user_id");
  ASSERT_TRUE(eng::IsGuidText(userId)) << userId;
  // A new run on the same device logs in as the same account: its id was kept.
  StartWorld();
  ASSERT_TRUE(StepUntil([] { return dynamic_cast<GarageState*>(States::current()) != nullptr; }));
  EXPECT_TRUE(world->FindObjectOfType<LiveConnection>()->manager()->isConnected());
  EXPECT_EQ(TryCatchProtectedPrefs::GetString("standalone_user_id"), userId);
  EXPECT_TRUE(server->Kick(userId)) << "the session is the kept id's";
}

// The Android flow on the desktop games service: a cloud id and a different local id make the
// player choose, and the login waits for the choice; the chosen cloud profile is the account.
TEST_F(LiveServerStartTest, ALostConnectionOpensTheReconnectScreen) {
  ASSERT_TRUE(StepUntil([] { return dynamic_cast<GarageState*>(States::current()) != nullptr; }));
  auto* gui = world->FindObjectOfType<GUIManager>();
  ASSERT_NE(gui, nullptr) << "the boot scene holds the screen registry";
  EXPECT_FALSE(gui->IsActive<ReconnectPanel>());
  server->Stop();  // the connection ends abruptly
  EXPECT_TRUE(StepUntil([gui] { return gui->IsActive<ReconnectPanel>(); }));
}

TEST_F(LiveServerStartTest, TheLoginWaitsForTheProfileChoice) {
  world.reset();
  eng::Services::ResetAll();
  TryCatchPrefs::SetStore(prefs.get());
  TryCatchProtectedPrefs::SetStore(protectedPrefs.get());
  eng::Files::SetPersistentDataPath((folder.path() / "persistent").string());
  auto games = std::make_shared<eng::ScriptedGamesService>((folder.path() / "games").string());
  eng::Platform::SetGames(games);
  const std::string cloudId = "cloud-profile-1111", localId = "local-profile-2222";
  std::filesystem::create_directories(folder.path() / "games" / "saves");
  std::ofstream(folder.path() / "games" / "saves" / "KorvessaSaveData.bin")
      << R"({"values":[{"key":"UserId","value":")" << cloudId << R"("}]})";
  TryCatchPrefs::SetInt("userWasAskedAboutCloudSave", 1);
  TryCatchProtectedPrefs::SetStringAndSave("user_id", localId);
  UserIDHelper::Configure({IdentityPlatform::Android});
  eng::LogCapture log;
  StartWorld();

  // The question is on the popup dialog of the start-up's screen registry.
  auto choiceButton = [&](const std::string& labelKey) -> eng::Button* {
    auto* gui = world->FindObjectOfType<GUIManager>();
    BasePopupPanel* popup = gui ? gui->GetPanelFromInstances<BasePopupPanel>() : nullptr;
    if (!popup || !popup->gameObject()->activeInHierarchy()) return nullptr;
    for (auto* label : popup->buttonsParent->GetComponentsInChildren<TextLocalization>(true))
      if (label->key == labelKey && !label->gameObject()->destroyPending())
        return label->gameObject()->GetComponentInParent<eng::Button>();
    return nullptr;
  };
  ASSERT_TRUE(StepUntil([&] { return choiceButton("dialogs_cloud_profile") != nullptr; }));
  for (int i = 0; i < 50; ++i) {
    world->StepFrame(0.0f, 0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(server->stats().logins, 0u) << "no login before the choice";
  EXPECT_EQ(dynamic_cast<GarageState*>(States::current()), nullptr);
  choiceButton("dialogs_cloud_profile")->onClick.Invoke();
  ASSERT_TRUE(StepUntil([] { return dynamic_cast<GarageState*>(States::current()) != nullptr; }));
  EXPECT_EQ(TryCatchProtectedPrefs::GetString("user_id"), cloudId);
  EXPECT_TRUE(server->Kick(cloudId)) << "the session is the cloud profile's";
  for (const auto& e : log.entries()) {
    EXPECT_EQ(e.message.find(cloudId), std::string::npos) << e.message;
    EXPECT_EQ(e.message.find(localId), std::string::npos) << e.message;
  }
}

TEST_F(LiveServerStartTest, ChoosesTheHostFromTheServersHostsFile) {
  StartWorld(/*fromHostsFile=*/true);
  ASSERT_TRUE(StepUntil([] { return dynamic_cast<GarageState*>(States::current()) != nullptr; }));
  ServerManager* manager = world->FindObjectOfType<LiveConnection>()->manager();
  EXPECT_TRUE(manager->isConnected());
  EXPECT_EQ(manager->currentLoginHostParams().id, "local-1") << "the one host of the file's one cluster";
  EXPECT_EQ(manager->currentLoginHostParams().tcpPort, server->tcpPort());
  EXPECT_EQ(HostsController::GetLastAutoSelectedClusterName(), "local");
  EXPECT_EQ(HostsController::GetLastSuccessLoginedHostId(), "local-1");
}

// The director on the live connection: the account of the login reaches its controllers, and a
// league battle queued from the garage is answered by the server's bot and rides 4 s later.
TEST_F(LiveServerStartTest, TheDirectorTakesTheAccountAndTheQueuedBattleStartsTheRide) {
  ASSERT_TRUE(StepUntil([] { return dynamic_cast<GarageState*>(States::current()) != nullptr; }));
  GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
  ASSERT_NE(gd, nullptr);
  EXPECT_GT(gd->userDataController()->softMoney(), 0);
  ASSERT_FALSE(gd->carsController()->cars().empty());
  EXPECT_TRUE(gd->isVehicleBought(gd->lastSelectedCarId())) << "the selection is an owned car";
  EXPECT_FALSE(gd->NeedToUpdateClient());

  gd->SetLastSelectedRideMode(RideMode::MULTIPLAYER_DRIFT_KING);  // as the league screen leaves it
  gd->GoToBattleQueue();
  ASSERT_TRUE(StepUntil([gd] { return gd->userInBattleQueue; })) << "the queue entry is answered";
  // The bot joins and the battle starts: out of the queue, still in the garage for 4 s of real time.
  ASSERT_TRUE(StepUntil([gd] { return !gd->userInBattleQueue; }));
  const double startedAt = eng::Time::realtimeSinceStartupAsDouble();
  EXPECT_EQ(gd->lastSelectedMultiplayerBattleInfo, nullptr);
  EXPECT_TRUE(dynamic_cast<GarageState*>(States::current()) != nullptr);
  ASSERT_TRUE(StepUntil([] { return dynamic_cast<RideState*>(States::current()) != nullptr; }, 0.05f));
  EXPECT_GE(eng::Time::realtimeSinceStartupAsDouble() - startedAt, 4.0);
  ASSERT_NE(gd->lastSelectedMultiplayerBattleInfo, nullptr);
  EXPECT_EQ(gd->lastSelectedMultiplayerBattleInfo->players.size(), 2u);
  EXPECT_EQ(gd->lastSelectedRideMode(), RideMode::MULTIPLAYER_DRIFT_KING);
  EXPECT_EQ(gd->lastSelectedTrackId(), gd->lastSelectedMultiplayerBattleInfo->trackId);
}

// Every service with a real implementation is the real one once the game is up against the server:
// the screens' wallet is the account's, ads are the started ads manager's, quitting goes through the
// director, the account's money checks go to the screen registry, and the ride's services reach the
// tutorial, the ads and the server.
TEST_F(LiveServerStartTest, StartUpInstallsTheRealServices) {
  ASSERT_TRUE(StepUntil([] { return dynamic_cast<GarageState*>(States::current()) != nullptr; }));
  GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
  ASSERT_NE(gd, nullptr);
  auto* gui = world->FindObjectOfType<GUIManager>();
  ASSERT_NE(gui, nullptr);
  EXPECT_NE(&GuiNeighbours::wallet(), &GuiNeighbours::fakeWallet());
  EXPECT_NE(&GuiNeighbours::ads(), &GuiNeighbours::fakeAds());
  EXPECT_NE(&GuiNeighbours::quit(), &GuiNeighbours::recordingQuit());
  EXPECT_NE(&RideNeighbours::services(), &RideNeighbours::recordingServices());
  EXPECT_EQ(RideNeighbours::carCustomizer(), &GameCarCustomizer::instance());
  EXPECT_EQ(GuiNeighbours::store(), &GarageStoreScreens::instance());
  EXPECT_NE(dynamic_cast<GuiProgressScreens*>(gd->progressScreens()), nullptr);
  // The purchase manager shows a purchase's reward on the garage canvas and reports it.
  auto* iap = world->FindObjectOfType<IAPManager>();
  ASSERT_NE(iap, nullptr);
  EXPECT_EQ(iap->services().garage, &GarageCanvas::screens());
  EXPECT_EQ(iap->services().analytics, gd->progressAnalytics());
  EXPECT_NE(iap->services().analytics, nullptr);
  EXPECT_TRUE(AdsManager::initialized());
  EXPECT_NE(&AnalyticsNeighbours::game(), &AnalyticsNeighbours::standInGame());
  EXPECT_EQ(AnalyticsNeighbours::game().lastSelectedCarId(), gd->lastSelectedCarId());
  EXPECT_EQ(AnalyticsNeighbours::game().IsTutorialModeActive(), std::optional<bool>(true));

  // The wallet is the account's: the new account's money is enough for its own amount, one more is not.
  const int soft = gd->userDataController()->softMoney();
  const int hard = gd->userDataController()->hardMoney();
  ASSERT_GT(soft, 0);
  EXPECT_EQ(GuiNeighbours::wallet().softMoney(), soft);
  EXPECT_EQ(GuiNeighbours::wallet().hardMoney(), hard);
  struct Check {
    int soft, hard;
    bool enough;
  };
  for (const Check& c : {Check{soft, 0, true}, Check{soft, hard, true}, Check{soft + 1, 0, false},
                         Check{0, hard + 1, false}}) {
    int enough = 0, short_ = 0;
    gui->TryToSpendMoneyV2(c.soft, c.hard, [&] { ++enough; }, [&] { ++short_; });
    EXPECT_EQ(enough, c.enough ? 1 : 0) << c.soft << " soft, " << c.hard << " hard";
    EXPECT_EQ(short_, c.enough ? 0 : 1) << c.soft << " soft, " << c.hard << " hard";
    // The account controllers' check is the same one.
    enough = short_ = 0;
    gd->progressScreens()->TryToSpendMoneyV2(c.soft, c.hard, [&] { ++enough; }, [&] { ++short_; });
    EXPECT_EQ(enough, c.enough ? 1 : 0) << c.soft << " soft, " << c.hard << " hard (director)";
  }
  for (int i = 0; i < 5; ++i) world->StepFrame(0.0f, 0.0f);  // the shortfall dialogs settle

  // Ads: the desktop service loads the rewarded video the ads manager made at start-up.
  EXPECT_TRUE(StepUntil([] { return GuiNeighbours::ads().IsAdvertismentReady(); }));
  EXPECT_TRUE(RideNeighbours::services().IsTutorialModeActive()) << "a new account has the tutorial ahead";

  // The concede reaches the server.
  eng::LogCapture log;
  auto concedes = [this] {
    auto byCommand = server->stats().requestsByCommand;
    return byCommand["battle_concede_request"];
  };
  EXPECT_EQ(concedes(), 0u);
  RideNeighbours::services().SendBattleConcedeRequest();
  EXPECT_TRUE(StepUntil([&] { return concedes() == 1u; }));

  // Quitting goes through the director and ends the run.
  EXPECT_FALSE(world->quitRequested());
  GuiNeighbours::quit().CloseApplication();
  EXPECT_EQ(log.Count("CloseApplication", eng::LogType::Log), 1);
  EXPECT_TRUE(world->quitRequested());
}

// Every host failing at start-up opens the login-failed screen with the failure's text and the
// reconnect button; once the server is back, reconnecting logs in and reaches the garage.
TEST_F(LiveServerStartTest, AFailedLoginShowsTheLoginFailedScreenAndReconnectsOnceTheServerIsBack) {
  const std::uint16_t port = server->tcpPort();
  const std::uint16_t udpPort = server->udpPort();
  server->Stop();  // nothing listens there any more
  StartWorld();
  ASSERT_TRUE(StepUntil([&] { return LoginFailedScreen() != nullptr; })) << "nothing listens on " << port;
  StartLoginFailedPanel* screen = LoginFailedScreen();
  EXPECT_EQ(dynamic_cast<GarageState*>(States::current()), nullptr);
  EXPECT_EQ(screen->errorMessageKey, "CONNECT_FAIL_REASON_SERVER_CONNECTION_FAIL");
  EXPECT_EQ(screen->errorMessageText->text(), "Could not connect to the server.");
  EXPECT_EQ(screen->uIdText->text(), "uId: " + MaskUserIdForLog(UserIDHelper::GetUserID().value_or("?")));
  EXPECT_TRUE(screen->reconnectButtonGO->activeSelf());
  EXPECT_FALSE(screen->updateClientButtonGO->activeSelf());
  EXPECT_TRUE(screen->transform()->IsChildOf(world->FindObjectOfType<StartCanvas>()->transform()))
      << "the screen is on the start screens' canvas";

  // Pressed while the server is still away: the attempt fails again and the screen comes back.
  screen->reconnectButtonGO->GetComponent<eng::Button>()->onClick.Invoke();
  EXPECT_EQ(LoginFailedScreen(), nullptr);
  ASSERT_TRUE(StepUntil([&] { return LoginFailedScreen() != nullptr; }));

  const std::filesystem::path trustedCa = server->caCertificateFile();
  settings.tcpPort = port;
  settings.udpPort = udpPort;
  server = std::make_unique<kvserver::GameServer>(settings, std::make_shared<kvserver::ManualServerClock>());
  std::string error;
  ASSERT_TRUE(server->Start(&error)) << error;
  // The run trusts the CA file it was started with: the server back on its ports has a new CA there.
  std::filesystem::copy_file(server->caCertificateFile(), trustedCa, std::filesystem::copy_options::overwrite_existing);
  LoginFailedScreen()->reconnectButtonGO->GetComponent<eng::Button>()->onClick.Invoke();
  ASSERT_TRUE(StepUntil([] { return dynamic_cast<GarageState*>(States::current()) != nullptr; }));
  EXPECT_EQ(world->FindObjectOfType<StartCanvas>(), nullptr) << "the start canvas goes once the garage is entered";
}

// A server whose hosts file asks for a newer build: the login stops before the dictionary, the
// screen shows the out-of-date reason and only the update button, which opens the build's store page.
TEST_F(LiveServerStartTest, AServerAskingForANewerBuildShowsOnlyTheUpdateButton) {
  RestartServer([](kvserver::ServerSettings& s) { s.minClientBuildVersion = 1000; });
  auto opener = std::make_shared<eng::RecordingAddressOpener>();
  eng::Platform::SetAddresses(opener);
  StartWorld(true);
  ASSERT_TRUE(StepUntil([&] { return LoginFailedScreen() != nullptr; }));
  StartLoginFailedPanel* screen = LoginFailedScreen();
  EXPECT_EQ(screen->errorMessageKey, "CONNECT_FAIL_REASON_CLIENT_IS_OUT_OF_DATE");
  EXPECT_EQ(screen->errorMessageText->text(), "Your game is out of date, please update it.");
  EXPECT_TRUE(screen->updateClientButtonGO->activeSelf());
  EXPECT_FALSE(screen->reconnectButtonGO->activeSelf());
  EXPECT_EQ(DI::DependencyInjector::Resolve<DB>()->dataHolder(), nullptr) << "no dictionary was loaded";
  EXPECT_EQ(server->stats().logins, 0u);
  screen->updateClientButtonGO->GetComponent<eng::Button>()->onClick.Invoke();
  EXPECT_EQ(opener->opened(), std::vector<std::string>{KV_STORE_PAGE_URL});
}

}  // namespace
}  // namespace game
