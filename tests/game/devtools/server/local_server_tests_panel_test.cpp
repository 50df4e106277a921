// The server test screens against the local game server (in process, loopback) with the game's own
// start-up: the top bar's network button only with the developer switch, the connection buttons
// following the connection, a rename answered, a raw message delivered to a second client and a
// bad message field refused, a shop item bought by id, and the abrupt drop followed by the
// reconnect screen and a new login.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "core_test_support.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/platform/platform.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_test_driver.h"
#include "engine/web/web_system.h"
#include "game/app/app_setup.h"
#include "game/app/garage_state.h"
#include "game/core/dependency_injector.h"
#include "game/core/states/states.h"
#include "game/core/time_helper.h"
#include "game/core/try_catch_protected_prefs.h"
#include "game/devtools/developer_tools.h"
#include "game/devtools/server/server_tests_panel.h"
#include "game/garage/home/main_chest_panel.h"
#include "game/garage/home/main_top_panel.h"
#include "game/gui/framework/developer_switch.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/shared_panels.h"
#include "game/online/connection/server_manager.h"
#include "game/progress/gd_manager.h"
#include "game/progress/user_data_controller.h"
#include "server/game_server.h"
#include "server/server_clock.h"
#include "server/server_settings.h"
#include "tests/game/app/local_server_connection.h"
#include "tests/server/server_fixture.h"

namespace game {
namespace {

constexpr const char* kUserId = "0b7e5d1c-2a4f-4e38-9c61-7d2e9f3a5b14";

class LocalServerTestsPanelTest : public test::CoreTest {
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
    TryCatchProtectedPrefs::SetStringAndSave("standalone_user_id", kUserId);
    server = std::make_unique<kvserver::GameServer>(settings, clock);
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
  }
  void TearDown() override {
    ui.reset();
    world.reset();
    if (server) server->Stop();
    eng::Files::SetPersistentDataPath("");
    CoreTest::TearDown();
  }

  /// The game started as `make run` starts it, with or without the developer switch, up to the
  /// garage's home.
  void StartGame(bool developer) {
    DeveloperSwitch::SetEnabled(developer);
    world = std::make_unique<eng::World>();
    eng::WebServicesSettings web;
    web.http.caBundlePath = server->caCertificateFile().string();
    eng::WebSystem::Install(*world, std::make_unique<eng::WebServices>(web));
    TimeHelper::Spawn();
    RegisterAppStartUp(test::LocalServerConnection(*server));
    RegisterDeveloperPanelTemplates(*world);
    world->LoadScene(kStartSceneName);
    ui = std::make_unique<eng::UiTestDriver>(*world);
    ASSERT_TRUE(StepUntil([] { return dynamic_cast<GarageState*>(States::current()) != nullptr; }));
    gui = world->FindObjectOfType<GUIManager>();
    ASSERT_NE(gui, nullptr);
    ASSERT_TRUE(StepUntil([this] { return gui->IsActive<MainChestPanel>(); }, 0.1f));
    gd = DI::DependencyInjector::Resolve<GDManager>();
    serverManager = DI::DependencyInjector::Resolve<ServerManager>();
    ASSERT_NE(gd, nullptr);
    ASSERT_NE(serverManager, nullptr);
  }
  bool StepUntil(const std::function<bool()>& done, float realDelta = 0.0f) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      world->StepFrame(realDelta, realDelta);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  void Click(eng::GameObject* root, const std::string& name) {
    eng::GameObject* target = eng::UiTestDriver::FindByName(root, name);
    ASSERT_NE(target, nullptr) << name;
    ASSERT_TRUE(target->activeInHierarchy()) << name << " is not shown";
    ui->Click(target);
  }
  MainTopPanel* topBar() const { return gui->GetPanelFromInstances<MainTopPanel>(); }
  ServerTestsPanel* panel() const { return gui->GetPanelFromInstances<ServerTestsPanel>(); }
  /// Opens the test panel with the top bar's network button.
  void OpenPanel() {
    Click(topBar()->gameObject(), "networkButtonGO");
    ASSERT_NE(panel(), nullptr);
    ASSERT_TRUE(panel()->gameObject()->activeSelf());
  }
  std::uint64_t Requests(const std::string& command) { return server->stats().requestsByCommand[command]; }
  void ExpectButtons(bool connected) {
    EXPECT_EQ(panel()->connectButton->interactable(), !connected);
    EXPECT_EQ(panel()->disconnectButton->interactable(), connected);
    EXPECT_EQ(panel()->killConnectionButton->interactable(), connected);
    EXPECT_EQ(panel()->ghostsButton->interactable(), connected);
  }

  kvserver::ServerSettings settings;
  std::shared_ptr<kvserver::ManualServerClock> clock = std::make_shared<kvserver::ManualServerClock>();
  std::unique_ptr<kvserver::GameServer> server;
  std::unique_ptr<eng::World> world;
  std::unique_ptr<eng::UiTestDriver> ui;
  GUIManager* gui = nullptr;
  GDManager* gd = nullptr;
  ServerManager* serverManager = nullptr;
};

TEST_F(LocalServerTestsPanelTest, WithTheSwitchOffTheNetworkButtonIsHiddenAndOpensNothing) {
  StartGame(false);
  EXPECT_FALSE(topBar()->networkButtonGO->activeSelf());
  topBar()->OnNetworkButtonClick();
  EXPECT_EQ(panel(), nullptr);
}

TEST_F(LocalServerTestsPanelTest, ConnectionButtonsFollowTheConnectionAndTheLoginFillsTheName) {
  StartGame(true);
  OpenPanel();
  EXPECT_EQ(panel()->userIDValText->text(), std::string("uId=") + kUserId);
  ExpectButtons(true);
  Click(panel()->gameObject(), "disconnectButton");
  ASSERT_TRUE(StepUntil([this] { return !serverManager->isConnected(); }));
  ui->Step();
  ExpectButtons(false);
  panel()->playerNameInputField->SetText("");
  Click(panel()->gameObject(), "connectButton");
  ASSERT_TRUE(StepUntil([this] { return serverManager->isConnected() && !panel()->playerNameInputField->text().empty(); }, 0.05f));
  EXPECT_EQ(panel()->playerNameInputField->text(), gd->userDataController()->name());
  ExpectButtons(true);
}

TEST_F(LocalServerTestsPanelTest, RenameIsAnsweredAndAShopItemIsBoughtById) {
  StartGame(true);
  OpenPanel();
  panel()->playerNameInputField->SetText("Tester77");
  Click(panel()->gameObject(), "SetNameButton");
  ASSERT_TRUE(StepUntil([this] { return gd->userDataController()->name() == "Tester77"; }));
  EXPECT_EQ(panel()->playerNameInputField->text(), "Tester77");
  EXPECT_EQ(Requests("change_name_request"), 1u);

  // A field that is not a number sends nothing; the first soft-currency pack (paid in gems) is.
  panel()->shopItemIdInputField->SetText("first");
  Click(panel()->gameObject(), "BuyShopItemButton");
  ui->Step(3);
  EXPECT_EQ(Requests("purchase_request"), 0u);
  const int soft = gd->userDataController()->softMoney();
  panel()->shopItemIdInputField->SetText("1");
  Click(panel()->gameObject(), "BuyShopItemButton");
  ASSERT_TRUE(StepUntil([&] { return gd->userDataController()->softMoney() > soft; }));
  EXPECT_EQ(Requests("purchase_request"), 1u);
}

TEST_F(LocalServerTestsPanelTest, AMessageReachesASecondClientAndABadFieldTurnsTheButtonRed) {
  StartGame(true);
  kvserver::test::Driver other;
  ASSERT_TRUE(other.Login(server->connectionSettings(), "second-device")) << other.error;
  OpenPanel();
  eng::Text* label = panel()->sendMSGButtonText.get();
  panel()->msgTypeInputField->SetText("3");
  panel()->inviteRespTypeInputField->SetText("0");
  panel()->phraseDictIdInputField->SetText("0");
  panel()->targetUserIdInputField->SetText("player two");
  Click(panel()->gameObject(), "SendMessageButton");
  ui->Step(3);
  EXPECT_EQ(label->color(), ServerTestsPanel::kSendFailedColor);
  EXPECT_EQ(Requests("send_message_request"), 0u);

  panel()->targetUserIdInputField->SetText(std::to_string(other.login->user->id));
  Click(panel()->gameObject(), "SendMessageButton");
  EXPECT_EQ(label->color(), ServerTestsPanel::kSendOkColor);
  std::optional<eng::net::TypedObject> event;
  ASSERT_TRUE(StepUntil([&] {
    event = other.WaitFor("message_event", std::chrono::milliseconds(5));
    return event.has_value();
  }));
  Protocol::MessageEventProxy got(*event);
  EXPECT_EQ(got.freeText.value_or(""), "freeText");
  EXPECT_EQ(got.type, UserMessageType::FreeText);
  EXPECT_EQ(Requests("send_message_request"), 1u);
}

TEST_F(LocalServerTestsPanelTest, KillConnectionShowsTheReconnectScreenAndLogsInAgain) {
  StartGame(true);
  OpenPanel();
  const std::uint64_t logins = server->stats().logins;
  Click(panel()->gameObject(), "killConnectionButton");
  ASSERT_TRUE(StepUntil([this] { return gui->IsActive<ReconnectPanel>(); }));
  ExpectButtons(false);
  ASSERT_TRUE(StepUntil([&] { return server->stats().logins > logins && serverManager->isConnected(); }, 0.1f));
  ASSERT_TRUE(StepUntil([this] { return !gui->IsActive<ReconnectPanel>(); }, 0.1f));
}

}  // namespace
}  // namespace game
