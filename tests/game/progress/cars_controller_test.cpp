// Owned cars through the protocol: queries at the ends of the level table, slot and pack prices,
// purchases through the money check, replies applied in place, the decal callback queue, membership
// cars, the chosen levels.
#include <vector>

#include "engine/data/gzip.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

// Sample dictionary: car 1 (level-up type 1: cards 2, 4, 10, 20, 50, 100, 200, 400, 800; soft 500,
// 1000, ...), car 2 costs 15000 soft, car 3 40000 soft (type 2, seven levels), car 4 350 hard; decal
// slots cost 0, 15, 40; soft packs 2000, 5000; hard packs 20.
class CarsTest : public ProgressTest {
 protected:
  CarsTest() {
    InitDictionary();
    Login(Money(20'000, 30), {Car(1, 1), Car(3, 7)});
  }
};

TEST_F(CarsTest, LevelQueriesGiveNoneOutsideTheLevelTable) {
  struct Case {
    int carId, level;
    std::optional<int> cards, soft;
  };
  const Case cases[] = {
      {1, 0, std::nullopt, std::nullopt}, {1, -1, std::nullopt, std::nullopt}, {1, 1, 2, 500},
      {1, 9, 800, 100'000},              {1, 10, std::nullopt, std::nullopt}, {3, 7, 200, 100'000},
      {3, 8, std::nullopt, std::nullopt}, {999, 1, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cars.GetCardsCountForNextLevel(c.carId, c.level), c.cards) << c.carId << "@" << c.level;
    EXPECT_EQ(cars.GetSoftCurrencyForNextLevel(c.carId, c.level), c.soft) << c.carId << "@" << c.level;
  }
  EXPECT_EQ(cars.GetSoftCurrencyForNextLevel(2), std::nullopt);  // not owned
  cards.SetCards({std::make_shared<Protocol::CardProxy>(1, 2), std::make_shared<Protocol::CardProxy>(3, 500)});
  EXPECT_TRUE(cars.IsCarLevelUpAvailable(1));
  EXPECT_TRUE(cars.IsCarLevelUpAvailable(3));
  cars.GetCarData(3)->level = 8;  // the top level: nothing to upgrade to
  EXPECT_FALSE(cars.IsCarLevelUpAvailable(3));
  ASSERT_EQ(cars.GetCarsWithAvailableUpgrades().size(), 1u);
  EXPECT_EQ(cars.GetCarsWithAvailableUpgrades()[0]->dictId, 1);
}

TEST_F(CarsTest, SlotAndPackPricesFollowTheirListsAndStopAtTheEnds) {
  auto car = cars.GetCarData(1);
  const int slotPrices[] = {0, 15, 40, 0, 0};  // slotsCount 0..4; at the list size and past it: 0
  for (int n = 0; n < 5; ++n) {
    car->slotsCount = n;
    EXPECT_EQ(cars.GetCostForNextSlot(1), slotPrices[n]) << n;
  }
  const int softPackPrices[] = {2000, 5000, 5000, 5000};  // past the list: its last price
  for (int n = 0; n < 4; ++n) {
    car->layerPacksSoft = n;
    EXPECT_EQ(cars.GetCostForNextPackSafe(1, false), softPackPrices[n]) << n;
  }
  car->layerPacksHard = 3;
  EXPECT_EQ(cars.GetCostForNextPackSafe(1, true), 20);

  // No pack of that currency left: refused with its text, nothing sent.
  cars.TryBuyDecalsLayersForCar(1, true);
  EXPECT_TRUE(log.Contains("Car 1 do not have free pack for hard money"));
  cars.TryBuyDecalsLayersForCar(2, false);
  EXPECT_TRUE(log.Contains("Car 2 is not bought!"));
  EXPECT_EQ(SentCount("buydeclay_req"), 0);
  car->layerPacksSoft = 1;
  cars.TryBuyDecalsLayersForCar(1, false);
  ASSERT_EQ(SentCount("buydeclay_req"), 1);
}

TEST_F(CarsTest, PurchasesAreSentOnlyWhenTheWalletCoversThem) {
  cars.TryBuyCar(3, false);  // already owned: nothing at all
  cars.TryBuyCar(4, true);   // 350 hard, 30 held
  EXPECT_EQ(SentCount("buy_car_request"), 0);
  ASSERT_EQ(screens.prompts.size(), 1u);
  EXPECT_EQ(screens.prompts[0], (ProgressScreensStandIn::NotEnoughMoneyPrompt{0, 320}));
  cars.TryBuyCar(2, false);  // 15000 soft
  ASSERT_EQ(SentCount("buy_car_request"), 1);
  EXPECT_EQ(sent.back().params.TryGetInt("dictId").value_or(0), 2);
  EXPECT_EQ(sent.back().params.TryGetBool("buyForHard").value_or(true), false);

  cars.TryUpgradeCar(1);  // no cards: not available
  EXPECT_EQ(SentCount("upgrade_car_request"), 0);
  cards.SetCards({std::make_shared<Protocol::CardProxy>(1, 2)});
  user.SetMoneyState(Money(400, 30));
  cars.TryUpgradeCar(1);  // 500 soft
  EXPECT_EQ(SentCount("upgrade_car_request"), 0);
  EXPECT_EQ(screens.prompts.back(), (ProgressScreensStandIn::NotEnoughMoneyPrompt{100, 0}));
  user.SetMoneyState(Money(600, 30));
  cars.TryUpgradeCar(1);
  ASSERT_EQ(SentCount("upgrade_car_request"), 1);
  EXPECT_EQ(user.softMoney(), 600);  // the client never takes the money itself
}

TEST_F(CarsTest, RepliesAreAppliedInPlaceAndABuyReplyForAnOwnedCarStillBringsItsItems) {
  auto owned = cars.GetCarData(1);
  std::vector<std::string> events;
  cars.onCarAdded.Add(eng::HandlerKey::Of("a"), [&](auto c) { events.push_back("added " + std::to_string(c->dictId)); });
  cars.onCarLevelUp.Add(eng::HandlerKey::Of("l"), [&](auto c) { events.push_back("level " + std::to_string(c->level)); });
  cars.onCarDataUpdated.Add(eng::HandlerKey::Of("u"), [&](auto c) { events.push_back("data " + std::to_string(c->dictId)); });

  Protocol::BuyCarResultProxy bought(true, Car(2), {std::make_shared<Protocol::CustomizationProxy>(11, 2)}, Money(5000, 30));
  Answer("buy_car_response", bought);
  Protocol::BuyCarResultProxy again(false, Car(2), {std::make_shared<Protocol::CustomizationProxy>(12, 2)}, Money(4000, 30));
  Answer("buy_car_response", again);  // the success flag is not read
  EXPECT_EQ(events, (std::vector<std::string>{"added 2"}));
  EXPECT_EQ(analytics.carsUnlocked, (std::vector<int>{2}));
  EXPECT_TRUE(customization.IsOwned(11, 2));
  EXPECT_TRUE(customization.IsOwned(12, 2));
  EXPECT_EQ(user.softMoney(), 4000);
  Answer("buy_car_response", Protocol::BuyCarResultProxy(true, Car(0), {}, Money(1, 1)));  // no car: nothing
  EXPECT_EQ(user.softMoney(), 4000);

  cards.SetCards({std::make_shared<Protocol::CardProxy>(1, 2)});
  user.SetMoneyState(Money(600, 30));
  cars.TryUpgradeCar(1);
  events.clear();
  Protocol::UpgradeCarResultProxy upgraded(true, Car(1, 2), std::make_shared<Protocol::CardProxy>(1, 0), Money(100, 30));
  Answer("upgrade_car_response", upgraded);
  EXPECT_EQ(owned->level, 2);  // the record the caller holds
  EXPECT_EQ(cards.GetCardsCountById(1), 0);
  EXPECT_EQ(user.softMoney(), 100);
  EXPECT_EQ(events, (std::vector<std::string>{"level 2", "data 1"}));

  cars.TryBuySlotForCar(1);
  ASSERT_EQ(SentCount("buydecslot_req"), 1);
  auto slotCar = Car(1, 2);
  slotCar->slotsCount = 2;
  Answer("buydecslot_resp", Protocol::UpgradeCarResultProxy(false, slotCar, std::make_shared<Protocol::CardProxy>(), Money(0, 0)));
  EXPECT_EQ(owned->slotsCount, 0);
  EXPECT_TRUE(log.Contains("OnBuySlotForCarResponce fail"));
}

TEST_F(CarsTest, TwoDecalRequestsForOneCarShareOneReplyAndBadDataGivesEmptyDecals) {
  std::vector<std::string> calls;
  auto callback = [&](std::string name) {
    return [&calls, name](std::shared_ptr<DecalsData> d) {
      calls.push_back(name + ":" + std::to_string(d ? d->slotCount() : 99));
    };
  };
  cars.LoadDecalsDataForCar(5, 3, callback("first"));
  cars.LoadDecalsDataForCar(5, 3, callback("second"));
  cars.LoadDecalsDataForCar(6, 3, callback("other user"));
  EXPECT_EQ(SentCount("gdecal_req"), 3);

  DecalsData design;
  design.slots->resize(2);
  Answer("gdecal_resp", Protocol::FullDecalDataProxy(5, 3, 4, design.SerializeCompressed()));
  EXPECT_EQ(calls, (std::vector<std::string>{"first:2", "second:2"}));
  ASSERT_NE(decals.GetDecalsDataForCarLocal(5, 3), nullptr);
  EXPECT_EQ(decals.GetDecalsDataForCarLocal(5, 3)->decalVersion, 4);
  Answer("gdecal_resp", Protocol::FullDecalDataProxy(5, 3, 5, design.SerializeCompressed()));
  EXPECT_EQ(calls.size(), 2u);  // nothing queued any more; the cache still takes the new version
  EXPECT_EQ(decals.GetDecalsDataForCarLocal(5, 3)->decalVersion, 5);

  // Oversized, corrupt and absent data: an empty DecalsData and a log line each.
  const std::string big(DecalsData::kMaxTextBytes + 1, ' ');
  const std::vector<std::optional<eng::net::Bytes>> bad = {
      eng::Gzip::CompressText("{\"i\":0,\"s\":[]}" + big), eng::net::Bytes{1, 2, 3}, std::nullopt};
  for (std::size_t i = 0; i < bad.size(); ++i) {
    calls.clear();
    cars.LoadDecalsDataForCar(6, 3, callback("bad"));
    Answer("gdecal_resp", Protocol::FullDecalDataProxy(6, 3, 1, bad[i]));
    // The first answer for (6, 3) also reaches the callback queued before the others.
    const std::vector<std::string> expected = i == 0 ? std::vector<std::string>{"other user:0", "bad:0"}
                                                      : std::vector<std::string>{"bad:0"};
    EXPECT_EQ(calls, expected);
  }
  EXPECT_EQ(log.Count("empty decals used", eng::LogType::Error), 2);  // oversized and corrupt
  EXPECT_EQ(log.Count("is absent; empty decals used", eng::LogType::Warning), 1);
}

TEST_F(CarsTest, MembershipCarsComeAndGoAndTheChosenLevelIsStored) {
  int added = 0, removed = 0;
  cars.onCarAdded.Add(eng::HandlerKey::Of("a"), [&](auto) { ++added; });
  cars.onCarRemoved.Add(eng::HandlerKey::Of("r"), [&](auto) { ++removed; });
  // An owned car added and a car not owned removed: nothing.
  Answer("subscription_status_change_event",
         Protocol::SubscriptionStatusProxy(true, 60'000, Money(0, 0), Money(-1, -1), {Car(1)}, {Car(6)}));
  EXPECT_EQ(added + removed, 0);
  Answer("subscription_status_change_event",
         Protocol::SubscriptionStatusProxy(true, 60'000, Money(0, 0), Money(-1, -1), {Car(6)}, {Car(3)}));
  EXPECT_EQ(added, 1);
  EXPECT_EQ(removed, 1);
  EXPECT_TRUE(cars.IsCarBought(6));
  EXPECT_FALSE(cars.IsCarBought(3));

  // Dictionary loads repeat at every connect attempt: the handlers stay single.
  InitDictionary();
  InitDictionary();
  Answer("subscription_status_change_event",
         Protocol::SubscriptionStatusProxy(false, 0, Money(0, 0), Money(-1, -1), {}, {Car(6)}));
  EXPECT_EQ(removed, 2);
  Answer("buy_car_response", Protocol::BuyCarResultProxy(true, Car(4), {}, Money(1, 2)));
  EXPECT_EQ(analytics.carsUnlocked.size(), 1u);

  cars.SetSelectedLevelForCar(1, 3);
  cars.SetSelectedLevelForCar(1, 2);
  EXPECT_EQ(cars.carSelectedLevelsHolder().carSelectedLevels.size(), 1u);
  CarsController reloaded(CarsControllerServices{&protocol, &user, &customization, &decals, &screens, &analytics});
  reloaded.InitDictionaryInfo(db);
  EXPECT_EQ(reloaded.GetSavedSelectedLevelForCar(1), 2);
  EXPECT_EQ(reloaded.GetSavedSelectedLevelForCar(2), -1);
}

TEST_F(CarsTest, AMissionNeedsTheCarItsPredecessorAndItsLevel) {
  // Car 1's missions 11 (level 1), 12 (level 2), 13 (level 3); car 2 (not owned) has 21 and 22.
  auto car = cars.GetCarData(1);
  struct Case {
    int level, lastCompleted, mission;
    bool available;
  };
  const Case cases[] = {
      {1, 0, 11, true},  {1, 0, 12, false},  // 11 not completed yet
      {1, 11, 12, false},                     // completed, but level 2 needed
      {2, 11, 12, true},  {3, 11, 13, false}, {3, 12, 13, true}, {1, 0, 21, false},  // car 2 not owned
      {5, 13, 99, false},                                                          // no such mission
  };
  for (const auto& c : cases) {
    car->level = c.level;
    car->lastCompletedMissionId = c.lastCompleted;
    EXPECT_EQ(cars.IsMissionAvailable(c.mission), c.available) << c.mission << " at level " << c.level;
  }
  car->lastCompletedMissionId = 0;
  cars.CheckAndUpdateLastCompletedCarMission(1, 12);
  cars.CheckAndUpdateLastCompletedCarMission(1, 11);  // never goes back
  EXPECT_EQ(car->lastCompletedMissionId, 12);
}

TEST_F(CarsTest, ABareCarRecordBringsItsLookAsOwnedItems) {
  auto granted = Car(4);
  granted->bodyColorDictId = 31;
  granted->frontRimDictId = 41;
  granted->rearRimDictId = 41;
  granted->frontWheelColorId = -1;  // the vehicle's default look: no item
  granted->rearWheelColorId = 0;
  granted->smokeDictId = 51;
  cars.ProcessNewCarsFromServer(Protocol::ProxyList<Protocol::CarProxy>{granted, Car(1)});
  EXPECT_TRUE(cars.IsCarBought(4));
  EXPECT_EQ(analytics.carsUnlocked, (std::vector<int>{4}));  // car 1 was owned already
  ASSERT_EQ(customization.customizationItems.size(), 3u);
  EXPECT_TRUE(customization.IsOwned(31, 4));
  EXPECT_TRUE(customization.IsOwned(41, 4));
  EXPECT_TRUE(customization.IsOwned(51, 4));
  EXPECT_EQ(user.softMoney(), 20'000);  // a bare record carries no money state
}

TEST_F(CarsTest, ADecalSaveSendsTheRoundedDataAndTheCallerHearsOnlyAnAnswer) {
  DecalsData design;
  auto layer = std::make_shared<DecalData>();
  layer->decalRotation = 12.34567f;
  design.slots->emplace_back().decals->push_back(layer);
  std::vector<bool> answers;
  cars.SaveDecalsDataForPlayerCar(1, design, [&](auto answer) { answers.push_back(answer->success); });
  ASSERT_EQ(SentCount("sdecal_req"), 1);
  const auto* bytes = sent.back().params.TryGetBytes("data");
  ASSERT_TRUE(bytes && bytes->has_value());
  auto sentDesign = DecalsData::DeserializeCompressed(**bytes);
  ASSERT_TRUE(sentDesign);
  EXPECT_EQ(sentDesign->slots->at(0).decals->at(0)->decalRotation, 12.346f);
  Answer("sdecal_resp", Protocol::DecalUpdateResultProxy(true, 1, 8));
  EXPECT_EQ(cars.GetCarData(1)->decalsVersion, 8);
  Answer("sdecal_resp", Protocol::DecalUpdateResultProxy(false, 1, 9));  // no callback waits any more
  EXPECT_EQ(cars.GetCarData(1)->decalsVersion, 8);
  EXPECT_EQ(answers, (std::vector<bool>{true}));
}

TEST_F(CarsTest, LoginCarsMissingFromTheDictionaryAreDropped) {
  cars.SetCars({Car(1), Car(4242), Car(2)});
  ASSERT_EQ(cars.cars().size(), 2u);
  EXPECT_TRUE(log.Contains("SetCars. Cant find carId=4242 in dictionaries! Car ignored."));
}

}  // namespace
}  // namespace game::test
