// The local store's purchases across a restart, with the game's own start-up against the local game
// server: a gem pack bought through the store's dialog whose answer the game never saw before it
// quit stays open in the store, is handed on again at the next start and its receipt sent then; the
// server pays it exactly once, whether it had taken the receipt before the quit or never saw it.
// A chest bought in the store's chests section opens with its loot, which the server keeps. Free
// money for a watched video (the desktop ads' card on the test's clock) is paid once per
// ticket the server handed out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/content/db.h"
#include "game/progress/ads_manager.h"
#include "game/gui/framework/show_ad_helper.h"
#include "game/garage/chests/opening_chest_panel.h"
#include "game/garage/store/store_panel.h"
#include "game/garage/store/store_sections.h"
#include "game/gui/framework/shared_panels.h"
#include "game/progress/iap_manager.h"
#include "game/progress/user_data_controller.h"
#include "tests/game/garage/local_server_garage_fixture.h"

namespace game::test {
namespace {

constexpr const char* kPack = "korvessa.gems.small";

class LocalServerStoreTest : public LocalServerGarageFixture {
 protected:
  void EditAccount(kvserver::Account& account, const DB&) override { account.state.moneyState->hard = 400; }
  /// The garage state reached after a start and the store set up there.
  void ReachStore() {
    ASSERT_TRUE(StepUntil([] { return dynamic_cast<GarageState*>(States::current()) != nullptr; }));
    gui = world->FindObjectOfType<GUIManager>();
    gd = DI::DependencyInjector::Resolve<GDManager>();
    ASSERT_NE(gui, nullptr);
    ASSERT_NE(gd, nullptr);
    ASSERT_TRUE(StepUntil([] { return IAPManager::IsInitialized(); }, 0.05f));
    iap = world->FindObjectOfType<IAPManager>();
    ASSERT_NE(iap, nullptr);
  }
  bool Open() const { return std::filesystem::exists(pendingFile) && std::filesystem::file_size(pendingFile) > 0; }

  const std::filesystem::path pendingFile = folder.path() / "owned.txt.pending";
  IAPManager* iap = nullptr;
};

TEST_F(LocalServerStoreTest, APurchaseUnansweredWhenTheGameQuitsIsHandedOnAtTheNextStartAndPaidOnce) {
  ASSERT_TRUE(ReachHome());
  ASSERT_TRUE(CloseDailyBonus());
  ASSERT_NO_FATAL_FAILURE(ReachStore());
  const int gems = DI::DependencyInjector::Resolve<DB>()->GetIAPProductById(kPack)->purchasedHardMoney;
  ASSERT_GT(gems, 0);
  int hard = gd->userDataController()->hardMoney();

  struct Case {
    const char* what;
    bool serverTookIt;  ///< the receipt was applied and only its answer lost
  };
  std::uint64_t receipts = 0;
  for (const Case c : {Case{"the server paid, its answer lost", true}, Case{"the receipt never reached the server", false}}) {
    SCOPED_TRACE(c.what);
    if (c.serverTookIt)
      server->SetFault("store_receipt_request", {.drop = true});
    else
      server->SetAnswering(false);
    gui->ShowStore(int(StoreGUISection::GEMS));
    ui->Step(2);
    iap->TryToBuyIAP(kPack);
    ASSERT_TRUE(StepUntil([this] { return gui->IsActive<StorePurchaseDialogPanel>(); }));
    ASSERT_TRUE(Click(gui->GetPanelFromInstances<StorePurchaseDialogPanel>()->gameObject(), "BuyButton"));
    ASSERT_TRUE(StepUntil([&] { return iap->purchasesAwaitingServer() == 1 && Requests("store_receipt_request") == receipts + 1; }));
    ++receipts;
    EXPECT_TRUE(Open()) << "the transaction is open while its answer is awaited";

    // The game quits before the answer; the server goes back to answering; the next start hands the
    // purchase on again and its receipt is sent once more.
    RestartGame();
    server->ClearFaults();
    server->SetAnswering(true);
    ASSERT_NO_FATAL_FAILURE(ReachStore());
    ASSERT_TRUE(StepUntil([&] { return Requests("store_receipt_request") == receipts + 1; }, 0.05f));
    ++receipts;
    ASSERT_TRUE(StepUntil([&] { return iap->purchasesAwaitingServer() == 0 && !Open(); }, 0.05f))
        << "answered and closed";
    hard += gems;
    EXPECT_TRUE(StepUntil([&] { return gd->userDataController()->hardMoney() == hard; }, 0.05f))
        << gd->userDataController()->hardMoney() << " paid once";
  }
  for (int frame = 0; frame < 40; ++frame) world->StepFrame(0.05f, 0.05f);  // no further receipt goes out
  EXPECT_EQ(Requests("store_receipt_request"), receipts);
  EXPECT_EQ(StoredAccount(kUserId).state.moneyState->hard, hard);
}

TEST_F(LocalServerStoreTest, AChestBoughtInTheStoreOpensWithItsLootAndTheServerKeepsIt) {
  ASSERT_TRUE(ReachHome());
  ASSERT_TRUE(CloseDailyBonus());
  UserDataController& user = *gd->userDataController();
  const int hard = user.hardMoney();
  gui->ShowStore(int(StoreGUISection::CHESTS));
  ui->Step(2);
  auto* cell = world->FindObjectOfType<StoreChestGUIItem>();
  ASSERT_NE(cell, nullptr);
  const int cost = cell->shopItem.costHard;
  ASSERT_GT(cost, 0);
  ASSERT_GE(hard, cost) << "the account can afford the first chest";
  cell->OnBuyButtonClick();
  ASSERT_TRUE(StepUntil([this] { return gui->IsActive<OpeningChestPanel>(); }));
  EXPECT_EQ(user.hardMoney(), hard - cost);
  auto* opening = gui->GetPanelFromInstances<OpeningChestPanel>();
  ASSERT_NE(opening->openedChestMeta, nullptr);
  EXPECT_EQ(opening->openedChestMeta->id, cell->shopItem.purchasedChestId);
  ASSERT_FALSE(opening->lootedCards.empty());
  // The tap opens it; once the cards have flown in, the loot row holds a cell for every card looted.
  ASSERT_TRUE(StepUntil([&] { return opening->isWaitingForClickToOpenChest; }, 0.1f));
  opening->OpenChestButtonClick();
  ASSERT_TRUE(StepUntil([&] { return opening->rewardCardsSubpanel->activeInHierarchy() && opening->cardsFlyFinished; }, 0.1f));
  EXPECT_GE(opening->lootCardsParent->childCount(), int(opening->lootedCards.size()));

  const kvserver::Account stored = StoredAccount(kUserId);
  EXPECT_EQ(stored.state.moneyState->hard, hard - cost);
  for (const auto& looted : opening->lootedCards) {
    int held = 0;
    for (const auto& card : stored.state.cards)
      if (card->carId == looted->carId) held = card->count;
    EXPECT_GE(held, looted->count) << "car " << looted->carId;
  }
}

class LocalServerFreeMoneyTest : public LocalServerGarageFixture {
 protected:
  static constexpr std::int32_t kMask = 0x5a3c96e1;
  void SetUp() override {
    settings.adTicketMask = kMask;  // the deployment's, shared by the server and the game
    LocalServerGarageFixture::SetUp();
    Protocol::SetAdvXorKey(kMask);
  }
};

TEST_F(LocalServerFreeMoneyTest, AWatchedVideoPaysFreeMoneyOncePerTicket) {
  ASSERT_TRUE(ReachHome());
  ASSERT_TRUE(CloseDailyBonus());
  std::vector<std::int32_t> tickets;
  gd->protocol().initiateAdvRequest().onGetResponce().Add(eng::HandlerKey::Of("t-ticket"), [&](auto answer) {
    if (answer) tickets.push_back(answer->id);
  });
  ASSERT_TRUE(StepUntil([] { return AdsManager::IsAdvertismentReady(); }));
  UserDataController& user = *gd->userDataController();
  const int soft = user.softMoney(), hard = user.hardMoney();

  gui->Show<FreeMoneyPanel>();
  ASSERT_TRUE(StepUntil([this] { return gui->IsActive<AdCardPanel>(); }));
  EXPECT_EQ(Requests("finish_adv_request"), 0u) << "not before the video ends";
  adClock->Advance(5.5);
  ASSERT_TRUE(StepUntil([&] { return user.softMoney() != soft || user.hardMoney() != hard; }));
  ASSERT_EQ(tickets.size(), 1u);
  const int paidSoft = user.softMoney() - soft, paidHard = user.hardMoney() - hard;
  EXPECT_GT(paidSoft + paidHard, 0);
  EXPECT_GE(std::min(paidSoft, paidHard), 0);
  EXPECT_TRUE(StepUntil([this] { return gui->IsActive<EarnedRewardPanel>(); })) << "the reward shown";

  // The same ticket handed back a second time is refused and pays nothing.
  std::shared_ptr<Protocol::BonusResultProxy> again;
  gd->protocol().finishAdvRequest().Request(
      std::make_shared<Protocol::IdProxy>(ShowAdHelper::MaskedTicket(tickets[0], kMask)),
      {eng::HandlerKey::Of("t-again"), [&](auto answer) { again = answer ? answer : std::make_shared<Protocol::BonusResultProxy>(); }});
  ASSERT_TRUE(StepUntil([&] { return again != nullptr; }));
  EXPECT_FALSE(again->success);
  EXPECT_EQ(Requests("finish_adv_request"), 2u);
  const kvserver::Account stored = StoredAccount(kUserId);
  EXPECT_EQ(stored.state.moneyState->soft, soft + paidSoft);
  EXPECT_EQ(stored.state.moneyState->hard, hard + paidHard);
}

}  // namespace
}  // namespace game::test
