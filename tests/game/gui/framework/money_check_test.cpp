// The two money checks: exactly one callback, the shortfall on the dialog or the screen, with a
// fitting and a broken translation.
#include "engine/core/log.h"
#include "engine/data/files.h"
#include "engine/data/resources.h"
#include "engine/ui/text.h"
#include "game/core/localization_manager.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/base_popup_panel.h"
#include "game/gui/framework/shared_panels.h"
#include "gui_test_kit.h"

namespace game::test {
namespace {

// Checks the two spending calls of the GUI manager against a wallet whose balances each test sets
// by hand. A check either has enough or not, and the fixture counts both outcomes through
// callbacks made by OnEnough and OnNotEnough. When the money falls short, the tests also read the
// amount from the dialog or screen that opened. The fixture is shared by all the tests, so one
// that makes several checks resets the counters or counts on their running total.
class MoneyCheckTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    LoadScreensScene<BaseCanvas>();
    Step();
  }
  /// Uses a table whose shortfall message has a placeholder without a parameter.
  void UseBrokenTranslation() {
    // The table must be written and the loaded resources dropped before the language is set, so
    // that the new file is the one read.
    eng::Files::SetDataPath(folder.path().string());
    folder.Write("Locales/locales - english.csv",
                 "dialogs_need_more_param,NEED MORE {0}\ndialogs_you_need_msg_param,You need {0} more {2}.\n");
    eng::Resources::UnloadAll();
    LocalizationManager::SetLanguage(SystemLanguage::English);
  }
  // Steps one frame before reading, so that the label has taken its text. The popup must already
  // have been instantiated, as the pointer is used without a check.
  std::string Message() {
    Step();
    auto* popup = manager->GetPanelFromInstances<BasePopupPanel>();
    return popup->messageTextLocale->gameObject()->GetComponent<eng::Text>()->text();
  }
  // The callbacks capture the fixture and count into these fields, so a second call shows up as 2
  // where a flag would hide it.
  int enough = 0, notEnough = 0;
  std::function<void()> OnEnough() { return [this] { ++enough; }; }
  std::function<void()> OnNotEnough() { return [this] { ++notEnough; }; }
};

TEST_F(MoneyCheckTest, OneCurrencyBelowAtAndAboveThePrice) {
  struct Case {
    int soft, hard, cost;
    bool isSoft, broken;
    bool enough;
    std::string message;
    int formatLogs;
  };
  // The shortfall is the price minus the balance of the chosen currency: 100 - 40 = 60 coins, 50 -
  // 10 = 40 gems. A balance equal to the price is enough, and 999 coins do not help to pay in
  // gems.
  const Case cases[] = {
      {40, 0, 100, true, false, false, "You need 60 more coins.", 0},
      {100, 0, 100, true, false, true, "", 0},
      {500, 0, 100, true, false, true, "", 0},
      {999, 10, 50, false, false, false, "You need 40 more gems.", 0},
      {0, 50, 50, false, false, true, "", 0},
      {40, 0, 100, true, true, false, "You need {0} more {2}.", 1},
      {0, 0, 0, true, true, true, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.soft << "/" << c.hard << " cost " << c.cost << (c.broken ? " broken" : ""));
    // Nothing in the loop restores the normal table, so rows with the broken one must stay last.
    if (c.broken) UseBrokenTranslation();
    wallet.soft = c.soft;
    wallet.hard = c.hard;
    enough = notEnough = 0;
    // A dialog left open by the row before would make the IsActive check fail on a row with enough
    // money.
    if (auto* popup = manager->GetPanelFromInstances<BasePopupPanel>()) popup->Hide();
    eng::LogCapture log;
    manager->TryToSpendMoney(c.cost, c.isSoft, OnEnough(), OnNotEnough());
    EXPECT_EQ(enough, c.enough ? 1 : 0);
    EXPECT_EQ(notEnough, c.enough ? 0 : 1);
    EXPECT_EQ(manager->IsActive<BasePopupPanel>(), !c.enough);
    if (!c.enough) {
      EXPECT_EQ(Message(), c.message);
    }
    // With {2} lacking a parameter the whole message stays raw, even {0}, and one line is logged.
    // The last row costs nothing, opens no dialog and so logs nothing, although the table is
    // broken.
    EXPECT_EQ(log.Count("Cant format string \"You need {0} more {2}.\" whith parameters count = 2"), c.formatLogs);
  }
}

TEST_F(MoneyCheckTest, TwoCurrenciesShowBothMissingAmounts) {
  struct Case {
    int soft, hard, softCost, hardCost;
    bool enough;
    int missingSoft, missingHard;
  };
  // Each currency is compared on its own: 30/10 against 100/50 lacks 70 coins and 40 gems. In the
  // first row coins cost nothing, so only the 40 gems are missing.
  const Case cases[] = {
      {0, 10, 0, 50, false, 0, 40},
      {30, 10, 100, 50, false, 70, 40},
      {100, 50, 100, 50, true, 0, 0},
      {200, 80, 100, 50, true, 0, 0},
      {0, 0, 0, 0, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.soft << "/" << c.hard << " cost " << c.softCost << "/" << c.hardCost);
    wallet.soft = c.soft;
    wallet.hard = c.hard;
    enough = notEnough = 0;
    manager->Hide<NotEnoughMoneyPanel>();
    manager->TryToSpendMoneyV2(c.softCost, c.hardCost, OnEnough(), OnNotEnough());
    // Together with the next check this proves that exactly one of the two callbacks ran.
    EXPECT_EQ(enough + notEnough, 1);
    EXPECT_EQ(enough, c.enough ? 1 : 0);
    EXPECT_EQ(manager->IsActive<NotEnoughMoneyPanel>(), !c.enough);
    if (!c.enough) {
      auto* screen = manager->GetPanelFromInstances<NotEnoughMoneyPanel>();
      EXPECT_EQ(screen->softMoneyNeed, c.missingSoft);
      EXPECT_EQ(screen->hardMoneyNeed, c.missingHard);
      EXPECT_EQ(screen->gemsCount->text(), std::to_string(c.missingHard));
    }
  }
}

TEST_F(MoneyCheckTest, ADialogThatCannotBeMadeStillGivesTheOneCallback) {
  eng::World bare;  // a world without the framework's templates
  eng::GameObject* go = bare.CreateGameObject("GUIManager");
  auto* lonely = go->AddComponent<GUIManager>();
  eng::LogCapture log;
  wallet.soft = 0;
  // Zero coins against a price of 10 fails both checks, so each call tries to open its own panel.
  // Neither template exists here, which gives one error per panel, yet notEnough still reaches 2.
  lonely->TryToSpendMoney(10, true, OnEnough(), OnNotEnough());
  lonely->TryToSpendMoneyV2(10, 0, OnEnough(), OnNotEnough());
  EXPECT_EQ(enough, 0);
  EXPECT_EQ(notEnough, 2);
  EXPECT_EQ(log.Count("Cant load panel template GUI/Panels/BasePopupPanel", eng::LogType::Error), 1);
  EXPECT_EQ(log.Count("Cant load panel template GUI/Panels/NotEnoughMoneyPanel", eng::LogType::Error), 1);
}

}  // namespace
}  // namespace game::test

#include "game/gui/framework/progress_adapters.h"
#include "game/progress/progress_stand_ins.h"

namespace game::test {
namespace {

TEST_F(MoneyCheckTest, TheAccountControllersCheckTheAccountsWalletThroughTheRegistry) {
  UserDataController user;
  user.SetMoneyState(std::make_shared<Protocol::MoneyStateProxy>(40, 7, 0));
  UserDataWallet accountWallet(user);
  GuiNeighbours::SetWallet(&accountWallet);
  ProgressScreensStandIn chestScreens(user);
  GuiProgressScreens screens(chestScreens);

  screens.TryToSpendMoney(100, true, OnEnough(), OnNotEnough());
  EXPECT_EQ(notEnough, 1);
  EXPECT_EQ(Message(), "You need 60 more coins.");
  // The refused check before took nothing, so 40 coins and 7 gems are still there and exactly
  // cover this price.
  screens.TryToSpendMoneyV2(40, 7, OnEnough(), OnNotEnough());
  EXPECT_EQ(enough, 1);
  EXPECT_TRUE(chestScreens.prompts.empty()) << "the prompts came from the registry, not the stand-in";
}

}  // namespace
}  // namespace game::test
