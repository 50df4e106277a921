// The ride choice against the local game server (in process, loopback), with the game's own
// start-up: the season box opens the leagues, whose play button reaches the queue screen, which
// shows the bot the server matches, and the battle's ride follows; the single-player button's drift
// mode and a tap on a track start a private grind ride.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "core_test_support.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_test_driver.h"
#include "engine/web/web_system.h"
#include "game/analytics/global_tutorial_steps.h"
#include "game/app/app_setup.h"
#include "game/app/garage_state.h"
#include "game/app/live_connection.h"
#include "game/app/ride_state.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/core/pref_keys.h"
#include "game/core/states/states.h"
#include "game/core/time_helper.h"
#include "game/core/try_catch_prefs.h"
#include "game/core/try_catch_protected_prefs.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/garage/home/main_chest_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/ridechoice/battle_queue_panel.h"
#include "game/gui/ridechoice/select_league_panel.h"
#include "game/gui/ridechoice/select_ride_mode_panel.h"
#include "game/gui/ridechoice/select_training_track_panel.h"
#include "game/progress/gd_manager.h"
#include "game/progress/user_data_controller.h"
#include "server/account_store.h"
#include "server/game_rules.h"
#include "server/game_server.h"
#include "tests/game/app/local_server_connection.h"
#include "server/server_clock.h"
#include "server/server_settings.h"

namespace game {
namespace {

// The same id is written to the server's account store and to the client's saved preferences. The
// two must match, or the client would not log in to the account prepared in SetUp.
constexpr const char* kUserId = "0b7e4c1a-9d2f-4e63-8a15-7c3f2e9d6b40";

class LocalServerRideChoiceTest : public test::CoreTest {
 protected:
  // The order matters. The account must be stored before the server starts, the server must run
  // before its ports and certificate can be read, and the preferences and the start-up must be in
  // place before the start scene loads. A failed assertion leaves SetUp early, so TearDown has to
  // cope with members that are still empty.
  void SetUp() override {
    CoreTest::SetUp();
    eng::Files::SetPersistentDataPath((folder.path() / "persistent").string());
    eng::Files::SetDataPath(KV_SOURCE_DIR "/assets");
    eng::Screen::SetSize(1920, 1080);
    eng::Screen::SetSafeArea(eng::Rect(0, 0, 1920, 1080));
    settings.dataDir = folder.path() / "server";
    std::filesystem::create_directories(settings.dataDir);
    settings.dictionaryFile = std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Dictionary" / "dictionaries_korvessa.json";
    settings.bundlesDir = std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Bundles" / "Remote";
    // Port 0 lets the system pick a free port, so test runs side by side do not collide. The
    // client gets the real ports from the running server further down.
    settings.tcpPort = 0;
    settings.udpPort = 0;
    // Keeps the wait for a bot short, so that the match comes well within the time limit of
    // StepUntil.
    settings.botWaitMs = 200;
    {
      // The inner scope ends the life of the account store before the server is created on the
      // same data folder. The dictionary read here is the file the server is also given, so the
      // new account fits the server's content.
      std::ifstream in(settings.dictionaryFile);
      std::stringstream text;
      text << in.rdbuf();
      DB dictionary;
      ASSERT_TRUE(dictionary.FinishLoadDictionaries(text.str()));
      kvserver::Account account = kvserver::NewAccount(dictionary, settings, std::int64_t(clock->NowMs()));
      startSoft = account.state.moneyState->soft;
      kvserver::AccountStore store(settings.dataDir / "accounts.sqlite");
      ASSERT_TRUE(store.Create(kUserId, "", account));
    }
    TryCatchProtectedPrefs::SetStringAndSave("standalone_user_id", kUserId);
    GlobalTutorialSteps steps;
    // Saved before the scene loads, so that the start-up finds the tutorial already skipped and
    // goes on to the garage these tests need.
    steps.tutorialWasAutoSkipped = true;
    TryCatchPrefs::SaveObject(PrefKeys::kGlobalTutorialSteps, steps);
    server = std::make_unique<kvserver::GameServer>(settings, clock);
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
    world = std::make_unique<eng::World>();
    eng::WebServicesSettings web;
    // The server's certificate comes from its own authority, which no system store knows. Without
    // this file the client's HTTPS requests to it would be refused.
    web.http.caBundlePath = server->caCertificateFile().string();
    eng::WebSystem::Install(*world, std::make_unique<eng::WebServices>(web));
    TimeHelper::Spawn();
    LiveConnectionSettings live = test::LocalServerConnection(*server);
    RegisterAppStartUp(live);
    world->LoadScene(kStartSceneName);
    ui = std::make_unique<eng::UiTestDriver>(*world);
  }
  // Takes things down in reverse: the driver refers to the world, and the world holds the client's
  // connection, so both go before the server stops. The server is checked because SetUp may have
  // failed before creating it. The persistent path is global state and is cleared so the next test
  // does not inherit this folder.
  void TearDown() override {
    ui.reset();
    world.reset();
    if (server) server->Stop();
    eng::Files::SetPersistentDataPath("");
    CoreTest::TearDown();
  }
  /// Frames of `delta` s (game and real) until `done`, at most `wallSeconds` of wall time.
  bool StepUntil(const std::function<bool()>& done, float delta = 1.0f / 60, int wallSeconds = 30) {
    // The limit is wall time, because the server answers over real sockets and game time says
    // nothing about how long that takes. The condition is tested before the first frame, so one
    // that already holds returns true without stepping.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(wallSeconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      world->StepFrame(delta, delta);
      // Gives the server's and the network's threads a chance to run between frames.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Waits in two stages: first for the garage state, after which the GUI manager can be looked up,
  // then for the home panel itself. Only then are gui and gd set, so each test calls this before
  // using them.
  void ReachHome() {
    ASSERT_TRUE(StepUntil([] { return dynamic_cast<GarageState*>(States::current()) != nullptr; }));
    gui = world->FindObjectOfType<GUIManager>();
    ASSERT_NE(gui, nullptr);
    // Frames of 0.1 s pass game time six times as fast per frame as the default 1/60, which
    // shortens waits that depend on game time.
    ASSERT_TRUE(StepUntil([this] { return gui->IsActive<MainChestPanel>(); }, 0.1f));
    gd = DI::DependencyInjector::Resolve<GDManager>();
    ASSERT_NE(gd, nullptr);
  }
  // Looks the object up by name below the given root and insists that it is visible, so a click on
  // a hidden button fails with its name. One frame follows, so that the click's effect can be
  // checked at once.
  void Click(eng::GameObject* root, const std::string& name) {
    eng::GameObject* target = eng::UiTestDriver::FindByName(root, name);
    ASSERT_NE(target, nullptr) << name;
    ASSERT_TRUE(target->activeInHierarchy()) << name << " is not shown";
    ui->Click(target);
    world->StepFrame(1.0f / 60, 1.0f / 60);
  }
  // A command the server has not received counts as 0.
  std::uint64_t Requests(const std::string& command) { return server->stats().requestsByCommand[command]; }
  bool InRide() const { return dynamic_cast<RideState*>(States::current()) != nullptr; }

  kvserver::ServerSettings settings;
  // One clock serves both the account made in SetUp and the server, so the times stored in the
  // account agree with the server's.
  std::shared_ptr<kvserver::ManualServerClock> clock = std::make_shared<kvserver::ManualServerClock>();
  std::unique_ptr<kvserver::GameServer> server;
  std::unique_ptr<eng::World> world;
  std::unique_ptr<eng::UiTestDriver> ui;
  GUIManager* gui = nullptr;
  GDManager* gd = nullptr;
  int startSoft = 0;
};

TEST_F(LocalServerRideChoiceTest, TheLeaguesPlayReachesTheQueueTheBotsBattleAndTheRide) {
  ReachHome();
  Click(gui->GetPanelFromInstances<MainChestPanel>()->gameObject(), "SeasonSubpanel");
  auto* leagues = gui->GetPanelFromInstances<SelectLeaguePanel>();
  ASSERT_TRUE(leagues && leagues->isActiveAndEnabled());
  EXPECT_FALSE(gui->IsActive<MainChestPanel>());
  Click(leagues->gameObject(), "PlayButton");
  auto* queue = gui->GetPanelFromInstances<BattleQueuePanel>();
  ASSERT_TRUE(queue && queue->isActiveAndEnabled());
  EXPECT_EQ(queue->playerNameText->text(), gd->userDataController()->name());
  // The bundles checked, the enter request answered, the bot matched: its card on the queue screen.
  ASSERT_TRUE(StepUntil([&] { return !queue->enemyNameText->text().empty(); }));
  // Exactly one request: neither the bundle check nor the wait for the match may lead to a second
  // one.
  EXPECT_EQ(Requests("enter_queue_request"), 1u);
  // The track arrives in the same battle start as the opponent, so it needs no wait of its own.
  EXPECT_FALSE(queue->trackNameText->text().empty());
  ASSERT_TRUE(StepUntil([&] { return InRide(); }));
  EXPECT_EQ(gd->lastSelectedRideMode(), RideMode::MULTIPLAYER_DRIFT_KING);
  EXPECT_FALSE(gd->lastSelectedIsTraningRide());
}

TEST_F(LocalServerRideChoiceTest, TheDriftModesTrackTapStartsAPrivateGrindRide) {
  ReachHome();
  Click(gui->GetPanelFromInstances<GarageBottomPanel>()->gameObject(), "SingleplayerButton");
  auto* modes = gui->GetPanelFromInstances<SelectRideModePanel>();
  ASSERT_TRUE(modes && modes->isActiveAndEnabled());
  Click(modes->gameObject(), "DriftButton");
  auto* list = gui->GetPanelFromInstances<SelectTrainingTrackPanel>();
  ASSERT_TRUE(list && list->isActiveAndEnabled());
  SingleplayerTrackGUIItem* open = nullptr;
  // Which tracks are open depends on the shipped dictionary and the new account, so the test takes
  // the first unlocked cell instead of naming a track.
  for (const auto& item : list->tracksGUIList.items)
    if (auto* cell = static_cast<SingleplayerTrackGUIItem*>(item.get()); !open && cell->isTrackUnlocked) open = cell;
  ASSERT_NE(open, nullptr);
  ui->Click(open->gameObject());
  ASSERT_TRUE(StepUntil([&] { return InRide(); }));
  EXPECT_EQ(Requests("create_custom_battle_request"), 1u);
  EXPECT_EQ(gd->lastSelectedRideMode(), RideMode::GRIND);
  // The ride must be on the track that was tapped, even though it starts from the server's answer
  // and not from the tap itself.
  EXPECT_EQ(gd->lastSelectedTrackId(), open->dataItem());
  EXPECT_EQ(Requests("l_cb_rq"), 0u);
}

}  // namespace
}  // namespace game
