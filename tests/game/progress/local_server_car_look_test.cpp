// Against the local game server: a car bought for soft and one for hard, a car upgraded, the soft
// car painted, given rims and a lower suspension through the customisation manager, and all of it
// read back from the account after a new login; several items bought in one purchase, all or none.
#include <gtest/gtest.h>

#include <memory>

#include "game/progress/cards_controller.h"
#include "game/progress/cars_controller.h"
#include "game/progress/customization_manager.h"
#include "game/progress/decals_manager.h"
#include "game/progress/progress_stand_ins.h"
#include "game/progress/user_data_controller.h"
#include "tests/game/progress/local_server_test_support.h"

namespace game::test {
namespace {

class LocalServerCarLookTest : public LocalServerAccountTest {
 public:
  LocalServerCarLookTest() : LocalServerAccountTest("kv-car-look-e2e-") {
    StartServer([](kvserver::Account& a) {
      a.state.moneyState->soft = 30'000;
      a.state.moneyState->hard = 500;
      a.state.cards.push_back(std::make_shared<Protocol::CardProxy>(1, 2));
    });
    Protocol& protocol = manager->protocol();
    cards = std::make_unique<CardsController>(protocol, user, analytics);
    cars = std::make_unique<CarsController>(
        CarsControllerServices{&protocol, &user, &customization, &decals, &screens, &analytics});
    cars->SetCardsController(cards.get());
    cards->SetCarsController(cars.get());
    customization.SetServices({&protocol, &user, cars.get(), &screens, &db});
  }
  ~LocalServerCarLookTest() override {
    customization.SetServices({});
    cars.reset();
    cards.reset();
  }

  void Login() {
    outcomes.clear();
    neighbours.initialStates.clear();
    manager->ConnectAndLogin(true);
    ASSERT_TRUE(PumpUntil([&] { return !outcomes.empty(); }));
    ASSERT_EQ(outcomes, std::vector<std::string>{"success"});
    ASSERT_EQ(neighbours.initialStates.size(), 1u);
    const auto state = neighbours.initialStates[0];
    cards->InitDictionaryInfo(db);
    cars->InitDictionaryInfo(db);
    user.SetupData(manager->protocol(), state);
    cards->SetCards(state->cards);
    cars->SetCars(state->cars);
    customization.SetCustomizationItems(state->customizations);
  }

  eng::ManualUtcClock localClock{1'800'000'000'000};
  UserDataController user{&localClock};
  ProgressScreensStandIn screens{user};
  RecordingProgressAnalytics analytics;
  CustomizationManager customization;
  DecalsManager decals;
  std::unique_ptr<CardsController> cards;
  std::unique_ptr<CarsController> cars;
};

TEST_F(LocalServerCarLookTest, BoughtUpgradedAndCustomisedCarsAreThereAfterANewLogin) {
  Login();
  cars->TryBuyCar(2, false);  // 15 000 soft
  ASSERT_TRUE(PumpUntil([&] { return cars->IsCarBought(2); }));
  cars->TryBuyCar(4, true);  // 350 hard
  ASSERT_TRUE(PumpUntil([&] { return cars->IsCarBought(4); }));
  EXPECT_EQ(user.softMoney(), 15'000);
  EXPECT_EQ(user.hardMoney(), 150);
  cars->TryUpgradeCar(1);  // 2 cards, 500 soft
  ASSERT_TRUE(PumpUntil([&] { return cars->GetCarData(1)->level == 2; }));

  // Harbour Blue (2 500 soft) and Mesh 5 rims (3 000 soft) bought for car 2, then saved as the look.
  customization.BuyItem(2, 104, false);
  ASSERT_TRUE(PumpUntil([&] { return customization.HasCustomizationItem(2, 104); }));
  customization.SaveCustomizationOnServer(2, 104, -1, -1, -1, -1);
  ASSERT_TRUE(PumpUntil([&] { return cars->GetCarData(2)->bodyColorDictId == 104; }));
  customization.BuyItem(2, 2, false);
  ASSERT_TRUE(PumpUntil([&] { return customization.HasCustomizationItem(2, 2); }));
  customization.SaveCustomizationOnServer(2, -1, 2, 2, -1, -1);
  ASSERT_TRUE(PumpUntil([&] { return cars->GetCarData(2)->rearRimDictId == 2; }));
  // Lower than the 0.3 m the slider allows at most, with a little camber.
  customization.SaveSuspensionOnServer(2, 120, 130, 1500, 2500);
  ASSERT_TRUE(PumpUntil([&] { return cars->GetCarData(2)->frontSuspensionRange == 120; }));
  EXPECT_EQ(user.softMoney(), 9'000);

  manager->Disconnect();
  Settle();
  Login();
  auto two = cars->GetCarData(2);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->bodyColorDictId, 104);
  EXPECT_EQ(two->frontRimDictId, 2);
  EXPECT_EQ(two->rearRimDictId, 2);
  EXPECT_EQ(two->smokeDictId, db.GetVehicleById(2)->customizationData->smokeColorId) << "the smoke kept";
  EXPECT_EQ(two->frontSuspensionRange, 120);
  EXPECT_EQ(two->rearSuspensionRange, 130);
  EXPECT_EQ(two->frontAxelCamber, 1500);
  EXPECT_EQ(two->rearAxelCamber, 2500);
  EXPECT_TRUE(cars->IsCarBought(4));
  EXPECT_EQ(cars->GetCarData(1)->level, 2);
  EXPECT_TRUE(customization.HasCustomizationItem(2, 104));
  EXPECT_EQ(user.softMoney(), 9'000);
  EXPECT_EQ(user.hardMoney(), 150);
}


TEST_F(LocalServerCarLookTest, SeveralItemsBoughtInOnePurchaseAreOwnedAfterANewLogin) {
  Login();
  // Car 1: Crimson (2 500 soft), Gold (25 hard, priced in both: paid hard), Mesh 5 rims (3 000 soft).
  std::shared_ptr<Protocol::BuyCustomizationArrayResultProxy> result;
  bool failed = false;
  customization.BuyItems(1, {103, 108, 2}, [&](auto r) { result = r; }, [&] { failed = true; });
  ASSERT_TRUE(PumpUntil([&] { return result != nullptr || failed; }));
  ASSERT_FALSE(failed);
  EXPECT_EQ(result->customization.size(), 3u);
  EXPECT_EQ(user.softMoney(), 24'500);
  EXPECT_EQ(user.hardMoney(), 475);
  // One of them again: the whole purchase is refused, nothing taken.
  result = nullptr;
  customization.BuyItems(1, {3, 2}, [&](auto r) { result = r; }, [&] { failed = true; });
  ASSERT_TRUE(PumpUntil([&] { return failed; }));
  EXPECT_EQ(user.softMoney(), 24'500);

  manager->Disconnect();
  Settle();
  Login();
  for (int item : {103, 108, 2}) EXPECT_TRUE(customization.HasCustomizationItem(1, item)) << item;
  EXPECT_FALSE(customization.HasCustomizationItem(1, 3));
  EXPECT_EQ(user.softMoney(), 24'500);
  EXPECT_EQ(user.hardMoney(), 475);
}

}  // namespace
}  // namespace game::test
