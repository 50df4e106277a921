// The game started as `make run` starts it, against a local game server the case runs in process on
// loopback with its clock injected: the shipped dictionary and bundles on the server, a stored
// account this device logs in as, the web services trusting the server's certificate, the game's
// own start-up and its start scene. A case stores its account, starts the server, then the game
// (anything that must be in place before the start scene loads goes in StartGame's hook), and
// drives it frame by frame. A fixture built on this one may pass its own stepping (the frames'
// length, the wall-time cap of a wait, whether a click steps a frame after itself).
// Main thread only; every frame is stepped by the case.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui_test_driver.h"
#include "engine/web/web_system.h"
#include "game/analytics/global_tutorial_steps.h"
#include "game/app/app_setup.h"
#include "game/app/garage_state.h"
#include "game/app/ride_state.h"
#include "game/content/track/content_bundles.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/core/pref_keys.h"
#include "game/core/states/states.h"
#include "game/core/time_helper.h"
#include "game/core/try_catch_prefs.h"
#include "game/core/try_catch_protected_prefs.h"
#include "game/garage/home/garage_canvas.h"
#include "game/garage/home/main_chest_panel.h"
#include "game/garage/misc/daily_bonus_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/progress/gd_manager.h"
#include "game/ride/ride_common_scene.h"
#include "server/account_store.h"
#include "server/game_rules.h"
#include "server/game_server.h"
#include "server/server_clock.h"
#include "server/server_settings.h"
#include "tests/game/app/local_server_connection.h"
#include "tests/game/core/core_test_support.h"

namespace game::test {

/// How a live game case steps its frames unless a call says otherwise.
struct LiveGameStepping {
  /// Game and real time of one frame of StepUntil (s).
  float delta = 1.0f / 60;
  /// How long StepUntil waits at most (wall s).
  int wallSeconds = 30;
  /// Whether Click steps one more frame of 1/60 s after the press and the release.
  bool frameAfterClick = true;
};

class LocalServerGameTest : public CoreTest {
 protected:
  LocalServerGameTest() = default;
  explicit LocalServerGameTest(const LiveGameStepping& s) : stepping(s) {}

  void SetUp() override {
    CoreTest::SetUp();
    SetUpDevice();
    settings.dataDir = folder.path() / "server";
    std::filesystem::create_directories(settings.dataDir);
    settings.dictionaryFile = std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Dictionary" / "dictionaries_korvessa.json";
    settings.bundlesDir = std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Bundles" / "Remote";
    settings.tcpPort = 0;
    settings.udpPort = 0;
  }
  /// The device's folders (the player's in the case's folder, the shipped assets) and its
  /// 1920 x 1080 screen; again after a restart reset the services.
  void SetUpDevice() {
    eng::Files::SetPersistentDataPath((folder.path() / "persistent").string());
    eng::Files::SetDataPath(KV_SOURCE_DIR "/assets");
    eng::Screen::SetSize(1920, 1080);
    eng::Screen::SetSafeArea(eng::Rect(0, 0, 1920, 1080));
  }
  void TearDown() override {
    StopGameAndServer();
    eng::Files::SetPersistentDataPath("");
    CoreTest::TearDown();
  }
  /// Ends the game and stops the server (again a second time), for a TearDown that resets more of
  /// its own after both are gone.
  void StopGameAndServer() {
    ui.reset();
    world.reset();
    if (server) server->Stop();
  }

  /// Stores a new account for `userId` (made at the server clock's time on the shipped dictionary,
  /// then changed by `edit`) and makes it the account this device logs in as.
  kvserver::Account StoreAccount(const std::string& userId,
                                 const std::function<void(kvserver::Account&, const DB&)>& edit = {}) {
    std::ifstream in(settings.dictionaryFile);
    std::stringstream text;
    text << in.rdbuf();
    DB dictionary;
    EXPECT_TRUE(dictionary.FinishLoadDictionaries(text.str()));
    kvserver::Account account = kvserver::NewAccount(dictionary, settings, std::int64_t(clock->NowMs()));
    if (edit) edit(account, dictionary);
    kvserver::AccountStore store(settings.dataDir / "accounts.sqlite");
    EXPECT_TRUE(store.Create(userId, "", account));
    TryCatchProtectedPrefs::SetStringAndSave("standalone_user_id", userId);
    return account;
  }
  /// This device has seen the tutorial through: the garage opens on its home.
  static void SkipTutorial() {
    GlobalTutorialSteps steps;
    steps.tutorialWasAutoSkipped = true;
    TryCatchPrefs::SaveObject(PrefKeys::kGlobalTutorialSteps, steps);
  }
  [[nodiscard]] ::testing::AssertionResult StartServer() {
    server = std::make_unique<kvserver::GameServer>(settings, clock);
    std::string error;
    if (!server->Start(&error)) return ::testing::AssertionFailure() << "the server did not start: " << error;
    return ::testing::AssertionSuccess();
  }
  /// A new world with the web services and the game's start-up on this server; `beforeScene` runs
  /// just before the start scene loads.
  void StartGame(const std::function<void(eng::World&)>& beforeScene = {}) {
    world = std::make_unique<eng::World>();
    eng::WebServicesSettings web;
    web.http.caBundlePath = server->caCertificateFile().string();
    eng::WebSystem::Install(*world, std::make_unique<eng::WebServices>(web));
    TimeHelper::Spawn();
    RegisterAppStartUp(LocalServerConnection(*server));
    if (beforeScene) beforeScene(*world);
    world->LoadScene(kStartSceneName);
    ui = std::make_unique<eng::UiTestDriver>(*world);
  }
  /// For StartGame's hook: the built-in content scenes (the tracks) and the ride's common scene as
  /// the game's main registers them, so a ride loads its track and rides; the garage stays the
  /// start-up's own.
  static void RegisterRideScenes(eng::World& world) {
    eng::PhysicsWorld::Of(world);
    GlobalOverallSettings();
    EXPECT_TRUE(ContentBundles::LoadBuiltIn());
    ContentBundles::RegisterScenes(world);
    world.RegisterScene(std::string(GarageState::GARAGE_SCENE_NAME), [](eng::Scene&) { GarageCanvas::Spawn(); });
    world.RegisterScene(std::string(RideState::RIDE_COMMON_SCENE_NAME), [](eng::Scene&) {
      ContentBundles::BuildScene(RideState::RIDE_COMMON_SCENE_NAME);
      BuildRideCommonObjects();
    });
  }
  /// Frames of `delta` s (game and real) until `done`, at most `wallSeconds` of wall time; either
  /// left out is the fixture's stepping.
  bool StepUntil(const std::function<bool()>& done, std::optional<float> delta = std::nullopt,
                 std::optional<int> wallSeconds = std::nullopt) {
    const float frame = delta.value_or(stepping.delta);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(wallSeconds.value_or(stepping.wallSeconds));
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      world->StepFrame(frame, frame);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  /// Steps until the garage state shows its home; fills `gui` and `gd`.
  [[nodiscard]] ::testing::AssertionResult ReachHome() {
    if (!StepUntil([] { return dynamic_cast<GarageState*>(States::current()) != nullptr; }))
      return ::testing::AssertionFailure() << "the garage state was not reached";
    gui = world->FindObjectOfType<GUIManager>();
    if (!gui) return ::testing::AssertionFailure() << "no GUIManager";
    if (!StepUntil([this] { return gui->IsActive<MainChestPanel>(); }, 0.1f))
      return ::testing::AssertionFailure() << "the garage home did not show";
    gd = DI::DependencyInjector::Resolve<GDManager>();
    if (!gd) return ::testing::AssertionFailure() << "no GDManager";
    return ::testing::AssertionSuccess();
  }
  /// The day's bonus calendar a new account's first garage shows, once it shows, closed by its
  /// button (one frame stepped after the click).
  [[nodiscard]] ::testing::AssertionResult CloseDailyBonus() {
    if (!StepUntil([this] { return gui->IsActive<DailyBonusPanel>(); }, 0.1f))
      return ::testing::AssertionFailure() << "the day's bonus calendar did not show";
    ::testing::AssertionResult clicked = ClickOnly(gui->GetPanelFromInstances<DailyBonusPanel>()->gameObject(), "GetRewardButton");
    if (!clicked) return clicked;
    ui->Step();
    if (gui->IsActive<DailyBonusPanel>()) return ::testing::AssertionFailure() << "the calendar's button did not close it";
    return ::testing::AssertionSuccess();
  }
  /// Clicks the shown object `name` under `root` (a press and a release, a frame each), then steps
  /// one frame more if the fixture's stepping says so.
  [[nodiscard]] ::testing::AssertionResult Click(eng::GameObject* root, const std::string& name) {
    ::testing::AssertionResult clicked = ClickOnly(root, name);
    if (clicked && stepping.frameAfterClick) ui->Step();
    return clicked;
  }
  /// Clicks the shown object `name` under `root`: a press and a release, a frame each.
  [[nodiscard]] ::testing::AssertionResult ClickOnly(eng::GameObject* root, const std::string& name) {
    eng::GameObject* target = root ? eng::UiTestDriver::FindByName(root, name) : nullptr;
    if (!target) return ::testing::AssertionFailure() << name << " is missing";
    if (!target->activeInHierarchy()) return ::testing::AssertionFailure() << name << " is not shown";
    ui->Click(target);
    return ::testing::AssertionSuccess();
  }
  /// Whether the object `name` under `root` is there and shown.
  bool Shown(eng::GameObject* root, const std::string& name) const {
    eng::GameObject* go = eng::UiTestDriver::FindByName(root, name);
    return go && go->activeInHierarchy();
  }
  /// How many requests of `command` the server has had.
  std::uint64_t Requests(const std::string& command) { return server->stats().requestsByCommand[command]; }
  /// The account of `userId` as the server stored it (the server stopped first).
  kvserver::Account StoredAccount(const std::string& userId) {
    server->Stop();
    kvserver::AccountStore accounts(settings.dataDir / "accounts.sqlite");
    auto account = accounts.Load(userId);
    EXPECT_TRUE(account.has_value());
    return account.value_or(kvserver::Account{});
  }

  const LiveGameStepping stepping{};
  kvserver::ServerSettings settings;
  std::shared_ptr<kvserver::ManualServerClock> clock = std::make_shared<kvserver::ManualServerClock>();
  std::unique_ptr<kvserver::GameServer> server;
  std::unique_ptr<eng::World> world;
  std::unique_ptr<eng::UiTestDriver> ui;
  GUIManager* gui = nullptr;
  GDManager* gd = nullptr;
};

}  // namespace game::test
