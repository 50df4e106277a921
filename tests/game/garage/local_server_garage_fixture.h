// The garage with the game's own start-up against the local game server, as LocalServerGameTest
// starts it: one stored account this device logs in as (a new account, changed by the test's
// `EditAccount`), the tutorial seen through so the garage opens on its home, the desktop ads on a
// clock of the test's, and the desktop store with the shipped catalogue signing its receipts with
// the key the server checks them by. The server serves no bundles. Frames take no time unless a
// call gives them some, a click steps no frame after itself, and a wait lasts at most 20 wall
// seconds.
#pragma once

#include <memory>
#include <string>

#include "engine/core/clock.h"
#include "engine/core/services.h"
#include "engine/platform/desktop_ads.h"
#include "engine/platform/desktop_store.h"
#include "engine/platform/platform.h"
#include "game/core/try_catch_prefs.h"
#include "game/core/try_catch_protected_prefs.h"
#include "game/progress/local_store_catalogue.h"
#include "tests/game/app/local_server_game.h"

namespace game::test {

class LocalServerGarageFixture : public LocalServerGameTest {
 protected:
  static constexpr const char* kUserId = "6f1c2a9e-3b7d-4c51-9e08-2d4b6a7c8e90";
  /// The key the desktop store signs receipts with and the server checks them by.
  static constexpr const char* kReceiptKey = "garage test receipt key";

  LocalServerGarageFixture() : LocalServerGameTest(LiveGameStepping{.delta = 0.0f, .wallSeconds = 20, .frameAfterClick = false}) {}

  /// Changes the new account before it is stored; `dictionary` is the shipped one.
  virtual void EditAccount(kvserver::Account&, const DB& /*dictionary*/) {}
  void SetUp() override {
    LocalServerGameTest::SetUp();
    settings.bundlesDir.clear();
    settings.storeReceiptKey = kReceiptKey;
    StoreAccount(kUserId, [this](kvserver::Account& account, const DB& dictionary) { EditAccount(account, dictionary); });
    if (HasFatalFailure()) return;
    SkipTutorial();
    ASSERT_TRUE(StartServer());
    StartPlatformAndGame();
  }
  /// The platform's ads and store, then the game (StartGame).
  void StartPlatformAndGame() {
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
    StartGame();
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
    SetUpDevice();
    StartPlatformAndGame();
  }
  void TearDown() override {
    StopGameAndServer();
    eng::Platform::SetAds(nullptr);
    eng::Platform::SetStore(nullptr);
    LocalServerGameTest::TearDown();
  }

  std::shared_ptr<eng::ManualClock> adClock = std::make_shared<eng::ManualClock>(10.0);
  std::shared_ptr<eng::DesktopAds> ads;
  std::shared_ptr<eng::DesktopStore> store;
};

}  // namespace game::test
