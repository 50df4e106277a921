// The framework's dialogs and the reward popup in the shared style: each shown, its text keys found
// in the English table, captured at both screen sizes with its window inside the screen, and
// compared with its reference PNG under tests/game/gui/reference/.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/base_popup_panel.h"
#include "game/gui/framework/shared_panels.h"
#include "game/core/dependency_injector.h"
#include "game/progress/gd_manager.h"
#include "gui_test_kit.h"

namespace game::test {
namespace {

class FrameworkLooksTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    LoadScreensScene<BaseCanvas>();
    Step();
  }
};

TEST_F(FrameworkLooksTest, DialogsMatchTheirReferencesAtBothSizes) {
  ads.ready = true;  // the not-enough-money dialog offers free coins: three buttons
  struct Look {
    const char* name;
    std::function<BaseGUIPanel*()> show;
  };
  const std::vector<Look> looks = {
      {"popup_message",
       [&] {
         auto* p = manager->GetPanel<BasePopupPanel>();
         p->ShowMessage("message_disconnect_header", "message_disconnect_body", nullptr);
         return p;
       }},
      {"popup_buy",
       [&] {
         auto* p = manager->GetPanel<BasePopupPanel>();
         p->ShowBuyConfirmation("Buy the blue paint?", "250", true, nullptr, nullptr);
         return p;
       }},
      {"popup_three_buttons",
       [&] {
         auto* p = manager->GetPanel<BasePopupPanel>();
         p->ShowNotEnoughMoneyWarning(1200, true, nullptr, nullptr, nullptr);
         return p;
       }},
      {"not_enough_money",
       [&] {
         auto* p = manager->Show<NotEnoughMoneyPanel>();
         p->SetupData(1200, 35);
         return p;
       }},
      {"free_money",
       [&] {
         // While the ticket request waits for the game director's server, as it does in the game.
         if (!DI::DependencyInjector::Resolve<GDManager>()) {
           GDManager::Spawn();
           Step();
         }
         ads.ready = true;
         return manager->Show<FreeMoneyPanel>();
       }},
      {"subscription_info", [&] { return manager->Show<SubscriptionInfoPanelV2>(); }},
      {"reward_popup",
       [&] {
         auto* p = manager->GetPanel<EarnedRewardPanel>();
         p->ShowRewardPanel(1500, 25, 0, 120, false, true, false, false, true, nullptr);
         return p;
       }},
  };
  for (const Look& look : looks) {
    SCOPED_TRACE(look.name);
    BaseGUIPanel* panel = look.show();
    Step(3);
    EXPECT_TRUE(AllTextKeysInEnglishTable(panel->gameObject()));
    ExpectScreensMatchReferences(look.name);
    panel->Hide();
    Step();
  }
}

}  // namespace
}  // namespace game::test
