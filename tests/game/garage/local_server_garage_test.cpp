// The garage home against the local game server (in process, loopback, its clock injected), with
// the game's own start-up: the login reaches the home with its four chest slots, the player-name
// screen renames the player and changes the avatar on the server, a chest is unlocked, finishes on
// the server's clock and is collected (its opening played over the home), and another opens at
// once for a watched video (the desktop ads' card on the screen while it plays).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "core_test_support.h"
#include "engine/core/clock.h"
#include "engine/data/files.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/platform/desktop_ads.h"
#include "engine/platform/platform.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_test_driver.h"
#include "engine/web/web_system.h"
#include "game/app/app_setup.h"
#include "game/app/garage_state.h"
#include "game/app/live_connection.h"
#include "game/analytics/global_tutorial_steps.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/core/states/states.h"
#include "game/core/pref_keys.h"
#include "game/core/time_helper.h"
#include "game/core/try_catch_prefs.h"
#include "game/core/try_catch_protected_prefs.h"
#include "game/garage/chests/chest_gui_items.h"
#include "game/garage/chests/opening_chest_panel.h"
#include "game/garage/home/main_chest_panel.h"
#include "game/garage/misc/daily_bonus_panel.h"
#include "game/garage/home/main_top_panel.h"
#include "game/garage/home/player_name_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/shared_panels.h"
#include "game/progress/ads_manager.h"
#include "game/progress/chests_controller.h"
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

constexpr const char* kUserId = "6f1c2a9e-3b7d-4c51-9e08-2d4b6a7c8e90";
constexpr int kSilverChest = 3;   // unlocks in 10 800 s
constexpr int kStarterChest = 7;  // unlocks in 5 s

using State = ChestInstance::ChestState;

class LocalServerGarageTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    eng::Files::SetPersistentDataPath((folder.path() / "persistent").string());
    eng::Files::SetDataPath(KV_SOURCE_DIR "/assets");
    eng::Screen::SetSize(1920, 1080);
    eng::Screen::SetSafeArea(eng::Rect(0, 0, 1920, 1080));
    settings.dataDir = folder.path() / "server";
    std::filesystem::create_directories(settings.dataDir);
    settings.dictionaryFile = std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Dictionary" / "dictionaries_korvessa.json";
    settings.tcpPort = 0;
    settings.udpPort = 0;
    // The stored account this device logs in as: a starter and a silver chest in two centre slots.
    {
      std::ifstream in(settings.dictionaryFile);
      std::stringstream text;
      text << in.rdbuf();
      DB dictionary;
      ASSERT_TRUE(dictionary.FinishLoadDictionaries(text.str()));
      kvserver::Account account = kvserver::NewAccount(dictionary, settings, clock->NowMs());
      for (const auto& slot : account.state.slots)
        if (slot->dictId == dictionary.chestsDBHelper()->CenterSlotTypeId()) centreSlots.push_back(slot->id);
      ASSERT_EQ(centreSlots.size(), 4u);
      std::sort(centreSlots.begin(), centreSlots.end());
      account.state.chests.push_back(std::make_shared<Protocol::ChestProxy>(centreSlots[1], kStarterChest, false, 0, 0));
      account.state.chests.push_back(std::make_shared<Protocol::ChestProxy>(centreSlots[2], kSilverChest, false, 0, 0));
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
    // The desktop ads on a clock of the test's: the video's card stays up until the test moves it.
    eng::DesktopAdsSettings adSettings;
    adSettings.countdownSeconds = 5.0f;
    ads = eng::DesktopAds::Create(adSettings, adClock);
    eng::Platform::SetAds(ads);

    world = std::make_unique<eng::World>();
    eng::WebServicesSettings web;
    web.http.caBundlePath = server->caCertificateFile().string();
    eng::WebSystem::Install(*world, std::make_unique<eng::WebServices>(web));
    TimeHelper::Spawn();
    LiveConnectionSettings live = test::LocalServerConnection(*server);
    RegisterAppStartUp(live);
    world->LoadScene(kStartSceneName);
    ui = std::make_unique<eng::UiTestDriver>(*world);
  }
  void TearDown() override {
    ui.reset();
    world.reset();
    if (server) server->Stop();
    eng::Platform::SetAds(nullptr);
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
  /// The start-up's login done and the garage's home up (its ready second passed).
  void ReachHome() {
    ASSERT_TRUE(StepUntil([] { return dynamic_cast<GarageState*>(States::current()) != nullptr; }));
    gui = world->FindObjectOfType<GUIManager>();
    ASSERT_NE(gui, nullptr);
    ASSERT_TRUE(StepUntil([this] { return gui->IsActive<MainChestPanel>(); }, 0.1f));
    gd = DI::DependencyInjector::Resolve<GDManager>();
    ASSERT_NE(gd, nullptr);
    // A new account's first garage is granted the day's bonus: the calendar shows, and the player
    // closes it.
    ASSERT_TRUE(StepUntil([this] { return gui->IsActive<DailyBonusPanel>(); }, 0.1f));
    Click(gui->GetPanelFromInstances<DailyBonusPanel>()->gameObject(), "GetRewardButton");
    ui->Step();
    ASSERT_FALSE(gui->IsActive<DailyBonusPanel>());
  }
  MainChestPanel* home() const { return gui->GetPanelFromInstances<MainChestPanel>(); }
  ChestGUIItem* SlotWidget(int index) const { return home()->GetChestGUIItems().at(index).get(); }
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
    kvserver::AccountStore store(settings.dataDir / "accounts.sqlite");
    auto account = store.Load(kUserId);
    EXPECT_TRUE(account.has_value());
    return account.value_or(kvserver::Account{});
  }

  kvserver::ServerSettings settings;
  std::shared_ptr<kvserver::ManualServerClock> clock = std::make_shared<kvserver::ManualServerClock>();
  std::shared_ptr<eng::ManualClock> adClock = std::make_shared<eng::ManualClock>(10.0);
  std::shared_ptr<eng::DesktopAds> ads;
  std::vector<int> centreSlots;
  std::unique_ptr<kvserver::GameServer> server;
  std::unique_ptr<eng::World> world;
  std::unique_ptr<eng::UiTestDriver> ui;
  GUIManager* gui = nullptr;
  GDManager* gd = nullptr;
};

TEST_F(LocalServerGarageTest, TheLoginReachesTheHomeWithItsFourSlotsInSlotOrder) {
  ReachHome();
  const auto& widgets = home()->GetChestGUIItems();
  ASSERT_EQ(widgets.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(widgets[i]->slot()->id, centreSlots[i]) << i;
  // The stored chests in their slots, closed; the other two slots empty.
  const bool holds[4] = {false, true, true, false};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Shown(widgets[i]->gameObject(), "chestAvailableGO"), holds[i]);
    EXPECT_EQ(Shown(widgets[i]->gameObject(), "chestNotAvailableGO"), !holds[i]);
    if (holds[i]) EXPECT_TRUE(Shown(widgets[i]->gameObject(), "startUnlockButtonGO"));
  }
  EXPECT_TRUE(gui->IsActive<MainTopPanel>());
}

TEST_F(LocalServerGarageTest, TheNameScreenRenamesThePlayerAndChangesTheAvatarOnTheServer) {
  ReachHome();
  const std::string oldName = gd->userDataController()->name();
  const int oldIcon = gd->userDataController()->iconDictId();
  Click(gui->GetPanelFromInstances<MainTopPanel>()->gameObject(), "ProfileButton");
  auto* names = gui->GetPanelFromInstances<PlayerNamePanel>();
  ASSERT_NE(names, nullptr);
  ASSERT_TRUE(names->gameObject()->activeSelf());
  EXPECT_EQ(names->userNameInputField->text(), oldName);

  // The new name typed into the field, saved, answered: the account's name, shown on the top bar.
  names->userNameInputField->SetText("Zed2027");
  ASSERT_TRUE(names->saveButton->interactable());
  Click(names->gameObject(), "saveButton");
  ASSERT_TRUE(StepUntil([this] { return gd->userDataController()->name() == "Zed2027"; }));
  EXPECT_EQ(gui->GetPanelFromInstances<MainTopPanel>()->userNameText->text(), "Zed2027");
  EXPECT_EQ(Requests("change_name_request"), 1u);

  // Another avatar chosen: sent when the screen closes; reopened and closed unchanged, nothing more.
  eng::GameObject* cells = names->GetComponentInChildren<AvatarsSubpanel>()->cellsParent.get();
  ASSERT_GE(cells->transform()->childCount(), 2);
  eng::GameObject* other = nullptr;
  for (auto* cell : cells->GetComponentsInChildren<UserIconGUIItem>())
    if (cell->dataItem().id != oldIcon) other = cell->gameObject();
  ASSERT_NE(other, nullptr);
  ui->Click(other);
  Click(names->gameObject(), "CloseButton");
  ASSERT_TRUE(StepUntil([this, oldIcon] { return gd->userDataController()->iconDictId() != oldIcon; }));
  const int newIcon = gd->userDataController()->iconDictId();
  Click(gui->GetPanelFromInstances<MainTopPanel>()->gameObject(), "ProfileButton");
  Click(names->gameObject(), "CloseButton");
  for (int i = 0; i < 30; ++i) ui->Step();
  EXPECT_EQ(Requests("change_user_icon_request"), 1u);

  const kvserver::Account stored = StoredAccount();
  EXPECT_EQ(stored.state.name.value_or(""), "Zed2027");
  EXPECT_EQ(stored.state.iconDictId, newIcon);
}

TEST_F(LocalServerGarageTest, AChestUnlocksFinishesOnTheServerClockAndAnotherOpensForAVideo) {
  ReachHome();
  ChestsController* chests = gd->chestsController();
  ChestGUIItem* starter = SlotWidget(1);
  ChestGUIItem* silver = SlotWidget(2);

  // The starter chest unlocks: its timer and the instant-open offer replace the unlock button.
  Click(starter->gameObject(), "startUnlockButtonGO");
  ASSERT_TRUE(StepUntil([&] { return chests->FindChestBySlotId(centreSlots[1])->state == State::OPENING; }));
  ui->Step();
  EXPECT_TRUE(Shown(starter->gameObject(), "openingTimerGO"));
  EXPECT_FALSE(Shown(starter->gameObject(), "openNowButtonGO"));
  // Its 5 s pass on both clocks: the slot offers collecting at once, and the server agrees.
  clock->Advance(5'000);
  ASSERT_TRUE(StepUntil([&] { return chests->FindChestBySlotId(centreSlots[1])->state == State::OPENING_FINISHED; }, 0.1f));
  EXPECT_TRUE(Shown(starter->gameObject(), "openNowButtonGO"));
  const int softBefore = gd->userDataController()->softMoney();
  Click(starter->gameObject(), "openNowButtonGO");
  ASSERT_TRUE(StepUntil([&] { return chests->FindChestBySlotId(centreSlots[1]) == nullptr; }));
  EXPECT_EQ(Requests("finish_chest_opening_request"), 1u);
  EXPECT_GE(gd->userDataController()->softMoney(), softBefore);
  // The chest opening plays over the home; the back key leaves it, and the slot is empty.
  ASSERT_TRUE(StepUntil([this] { return gui->IsActive<OpeningChestPanel>(); }));
  world->input().PushButton("Cancel", true);
  world->input().PushButton("Cancel", false);
  ui->Step(2);
  EXPECT_FALSE(gui->IsActive<OpeningChestPanel>());
  EXPECT_TRUE(Shown(starter->gameObject(), "chestNotAvailableGO"));

  // The silver chest, three hours to go, opens for a watched video instead.
  Click(silver->gameObject(), "startUnlockButtonGO");
  ASSERT_TRUE(StepUntil([&] { return chests->FindChestBySlotId(centreSlots[2])->state == State::OPENING; }));
  ASSERT_TRUE(StepUntil([] { return AdsManager::IsAdvertismentReady(); }));
  ui->Step();
  Click(silver->gameObject(), "adsInstantOpenButtonGO");
  ASSERT_TRUE(StepUntil([this] { return gui->IsActive<AdCardPanel>(); }));
  EXPECT_EQ(Requests("instantly_open_chest_new_request"), 0u) << "not before the video ends";
  adClock->Advance(5.5);
  ASSERT_TRUE(StepUntil([&] { return chests->FindChestBySlotId(centreSlots[2]) == nullptr; }));
  EXPECT_EQ(Requests("instantly_open_chest_new_request"), 1u);
  EXPECT_TRUE(StepUntil([this] { return !gui->IsActive<AdCardPanel>(); }));

  const kvserver::Account stored = StoredAccount();
  for (const auto& chest : stored.state.chests) EXPECT_NE(chest->slotId, centreSlots[1]);
  for (const auto& chest : stored.state.chests) EXPECT_NE(chest->slotId, centreSlots[2]);
}

}  // namespace
}  // namespace game
