// The garage with the game's own start-up against the local game server (in process, loopback, its
// clock injected): one stored account this device logs in as (a new account, changed by the test's
// `EditAccount`), the tutorial seen through so the garage opens on its home, the desktop ads on a
// clock of the test's, and the desktop store with the shipped catalogue signing its receipts with
// the key the server checks them by. Frames are stepped on the test's thread; waits are bounded by
// wall time.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "core_test_support.h"
#include "engine/core/clock.h"
#include "engine/core/screen.h"
#include "engine/core/services.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/platform/desktop_ads.h"
#include "engine/platform/desktop_store.h"
#include "engine/platform/platform.h"
#include "engine/ui/ui_test_driver.h"
#include "engine/web/web_system.h"
#include "game/analytics/global_tutorial_steps.h"
#include "game/app/app_setup.h"
#include "game/app/garage_state.h"
#include "game/app/live_connection.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/core/pref_keys.h"
#include "game/core/states/states.h"
#include "game/core/time_helper.h"
#include "game/core/try_catch_prefs.h"
#include "game/core/try_catch_protected_prefs.h"
#include "game/garage/home/main_chest_panel.h"
#include "game/garage/misc/daily_bonus_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/progress/gd_manager.h"
#include "game/progress/local_store_catalogue.h"
#include "server/account_store.h"
#include "server/game_rules.h"
#include "server/game_server.h"
#include "server/server_clock.h"
#include "server/server_settings.h"
#include "tests/game/app/local_server_connection.h"

namespace game::test {

class LocalServerGarageFixture : public CoreTest {
 protected:
  static constexpr const char* kUserId = "6f1c2a9e-3b7d-4c51-9e08-2d4b6a7c8e90";
  /// The key the desktop store signs receipts with and the server checks them by.
  static constexpr const char* kReceiptKey = "garage test receipt key";

  /// Changes the new account before it is stored; `dictionary` is the shipped one.
  virtual void EditAccount(kvserver::Account&, const DB& /*dictionary*/) {}
  void SetUp() override {
    CoreTest::SetUp();
    settings.dataDir = folder.path() / "server";
    std::filesystem::create_directories(settings.dataDir);
    settings.dictionaryFile = std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Dictionary" / "dictionaries_korvessa.json";
    settings.tcpPort = 0;
    settings.udpPort = 0;
    settings.storeReceiptKey = kReceiptKey;
    {
      std::ifstream in(settings.dictionaryFile);
      std::stringstream text;
      text << in.rdbuf();
      DB dictionary;
      ASSERT_TRUE(dictionary.FinishLoadDictionaries(text.str()));
      kvserver::Account account = kvserver::NewAccount(dictionary, settings, clock->NowMs());
      EditAccount(account, dictionary);
      if (HasFatalFailure()) return;
      kvserver::AccountStore store(settings.dataDir / "accounts.sqlite");
      ASSERT_TRUE(store.Create(kUserId, "", account));
    }
    TryCatchProtectedPrefs::SetStringAndSave("standalone_user_id", kUserId);
    // This device has seen the tutorial through: the garage opens on its home.
    GlobalTutorialSteps steps;
    steps.tutorialWasAutoSkipped = true;
    TryCatchPrefs::SaveObject(PrefKeys::kGlobalTutorialSteps, steps);
    server = std::make_unique<kvserver::GameServer>(settings, clock);
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
    StartGame();
  }
  /// The game's side: the platform's ads and store, the world and its start-up scene.
  void StartGame() {
    eng::Files::SetPersistentDataPath((folder.path() / "persistent").string());
    eng::Files::SetDataPath(KV_SOURCE_DIR "/assets");
    eng::Screen::SetSize(1920, 1080);
    eng::Screen::SetSafeArea(eng::Rect(0, 0, 1920, 1080));
    // The desktop ads on a clock of the test's: the video's card stays up until the test moves it.
    eng::DesktopAdsSettings adSettings;
    adSettings.countdownSeconds = 5.0f;
    ads = eng::DesktopAds::Create(adSettings, adClock);
    eng::Platform::SetAds(ads);
    // The desktop store as the game installs it, its owned products in the test's folder.
    eng::DesktopStoreSettings storeSettings;
    storeSettings.store = LocalStoreCatalogue();
    storeSettings.store.ownedPath = (folder.path() / "owned.txt").string();
    storeSettings.store.receiptKey = kReceiptKey;
    store = std::make_shared<eng::DesktopStore>(std::move(storeSettings));
    eng::Platform::SetStore(store);

    world = std::make_unique<eng::World>();
    eng::WebServicesSettings web;
    web.http.caBundlePath = server->caCertificateFile().string();
    eng::WebSystem::Install(*world, std::make_unique<eng::WebServices>(web));
    TimeHelper::Spawn();
    LiveConnectionSettings live = LocalServerConnection(*server);
    RegisterAppStartUp(live);
    world->LoadScene(kStartSceneName);
    ui = std::make_unique<eng::UiTestDriver>(*world);
  }
  /// The game quits (its world and every static service go, the platform's store with its files
  /// stays on disk) and starts again on the same preferences; the server runs on.
  void RestartGame() {
    ui.reset();
    world.reset();
    gui = nullptr;
    gd = nullptr;
    eng::Platform::SetAds(nullptr);
    eng::Platform::SetStore(nullptr);
    store.reset();
    eng::Services::ResetAll();
    TryCatchPrefs::SetStore(prefs.get());
    TryCatchProtectedPrefs::SetStore(protectedPrefs.get());
    StartGame();
  }
  void TearDown() override {
    ui.reset();
    world.reset();
    if (server) server->Stop();
    eng::Platform::SetAds(nullptr);
    eng::Platform::SetStore(nullptr);
    eng::Files::SetPersistentDataPath("");
    CoreTest::TearDown();
  }

  /// Steps frames of `realDelta` s (game time as much) until `done`, at most 20 wall seconds.
  bool StepUntil(const std::function<bool()>& done, float realDelta = 0.0f) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      world->StepFrame(realDelta, realDelta);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  /// The start-up's login done and the garage's home up (its ready second passed), the calendar a
  /// new account's first garage shows closed by its button.
  void ReachHome() {
    ASSERT_TRUE(StepUntil([] { return dynamic_cast<GarageState*>(States::current()) != nullptr; }));
    gui = world->FindObjectOfType<GUIManager>();
    ASSERT_NE(gui, nullptr);
    ASSERT_TRUE(StepUntil([this] { return gui->IsActive<MainChestPanel>(); }, 0.1f));
    gd = DI::DependencyInjector::Resolve<GDManager>();
    ASSERT_NE(gd, nullptr);
    ASSERT_TRUE(StepUntil([this] { return gui->IsActive<DailyBonusPanel>(); }, 0.1f));
    Click(gui->GetPanelFromInstances<DailyBonusPanel>()->gameObject(), "GetRewardButton");
    ui->Step();
    ASSERT_FALSE(gui->IsActive<DailyBonusPanel>());
  }
  /// Clicks a named control under `root` through the event system.
  void Click(eng::GameObject* root, const std::string& name) {
    eng::GameObject* target = eng::UiTestDriver::FindByName(root, name);
    ASSERT_NE(target, nullptr) << name;
    ASSERT_TRUE(target->activeInHierarchy()) << name << " is not shown";
    ui->Click(target);
  }
  bool Shown(eng::GameObject* root, const std::string& name) const {
    eng::GameObject* go = eng::UiTestDriver::FindByName(root, name);
    return go && go->activeInHierarchy();
  }
  std::uint64_t Requests(const std::string& command) { return server->stats().requestsByCommand[command]; }
  /// The account as the server stored it (the server stopped first).
  kvserver::Account StoredAccount() {
    server->Stop();
    kvserver::AccountStore accounts(settings.dataDir / "accounts.sqlite");
    auto account = accounts.Load(kUserId);
    EXPECT_TRUE(account.has_value());
    return account.value_or(kvserver::Account{});
  }

  kvserver::ServerSettings settings;
  std::shared_ptr<kvserver::ManualServerClock> clock = std::make_shared<kvserver::ManualServerClock>();
  std::shared_ptr<eng::ManualClock> adClock = std::make_shared<eng::ManualClock>(10.0);
  std::shared_ptr<eng::DesktopAds> ads;
  std::shared_ptr<eng::DesktopStore> store;
  std::unique_ptr<kvserver::GameServer> server;
  std::unique_ptr<eng::World> world;
  std::unique_ptr<eng::UiTestDriver> ui;
  GUIManager* gui = nullptr;
  GDManager* gd = nullptr;
};

}  // namespace game::test
