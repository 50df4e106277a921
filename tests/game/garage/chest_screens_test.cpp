// The chest details screens and the opening sequence over the chests controller: the details'
// state objects with and without the unlock limit, the refresh cadence of the timer and price,
// closing when the chest leaves its slot, the buttons' requests, the store chest's details; the
// opening's timeline, the loot row's width and cell order, and several chests granted at once
// playing one after the other. Pictures of both screens at both sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/text.h"
#include "game/content/db.h"
#include "game/garage/chests/chest_animation_renderer.h"
#include "game/garage/chests/chest_gui_items.h"
#include "game/garage/chests/chest_info_panel.h"
#include "game/garage/chests/chest_opening_screens.h"
#include "game/garage/chests/opening_chest_panel.h"
#include "game/garage/home/main_chest_panel.h"
#include "game/gui/framework/loot_cells.h"
#include "game/gui/framework/progress_adapters.h"
#include "game/gui/framework/text_localization.h"
#include "game/progress/chests_controller.h"
#include "game/progress/gd_manager.h"
#include "garage_test_support.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

using GUIState = ChestInfoPanel::ChestInfoGUIState;

// Each test calls SetUpSlots first, which logs in with a chosen set of chests and fills `home`. It
// then opens a panel through the home screen or a server answer, advances frames by hand, and
// reads the panel's fields directly. Nothing moves between steps, so a check sees the state
// exactly as the last stepped frame left it.
class ChestScreensTest : public GarageTest {
 protected:
  // The base set-up runs first because `gd` is used right after it. The real opening screens are
  // plugged in here, so that a chest result answered by the server brings up OpeningChestPanel,
  // which the timeline and picture tests then look up.
  void SetUp() override {
    GarageTest::SetUp();
    gd->SetProgressScreens(std::make_unique<GuiProgressScreens>(std::make_unique<ChestOpeningScreens>()));
    gd->OnLoadDictionaries();
  }
  /// Slot 10 empty, 11 a closed silver chest, 12 a gold chest unlocking (90 s left) unless left
  /// out, 13 a finished platinum chest.
  void SetUpSlots(bool withUnlocking = true) {
    // The arguments are slot id, chest type id, whether the unlock has started, and the
    // milliseconds left. Started with 0 left means finished.
    Protocol::ProxyList<Protocol::ChestProxy> chests = {Chest(11, 3), Chest(13, 5, true, 0)};
    // One running unlock already fills the limit, so this chest also decides what the silver one
    // in slot 11 offers: with it the unlock can't be started, without it the chest is plainly
    // closed.
    if (withUnlocking) chests.push_back(Chest(12, 4, true, 90000));
    Login(UserState(chests));
    EnterGarage();
    // Looked up again on each call, because a test may log in and enter the garage several times.
    home = manager->GetPanelFromInstances<MainChestPanel>();
    ASSERT_NE(home, nullptr);
  }
  // Takes the widget's index, not the slot id: index 1 is slot 11 and index 3 is slot 13. The
  // details open through the widget's own click handler, and one frame passes before the panel is
  // looked up. SetUpSlots must have run, since `home` is dereferenced.
  ChestInfoPanel* OpenDetails(int slotIndex) {
    home->GetChestGUIItems()[slotIndex]->OnMainChestButtonClick();
    Step();
    return manager->GetPanelFromInstances<ChestInfoPanel>();
  }
  // Joins the names of all active state objects, so comparing with a single word also proves that
  // the other three are hidden. Two active at once would read "closed opening", and none gives an
  // empty string.
  static std::string ShownState(const ChestInfoPanel& p) {
    std::string out;
    auto add = [&](const char* name, const eng::Ref<eng::GameObject>& go) {
      if (go && go->activeSelf()) out += std::string(out.empty() ? "" : " ") + name;
    };
    add("closed", p.closedStateGO);
    add("cant", p.closedCantStartOpenStateGO);
    add("opening", p.openingStateGO);
    add("finished", p.openingFinishedStateGO);
    return out;
  }
  /// Steps to the frame just before the next refresh frame.
  void StepToBeforeRefresh() {
    while ((eng::Time::frameCount() + 1) % ChestInfoPanel::kRefreshFramePeriod != 0) Step();
  }
  // Builds a successful server reply. `cards` holds pairs of car id and number of copies. The new
  // balance is a fixed base plus the loot: 300 soft and 7 hard give a balance of 5300 and 127,
  // while lootedMoney holds just the 300 and 7.
  std::shared_ptr<Protocol::ChestOpeningResultProxy> Result(int slot, int chestId, int soft, int hard,
                                                            std::vector<std::pair<int, int>> cards) {
    auto r = std::make_shared<Protocol::ChestOpeningResultProxy>();
    r->success = true;
    r->openedChestSlotId = slot;
    r->openedChestDictId = chestId;
    r->moneyState = Money(5000 + soft, 120 + hard, 30);
    r->lootedMoney = Money(soft, hard, 0);
    for (auto [car, count] : cards) r->lootedCards.push_back(std::make_shared<Protocol::CardProxy>(car, count));
    return r;
  }
  /// Steps frames of `seconds` of game and real time until `done` or `limit` seconds.
  void RunFor(float seconds, float frame = 0.05f) {
    // Only whole frames are stepped, so the run rounds up: 0.12 s at 0.05 s a frame takes three
    // frames, or 0.15 s. Checks around a timed event therefore need a margin of more than a frame.
    for (float t = 0; t < seconds; t += frame) StepSeconds(frame);
  }

  MainChestPanel* home = nullptr;
};

// The first two cases open the same silver chest and differ only in whether the gold one is
// unlocking, which isolates the effect of the limit.
TEST_F(ChestScreensTest, DetailsShowTheStateOfTheirChestWithAndWithoutTheUnlockLimit) {
  struct Case {
    bool otherUnlocking;
    int slotIndex;
    const char* shown;
    GUIState state;
  } cases[] = {
      {false, 1, "closed", GUIState::CLOSED},
      {true, 1, "cant", GUIState::CLOSED_CANT_START_OPEN},
      {true, 2, "opening", GUIState::OPENING},
      {true, 3, "finished", GUIState::OPENING_FINISHED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    SetUpSlots(c.otherUnlocking);
    ChestInfoPanel* panel = OpenDetails(c.slotIndex);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    EXPECT_EQ(panel->guiState, c.state);
    EXPECT_EQ(ShownState(*panel), c.shown);
    // Hidden before the next case, so that its activeSelf check can't be met by a panel left open
    // from this one.
    panel->Hide();
  }
}

TEST_F(ChestScreensTest, DetailsShowTheChestsLootNameAndTimes) {
  SetUpSlots();
  // Silver: 4 cards, 1 rare, no epic; platinum: 15, 4 rare and 1 epic.
  ChestInfoPanel* panel = OpenDetails(1);
  EXPECT_EQ(panel->chestNameValueText->text(), "SILVER CHEST");
  EXPECT_EQ(panel->lootCardsTotalValueTextLocParam->GetTextComponent()->text(), "Cards: 4");
  // The shared parent shows because there is a rare card, while the epic line under it stays
  // hidden for a count of zero.
  EXPECT_TRUE(panel->lootCardsEpicRareDetailsParent->activeSelf());
  EXPECT_TRUE(panel->lootCardsRareParent->activeSelf());
  EXPECT_FALSE(panel->lootCardsEpicParent->activeSelf());
  // A closed chest shows its full unlock time, not a countdown. Every text in the list is checked
  // because the same value is written to several of them.
  for (const auto& t : panel->unlockTimerValueTexts) EXPECT_EQ(t->text(), "03:00:00");
  for (const auto& t : panel->instantUnlockCostValueTexts) EXPECT_EQ(t->text(), "12");
  panel = OpenDetails(3);
  EXPECT_EQ(panel->lootCardsEpicValueTextLocParam->GetTextComponent()->text(), "Epic cards: 1");
  EXPECT_TRUE(panel->lootCardsEpicParent->activeSelf());
  EXPECT_TRUE(AllTextKeysInEnglishTable(panel->gameObject()));
}

TEST_F(ChestScreensTest, TimerAndPriceAreRewrittenOnEveryTenthFrameInTheStatesWhereTheyChange) {
  SetUpSlots();
  // Unlocking: both move. Closed behind the limit: only the price is rewritten.
  ChestInfoPanel* panel = OpenDetails(2);
  // The dash is a marker that neither a time nor a price can produce, so a text that is no longer
  // a dash must have been rewritten.
  for (const auto& t : panel->unlockTimerValueTexts) t->SetText("-");
  for (const auto& t : panel->instantUnlockCostValueTexts) t->SetText("-");
  // With a period of 10 this stops at a frame count such as 19, and the single Step that follows
  // reaches 20, where the refresh happens.
  StepToBeforeRefresh();
  EXPECT_EQ(panel->unlockTimerValueTexts[2]->text(), "-") << "not before the 10th frame";
  Step();
  // Just the hours and minutes are compared: a few frames after 90 s the text may be 00:01:30 or
  // 00:01:29, and both pass.
  EXPECT_EQ(panel->unlockTimerValueTexts[2]->text().substr(0, 5), "00:01");
  EXPECT_NE(panel->instantUnlockCostValueTexts[1]->text(), "-");

  panel = OpenDetails(1);
  ASSERT_EQ(panel->guiState, GUIState::CLOSED_CANT_START_OPEN);
  for (const auto& t : panel->unlockTimerValueTexts) t->SetText("-");
  for (const auto& t : panel->instantUnlockCostValueTexts) t->SetText("-");
  StepToBeforeRefresh();
  Step();
  // The dash survives the refresh frame because a chest that isn't unlocking has no running time
  // to redraw.
  EXPECT_EQ(panel->unlockTimerValueTexts[1]->text(), "-");
  EXPECT_EQ(panel->instantUnlockCostValueTexts[0]->text(), "12");
}

TEST_F(ChestScreensTest, DetailsRedrawWhenTheUnlockEndsAndCloseWhenTheChestLeavesItsSlot) {
  SetUpSlots();
  ChestInfoPanel* panel = OpenDetails(2);
  ASSERT_EQ(panel->guiState, GUIState::OPENING);
  // Ninety-five frames of one second each, five more than the 90 s left on the gold chest.
  StepSeconds(1.0f, 95);
  EXPECT_EQ(ShownState(*panel), "finished") << "a finished unlock offers collecting at once";
  // Another chest's removal leaves it open; its own closes it.
  gd->chestsController()->RemoveChest(13);
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  gd->chestsController()->RemoveChest(12);
  EXPECT_FALSE(panel->gameObject()->activeSelf());
}

TEST_F(ChestScreensTest, EachDetailsButtonSendsItsRequestForTheShownSlot) {
  // Without the gold chest the limit is free, so the silver chest's start button is allowed to
  // send.
  SetUpSlots(false);
  wallet.hard = 500;  // the instant opening's money check passes
  struct Case {
    int slotIndex;
    void (ChestInfoPanel::*click)();
    const char* log;
    const char* command;
  } cases[] = {
      {1, &ChestInfoPanel::OnStartUnlockButtonClick, "OnStartUnlockButtonClick", "initiate_chest_opening_request"},
      {1, &ChestInfoPanel::OnOpenNowForHardCurrencyButtonClick, "OnOpenNowForHasrdCurrencyButtonClick",
       "instantly_open_chest_new_request"},
      {3, &ChestInfoPanel::OnOpenNowButtonClick, "OnOpenNowButtonClick", "finish_chest_opening_request"},
  };
  for (const Case& c : cases) {
    ChestInfoPanel* panel = OpenDetails(c.slotIndex);
    eng::LogCapture log;
    // Cleared after the details have opened, so the comparison below covers the click alone and
    // demands exactly one command.
    sent.clear();
    (panel->*c.click)();
    EXPECT_TRUE(log.Contains(c.log)) << c.log;
    EXPECT_EQ(sent, std::vector<std::string>{c.command}) << c.log;
  }
  // The server confirms the unlock: the screen follows (the unanswered instant opening has timed out).
  StepSeconds(8.0f);
  ChestInfoPanel* panel = OpenDetails(1);
  // The answer reports slot 11 as started with 10800000 ms, which is three hours. The panel was
  // opened while the chest was closed and has to change state without being reopened.
  Answer("initiate_chest_opening_response", *Chest(11, 3, true, 10800000));
  EXPECT_EQ(ShownState(*panel), "opening");
  sent.clear();
  panel->OnInstantUnlockButtonClick();
  EXPECT_EQ(sent, std::vector<std::string>{"instantly_open_chest_new_request"});
}

TEST_F(ChestScreensTest, TheStoresChestDetailsShowTheTypeAndBuyTheItem) {
  SetUpSlots();
  ShopItem item;
  item.id = 77;
  item.type = PurchaseType::CHEST;
  item.costHard = 90;
  // The same chest type id is passed to SetupScript, which fills the screen from the type and the
  // shop item, with no slot involved.
  item.purchasedChestId = 4;
  auto* panel = manager->Show<ShopChestInfoPanel>();
  panel->SetupScript(4, item);
  EXPECT_EQ(panel->chestNameValueText->text(), "Gold Chest") << "as it is, not upper-cased";
  EXPECT_EQ(panel->shopItemCostText->text(), "90");
  EXPECT_FALSE(panel->lootCardsEpicParent->activeSelf());
  EXPECT_TRUE(AllTextKeysInEnglishTable(panel->gameObject()));
  eng::LogCapture log;
  panel->OnBuyChestButtonClick();
  EXPECT_TRUE(log.Contains("OnBuyChestButtonClick"));
}

// Times after the tap add up over the runs: 0.6 s, then 1.6 s, past the cards' 1.5 s, then 2.7 s,
// past the continue button's 2.5 s.
TEST_F(ChestScreensTest, TheOpeningPlaysItsTimelineAndSizesTheRow) {
  SetUpSlots();
  // Three cards, coins and gems: 50 + 50 + 400 x 5 = 2100; the gems end leftmost, the first card rightmost.
  Answer("finish_chest_opening_response", *Result(13, 5, 300, 7, {{1, 2}, {2, 3}, {3, 1}}));
  auto* panel = manager->GetPanelFromInstances<OpeningChestPanel>();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->gameObject()->activeSelf());
  EXPECT_EQ(panel->backgroundImage->color().a, 0.0f);
  RunFor(0.5f);
  EXPECT_EQ(panel->backgroundImage->color().a, 1.0f) << "faded in over 0.4 s";
  ASSERT_TRUE(panel->chestRendererInst);
  auto* rig = panel->chestRendererInst->GetComponent<ChestAnimationRenderer>();
  ASSERT_NE(rig, nullptr);
  ASSERT_TRUE(rig->chestInst) << "the platinum chest's model";
  EXPECT_EQ(rig->chestInst->name(), "chest_5_opening");
  EXPECT_TRUE(panel->chestAnimationSubpanel->activeSelf());
  // Far longer than any step before the tap, to show that time alone doesn't open the chest.
  RunFor(5);
  EXPECT_FALSE(panel->rewardCardsSubpanel->activeSelf()) << "waits for the tap";
  EXPECT_TRUE(panel->isWaitingForClickToOpenChest);

  ClickNamed(panel->gameObject(), "OpenChestButton");
  RunFor(0.6f);
  EXPECT_TRUE(rig->chestScript->openChestEffects[0]->activeSelf());
  EXPECT_TRUE(rig->animator->GetBool("openChest"));
  RunFor(1.0f);
  EXPECT_TRUE(panel->rewardCardsSubpanel->activeSelf()) << "1.5 s after the tap";
  EXPECT_FALSE(panel->continueButtonGO->activeSelf());
  // Counts cells, not copies: three cars plus coins plus gems make 5, although the cars' copies
  // add up to 6.
  EXPECT_EQ(panel->totalCardsCount, 5);
  EXPECT_EQ(panel->lootCardsParent->sizeDelta().x, 2100.0f);
  RunFor(1.1f);
  EXPECT_TRUE(panel->continueButtonGO->activeSelf()) << "2.5 s after the tap";
  RunFor(5);
  EXPECT_TRUE(panel->cardsFlyFinished);
  // Pairs of loot type and value, from the leftmost cell: 7 gems, 300 coins, then the cars in
  // reverse order of the reply.
  const std::vector<std::pair<int, int>> expected = {{2, 7}, {1, 300}, {0, 3}, {0, 2}, {0, 1}};
  // Fatal on a mismatch, because the loop below takes children 0 to 4 without checking that they
  // exist.
  ASSERT_EQ(panel->lootCardsParent->childCount(), 5);
  for (int i = 0; i < 5; ++i) {
    auto* cell = panel->lootCardsParent->GetChild(i)->gameObject()->GetComponent<ChestLootGUIItem>();
    // A card is identified by its car id and a money cell by its amount, so one number per cell is
    // enough to check the order.
    const int value = cell->lootType == ChestLootGUIItem::ChestLootType::CARD ? cell->carId : cell->moneyCount;
    EXPECT_EQ(std::make_pair(int(cell->lootType), value), expected[i]) << i;
    auto* rt = static_cast<eng::RectTransform*>(cell->transform());
    // Once the flight is over, each cell must rest exactly on the target computed for its index,
    // at full scale.
    EXPECT_EQ(rt->anchoredPosition().x, panel->CellTargetX(i));
    EXPECT_EQ(rt->localScale().x, 1.0f);
  }
  EXPECT_TRUE(AllTextKeysInEnglishTable(panel->gameObject()));
  ClickNamed(panel->gameObject(), "continueButtonGO");
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_FALSE(panel->chestRendererInst) << "the rig goes with the screen";
}

TEST_F(ChestScreensTest, RowWidthCountsLootedMoneyOnlyAndExtraMoneyStillShows) {
  SetUpSlots();
  auto* panel = manager->Show<OpeningChestPanel>();
  const ChestTypeMeta* silver = db->GetChestTypeById(3);
  // Nothing looted: the empty row is the two paddings; extra coins still get a cell.
  auto empty = Result(11, 3, 0, 0, {});
  // The extra coins are passed apart from the result, whose own looted money is zero. The width is
  // worked out from the result, so it stays at 50 + 50 = 100 even though one cell is created.
  panel->SetupScript(*silver, empty, {}, Money(250, 0, 0));
  RunFor(0.5f);
  panel->OpenChestButtonClick();
  // Past the 1.5 s at which the cards appear after the tap.
  RunFor(3);
  EXPECT_EQ(panel->lootCardsParent->sizeDelta().x, 100.0f);
  ASSERT_EQ(panel->lootCardsParent->childCount(), 1);
  auto* cell = panel->lootCardsParent->GetChild(0)->gameObject()->GetComponent<ChestLootGUIItem>();
  EXPECT_EQ(cell->lootType, ChestLootGUIItem::ChestLootType::SOFT_CURRENCY);
  EXPECT_EQ(cell->moneyCount, 250);
}

TEST_F(ChestScreensTest, ChestsGrantedAtOnceOpenOneAfterTheOther) {
  SetUpSlots();
  ChestsController& chests = *gd->chestsController();
  Protocol::ProxyList<Protocol::PrizePartProxy> parts;
  for (int chestId : {3, 4, 5}) {
    auto part = std::make_shared<Protocol::PrizePartProxy>();
    part->prize = std::make_shared<Protocol::PrizeProxy>();
    part->prize->type = PrizeType::Chest;
    part->prize->dictId = chestId;
    // The amount is tied to the chest id, giving 30, 40 and 50, so the check in the loop below
    // proves that each opening shows its own part's money and not a neighbour's.
    part->addedMoney = Money(10 * chestId, 0, 0);
    parts.push_back(part);
  }
  chests.ShowOpenChests(parts);
  auto* panel = manager->GetPanelFromInstances<OpeningChestPanel>();
  ASSERT_NE(panel, nullptr);
  std::vector<int> shown;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(panel->gameObject()->activeSelf()) << i;
    shown.push_back(panel->openedChestMeta->id);
    EXPECT_EQ(panel->lootedMoney->soft, 10 * panel->openedChestMeta->id);
    if (i == 0) panel->Hide();  // the back key or continue: the next one starts
    else PressBack();
    // One frame for the next chest in the queue to take over the panel. After the third there is
    // none left, and the panel stays closed.
    Step();
  }
  EXPECT_EQ(shown, (std::vector<int>{3, 4, 5}));
  EXPECT_FALSE(panel->gameObject()->activeSelf());
}

TEST_F(ChestScreensTest, Pictures) {
  SetUpSlots();
  // The store's details of a gold chest for 90 gems.
  ShopItem item;
  item.id = 77;
  item.type = PurchaseType::CHEST;
  item.costHard = 90;
  item.purchasedChestId = 4;
  manager->Show<ShopChestInfoPanel>()->SetupScript(4, item);
  Step(2);
  ExpectScreensMatchReferences("shop_chest_info");
  manager->Hide<ShopChestInfoPanel>();
  Step();
  OpenDetails(2);
  ExpectScreensMatchReferences("chest_info_opening");
  manager->Hide<ChestInfoPanel>();
  Answer("finish_chest_opening_response", *Result(13, 5, 300, 7, {{1, 2}, {2, 3}, {3, 1}}));
  auto* panel = manager->GetPanelFromInstances<OpeningChestPanel>();
  RunFor(0.6f);
  CaptureScreens("opening_chest_waiting");
  panel->OpenChestButtonClick();
  RunFor(9);
  CaptureScreens("opening_chest_finished");
}

}  // namespace
}  // namespace game::test
