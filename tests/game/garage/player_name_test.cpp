// The player-name screen and the avatar chooser: name validation (colours and the save button),
// the server's answers to a rename, an avatar sent only when it changed; and the garage home and
// the name screen drawn at 1920x1080 and 1024x768.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/input_field.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/garage/home/main_top_panel.h"
#include "game/garage/home/player_name_panel.h"
#include "game/progress/gd_manager.h"
#include "game/progress/user_data_controller.h"
#include "garage_test_support.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

class PlayerNameTest : public GarageTest {
 protected:
  void SetUp() override {
    GarageTest::SetUp();
    Login(UserState());
    EnterGarage();
    panel = manager->Show<PlayerNamePanel>();
    Step();
  }
  void Type(const std::string& text) { panel->userNameInputField->SetText(text); }
  PlayerNamePanel* panel = nullptr;
};

TEST_F(PlayerNameTest, NamesAreTrimmedCutAndValidated) {
  EXPECT_EQ(panel->userNameInputField->text(), "Driver") << "the player's name on the first start";
  struct Case {
    const char* typed;
    const char* shown;
    eng::Color colour;
    bool canSave;
  } cases[] = {
      {"ab", "ab", PlayerNamePanel::kInvalidColor, false},
      {"abc", "abc", PlayerNamePanel::kValidColor, true},
      {"ab c", "ab c", PlayerNamePanel::kInvalidColor, false},
      {"  Racer_1 ", "Racer_1", PlayerNamePanel::kInvalidColor, false},
      {"Kv(Drift).|{7}", "Kv(Drift).|{7}", PlayerNamePanel::kValidColor, true},
      {"abcdefghijklmnopqrst", "abcdefghijklmno", PlayerNamePanel::kValidColor, true},
      {"Driver", "Driver", PlayerNamePanel::kSameColor, true},  // the save button as it was
  };
  for (const Case& c : cases) {
    Type(c.typed);
    EXPECT_EQ(panel->userNameInputField->text(), c.shown) << c.typed;
    EXPECT_EQ(panel->inputText->color(), c.colour) << c.typed;
    EXPECT_EQ(panel->saveButton->interactable(), c.canSave) << c.typed;
  }
  // Clearing the field leaves the colour and the button as they were.
  Type("ab");
  Type("");
  EXPECT_EQ(panel->inputText->color(), PlayerNamePanel::kInvalidColor);
  EXPECT_FALSE(panel->saveButton->interactable());
}

TEST_F(PlayerNameTest, TheServersAnswerDecidesTheName) {
  Type("NewRacer");
  panel->OnChangeNameButtonClick();
  EXPECT_EQ(SentCount("change_name_request"), 1);
  Answer("change_name_response", Protocol::NewNameProxy("NewRacer7", true));
  EXPECT_EQ(panel->userNameInputField->text(), "NewRacer7");
  EXPECT_EQ(panel->inputText->color(), PlayerNamePanel::kSameColor);
  EXPECT_EQ(gd->userDataController()->name(), "NewRacer7");
  EXPECT_EQ(manager->GetPanelFromInstances<MainTopPanel>()->userNameText->text(), "NewRacer7") << "the top bar follows";
  // A refusal turns the field red and keeps the name.
  Type("Taken");
  panel->OnChangeNameButtonClick();
  Answer("change_name_response", Protocol::NewNameProxy("", false));
  EXPECT_EQ(panel->inputText->color(), PlayerNamePanel::kInvalidColor);
  EXPECT_EQ(gd->userDataController()->name(), "NewRacer7");
}

TEST_F(PlayerNameTest, TheAvatarIsSentOnlyWhenItChanged) {
  AvatarsSubpanel* avatars = panel->GetComponentInChildren<AvatarsSubpanel>();
  ASSERT_NE(avatars, nullptr);
  ASSERT_EQ(avatars->userIconsGUIList.items.size(), 6u);
  ASSERT_TRUE(avatars->selectedUserIcon);
  EXPECT_EQ(avatars->selectedUserIcon->dataItem().id, 2);
  panel->Hide();  // closed without a change
  EXPECT_EQ(SentCount("change_user_icon_request"), 0);
  panel = manager->Show<PlayerNamePanel>();
  auto* cell = dynamic_cast<UserIconGUIItem*>(avatars->userIconsGUIList.items[4].get());
  ASSERT_NE(cell, nullptr);
  cell->OnSelectButtonClick();
  EXPECT_TRUE(cell->selectedBorderGO->activeSelf());
  panel->Hide();
  EXPECT_EQ(SentCount("change_user_icon_request"), 1);
  Answer("change_user_icon_response", Protocol::IdProxy(5));
  EXPECT_EQ(gd->userDataController()->iconDictId(), 5);
}

TEST_F(PlayerNameTest, TheNameScreenLooksRightAtBothSizes) {
  Type("abc");
  ExpectScreensMatchReferences("garage_name");
}

}  // namespace
}  // namespace game::test
