// The battle pass, the premium pass and the membership against the local game server (in process,
// loopback, its clock injected), with the game's own start-up: the top bar's pass button opens the
// pass, whose checkpoint and quest rows claim their rewards from the server; the premium pass is
// bought from the pass and the membership from the store's offers section, each through the local
// store's purchase dialog and its signed receipt, and the screens follow what the server answered.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/garage/battlepass/battle_pass_items.h"
#include "game/garage/battlepass/battle_pass_panel.h"
#include "game/garage/home/main_top_panel.h"
#include "game/garage/store/store_panel.h"
#include "game/garage/store/store_sections.h"
#include "game/gui/framework/shared_panels.h"
#include "game/gui/framework/subscription_panels.h"
#include "game/progress/battle_pass_controller.h"
#include "game/progress/iap_manager.h"
#include "game/progress/user_data_controller.h"
#include "tests/game/garage/local_server_garage_fixture.h"

namespace game {
namespace {

constexpr int kRateTheGameQuest = 7;  // one step, 10 gems

class LocalServerOffersTest : public test::LocalServerGarageFixture {
 protected:
  // The whole of the first level's experience: every checkpoint of level 1 is reached.
  void EditAccount(kvserver::Account& account, const DB& dictionary) override {
    ASSERT_TRUE(dictionary.dataHolder() && dictionary.dataHolder()->battlePass);
    account.state.battlePassState->expCount = dictionary.dataHolder()->battlePass->expPerLevel;
  }

  BattlePassController* pass() const { return gd->battlePassController(); }
  BattlePassPanel* OpenPass() {
    EXPECT_TRUE(Click(gui->GetPanelFromInstances<MainTopPanel>()->gameObject(), "BattlePassButton"));
    ui->Step();
    EXPECT_TRUE(gui->IsActive<BattlePassPanel>());
    return gui->GetPanelFromInstances<BattlePassPanel>();
  }
  /// The local store's dialog is up for `product`; the player presses its "Buy".
  void BuyInTheDialog(const std::string& product) {
    ASSERT_TRUE(StepUntil([this] { return gui->IsActive<StorePurchaseDialogPanel>(); }));
    EXPECT_EQ(store->dialog().productId, product);
    ASSERT_TRUE(Click(gui->GetPanelFromInstances<StorePurchaseDialogPanel>()->gameObject(), "BuyButton"));
  }
  /// The reward popup of what the server granted, closed by the back key.
  void CloseRewardPopup() {
    ASSERT_TRUE(StepUntil([this] { return gui->IsActive<EarnedRewardPanel>(); }, 0.05f));
    world->input().PushButton("Cancel", true);
    world->input().PushButton("Cancel", false);
    ui->Step(2);
  }
};

TEST_F(LocalServerOffersTest, ThePassFromTheTopBarClaimsACheckpointAndTheRatingQuestOnTheServer) {
  ASSERT_TRUE(ReachHome());
  ASSERT_TRUE(CloseDailyBonus());
  BattlePassPanel* panel = OpenPass();
  ASSERT_TRUE(StepUntil([this] { return pass()->Initialized(); }));
  ui->Step();

  // The first substep's checkpoint is ready: tapped, the server pays it and the cell shows it taken.
  BattlePassCheckPointGUIItem* point = nullptr;
  for (const auto& cell : panel->bpCheckPointInstances)
    if (!point && cell && !cell->dataItem().firstInLvl) point = cell.get();
  ASSERT_NE(point, nullptr);
  ASSERT_TRUE(point->IsReadyToClaim()) << "level " << point->dataItem().lvl << " substep "
                                       << point->dataItem().substepInLevelIndex << " at " << point->dataItem().expToReach
                                       << ", the pass " << (pass()->battlePassState() ? pass()->battlePassState()->expCount : -1)
                                       << " exp, substep " << pass()->ClaimedSubstep();
  ASSERT_EQ(pass()->ClaimedSubstep(), 0);
  ui->Click(point->gameObject());
  ASSERT_TRUE(StepUntil([this] { return pass()->ClaimedSubstep() == 1; }));
  EXPECT_EQ(Requests("claimbp_req"), 1u);
  CloseRewardPopup();
  EXPECT_TRUE(point->claimedIconGO->activeInHierarchy());
  EXPECT_FALSE(point->IsReadyToClaim());

  // The rating reported (what the developer Q key does): its step is done on the server. The pass
  // opened again lists the ready quest first, and its row offers the reward; claimed, the server
  // pays the 10 gems once and the row shows the step taken.
  pass()->SubmitRateTheGameQuest();
  auto rating = [this]() -> std::shared_ptr<BattlePassQuest> {
    for (const auto& q : pass()->battlePassQuests)
      if (q->dictId() == kRateTheGameQuest) return q;
    return nullptr;
  };
  ASSERT_TRUE(StepUntil([&] { return rating() && rating()->isStepCompleted(); }));
  ASSERT_TRUE(Click(panel->gameObject(), "BackButton"));
  ui->Step();
  panel = OpenPass();
  ui->Step(2);
  BattlePassQuestGUIItem* row = nullptr;
  for (const auto& r : panel->questItemsInstances)
    if (r && r->gameObject()->activeInHierarchy() && r->dataItem() == rating()) row = r.get();
  ASSERT_NE(row, nullptr) << "the ready quest's row is in view";
  ui->Step();
  const int hard = gd->userDataController()->hardMoney();
  ASSERT_TRUE(Click(row->gameObject(), "ClaimButton"));
  ASSERT_TRUE(StepUntil([&] { return gd->userDataController()->hardMoney() == hard + 10; }));
  ui->Step();
  EXPECT_TRUE(row->dataItem()->isQuestCompletedAndClaimed());
  EXPECT_TRUE(row->claimedIconGO->activeInHierarchy());
  EXPECT_FALSE(row->claimButton->gameObject()->activeInHierarchy());
  EXPECT_EQ(Requests("claimq_req"), 1u);

  const kvserver::Account stored = StoredAccount(kUserId);
  EXPECT_EQ(stored.state.battlePassState->claimedSubstep, 1);
  EXPECT_EQ(stored.state.moneyState->hard, hard + 10);
}

TEST_F(LocalServerOffersTest, ThePremiumPassAndTheMembershipAreBoughtInTheLocalStoreAndKeptByTheServer) {
  ASSERT_TRUE(ReachHome());
  ASSERT_TRUE(CloseDailyBonus());
  ASSERT_TRUE(StepUntil([] { return IAPManager::IsInitialized(); }, 0.05f));

  // The pass's premium button, the premium offer's buy button, the store's dialog: the server
  // takes the receipt, the pass turns premium, the offer closes and the pass shows it bought.
  BattlePassPanel* panel = OpenPass();
  ASSERT_FALSE(pass()->isVIPActive());
  ASSERT_TRUE(Click(panel->gameObject(), "BPPremiumBuyButtonGO"));
  ASSERT_TRUE(gui->IsActive<BattlePassBuyVIPPanel>());
  ASSERT_TRUE(Click(gui->GetPanelFromInstances<BattlePassBuyVIPPanel>()->gameObject(), "BuyButton"));
  BuyInTheDialog("korvessa.pass.vip");
  ASSERT_TRUE(StepUntil([this] { return pass()->isVIPActive(); }));
  EXPECT_FALSE(gui->IsActive<BattlePassBuyVIPPanel>());
  EXPECT_TRUE(panel->BPPremiumBoughtIconGO->activeInHierarchy());
  EXPECT_FALSE(panel->BPPremiumBuyButtonGO->activeInHierarchy());
  ASSERT_TRUE(Click(panel->gameObject(), "BackButton"));
  ui->Step();

  // The store's offers section, its membership cell, the membership screen's buy button, the
  // dialog: the membership is active, the screen closes and the cell shows it bought.
  gui->ShowStore(int(StoreGUISection::SPECIAL_OFFERS));
  ui->Step(2);
  auto* cell = world->FindObjectOfType<MembershipOfferGUIItem>();
  ASSERT_NE(cell, nullptr);
  ASSERT_FALSE(gd->userDataController()->isSubscriptionActive());
  ASSERT_TRUE(Click(cell->buyButtonGO.get(), cell->buyButtonGO->name()));
  ASSERT_TRUE(gui->IsActive<SubscriptionInfoPanelV2>());
  ASSERT_TRUE(Click(gui->GetPanelFromInstances<SubscriptionInfoPanelV2>()->gameObject(), "BuyButton"));
  BuyInTheDialog("korvessa.club.weekly");
  ASSERT_TRUE(StepUntil([this] { return gd->userDataController()->isSubscriptionActive(); }));
  ui->Step(2);
  EXPECT_FALSE(gui->IsActive<SubscriptionInfoPanelV2>());
  cell = world->FindObjectOfType<MembershipOfferGUIItem>();
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(cell->boughtButtonGO->activeInHierarchy());
  EXPECT_EQ(Requests("store_receipt_request"), 2u);
  ASSERT_NE(world->FindObjectOfType<IAPManager>(), nullptr);
  EXPECT_EQ(world->FindObjectOfType<IAPManager>()->purchasesAwaitingServer(), 0u);

  const kvserver::Account stored = StoredAccount(kUserId);
  EXPECT_TRUE(stored.state.battlePassState->isVipActive);
  EXPECT_TRUE(stored.membershipActive);
  EXPECT_GT(stored.membershipEndsAt, clock->NowMs());
}

}  // namespace
}  // namespace game
