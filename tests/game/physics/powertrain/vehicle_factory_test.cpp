// The vehicle factory: a complete car from the name of its record, independent records per build,
// the creation event, and the error texts of every way a build can fail, each leaving nothing
// behind in the scene.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/physics/car.h"
#include "game/physics/engine.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/settings/settings_proxy.h"
#include "game/physics/settings/vehicle_settings.h"
#include "game/physics/transmission.h"
#include "game/physics/vehicle_factory.h"
#include "game/physics/vehicle_templates.h"
#include "game/physics/wheel.h"
#include "powertrain_rig.h"

namespace game {
namespace {

using powertrain_testing::RecordFolder;
using powertrain_testing::Scene;

// Collects each vehicle announced while the object is alive. The event is static and outlives a
// test, and the handler captures this object, so the destructor must unregister it or a later
// build would write into a dead vector. The instances share one key, so a second one alive at the
// same time would replace the first one's handler.
struct CreatedCounter {
  std::vector<BaseVehicle*> created;
  CreatedCounter() {
    VehicleFactory::onVehicleCreated.Remove(eng::HandlerKey::Of("factory-test"));
    VehicleFactory::onVehicleCreated.Add(eng::HandlerKey::Of("factory-test"),
                                         [this](BaseVehicle* v) { created.push_back(v); });
  }
  ~CreatedCounter() { VehicleFactory::onVehicleCreated.Remove(eng::HandlerKey::Of("factory-test")); }
};

TEST(VehicleFactory, BuildsACompleteCarFromTheNameOfItsRecord) {
  Scene scene;
  CreatedCounter counter;
  // The pose is away from the origin, so a body left at a default position fails the distance
  // check below.
  const eng::Vector3 at(5, 0.7f, -3);
  const eng::Quaternion facing = eng::Quaternion::Euler(0, 90, 0);
  BaseVehicle* vehicle = VehicleFactory::CreateVehicle(at, facing, "drift_coupe");
  ASSERT_NE(vehicle, nullptr);
  auto* car = dynamic_cast<Car*>(vehicle);
  ASSERT_NE(car, nullptr);
  // One event, carrying the very pointer that was returned. No step has run yet, so the event must
  // have been raised inside CreateVehicle.
  ASSERT_EQ(counter.created, std::vector<BaseVehicle*>{vehicle});

  // The body from its template, at the pose asked for.
  EXPECT_EQ(car->gameObject()->name(), "drift_coupe");
  EXPECT_EQ(car->gameObject()->layer(), eng::Layers::NameToLayer("Vehicle"));
  EXPECT_LT((car->transform()->position() - at).magnitude(), 1e-5f);
  EXPECT_TRUE(car->hasInit());
  EXPECT_TRUE(car->transmission()->isOnManualNeutral());
  EXPECT_FLOAT_EQ(car->rigidbody()->mass(), 1180);

  // One record shared by the parts of this car, reachable through the proxy.
  auto* proxy = car->GetComponent<SettingsProxy>();
  ASSERT_NE(proxy, nullptr);
  const std::shared_ptr<VehicleSettings>& record = proxy->settings.vehicleSettings;
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(proxy->settings.overallSettings, GlobalOverallSettings());
  // These comparisons take the address of the value inside each optional, so they test identity: a
  // part holding an equal copy would fail. Tuning changed through the proxy's record therefore
  // reaches the running part.
  EXPECT_EQ(car->settings(), &*record->bodySettings);
  EXPECT_EQ(car->engine()->settings(), &*record->engineSettings);
  EXPECT_EQ(car->transmission()->settings(), &*record->transmissionSettings);
  EXPECT_EQ(car->frontSuspensionSettings(), &*record->frontSuspensionSettings);
  EXPECT_EQ(car->engine()->gameObject(), car->gameObject());

  // Four wheels from their template, right wheels marked, each under its physics.
  const auto& wheels = car->allWheels();
  // Wheels come in pairs, front then rear, with the right one at the odd index: k = 1 is front
  // right, k = 2 is rear left. The settings check in the loop splits the same order at k < 2.
  const bool right[] = {false, true, false, true};
  for (int k = 0; k < 4; ++k) {
    ASSERT_NE(wheels[k], nullptr) << k;
    EXPECT_EQ(wheels[k]->isRightWheel, right[k]) << k;
    EXPECT_EQ(wheels[k]->settings(), k < 2 ? &*record->frontWheelsSettings : &*record->rearWheelsSettings);
    EXPECT_EQ(wheels[k]->gameObject()->name(), "rim_17");
    ASSERT_NE(wheels[k]->physics(), nullptr);
    EXPECT_EQ(wheels[k]->transform()->parent(), wheels[k]->physics()->wheelTransform());
    EXPECT_TRUE(wheels[k]->wheelVisual.get());
  }
  // Exactly the four wheels of the car, so no spare copy was left in the world by the build.
  EXPECT_EQ(scene.world.FindObjectsOfType<Wheel>().size(), 4u);

  // The engine starts with the first step, at idle.
  EXPECT_FALSE(car->engine()->hasInit());
  scene.Step();
  EXPECT_TRUE(car->engine()->hasInit());
  EXPECT_NEAR(car->engineRpm(), 950, 30);
}

TEST(VehicleFactory, EveryBuildHasRecordsOfItsOwn) {
  Scene scene;
  BaseVehicle* a = VehicleFactory::CreateVehicle({0, 0.7f, 0}, eng::Quaternion::identity, "drift_coupe");
  BaseVehicle* b = VehicleFactory::CreateVehicle({10, 0.7f, 0}, eng::Quaternion::identity, "drift_coupe");
  ASSERT_TRUE(a && b);
  ASSERT_NE(a->settings(), b->settings());
  // Changing one car must not reach the other, although both come from the same name. After these
  // lines the first car has 5000 and 98, while the second must still show the loaded 8200 and 88.
  a->engine()->settings()->maxRpm = 5000;
  a->settings()->cheatPhysicsSettings.maxCheatDA += 10;
  EXPECT_FLOAT_EQ(b->engine()->settings()->maxRpm, 8200);
  EXPECT_FLOAT_EQ(b->settings()->cheatPhysicsSettings.maxCheatDA, 88);
}

TEST(VehicleFactory, AFailingCreationHandlerDoesNotStopTheBuild) {
  Scene scene;
  eng::LogCapture log;
  VehicleFactory::onVehicleCreated.Add(eng::HandlerKey::Of("throws"),
                                       [](BaseVehicle*) { throw std::runtime_error("handler broke"); });
  BaseVehicle* vehicle = VehicleFactory::CreateVehicle({0, 0.7f, 0}, eng::Quaternion::identity, "grip_sedan");
  // Removed before the assertions, because a failing ASSERT returns from the test and would leave
  // the throwing handler on the static event for the tests that follow.
  VehicleFactory::onVehicleCreated.Remove(eng::HandlerKey::Of("throws"));
  ASSERT_NE(vehicle, nullptr);
  // The exception is caught inside the build and logged once as an exception, and the caller still
  // gets its car.
  EXPECT_EQ(log.Count("handler broke", eng::LogType::Exception), 1);
  EXPECT_EQ(vehicle->frontWheels()[0]->gameObject()->name(), "rim_18");
}

TEST(VehicleFactory, FailedBuildsLogTheirReasonAndLeaveNothingBehind) {
  struct Case {
    const char* name;
    std::string from, to;  // one edit of a copy of drift_coupe; none for a record that is missing
    std::string error;
  };
  // The cases cover the stages a build can fail at: the record, the vehicle type, the body
  // template and its script, then the wheel template and its script. The wheel cases keep a good
  // body template, so a body already created by then has to be removed as well.
  const Case cases[] = {
      {"nope", "", "", "Could not load VehicleSettings from Settings/Vehicle/nope"},
      {"type2", "\"type\": 1", "\"type\": 2", "Unsupported vehicle type: 2"},
      {"moto", "\"type\": 1", "\"type\": 0",
       "Template for Motorcycle from path Vehicles/drift_coupe does not contain required script Motorcycle"},
      {"nobody", "Vehicles/drift_coupe", "Vehicles/nothing", "Could not load template for Car from path Vehicles/nothing"},
      {"nocar", "Vehicles/drift_coupe", "Test/NoCar",
       "Template for Car from path Test/NoCar does not contain required script Car"},
      {"badwheel", "Vehicles/Wheels/rim_17", "Vehicles/Wheels/rim_99",
       "Could not load template for Wheel from path Vehicles/Wheels/rim_99"},
      {"emptywheel", "\"prefabPath\": \"Vehicles/Wheels/rim_17\",", "\"prefabPath\": \"\",",
       "Could not load template for Wheel from path "},
      {"nowheel", "Vehicles/Wheels/rim_17", "Test/NoWheel",
       "Template for Wheel from path Test/NoWheel does not contain required script Wheel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    RecordFolder folder;
    // A case without an edit writes no record at all, so the load by name is what fails.
    if (!c.from.empty()) {
      ASSERT_TRUE(folder.CopyShipped("drift_coupe", c.name, {{c.from, c.to}}));
    }
    // Both templates can be created but lack the required script. This one carries a Rigidbody, so
    // an instance that is not cleaned up is found by the last check of the loop, even though it
    // has no Car.
    scene.world.RegisterTemplate("Test/NoCar", [] {
      eng::GameObject* go = eng::GameObject::Create("NoCar");
      go->AddComponent<eng::Rigidbody>();
      return go;
    });
    scene.world.RegisterTemplate("Test/NoWheel", [] { return eng::GameObject::Create("NoWheel"); });
    CreatedCounter counter;
    eng::LogCapture log;
    BaseVehicle* vehicle = VehicleFactory::CreateVehicle({0, 0.7f, 0}, eng::Quaternion::identity, c.name);
    EXPECT_EQ(vehicle, nullptr);
    EXPECT_EQ(log.Count(c.error, eng::LogType::Error), 1) << "expected error: " << c.error;
    // A failed build must stay silent: a listener never sees a vehicle that the caller does not
    // get.
    EXPECT_TRUE(counter.created.empty());
    EXPECT_TRUE(scene.world.FindObjectsOfType<Car>(true).empty());
    EXPECT_TRUE(scene.world.FindObjectsOfType<Wheel>(true).empty());
    EXPECT_TRUE(scene.world.FindObjectsOfType<eng::Rigidbody>(true).empty());
  }
}

TEST(VehicleFactory, SpawnRefusesAMissingRecordOrSlot) {
  Scene scene;
  eng::LogCapture log;
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((VehicleFactory::Spawn<Wheel, WheelSettings>(nullptr, eng::Vector3::zero, eng::Quaternion::identity)),
            nullptr);
  // Counted before the next call, because this text is also the beginning of the message for the
  // missing slot.
  EXPECT_EQ(log.Count("Could not spawn Wheel from null settings", eng::LogType::Error), 1);
  auto record = std::make_shared<WheelSettings>();
  // The record is usable here, so the null slot is the only reason left to refuse.
  record->prefabPath = "Vehicles/Wheels/rim_17";
  EXPECT_EQ((VehicleFactory::Spawn<Wheel, WheelSettings>(record, nullptr)), nullptr);
  EXPECT_EQ(log.Count("Could not spawn Wheel from null settings or slot", eng::LogType::Error), 1);

  // With a slot: at its pose, under it, holding the record.
  VehicleTemplates::RegisterBuiltIn(scene.world);
  eng::GameObject* slot = eng::GameObject::Create("Slot");
  slot->transform()->SetPositionAndRotation({1, 2, 3}, eng::Quaternion::Euler(0, 30, 0));
  Wheel* wheel = VehicleFactory::Spawn<Wheel, WheelSettings>(record, slot->transform());
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(wheel->transform()->parent(), slot->transform());
  // The slot stands at (1, 2, 3). A wheel left at the world origin and then parented with its
  // world pose kept would be about 3.74 away in local space, so this shows that it was placed at
  // the slot.
  EXPECT_LT(wheel->transform()->localPosition().magnitude(), 1e-5f);
  EXPECT_EQ(wheel->settings(), record.get());
}

}  // namespace
}  // namespace game
