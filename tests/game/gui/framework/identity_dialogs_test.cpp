// The player identity's questions on the real popup dialog: the Android flow on the scripted games
// service asks on BasePopupPanel, the player's clicks answer it, the profile choice refuses the
// back key; without a panel registry the questions wait on the stand-in.
#include "game/gui/framework/identity_dialogs.h"

#include <filesystem>
#include <fstream>

#include "engine/platform/device_identifier.h"
#include "engine/platform/platform.h"
#include "engine/platform/scripted_games_service.h"
#include "engine/ui/text.h"
#include "game/core/try_catch_prefs.h"
#include "game/core/try_catch_protected_prefs.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/base_popup_panel.h"
#include "game/identity/user_id_helper.h"
#include "gui_test_kit.h"

namespace game {
namespace {

class IdentityDialogsTest : public test::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    LoadScreensScene<BaseCanvas>();
    Step();
    games = std::make_shared<eng::ScriptedGamesService>((folder.path() / "games").string());
    eng::Platform::SetGames(games);
    eng::DeviceIdentifier::SetOverride("0a1b2c3d4e5f60718293a4b5c6d7e8f9");
    UserIDHelper::Configure({IdentityPlatform::Android});
    IdentityNeighbours::SetDialogs(&PopupIdentityDialogs::instance());
  }
  /// Clicks the popup's button labelled `label`; fails when there is none.
  void ClickButton(const std::string& label) {
    BasePopupPanel* popup = manager->GetPanel<BasePopupPanel>();
    eng::Transform* row = popup->buttonsParent->transform();
    for (int i = 0; i < row->childCount(); ++i) {
      eng::GameObject* b = row->GetChild(i)->gameObject();
      if (b->destroyPending()) continue;
      if (b->GetComponentInChildren<eng::Text>(true)->text() == label) {
        ui().Click(b);
        Step();
        return;
      }
    }
    FAIL() << "no button " << label;
  }
  void Settle() {
    for (int i = 0; i < 5; ++i) {
      eng::Platform::Pump();
      Step();
    }
  }
  bool PopupOpen() { return manager->IsActive<BasePopupPanel>(); }
  std::shared_ptr<eng::ScriptedGamesService> games;
};

TEST_F(IdentityDialogsTest, TheQuestionsAreAnsweredOnThePopup) {
  // The cloud holds another id than the device: the player accepts the cloud save, then chooses.
  std::filesystem::create_directories(folder.path() / "games" / "saves");
  std::ofstream(folder.path() / "games" / "saves" / "KorvessaSaveData.bin")
      << R"({"values":[{"key":"UserId","value":"cloud-id-1111"}]})";
  TryCatchProtectedPrefs::SetStringAndSave("user_id", "local-id-2222");
  UserIDHelper::Initialize();
  Step(2);
  ASSERT_TRUE(PopupOpen());
  ClickButton("SAVE");
  Settle();
  ASSERT_TRUE(PopupOpen()) << "the profile choice";
  PressBack();
  EXPECT_TRUE(PopupOpen()) << "the back key is refused";
  EXPECT_FALSE(UserIDHelper::GetUserIDProvider()->initialized());
  ClickButton("LOCAL PROFILE");
  Settle();
  EXPECT_FALSE(PopupOpen());
  EXPECT_TRUE(UserIDHelper::GetUserIDProvider()->initialized());
  EXPECT_EQ(UserIDHelper::GetUserID(), "local-id-2222");
  EXPECT_EQ(TryCatchPrefs::GetInt("userWasAskedAboutCloudSave"), 1);
  EXPECT_TRUE(IdentityNeighbours::recordingDialogs().calls.empty()) << "nothing went to the stand-in";
}

TEST_F(IdentityDialogsTest, TheBackKeyRefusesTheCloudSave) {
  UserIDHelper::Initialize();
  Step(2);
  ASSERT_TRUE(PopupOpen());
  PressBack();
  Settle();
  EXPECT_FALSE(PopupOpen());
  EXPECT_TRUE(UserIDHelper::GetUserIDProvider()->initialized());
  EXPECT_FALSE(games->IsAuthenticated());
  EXPECT_EQ(TryCatchPrefs::GetInt("userConfirmedCloudSave", -1), 0);
}

TEST_F(IdentityDialogsTest, WithoutPanelsTheQuestionWaitsOnTheStandIn) {
  world->Destroy(manager->gameObject());
  Step();
  UserIDHelper::Initialize();
  ASSERT_TRUE(IdentityNeighbours::recordingDialogs().shown());
  EXPECT_EQ(IdentityNeighbours::recordingDialogs().shown()->headerKey, "dialogs_progress_sync_header");
}

}  // namespace
}  // namespace game
