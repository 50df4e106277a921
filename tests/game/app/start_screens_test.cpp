// The start screens: the login-failed screen's text and buttons by this build against the hosts
// file's minimum, its reconnect and update buttons; the start canvas kept until the garage state;
// the policy and rate-us prompts' buttons; both sizes rendered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/address_opener.h"
#include "engine/platform/platform.h"
#include "engine/ui/selectable.h"
#include "game/app/app_neighbours.h"
#include "game/app/garage_state.h"
#include "game/app/ride_state.h"
#include "game/app/start_screens.h"
#include "game/core/localization_manager.h"
#include "game/core/states/states.h"
#include "game/core/states/wait_go_state.h"
#include "game/core/try_catch_protected_prefs.h"
#include "game/gui/framework/gui_neighbours.h"
#include "game/gui/framework/developer_switch.h"
#include "game/identity/user_id_helper.h"
#include "game/progress/gd_manager.h"
#include "gui_test_kit.h"

namespace game {
namespace {

class StartScreensTest : public test::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    RegisterStartPanelTemplates(*world);
    LoadScreensScene<StartCanvas>();
    Step();
    gd = GDManager::Spawn();
    // A fixed id, so that the captures do not change from run to run.
    TryCatchProtectedPrefs::SetStringAndSave("standalone_user_id", "3f1c9a2e-0000-4000-8000-00000000kv01");
    UserIDHelper::Initialize();
  }
  StartLoginFailedPanel* LoginFailed() const {
    auto* p = manager->GetPanelFromInstances<StartLoginFailedPanel>();
    return p && p->gameObject()->activeInHierarchy() ? p : nullptr;
  }
  GDManager* gd = nullptr;
};

TEST_F(StartScreensTest, TheLoginFailedScreenShowsTheReasonAndUpdateOrReconnectByTheMinimumBuild) {
  struct Case {
    const char* what;
    int minBuild;
    int build;
    std::string reason;
    std::string text;
    bool update;
  };
  const Case cases[] = {
      {"no hosts file read", -1, 0, "CONNECT_FAIL_REASON_CONNECT_TIMEOUT", "The server did not answer in time.", false},
      {"at the minimum", 3, 3, "CONNECT_FAIL_REASON_SERVER_CONNECTION_FAIL", "Could not connect to the server.", false},
      {"below the minimum", 4, 3, "CONNECT_FAIL_REASON_CLIENT_IS_OUT_OF_DATE",
       "Your game is out of date, please update it.", true},
      {"a reason without a text", 0, 0, "CONNECT_FAIL_REASON_SOMETHING_NEW", "CONNECT_FAIL_REASON_SOMETHING_NEW", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gd->SetMinClientBuildVersion(c.minBuild);
    gd->ClientBuildVersion = c.build;
    AppNeighbours::startScreens().ShowStartLoginFailedPanel(c.reason);
    StartLoginFailedPanel* panel = LoginFailed();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->errorMessageKey, c.reason);
    EXPECT_EQ(panel->errorMessageText->text(), c.text);
    EXPECT_EQ(panel->uIdText->text(), "uId: ****kv01") << "the login is shown by its end only";
    EXPECT_EQ(panel->updateClientButtonGO->activeSelf(), c.update);
    EXPECT_EQ(panel->reconnectButtonGO->activeSelf(), !c.update);
    if (c.update) {
      EXPECT_TRUE(test::AllTextKeysInEnglishTable(panel->gameObject()));
      ExpectScreensMatchReferences("start_login_failed_update");
    }
    panel->Hide();
  }
  // With the developer switch the whole id shows.
  DeveloperSwitch::SetEnabled(true);
  AppNeighbours::startScreens().ShowStartLoginFailedPanel("CONNECT_FAIL_REASON_CONNECT_TIMEOUT");
  ASSERT_NE(LoginFailed(), nullptr);
  EXPECT_EQ(LoginFailed()->uIdText->text(), "uId: 3f1c9a2e-0000-4000-8000-00000000kv01");
  LoginFailed()->Hide();
  DeveloperSwitch::SetEnabled(false);
  // Every reason the login sets has its English text.
  for (const char* key : {"CONNECT_FAIL_REASON_CANT_GET_SERVER_USER", "CONNECT_FAIL_REASON_CANT_GET_USER_DATA",
                          "CONNECT_FAIL_REASON_CANT_LOAD_DICTIONARIES", "CONNECT_FAIL_REASON_CLIENT_IS_OUT_OF_DATE",
                          "CONNECT_FAIL_REASON_CONNECTION_LOST", "CONNECT_FAIL_REASON_CONNECT_TIMEOUT",
                          "CONNECT_FAIL_REASON_LOGIN_TIMEOUT", "CONNECT_FAIL_REASON_SERVER_CONNECTION_FAIL"})
    EXPECT_NE(LocalizationManager::GetLocale(key), key);
}

TEST_F(StartScreensTest, ReconnectStartsAFreshAttemptAndUpdateOpensTheStorePage) {
  auto opener = std::make_shared<eng::RecordingAddressOpener>();
  eng::Platform::SetAddresses(opener);
  AppNeighbours::startScreens().ShowStartLoginFailedPanel("CONNECT_FAIL_REASON_CONNECTION_LOST");
  ASSERT_NE(LoginFailed(), nullptr);
  EXPECT_TRUE(test::AllTextKeysInEnglishTable(LoginFailed()->gameObject()));
  ExpectScreensMatchReferences("start_login_failed");
  ClickNamed(LoginFailed()->gameObject(), "ReconnectButton");
  EXPECT_EQ(AppNeighbours::scriptedConnection().calls, std::vector<bool>{true});
  EXPECT_EQ(LoginFailed(), nullptr);

  gd->SetMinClientBuildVersion(1);
  AppNeighbours::startScreens().ShowStartLoginFailedPanel("CONNECT_FAIL_REASON_CLIENT_IS_OUT_OF_DATE");
  eng::LogCapture log;
  ClickNamed(LoginFailed()->gameObject(), "UpdateClientButton");
  EXPECT_EQ(log.Count("OnUpdateClientButtonClick", eng::LogType::Log), 1);
  EXPECT_EQ(opener->opened(), std::vector<std::string>{KV_STORE_PAGE_URL})
      << "no dictionary yet: the build's store page";
  EXPECT_NE(LoginFailed(), nullptr) << "the screen stays";
  // The success of a later attempt hides it.
  LoginFailed()->OnConnectAndLoginSuccess();
  EXPECT_EQ(LoginFailed(), nullptr);
}

TEST_F(StartScreensTest, TheStartCanvasOutlivesSceneChangesUntilTheGarageStateIsEntered) {
  auto* canvas = world->FindObjectOfType<StartCanvas>();
  ASSERT_NE(canvas, nullptr);
  AppNeighbours::startScreens().ShowStartLoginFailedPanel("CONNECT_FAIL_REASON_CONNECTION_LOST");
  world->RegisterScene("Other", [](eng::Scene&) {});
  world->LoadScene("Other");
  Step();
  ASSERT_NE(world->FindObjectOfType<StartCanvas>(), nullptr) << "kept across a scene change";

  // States made off the machine (inactive, so nothing of theirs runs) as the entry event carries them.
  auto state = [](const char* name, auto* type) {
    eng::GameObject* go = eng::GameObject::Create(name);
    go->SetActive(false);
    return static_cast<BaseState*>(go->AddComponent<std::remove_pointer_t<decltype(type)>>());
  };
  States::onEnterToNewState().SafeInvoke(state("Ride", static_cast<RideState*>(nullptr)));
  States::onEnterToNewState().SafeInvoke(state("Wait", static_cast<WaitGOState*>(nullptr)));
  Step();
  EXPECT_NE(world->FindObjectOfType<StartCanvas>(), nullptr) << "the ride and a popup state keep it";
  States::onEnterToNewState().SafeInvoke(state("Garage", static_cast<GarageState*>(nullptr)));
  Step();
  EXPECT_EQ(world->FindObjectOfType<StartCanvas>(), nullptr);
  EXPECT_EQ(manager->GetPanelFromInstances<StartLoginFailedPanel>(), nullptr) << "its screens go with it";
}

TEST_F(StartScreensTest, ThePolicyAndRateUsPromptsRunTheirCallbacks) {
  int accepted = 0;
  auto* policy = manager->Show<PolicyConfirmationPanel>();
  policy->SetupPanel([&] { ++accepted; });
  EXPECT_TRUE(test::AllTextKeysInEnglishTable(policy->gameObject()));
  ExpectScreensMatchReferences("policy_confirmation");
  ClickNamed(policy->gameObject(), "AcceptButton");
  EXPECT_EQ(accepted, 1);
  EXPECT_FALSE(manager->IsActive<PolicyConfirmationPanel>());
  policy->OnAcceptButtonClick();
  EXPECT_EQ(accepted, 1) << "the callback is forgotten once run";
  manager->Show<PolicyConfirmationPanel>();
  ClickNamed(policy->gameObject(), "DeclineButton");
  EXPECT_EQ(quit.closeRequests, 1);
  policy->Hide();

  std::vector<std::string> calls;
  struct Case {
    const char* button;
    const char* call;
    const char* logLine;
  };
  for (const Case& c : {Case{"LowStarsButton", "low", "OnFrom1To4StarsButtonClick"},
                        Case{"FiveStarsButton", "five", "On5StarsButtonClick"},
                        Case{"LaterButton", "later", "OnLaterButtonClick"}}) {
    SCOPED_TRACE(c.button);
    auto* rate = manager->Show<RateUsPanel>();
    rate->SetCallbacks([&] { calls.push_back("low"); }, [&] { calls.push_back("later"); },
                       [&] { calls.push_back("five"); });
    EXPECT_TRUE(rate->kvLogo->activeSelf());
    EXPECT_FALSE(rate->zorLogo->activeSelf());
    if (calls.empty()) {
      EXPECT_TRUE(test::AllTextKeysInEnglishTable(rate->gameObject()));
      ExpectScreensMatchReferences("rate_us");
    }
    eng::LogCapture log;
    ClickNamed(rate->gameObject(), c.button);
    EXPECT_EQ(calls.back(), c.call);
    EXPECT_EQ(log.Count(c.logLine, eng::LogType::Log), 1);
    EXPECT_FALSE(manager->IsActive<RateUsPanel>());
  }
}

}  // namespace
}  // namespace game
