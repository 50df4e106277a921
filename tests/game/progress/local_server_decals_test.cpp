// Against the local game server (in process, loopback): a design saved with the cars controller comes
// back from LoadDecalsDataForCar with the server's version, also after a new login, and a corrupt
// blob is refused by the server and leaves the stored design as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/data/gzip.h"
#include "game/progress/cars_controller.h"
#include "game/progress/customization_manager.h"
#include "game/progress/decals_manager.h"
#include "game/progress/progress_stand_ins.h"
#include "game/progress/user_data_controller.h"
#include "tests/game/progress/local_server_test_support.h"

namespace game::test {
namespace {

class LocalServerDecalsTest : public LocalServerAccountTest {
 public:
  LocalServerDecalsTest() : LocalServerAccountTest("kv-decals-e2e-") {
    // No account set-up is passed: the tests use the cars the server gives by itself and start
    // without a stored design.
    StartServer(nullptr);
    cars = std::make_unique<CarsController>(
        CarsControllerServices{&manager->protocol(), &user, &customization, &decals, &screens, &analytics});
  }
  ~LocalServerDecalsTest() override { cars.reset(); }

  void Login() {
    outcomes.clear();
    neighbours.initialStates.clear();
    manager->ConnectAndLogin(true);
    ASSERT_TRUE(PumpUntil([&] { return !outcomes.empty(); }));
    ASSERT_EQ(outcomes, std::vector<std::string>{"success"});
    ASSERT_EQ(neighbours.initialStates.size(), 1u);
    cars->InitDictionaryInfo(db);
    user.SetupData(manager->protocol(), neighbours.initialStates[0]);
    cars->SetCars(neighbours.initialStates[0]->cars);
  }
  std::shared_ptr<DecalsData> Load(int carId) {
    std::shared_ptr<DecalsData> got;
    cars->LoadDecalsDataForCar(user.innerServerUserId, carId, [&](std::shared_ptr<DecalsData> d) { got = d; });
    EXPECT_TRUE(PumpUntil([&] { return got != nullptr; }));
    return got;
  }
  /// Three layers of free decals in the second slot (the server stores only decals the car may
  /// wear): tints, a mirrored and a reflected one.
  static DecalsData Design() {
    DecalsData d;
    d.lastSelectedSlot = 1;
    d.slots->resize(2);
    const struct {
      int item;
      float x, y, rotation;
      bool mirrored, reflected;
      eng::Color32 tint;
    } layers[] = {{401, -5.125f, -5, 12.5f, false, false, {255, 80, 0, 255}},
                  {407, 4, -4.4444f, 0, true, false, {40, 160, 255, 255}},
                  {410, 0, 6, -30, false, true, {255, 255, 0, 200}}};
    for (const auto& l : layers) {
      auto layer = std::make_shared<DecalData>();
      layer->customizationItemId = l.item;
      layer->decalPosition = {l.x, l.y};
      layer->decalRotation = l.rotation;
      layer->mirrored = l.mirrored;
      layer->reflected = l.reflected;
      layer->decalColor32 = l.tint;
      (*d.slots)[1].decals->push_back(layer);
    }
    return d;
  }

  // The order of these members matters: user takes the clock's address and screens takes user, so
  // each must be built after the one it uses. The controller comes last because it points to
  // several of them.
  eng::ManualUtcClock localClock{1'800'000'000'000};
  UserDataController user{&localClock};
  ProgressScreensStandIn screens{user};
  RecordingProgressAnalytics analytics;
  CustomizationManager customization;
  DecalsManager decals;
  std::unique_ptr<CarsController> cars;
};

TEST_F(LocalServerDecalsTest, ASavedDesignComesBackAlsoAfterANewLogin) {
  Login();
  // Guards front() below, which must not be called on an empty list.
  ASSERT_FALSE(cars->cars().empty());
  const int carId = cars->cars().front()->dictId;
  // A car without a design loads as an empty one with no slots, not as null.
  EXPECT_EQ(Load(carId)->slotCount(), 0u);  // nothing stored yet

  DecalsData design = Design();
  std::shared_ptr<Protocol::DecalUpdateResultProxy> answer;
  cars->SaveDecalsDataForPlayerCar(carId, design, [&](auto a) { answer = a; });
  ASSERT_TRUE(PumpUntil([&] { return answer != nullptr; }));
  EXPECT_TRUE(answer->success);
  // The first save gets version 1 from the server, and the car's own data takes it over.
  EXPECT_EQ(answer->decalVersion, 1);
  EXPECT_EQ(cars->GetCarData(carId)->decalsVersion, 1);
  const std::string sent = design.SerializeWithoutRounding();  // rounded in place by the save
  // Shows the rounding to three decimals: -4.4444 was set and -4.444 is stored. Comparing against
  // the unrounded design would fail.
  EXPECT_NE(sent.find("\"y\":-4.444}"), std::string::npos);

  auto back = Load(carId);
  EXPECT_EQ(back->SerializeWithoutRounding(), sent);
  // The load also leaves the design in the decals manager, under user and car, with the server's
  // version.
  const auto* cached = decals.GetDecalsDataForCarLocal(user.innerServerUserId, carId);
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->decalVersion, 1);

  manager->Disconnect();
  Settle();
  Login();
  // The cars were set anew from the login state, so this version comes from the account.
  EXPECT_EQ(cars->GetCarData(carId)->decalsVersion, 1);
  EXPECT_EQ(Load(carId)->SerializeWithoutRounding(), sent);
}

TEST_F(LocalServerDecalsTest, ACorruptBlobIsRefusedAndTheStoredDesignStays) {
  Login();
  const int carId = cars->cars().front()->dictId;
  DecalsData design = Design();
  std::shared_ptr<Protocol::DecalUpdateResultProxy> answer;
  cars->SaveDecalsDataForPlayerCar(carId, design, [&](auto a) { answer = a; });
  ASSERT_TRUE(PumpUntil([&] { return answer != nullptr; }));
  // The refusals below need a stored design at version 1 to leave alone.
  ASSERT_TRUE(answer->success);

  // Bytes that are gzip of no decal JSON, then bytes that are not gzip at all.
  for (const eng::net::Bytes& blob : {eng::Gzip::CompressText("{\"s\":[{\"d\":[{\"c\":{\"x\":\"NaN\",\"y\":1}}]}]}"),
                                      eng::net::Bytes{0x1f, 0x8b, 0x08, 0, 1, 2, 3}}) {
    // Declared inside the loop, so each blob waits for its own answer.
    std::shared_ptr<Protocol::DecalUpdateResultProxy> refused;
    // Sent straight through the protocol, because the controller's save takes a design and builds
    // the blob itself.
    manager->protocol().setDecalDataRequest().Request(
        std::make_shared<Protocol::DecalDataProxy>(carId, blob),
        {eng::HandlerKey::Of("refused"), [&](std::shared_ptr<Protocol::DecalUpdateResultProxy> a) { refused = a; }});
    ASSERT_TRUE(PumpUntil([&] { return refused != nullptr; }));
    // A refusal is still an answer: success is false and the version is that of the design already
    // stored, so it stays at 1 both times.
    EXPECT_FALSE(refused->success);
    EXPECT_EQ(refused->decalVersion, 1);
  }
  EXPECT_EQ(cars->GetCarData(carId)->decalsVersion, 1);
  // The save rounded design in place, so its text can be compared directly with what the server
  // returns.
  EXPECT_EQ(Load(carId)->SerializeWithoutRounding(), design.SerializeWithoutRounding());
}

}  // namespace
}  // namespace game::test
