// The server test screens against the local game server (in process, loopback) with the game's own
// start-up: the top bar's network button only with the developer switch, the connection buttons
// following the connection, a rename answered, a raw message delivered to a second client and a
// bad message field refused, a shop item bought by id, and the abrupt drop followed by the
// reconnect screen and a new login.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/core/dependency_injector.h"
#include "game/core/try_catch_protected_prefs.h"
#include "game/devtools/developer_tools.h"
#include "game/devtools/server/server_tests_panel.h"
#include "game/garage/home/main_top_panel.h"
#include "game/gui/framework/developer_switch.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/shared_panels.h"
#include "game/online/connection/server_manager.h"
#include "game/progress/user_data_controller.h"
#include "tests/game/app/local_server_game.h"
#include "tests/server/server_fixture.h"

namespace game {
namespace {

constexpr const char* kUserId = "0b7e5d1c-2a4f-4e38-9c61-7d2e9f3a5b14";

class LocalServerTestsPanelTest : public test::LocalServerGameTest {
 protected:
  LocalServerTestsPanelTest() : LocalServerGameTest(test::LiveGameStepping{.delta = 0.0f, .wallSeconds = 20, .frameAfterClick = false}) {}

  /// The server started on no stored account (its login makes this device's) and serving no bundles.
  void SetUp() override {
    LocalServerGameTest::SetUp();
    settings.bundlesDir.clear();
    TryCatchProtectedPrefs::SetStringAndSave("standalone_user_id", kUserId);
    ASSERT_TRUE(StartServer());
  }

  /// The game started as `make run` starts it, with or without the developer switch, up to the
  /// garage's home.
  void StartGame(bool developer) {
    DeveloperSwitch::SetEnabled(developer);
    LocalServerGameTest::StartGame(&RegisterDeveloperPanelTemplates);
    ASSERT_TRUE(ReachHome());
    serverManager = DI::DependencyInjector::Resolve<ServerManager>();
    ASSERT_NE(serverManager, nullptr);
  }
  MainTopPanel* topBar() const { return gui->GetPanelFromInstances<MainTopPanel>(); }
  ServerTestsPanel* panel() const { return gui->GetPanelFromInstances<ServerTestsPanel>(); }
  /// Opens the test panel with the top bar's network button.
  void OpenPanel() {
    ASSERT_TRUE(Click(topBar()->gameObject(), "networkButtonGO"));
    ASSERT_NE(panel(), nullptr);
    ASSERT_TRUE(panel()->gameObject()->activeSelf());
  }
  void ExpectButtons(bool connected) {
    EXPECT_EQ(panel()->connectButton->interactable(), !connected);
    EXPECT_EQ(panel()->disconnectButton->interactable(), connected);
    EXPECT_EQ(panel()->killConnectionButton->interactable(), connected);
    EXPECT_EQ(panel()->ghostsButton->interactable(), connected);
  }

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
  ASSERT_TRUE(Click(panel()->gameObject(), "disconnectButton"));
  ASSERT_TRUE(StepUntil([this] { return !serverManager->isConnected(); }));
  ui->Step();
  ExpectButtons(false);
  panel()->playerNameInputField->SetText("");
  ASSERT_TRUE(Click(panel()->gameObject(), "connectButton"));
  ASSERT_TRUE(StepUntil([this] { return serverManager->isConnected() && !panel()->playerNameInputField->text().empty(); }, 0.05f));
  EXPECT_EQ(panel()->playerNameInputField->text(), gd->userDataController()->name());
  ExpectButtons(true);
}

TEST_F(LocalServerTestsPanelTest, RenameIsAnsweredAndAShopItemIsBoughtById) {
  StartGame(true);
  OpenPanel();
  panel()->playerNameInputField->SetText("Tester77");
  ASSERT_TRUE(Click(panel()->gameObject(), "SetNameButton"));
  ASSERT_TRUE(StepUntil([this] { return gd->userDataController()->name() == "Tester77"; }));
  EXPECT_EQ(panel()->playerNameInputField->text(), "Tester77");
  EXPECT_EQ(Requests("change_name_request"), 1u);

  // A field that is not a number sends nothing; the first soft-currency pack (paid in gems) is.
  panel()->shopItemIdInputField->SetText("first");
  ASSERT_TRUE(Click(panel()->gameObject(), "BuyShopItemButton"));
  ui->Step(3);
  EXPECT_EQ(Requests("purchase_request"), 0u);
  const int soft = gd->userDataController()->softMoney();
  panel()->shopItemIdInputField->SetText("1");
  ASSERT_TRUE(Click(panel()->gameObject(), "BuyShopItemButton"));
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
  ASSERT_TRUE(Click(panel()->gameObject(), "SendMessageButton"));
  ui->Step(3);
  EXPECT_EQ(label->color(), ServerTestsPanel::kSendFailedColor);
  EXPECT_EQ(Requests("send_message_request"), 0u);

  panel()->targetUserIdInputField->SetText(std::to_string(other.login->user->id));
  ASSERT_TRUE(Click(panel()->gameObject(), "SendMessageButton"));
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
  ASSERT_TRUE(Click(panel()->gameObject(), "killConnectionButton"));
  ASSERT_TRUE(StepUntil([this] { return gui->IsActive<ReconnectPanel>(); }));
  ExpectButtons(false);
  ASSERT_TRUE(StepUntil([&] { return server->stats().logins > logins && serverManager->isConnected(); }, 0.1f));
  ASSERT_TRUE(StepUntil([this] { return !gui->IsActive<ReconnectPanel>(); }, 0.1f));
}

}  // namespace
}  // namespace game
