// The server test screens on the screen kit: at both sizes as their reference pictures, every
// placeholder button present and harmless, a message field that does not parse refused without a
// connection.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_test_driver.h"
#include "game/devtools/server/server_tests_panel.h"
#include "game/gui/framework/base_canvas.h"
#include "gui_test_kit.h"

namespace game::test {
namespace {

class ServerTestsLooksTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    RegisterServerTestPanelTemplates(*world);
    LoadScreensScene<BaseCanvas>();
    Step();
  }
};

TEST_F(ServerTestsLooksTest, EveryScreenFitsBothSizesAndThePlaceholdersDoNothing) {
  auto* panel = manager->Show<ServerTestsPanel>();
  Step();
  // Without a connection only connect is usable.
  EXPECT_TRUE(panel->connectButton->interactable());
  EXPECT_FALSE(panel->disconnectButton->interactable());
  EXPECT_FALSE(panel->killConnectionButton->interactable());
  EXPECT_FALSE(panel->ghostsButton->interactable());
  panel->playerNameInputField->SetText("Tester77");
  panel->shopItemIdInputField->SetText("12");
  panel->targetUserIdInputField->SetText("1042");
  ExpectScreensMatchReferences("server_tests_panel");
  {
    eng::LogCapture log;
    for (const char* name : {"MultiChestButton", "ComboChestButton", "FreeChestButton", "LootButton",
                             "SpecialOffer1Button", "SpecialOffer2Button", "ServerStatsButton",
                             "ClearBattlePassStatusButton", "ClearBattlePassQuestsButton",
                             "UpdateAllCarsSettingsButton"})
      ClickNamed(panel->gameObject(), name);
    EXPECT_EQ(log.Count("", eng::LogType::Error), 0);
  }
  {
    eng::LogCapture log;
    ClickNamed(panel->gameObject(), "BattleResultButton");
    EXPECT_EQ(log.Count("OnBattunResultButtonClick not implemented", eng::LogType::Error), 1);
    panel->shopItemIdInputField->SetText("12a");
    ClickNamed(panel->gameObject(), "BuyShopItemButton");
    EXPECT_EQ(log.Count("Cant parse shopItemId", eng::LogType::Error), 1);
  }
  ClickNamed(panel->gameObject(), "AdminUserButton");
  Step();
  ASSERT_TRUE(manager->IsActive<AdminUserPanel>());
  ExpectScreensMatchReferences("admin_user_panel");
  manager->Hide<AdminUserPanel>();
  ClickNamed(panel->gameObject(), "CloudTestsButton");
  Step();
  auto* cloud = manager->GetPanelFromInstances<ICloudTestsPanel>();
  ASSERT_TRUE(manager->IsActive<ICloudTestsPanel>());
  const int value = std::stoi(cloud->testValueInputField->text());
  EXPECT_GE(value, 1);
  EXPECT_LE(value, 99);
  cloud->testValueInputField->SetText("42");  // the drawn value, so that the picture is always the same
  ExpectScreensMatchReferences("cloud_tests_panel");
}

}  // namespace
}  // namespace game::test
