// Chests through the protocol: state from the record, real-time countdowns, one free-chest request
// per countdown, the requests with their checks and texts, the opening result in order, the instant
// price, the combo clamp, handlers that stay single across dictionary loads.
#include <vector>

#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

// Sample dictionary: chest types 1 FREE and 2 COMBO (no unlock time), 3 SILVER (10800 s, 12 hard),
// 7 STARTER (5 s, 0 hard); at most one chest unlocking at a time.
class ChestsTest : public ProgressTest {
 protected:
  ChestsTest() {
    InitDictionary();
    Login(Money(1000, 50), {Car(1)});
    for (auto* e : {&chests.onChestAdded, &chests.onChestStateChanged, &chests.onChestOpeningFinished, &chests.onChestRemoved}) {
      const char* name = e == &chests.onChestAdded ? "added" : e == &chests.onChestStateChanged ? "state"
                       : e == &chests.onChestOpeningFinished ? "finished" : "removed";
      e->Add(eng::HandlerKey::Of(name), [this, name](std::shared_ptr<ChestInstance> c) {
        events.push_back(std::string(name) + " " + std::to_string(c->chestProxy->slotId));
      });
    }
  }
  static std::shared_ptr<Protocol::ChestOpeningResultProxy> Result(int slotId, int dictId, std::int64_t nextFreeMs) {
    auto r = std::make_shared<Protocol::ChestOpeningResultProxy>();
    r->success = true;
    r->openedChestSlotId = slotId;
    r->openedChestDictId = dictId;
    r->nextFreeChestIn = nextFreeMs;
    r->moneyState = Money(1500, 40);
    r->lootedMoney = Money(500, 0);
    r->lootedCards = {std::make_shared<Protocol::CardProxy>(1, 2), std::make_shared<Protocol::CardProxy>(2, 3)};
    return r;
  }
  std::vector<std::string> events;
};

TEST_F(ChestsTest, TheStateComesFromTheRecordAndCountsDownOnRealTime) {
  chests.SetChests({Chest(3, 3), Chest(4, 7, true, 2'500), Chest(5, 3, true, 0), Chest(6, 0), Chest(7, 999)});
  ASSERT_EQ(chests.chests().size(), 4u);  // dictId 0 is no chest; an unknown type is still held
  using S = ChestInstance::ChestState;
  EXPECT_EQ(chests.FindChestBySlotId(3)->state, S::CLOSED);
  EXPECT_EQ(chests.FindChestBySlotId(4)->state, S::OPENING);
  EXPECT_EQ(chests.FindChestBySlotId(5)->state, S::OPENING_FINISHED);
  EXPECT_EQ(chests.FindChestBySlotId(7)->chestTypeMeta, nullptr);
  events.clear();

  chests.UpdateState();  // the first step counts no time, however late it comes
  EXPECT_EQ(chests.FindChestBySlotId(4)->TimeLeftToOpenSec, 2.5f);
  Run(2.4);
  EXPECT_TRUE(events.empty());
  Run(0.2);
  EXPECT_EQ(events, (std::vector<std::string>{"finished 4"}));
  EXPECT_EQ(chests.FindChestBySlotId(4)->state, S::OPENING_FINISHED);
  EXPECT_EQ(SentCount("finish_chest_opening_request"), 0);  // the player collects it

  // Timer texts: the countdown while unlocking, else the type's unlock time, hours always shown.
  chests.SetChests({Chest(3, 3), Chest(4, 3, true, 61'500), Chest(5, 3, true, 0)});
  EXPECT_EQ(chests.FindChestBySlotId(3)->GetUnlockTimerString(), "03:00:00");
  EXPECT_EQ(chests.FindChestBySlotId(4)->GetUnlockTimerString(), "00:01:01");
  EXPECT_EQ(chests.FindChestBySlotId(5)->GetUnlockTimerString(), "03:00:00");
  chests.SetNextFreeChestInSec(3725.0f);
  EXPECT_EQ(chests.GetTimeLeftForNewFreeChestString(), "01:02:05");
  EXPECT_EQ(chests.FindChestBySlotId(4)->ToString(), "ChestInstance slotId=4, dictId=3, state=OPENING");
}

TEST_F(ChestsTest, TheFreeTimerSendsOneRequestPerCountdownAndStandsStillWithTwoFreeChests) {
  chests.SetChests({Chest(1, 1), Chest(2, 1)});
  chests.SetNextFreeChestInSec(1.0f);
  chests.UpdateState();
  Run(5);
  EXPECT_EQ(SentCount("acquire_free_chest_request"), 0);
  EXPECT_EQ(chests.NextFreeChestInSec(), 1.0f);

  chests.RemoveChest(2);
  Run(5);
  EXPECT_EQ(SentCount("acquire_free_chest_request"), 1);
  // A success without chests leaves the timer run out: nothing more is asked.
  Answer("acquire_free_chest_response", Protocol::FreeChestAcquireProxy(true, 60'000, {}));
  Run(120);
  EXPECT_EQ(SentCount("acquire_free_chest_request"), 1);
  // With a chest, the timer starts again from the answer.
  chests.RemoveChest(1);
  Answer("acquire_free_chest_response", Protocol::FreeChestAcquireProxy(true, 3'000, {Chest(1, 1)}));
  EXPECT_EQ(chests.NextFreeChestInSec(), 3.0f);
  Run(3.2);
  EXPECT_EQ(SentCount("acquire_free_chest_request"), 2);
  Answer("acquire_free_chest_response", Protocol::FreeChestAcquireProxy(false, 3'000, {Chest(2, 1)}));
  EXPECT_EQ(chests.chests().size(), 1u);
  EXPECT_TRUE(log.Contains("AcquireFreeChestRequest_onGetResponce fail!"));
}

TEST_F(ChestsTest, TheComboTimerEndsAtZeroAndStopsWhileAComboChestIsHeld) {
  chests.SetNextComboChestInSec(0.3f);
  chests.UpdateState();
  Run(0.5, 0.5);
  EXPECT_EQ(chests.NextComboChestInSec(), 0.0f);
  chests.SetChests({Chest(2, 2)});
  chests.SetNextComboChestInSec(10.0f);
  Run(5);
  EXPECT_EQ(chests.NextComboChestInSec(), 10.0f);
  EXPECT_EQ(SentCount("acquire_free_chest_request"), 0);
}

TEST_F(ChestsTest, RequestsCheckTheChestStateAndAnswersChangeIt) {
  chests.SetChests({Chest(2, 3, true, 5'000), Chest(3, 3)});
  events.clear();
  chests.StartOpeningChestRequest(2);
  EXPECT_TRUE(log.Contains("Chest in slotId=2 is not closed! It's state=OPENING"));
  chests.StartOpeningChestRequest(9);
  EXPECT_TRUE(log.Contains("Cant find chest by slotId=9"));
  chests.FinishChestOpeningRequest(3);
  EXPECT_TRUE(log.Contains("Chest in slotId=3 is not finished opening! It's state=CLOSED"));
  EXPECT_TRUE(sent.empty());

  chests.StartOpeningChestRequest(3);
  ASSERT_EQ(SentCount("initiate_chest_opening_request"), 1);
  Answer("initiate_chest_opening_response", *Chest(3, 3, true, 0));  // 0 ms left: ready at once
  EXPECT_EQ(chests.FindChestBySlotId(3)->state, ChestInstance::ChestState::OPENING_FINISHED);
  EXPECT_EQ(events, (std::vector<std::string>{"state 3"}));
  Answer("initiate_chest_opening_response", *Chest(8, 3, true, 10));  // no chest in slot 8: nothing
  EXPECT_EQ(events.size(), 1u);
  chests.FinishChestOpeningRequest(3);
  EXPECT_EQ(SentCount("finish_chest_opening_request"), 1);
}

TEST_F(ChestsTest, TheInstantPriceFollowsTheTimeLeftWithinItsBounds) {
  chests.SetChests({Chest(3, 3), Chest(4, 3, true, 5'400'000), Chest(5, 3, true, 500), Chest(6, 3, true, 10'800'000)});
  EXPECT_EQ(chests.FindChestBySlotId(3)->GetInstantUnlockHardCost(), 12);   // closed: the full price
  EXPECT_EQ(chests.FindChestBySlotId(4)->GetInstantUnlockHardCost(), 6);    // half the time left
  EXPECT_EQ(chests.FindChestBySlotId(5)->GetInstantUnlockHardCost(), 1);    // never below 1
  EXPECT_EQ(chests.FindChestBySlotId(6)->GetInstantUnlockHardCost(), 12);
  // A type without an unlock time gives its full price rather than dividing by zero.
  ChestTypeMeta zero = *db.GetChestTypeById(3);
  zero.unlockTimeSec = 0;
  ChestInstance opening(Chest(7, 3, true, 1'000), &db);
  opening.chestTypeMeta = &zero;
  EXPECT_EQ(opening.GetInstantUnlockHardCost(), 12);
  zero.unlockTimeSec = -5;
  EXPECT_EQ(opening.GetInstantUnlockHardCost(), 12);

  // Paying at once goes through the money check; an ad skips it.
  user.SetMoneyState(Money(1000, 5));
  chests.InstantOpenChestRequest(3, false);
  EXPECT_EQ(SentCount("instantly_open_chest_new_request"), 0);
  EXPECT_EQ(screens.prompts.back(), (ProgressScreensStandIn::NotEnoughMoneyPrompt{0, 7}));
  chests.InstantOpenChestRequest(3, true);
  ASSERT_EQ(SentCount("instantly_open_chest_new_request"), 1);
  EXPECT_EQ(sent.back().params.TryGetBool("hasWatchedAd").value_or(false), true);
}

TEST_F(ChestsTest, AnOpeningResultIsAppliedInOrderAndAnUnknownTypeSkipsOnlyTheScreen) {
  chests.SetChests({Chest(3, 3, true, 0), Chest(4, 999, true, 0)});
  cards.SetCards({std::make_shared<Protocol::CardProxy>(1, 1)});
  events.clear();
  std::vector<std::string> order;
  cards.cards();  // cards are checked after the call
  user.onSoftMoneyChanged.Add(eng::HandlerKey::Of("soft"), [&](int) {
    order.push_back("wallet with cards " + std::to_string(cards.GetCardsCountById(2)));
  });
  chests.onChestRemoved.Add(eng::HandlerKey::Of("removed-order"), [&](auto) {
    order.push_back("removed, timer " + std::to_string(int(chests.NextFreeChestInSec())));
  });
  chests.FinishChestOpeningRequest(3);
  Answer("finish_chest_opening_response", *Result(3, 3, 7'000));
  EXPECT_EQ(order, (std::vector<std::string>{"wallet with cards 3", "removed, timer 7"}));
  EXPECT_EQ(cards.GetCardsCountById(1), 3);
  ASSERT_EQ(screens.openings.size(), 1u);
  EXPECT_EQ(screens.openings[0].chestTypeId, 3);
  EXPECT_EQ(screens.openings[0].newCarIds, (std::vector<int>{2}));  // car 1 is owned, car 2 is new
  EXPECT_EQ(screens.openings[0].additionalMoney, nullptr);

  // Unknown type: cards, wallet, timer and removal applied; no screen.
  chests.ProcessOpenChest(Result(4, 999, 9'000), nullptr);
  EXPECT_TRUE(log.Contains("Cant find chest meta with id = 999"));
  EXPECT_EQ(screens.openings.size(), 1u);
  EXPECT_EQ(chests.NextFreeChestInSec(), 9.0f);
  EXPECT_TRUE(chests.chests().empty());
  EXPECT_EQ(cards.GetCardsCountById(1), 5);

  // No chest type named: ignored entirely.
  chests.ProcessOpenChest(Result(4, 0, 1'000), nullptr);
  EXPECT_EQ(chests.NextFreeChestInSec(), 9.0f);
  EXPECT_EQ(cards.GetCardsCountById(1), 5);
  auto refused = Result(3, 3, 1'000);
  refused->success = false;
  Answer("finish_chest_opening_response", *refused);
  EXPECT_TRUE(log.Contains("FinishChestOpeningRequest_onGetResponce fail!"));
  EXPECT_EQ(chests.NextFreeChestInSec(), 9.0f);
}

TEST_F(ChestsTest, TwoDictionaryLoadsThenOneAnswerIsAppliedOnce) {
  InitDictionary();
  InitDictionary();
  chests.SetChests({Chest(3, 3, true, 0)});
  Answer("instantly_open_chest_new_response", *Result(3, 3, 5'000));
  EXPECT_EQ(screens.openings.size(), 1u);
  EXPECT_EQ(cards.GetCardsCountById(1), 2);  // added once, not two or three times
  chests.SetChests({Chest(1, 1)});
  events.clear();
  Answer("acquire_free_chest_response", Protocol::FreeChestAcquireProxy(true, 5'000, {Chest(2, 1)}));
  EXPECT_EQ(events, (std::vector<std::string>{"added 2"}));
}

TEST_F(ChestsTest, ChestPrizesShowTheOpeningScreenWithoutApplyingAnything) {
  auto part = std::make_shared<Protocol::PrizePartProxy>();
  part->prize = std::make_shared<Protocol::PrizeProxy>(PrizeType::Chest, 1, 3);
  part->lootedCards = {std::make_shared<Protocol::CardProxy>(2, 1)};
  auto money = std::make_shared<Protocol::PrizePartProxy>();
  money->prize = std::make_shared<Protocol::PrizeProxy>(PrizeType::SoftMoney, 100, 0);
  auto unknown = std::make_shared<Protocol::PrizePartProxy>();
  unknown->prize = std::make_shared<Protocol::PrizeProxy>(PrizeType::Chest, 1, 999);
  chests.ShowOpenChests({money, part, unknown});
  ASSERT_EQ(screens.openings.size(), 1u);
  EXPECT_EQ(screens.openings[0].prizePart, part);
  EXPECT_EQ(screens.openings[0].newCarIds, (std::vector<int>{2}));
  EXPECT_EQ(cards.GetCardsCountById(2), 0);
  EXPECT_TRUE(log.Contains("Cant find chest meta with id = 999"));
}

}  // namespace
}  // namespace game::test
