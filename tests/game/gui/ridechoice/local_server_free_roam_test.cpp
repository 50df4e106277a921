// The free-roam room browser against the local game server (in process, loopback), with the game's
// own start-up: a room another player made with a password is listed from the home's free-roam
// button (marked as having one; the password itself never reaches the list), a wrong password typed
// at the prompt gets the join-failed dialog, the right one joins the room and its ride starts; the
// password is in no log line of the game or the server. A room the player makes with a password on
// the create panel is joined by another player only with that password.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/codec.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/app/ride_state.h"
#include "game/core/localization_manager.h"
#include "game/gui/framework/base_popup_panel.h"
#include "game/gui/framework/text_localization.h"
#include "game/gui/ridechoice/main_free_roam_panel.h"
#include "game/progress/user_data_controller.h"
#include "server/server_log.h"
#include "tests/game/app/local_server_game.h"
#include "tests/server/server_fixture.h"

namespace game {
namespace {

constexpr const char* kUserId = "5d2a9c7e-41b8-4f06-9e3a-b7c1d4e8f203";
constexpr const char* kPassword = "s3cret-Pa55";
constexpr int kRoomTrack = 5;

class LocalServerFreeRoamTest : public test::LocalServerGameTest {
 protected:
  void SetUp() override {
    LocalServerGameTest::SetUp();
    kvserver::SetLogSink([this](const std::string& line) {
      std::lock_guard<std::mutex> lock(serverLogMutex);
      serverLog.push_back(line);
    });
    // A member: joining passes the ad gate at once.
    StoreAccount(kUserId, [this](kvserver::Account& a, const DB&) {
      a.membershipActive = true;
      a.membershipEndsAt = std::int64_t(clock->NowMs()) + 7LL * 24 * 3600 * 1000;
    });
    SkipTutorial();
    ASSERT_TRUE(StartServer());
    StartGame(&RegisterRideScenes);
    ASSERT_TRUE(ReachHome());
  }
  void TearDown() override {
    LocalServerGameTest::TearDown();
    kvserver::ResetLogging();
  }
  bool InRide() const { return dynamic_cast<RideState*>(States::current()) != nullptr; }
  bool ServerLogHas(const std::string& text) {
    std::lock_guard<std::mutex> lock(serverLogMutex);
    return std::any_of(serverLog.begin(), serverLog.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  /// Types `text` into the field by a click on it and the window's text input.
  void TypeInto(eng::InputField* field, const std::string& text) {
    ui->Click(field->gameObject());
    ui->Step();
    ui->Type(text);
    ui->Step();
  }
  /// The shown password prompt after the browser's join button.
  EnterPasswordPanel* OpenPrompt(MainFreeRoamPanel* browser) {
    EXPECT_TRUE(Click(browser->gameObject(), "JoinRoomButton"));
    auto* prompt = gui->GetPanelFromInstances<EnterPasswordPanel>();
    EXPECT_TRUE(prompt && gui->IsActive<EnterPasswordPanel>());
    return prompt && gui->IsActive<EnterPasswordPanel>() ? prompt : nullptr;
  }

  eng::LogCapture gameLog;
  std::mutex serverLogMutex;
  std::vector<std::string> serverLog;
};

TEST_F(LocalServerFreeRoamTest, ARoomWithAPasswordIsListedRefusesAWrongOneAndIsJoinedWithItsOwn) {
  // Another player makes the room.
  kvserver::test::Driver host;
  ASSERT_TRUE(host.Login(server->connectionSettings(), "room-host")) << host.error;
  auto settings = std::make_shared<Protocol::BattleSettingsProxy>(false, BattleModeType::Freeride, "Night Club",
                                                                  kPassword, 4, true, kRoomTrack);
  auto made = host.Ask<Protocol::SuccessProxy>("create_custom_battle_request",
                                               kvserver::WritePayload(Protocol::CreateCustomBattleProxy(1, settings)),
                                               "create_custom_battle_response");
  ASSERT_TRUE(made && made->success);
  ASSERT_TRUE(host.WaitFor("battle_start_event"));

  // The list's bytes carry that the room has a password, never the password.
  kvserver::test::Driver onlooker;
  ASSERT_TRUE(onlooker.Login(server->connectionSettings(), "onlooker")) << onlooker.error;
  auto raw = onlooker.Request(
      "l_cb_rq", kvserver::WritePayload(Protocol::ListCustomBattlesProxy(BattleModeType::Freeride, false, false, "", 0)), "l_cb_rs");
  ASSERT_TRUE(raw);
  const eng::net::Bytes bytes = eng::net::EncodeObject(*raw);
  const std::string wire(bytes.begin(), bytes.end());
  EXPECT_EQ(wire.find(kPassword), std::string::npos);
  EXPECT_EQ(wire.find("password"), std::string::npos) << "no password key";

  // The game lists it from the home's free-roam button.
  ASSERT_TRUE(Click(gui->GetPanelFromInstances<MainChestPanel>()->gameObject(), "FreeroamButton"));
  auto* browser = gui->GetPanelFromInstances<MainFreeRoamPanel>();
  ASSERT_TRUE(browser && browser->isActiveAndEnabled());
  ASSERT_TRUE(StepUntil([&] { return browser->rows().items.size() == 1; }));
  ui->Step();  // the new row takes clicks from the next frame
  auto* row = static_cast<ShortCustomBattleInfoProxyGUIItem*>(browser->rows().items[0].get());
  ASSERT_TRUE(row && row->dataItem());
  EXPECT_EQ(row->roomNameText->text(), "Night Club");
  EXPECT_EQ(row->playersCountText->text(), "1 / 4");
  EXPECT_TRUE(row->dataItem()->hasPassword);
  ui->Click(row->gameObject());
  ui->Step();
  ASSERT_EQ(browser->selectedRow(), row);

  // A wrong password: the join-failed dialog, still in the garage.
  EnterPasswordPanel* prompt = OpenPrompt(browser);
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->passwordInputField->text(), "");
  TypeInto(prompt->passwordInputField.get(), "guess");
  EXPECT_EQ(prompt->passwordInputField->text(), "guess");
  ASSERT_TRUE(Click(prompt->gameObject(), "JoinButton"));
  BasePopupPanel* popup = nullptr;
  ASSERT_TRUE(StepUntil([&] {
    popup = gui->GetPanelFromInstances<BasePopupPanel>();
    return popup && gui->IsActive<BasePopupPanel>();
  }));
  EXPECT_EQ(Requests("join_custom_battle_request"), 1u);
  ui->Step();  // the dialog's texts are applied once it is enabled
  EXPECT_EQ(popup->messageTextLocale->GetTextComponent()->text(), LocalizationManager::GetLocale("message_foin_failed_body"));
  EXPECT_FALSE(InRide());
  world->input().PushButton("Cancel", true);
  world->input().PushButton("Cancel", false);
  ui->Step(2);
  EXPECT_FALSE(gui->IsActive<BasePopupPanel>());
  EXPECT_TRUE(gui->IsActive<MainFreeRoamPanel>());

  // The right one: the room is joined and its free-roam ride starts.
  prompt = OpenPrompt(browser);
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->passwordInputField->text(), "") << "the prompt opens empty again";
  TypeInto(prompt->passwordInputField.get(), kPassword);
  ASSERT_TRUE(Click(prompt->gameObject(), "JoinButton"));
  ASSERT_TRUE(host.WaitFor("player_joined_event"));
  ASSERT_TRUE(StepUntil([&] { return InRide(); }));
  EXPECT_EQ(Requests("join_custom_battle_request"), 2u);
  EXPECT_EQ(gd->lastSelectedRideMode(), RideMode::MULTIPLAYER_FREEROAM);
  ASSERT_NE(gd->lastSelectedServerRoom, nullptr);
  EXPECT_EQ(*gd->lastSelectedServerRoom->name, "Night Club");
  EXPECT_EQ(gd->lastSelectedFreeroamRoomCapacity.value_or(0), 4);

  // Neither side wrote the password down.
  EXPECT_FALSE(gameLog.Contains(kPassword));
  EXPECT_FALSE(ServerLogHas(kPassword));
  EXPECT_TRUE(ServerLogHas("room_made")) << "the server's log was read";
}

TEST_F(LocalServerFreeRoamTest, ARoomMadeWithAPasswordOnTheCreatePanelIsJoinedByAnotherPlayerOnlyWithIt) {
  ASSERT_TRUE(Click(gui->GetPanelFromInstances<MainChestPanel>()->gameObject(), "FreeroamButton"));
  auto* browser = gui->GetPanelFromInstances<MainFreeRoamPanel>();
  ASSERT_TRUE(browser && browser->isActiveAndEnabled());
  ASSERT_TRUE(Click(browser->gameObject(), "CreateRoomButton"));
  ASSERT_TRUE(browser->createRoomPanel->activeSelf());
  auto* create = browser->createRoomPanel->GetComponent<CreateCustomBattleRoomSubpanel>();
  ASSERT_NE(create, nullptr);
  const std::string name = create->roomNameInputField->text();
  EXPECT_EQ(name, gd->userDataController()->name());
  TypeInto(create->passwordInputField.get(), kPassword);
  ASSERT_TRUE(Click(browser->gameObject(), "CreateButton"));
  // The server starts the maker's free-roam ride at once.
  ASSERT_TRUE(StepUntil([&] { return InRide(); }));
  EXPECT_EQ(Requests("create_custom_battle_request"), 1u);
  EXPECT_EQ(gd->lastSelectedRideMode(), RideMode::MULTIPLAYER_FREEROAM);
  ASSERT_NE(gd->lastSelectedServerRoom, nullptr);
  EXPECT_EQ(gd->lastSelectedServerRoom->id, -1);
  EXPECT_TRUE(gd->lastSelectedServerRoom->hasPassword);

  // Another player lists it with the player's name and its password mark, and gets in with it only.
  kvserver::test::Driver guest;
  ASSERT_TRUE(guest.Login(server->connectionSettings(), "guest")) << guest.error;
  auto raw = guest.Request(
      "l_cb_rq", kvserver::WritePayload(Protocol::ListCustomBattlesProxy(BattleModeType::Freeride, false, false, "", 0)),
      "l_cb_rs");
  ASSERT_TRUE(raw);
  const eng::net::Bytes bytes = eng::net::EncodeObject(*raw);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find(kPassword), std::string::npos);
  Protocol::ShortCustomBattleInfoPageProxy page(*raw);
  ASSERT_EQ(page.a.size(), 1u);
  EXPECT_EQ(page.a[0]->name.value_or(""), name);
  EXPECT_TRUE(page.a[0]->hasPassword);
  auto join = [&](const std::string& password) {
    auto answer = guest.Ask<Protocol::SuccessProxy>(
        "join_custom_battle_request", kvserver::WritePayload(Protocol::JoinCustomBattleProxy(1, page.a[0]->id, password)),
        "join_custom_battle_response");
    return answer && answer->success;
  };
  EXPECT_FALSE(join(""));
  EXPECT_FALSE(join("guess"));
  EXPECT_TRUE(join(kPassword));
  EXPECT_TRUE(guest.WaitFor("battle_start_event"));
  EXPECT_FALSE(gameLog.Contains(kPassword));
  EXPECT_FALSE(ServerLogHas(kPassword));
}

}  // namespace
}  // namespace game
