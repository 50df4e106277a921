// The garage's showroom car on the shipped garage scene: the director's selected car built by the
// game's car factory like a ride's (sound, customisation from the owned record), standing on the
// stand with both handbrakes, stiff springs, frozen yaw and roll and its sound muted; a respawn
// replacing it; a selected car the dictionary lacks; the calming of the settled car.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/physics/physics.h"
#include "game/content/db.h"
#include "game/content/track/content_bundles.h"
#include "game/core/dependency_injector.h"
#include "game/core/extensions_common.h"
#include "game/customisation/customization_controller.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/settings/suspension_settings.h"
#include "game/physics/wheel.h"
#include "game/progress/cars_controller.h"
#include "game/progress/gd_manager.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "game/ride/car_sound.h"
#include "game/ride/input_manager.h"
#include "game/ride/ride_neighbours.h"
#include "game/garage/showroom/showroom_car.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/settings/settings_proxy.h"
#include "game/physics/settings/vehicle_settings.h"
#include "tests/game/core/core_test_support.h"
#include "tests/game/progress/progress_test_support.h"

namespace game {
namespace {

using P = ProtocolPayloads;

class ShowroomCarTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    eng::Files::SetDataPath(std::string(KV_SOURCE_DIR) + "/assets");
    world = std::make_unique<eng::World>();
    eng::PhysicsWorld::Of(*world);
    GlobalOverallSettings();
    db = DI::DependencyInjector::Resolve<DB>();
    ASSERT_TRUE(db->FinishLoadDictionaries(test::SampleDictionaryText()));
    gd = GDManager::Spawn();
    ASSERT_TRUE(ContentBundles::LoadBuiltIn());
    ContentBundles::RegisterScenes(*world);
    RideNeighbours::SetCarCustomizer(&GameCarCustomizer::instance());  // as the game's start-up does
  }
  void TearDown() override {
    world.reset();
    eng::Files::SetDataPath("");
    CoreTest::TearDown();
  }

  /// Loads the garage with its showroom, as the game does, and lets the car settle.
  MainVehicleScript* ShowGarage() {
    EXPECT_TRUE(world->LoadScene("Garage"));
    AddShowroomToGarageScene();
    for (int i = 0; i < 30; ++i) world->StepFrame(1.0f / 50, 1.0f / 50);
    return gd->garageCarInstance<MainVehicleScript>();
  }
  eng::Transform* Stand() const {
    for (eng::Transform* t : world->FindObjectsOfType<eng::Transform>())
      if (t->gameObject()->name() == "CarStand") return t;
    return nullptr;
  }

  std::unique_ptr<eng::World> world;
  DB* db = nullptr;
  GDManager* gd = nullptr;
};

TEST_F(ShowroomCarTest, TheSelectedOwnedCarIsTheGameFactorysCarOnTheStand) {
  CarsController* cars = gd->carsController();
  ASSERT_NE(cars, nullptr);
  cars->InitDictionaryInfo(*db);
  auto record = test::Car(3, 4);
  record->playerId = 555;
  record->frontAxelCamber = -2500;
  record->rearSuspensionRange = 180;
  cars->SetCars({record});
  gd->SetLastSelectedCarId(3);
  EXPECT_EQ(ExtensionsCommon::carsController(), cars) << "the director's, reached by the game's shortcuts";

  MainVehicleScript* script = ShowGarage();
  ASSERT_NE(script, nullptr) << "the director knows the garage car";
  BaseVehicle* car = script->baseVehicle();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(script->vehicleMeta().id, 3);
  EXPECT_EQ(car->transform()->parent(), Stand());
  EXPECT_EQ(car->gameObject()->layer(), eng::Layers::NameToLayer("Vehicle"));

  // Customised from the player's record: the level bonus (three steps of 3 %), camber and travel.
  CustomizationController* controller = script->customizationController();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->carProxy(), record);
  EXPECT_EQ(controller->userId(), 555);
  EXPECT_NEAR(script->GetTotalDriftPointsCoef(), script->vehicleMeta().driftPointsCoef + 0.09f, 1e-5f);
  EXPECT_FLOAT_EQ(car->frontWheels()[0]->visualCamber, 2.5f);
  EXPECT_FLOAT_EQ(car->rearSuspensionSettings()->range, 0.18f);

  // Its engine sound is there but muted; it holds both handbrakes on its own input record.
  ASSERT_NE(script->carSound(), nullptr);
  EXPECT_TRUE(script->carSound()->muted);
  ASSERT_NE(car->inputData, nullptr);
  EXPECT_TRUE(car->inputData->forcedPermanentFrontHandbreak);
  EXPECT_TRUE(car->inputData->forcedPermanentRearHandbreak);
  // It stands on the stand and stays there.
  const eng::Vector3 offset = car->transform()->position() - Stand()->position();
  EXPECT_LT(std::abs(offset.x) + std::abs(offset.z), 0.05f);
  EXPECT_LT(car->rigidbody()->velocity().magnitude(), 0.5f);
}

TEST_F(ShowroomCarTest, ASelectedCarTheDictionaryLacksLeavesTheStandEmpty) {
  gd->SetLastSelectedCarId(777);
  eng::LogCapture log;
  EXPECT_EQ(ShowGarage(), nullptr);
  EXPECT_TRUE(log.Contains("BikeSpawner: no dictionary vehicle 777"));
  EXPECT_EQ(world->FindObjectOfType<BaseVehicle>(), nullptr);
}

TEST_F(ShowroomCarTest, TheShowroomCarStandsStiffMayOnlyPitchAndIsReplacedByARespawn) {
  MainVehicleScript* first = ShowGarage();
  ASSERT_NE(first, nullptr);
  BaseVehicle* car = first->baseVehicle();
  EXPECT_FALSE(car->isFrozen());
  EXPECT_EQ(int(car->rigidbody()->constraints()), 96);
  auto* proxy = car->gameObject()->GetComponent<SettingsProxy>();
  ASSERT_NE(proxy, nullptr);
  EXPECT_FLOAT_EQ(proxy->settings.vehicleSettings->frontSuspensionSettings->spring, 20000.0f);
  EXPECT_FLOAT_EQ(proxy->settings.vehicleSettings->rearSuspensionSettings->damperRelaxation, 7000.0f);
  EXPECT_FLOAT_EQ(car->frontSuspensionSettings()->spring, 20000.0f) << "the car's own record";
  EXPECT_NE(first->gameObject()->GetComponent<GarageCarAntishaker>(), nullptr);

  // A screen asks for another car: the old one goes at the end of the frame, the new one is the director's.
  BikeSpawner* spawner = world->FindObjectOfType<BikeSpawner>();
  ASSERT_NE(spawner, nullptr);
  spawner->RespawnVehicle(*db->GetVehicleById(2));
  world->StepFrame(1.0f / 50, 1.0f / 50);
  MainVehicleScript* second = gd->garageCarInstance<MainVehicleScript>();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->vehicleMeta().id, 2);
  EXPECT_EQ(world->FindObjectsOfType<BaseVehicle>().size(), 1u);

  // The stand moves sideways: the car's x and z follow it, its height is its own.
  eng::Transform* stand = Stand();
  const float height = second->baseVehicle()->transform()->position().y;
  stand->SetPosition(stand->position() + eng::Vector3(1.5f, 0, -0.5f));
  world->StepFrame(1.0f / 50, 1.0f / 50);
  const eng::Vector3 p = second->baseVehicle()->transform()->position();
  EXPECT_NEAR(p.x, stand->position().x, 1e-4f);
  EXPECT_NEAR(p.z, stand->position().z, 1e-4f);
  EXPECT_NEAR(p.y, height, 0.1f);
}

TEST_F(ShowroomCarTest, TheAntishakerEasesTheDragsOnlyAfterTwoRealSeconds) {
  eng::GameObject* go = world->CreateGameObject("Body");
  auto* body = go->AddComponent<eng::Rigidbody>();
  body->SetDrag(0);
  body->SetAngularDrag(0);
  go->AddComponent<GarageCarAntishaker>();
  world->StepFrame(0.5f, 0.5f);  // starts
  for (int i = 0; i < 3; ++i) world->StepFrame(0.5f, 0.5f);
  EXPECT_FLOAT_EQ(body->drag(), 0.0f) << "1.5 s in";
  world->StepFrame(0.5f, 0.5f);
  world->StepFrame(0.5f, 0.5f);
  EXPECT_GT(body->drag(), 0.0f);
  EXPECT_LT(body->drag(), 10.0f);
  EXPECT_NEAR(body->angularDrag() / body->drag(), 3.0f, 1e-4f) << "the same fraction of both differences";
}

TEST_F(ShowroomCarTest, ARideAfterTheGarageDrivesItsCarWithThePlayersInput) {
  // The showroom car looks for the ride's input manager while there is none.
  ASSERT_NE(ShowGarage(), nullptr);
  auto* input = eng::GameObject::Create("InputManager")->AddComponent<InputManager>();
  const VehicleMeta meta = *db->GetVehicleById(1);
  BaseVehicle* car = RideNeighbours::gameVehicleFactory().CreateVehicle(meta, {0, 3, 30}, eng::Quaternion::identity,
                                                                        true, nullptr);
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->inputData, input->inputData());
}

}  // namespace
}  // namespace game
