// Against the local game server (in process, loopback), the decal editor's requests as the editor
// sends them: an unowned decal bought with "buy_cusarr_request", the design saved with
// "sdecal_req" and read back after a new login (with the decal owned); a decal slot
// ("buydecslot_req") and a layer pack ("buydeclay_req") bought, both kept after a new login.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/progress/cars_controller.h"
#include "game/progress/customization_manager.h"
#include "game/progress/decals_manager.h"
#include "game/progress/progress_stand_ins.h"
#include "game/progress/user_data_controller.h"
#include "tests/game/progress/local_server_test_support.h"

namespace game::test {
namespace {

class LocalServerDecalEditorTest : public LocalServerAccountTest {
 public:
  LocalServerDecalEditorTest() : LocalServerAccountTest("kv-decal-editor-e2e-") {
    StartServer([](kvserver::Account& a) {
      a.state.moneyState->soft = 10'000;
      a.state.moneyState->hard = 100;
    });
    Protocol& protocol = manager->protocol();
    cars = std::make_unique<CarsController>(
        CarsControllerServices{&protocol, &user, &customization, &decals, &screens, &analytics});
    customization.SetServices({&protocol, &user, cars.get(), &screens, &db});
    decals.SetCarsController(cars.get());
  }
  ~LocalServerDecalEditorTest() override {
    decals.SetCarsController(nullptr);
    customization.SetServices({});
    cars.reset();
  }

  void Login() {
    outcomes.clear();
    neighbours.initialStates.clear();
    manager->ConnectAndLogin(true);
    ASSERT_TRUE(PumpUntil([&] { return !outcomes.empty(); }));
    ASSERT_EQ(outcomes, std::vector<std::string>{"success"});
    ASSERT_EQ(neighbours.initialStates.size(), 1u);
    const auto state = neighbours.initialStates[0];
    cars->InitDictionaryInfo(db);
    user.SetupData(manager->protocol(), state);
    cars->SetCars(state->cars);
    customization.SetCustomizationItems(state->customizations);
    decals.OnLogin(user.innerServerUserId);
  }
  void Relogin() {
    manager->Disconnect();
    Settle();
    Login();
  }

  eng::ManualUtcClock localClock{1'800'000'000'000};
  UserDataController user{&localClock};
  ProgressScreensStandIn screens{user};
  RecordingProgressAnalytics analytics;
  CustomizationManager customization;
  DecalsManager decals;
  std::unique_ptr<CarsController> cars;
};

TEST_F(LocalServerDecalEditorTest, ADesignWithAnUnownedDecalIsBoughtSavedAndShownAfterANewLogin) {
  Login();
  ASSERT_FALSE(cars->cars().empty());
  const int carId = cars->cars().front()->dictId;
  ASSERT_FALSE(customization.HasCustomizationItem(carId, 402));

  // The purchase step: decal 402 (1 000 soft) offered and kept.
  std::shared_ptr<Protocol::BuyCustomizationArrayResultProxy> bought;
  bool failed = false;
  customization.BuyItems(carId, {402}, [&](auto r) { bought = r; }, [&] { failed = true; });
  ASSERT_TRUE(PumpUntil([&] { return bought != nullptr || failed; }));
  ASSERT_FALSE(failed);
  ASSERT_EQ(bought->customization.size(), 1u);
  EXPECT_EQ(bought->customization[0]->dictId, 402);
  EXPECT_TRUE(customization.HasCustomizationItem(carId, 402));
  EXPECT_EQ(user.softMoney(), 9'000);

  // The sending step, then what the cars controller and the decals manager keep.
  DecalsData design;
  design.slots->resize(1);
  for (float x : {-3.0f, 3.0f}) {
    auto layer = std::make_shared<DecalData>();
    layer->customizationItemId = 402;
    layer->decalPosition = {x, 1};
    design.slots->at(0).decals->push_back(layer);
  }
  std::shared_ptr<Protocol::DecalUpdateResultProxy> saved;
  cars->SaveDecalsDataForPlayerCar(carId, design, [&](auto a) { saved = a; });
  ASSERT_TRUE(PumpUntil([&] { return saved != nullptr; }));
  ASSERT_TRUE(saved->success);
  const int version = saved->decalVersion;
  EXPECT_EQ(cars->GetCarData(carId)->decalsVersion, version);

  // A new login: the decal is owned, the car names the version, the server hands the design out.
  Relogin();
  EXPECT_TRUE(customization.HasCustomizationItem(carId, 402));
  EXPECT_EQ(user.softMoney(), 9'000);
  EXPECT_EQ(cars->GetCarData(carId)->decalsVersion, version);
  std::shared_ptr<DecalsData> back;
  decals.GetDecalsData(user.innerServerUserId, carId, version, [&](std::shared_ptr<DecalsData> d) { back = d; });
  ASSERT_TRUE(PumpUntil([&] { return back != nullptr; }));
  ASSERT_EQ(back->slotCount(), 1u);
  ASSERT_EQ(back->slots->at(0).layers().size(), 2u);
  EXPECT_EQ(back->slots->at(0).layers()[1]->customizationItemId, 402);
  EXPECT_EQ(back->slots->at(0).layers()[1]->decalPosition.x, 3.0f);
}

TEST_F(LocalServerDecalEditorTest, ASlotAndALayerPackAreBoughtAndKept) {
  Login();
  const int carId = cars->cars().front()->dictId;
  const auto before = *cars->GetCarData(carId);
  const int slotPrice = cars->GetCostForNextSlot(carId);
  const int packPrice = cars->GetCostForNextPackSafe(carId, false);
  ASSERT_GT(slotPrice, 0);

  cars->TryBuySlotForCar(carId);
  ASSERT_TRUE(PumpUntil([&] { return cars->GetCarData(carId)->slotsCount == before.slotsCount + 1; }));
  EXPECT_EQ(user.hardMoney(), 100 - slotPrice);
  cars->TryBuyDecalsLayersForCar(carId, false);
  ASSERT_TRUE(PumpUntil([&] { return cars->GetCarData(carId)->layerPacksSoft == before.layerPacksSoft + 1; }));
  EXPECT_EQ(cars->GetCarData(carId)->layersCount, before.layersCount + 5);
  EXPECT_EQ(user.softMoney(), 10'000 - packPrice);

  Relogin();
  const auto after = cars->GetCarData(carId);
  EXPECT_EQ(after->slotsCount, before.slotsCount + 1);
  EXPECT_EQ(after->layerPacksSoft, before.layerPacksSoft + 1);
  EXPECT_EQ(after->layersCount, before.layersCount + 5);
  EXPECT_EQ(user.hardMoney(), 100 - slotPrice);
  EXPECT_EQ(user.softMoney(), 10'000 - packPrice);
}

}  // namespace
}  // namespace game::test
