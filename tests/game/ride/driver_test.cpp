// The driver figure: no figure without all seven slots, the figure seated on a real car with its
// hands on the wheel and feet on the pedals after the IK pass, the steering wheel's angle, and on a
// motorcycle the throttle hand, the stop foot reaching the ground and lifting again, and the
// "slowFast" limits forward and backward.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/physics/rigidbody.h"
#include "game/core/utils_common.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/vehicle_factory.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "game/ride/driver/driver_factory.h"
#include "game/ride/driver/driver_ik_controller.h"
#include "game/ride/driver/humanoid_animator.h"
#include "tests/game/core/core_test_support.h"
#include "tests/game/physics/vehicle/test_scene.h"

namespace game {
namespace {

using eng::Quaternion;
using eng::Vector3;

// These tests spawn a driver figure on a car or motorcycle and then read the poses of named
// transforms and the log. DriverTest supplies the data path, a scene with ground and the captured
// messages. Time advances in two ways: scene->Step runs the whole scene, while ik->Tick advances
// only the driver controller. The motorcycle test moves from the first to the second, so that the
// velocities it sets by hand are not changed by physics. Slots have to be on the vehicle before
// the figure is spawned.
float Distance(const eng::Transform* a, const eng::Transform* b) { return (a->position() - b->position()).magnitude(); }

class DriverTest : public test::CoreTest {
 protected:
  // The data path is set before any test creates a vehicle by model name. The log subscription
  // captures this, so it must end before the fixture goes away.
  void SetUp() override {
    CoreTest::SetUp();
    eng::Files::SetDataPath(std::string(KV_SOURCE_DIR) + "/assets");
    scene = std::make_unique<testing::Scene>();
    scene->AddGround();
    logId = eng::Log::Subscribe([this](const eng::LogEntry& e) { log.push_back(e.message); });
  }
  // Undoes SetUp in reverse order: unsubscribing first keeps messages logged while the scene is
  // destroyed out of the list, and the scene goes before the core state it was built on.
  void TearDown() override {
    eng::Log::Unsubscribe(logId);
    scene.reset();
    eng::Files::SetDataPath("");
    CoreTest::TearDown();
  }
  // Compares whole messages, not parts of them, so the expected text must match to the last
  // character.
  bool Logged(const std::string& text) const { return std::find(log.begin(), log.end(), text) != log.end(); }

  // Places the object in its parent's space and returns it, so that calls can be nested to build a
  // parent and its child in one line.
  static eng::GameObject* At(const char* name, eng::Transform* parent, Vector3 local) {
    eng::GameObject* go = eng::GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(local);
    return go;
  }

  /// A motorcycle's slots as a model provides them, with the stop spline of two knots from the
  /// peg (0.3 m up) out to the side, and the look targets.
  void AddMotoSlots(BaseVehicle* bike) {
    eng::Transform* t = bike->transform();
    At("DriverPositionSlot", t, {0, 0.3f, -0.2f});
    // The target is offset from the centre of the bars: 0.3 m to the left puts it at (-0.3, 0.6,
    // 0.4) on the bike, mirroring the right grip.
    At("LeftHandTarget", At("Bars", t, {0, 0.6f, 0.4f})->transform(), {-0.3f, 0, 0});
    // The target sits exactly at the grip's origin, so turning the grip for the throttle turns the
    // hand's target without moving it.
    At("RightHandTarget", At("RightGrip", t, {0.3f, 0.6f, 0.4f})->transform(), {0, 0, 0});
    // BodyTargets has no offset, so the coordinates of its direct children are also coordinates on
    // the bike.
    eng::Transform* root = At("BodyTargets", t, {0, 0, 0})->transform();
    At("LeftFootTarget", At("LeftPeg", root, {-0.2f, 0.3f, 0})->transform(), {0, 0, 0});
    At("RightFootTarget", At("RightPeg", root, {0.2f, 0.3f, 0})->transform(), {0, 0, 0});
    At("LeftKneeHintTarget", root, {-0.25f, 0.6f, 0.3f});
    At("RightKneeHintTarget", root, {0.25f, 0.6f, 0.3f});
    eng::Transform* spline = At("StopAnimationSpline", root, {0, 0, 0})->transform();
    const Vector3 knots[2] = {{-0.2f, 0.3f, 0}, {-0.5f, 0.1f, 0}};
    for (int i = 0; i < 2; ++i) {
      eng::Transform* k = At(("k" + std::to_string(i)).c_str(), spline, knots[i])->transform();
      // Each knot gets a handle 0.05 m to either side along x. "fwd" points to -x, the direction
      // in which the spline leaves the peg.
      At("back", k, {0.05f, 0, 0});
      At("fwd", k, {-0.05f, 0, 0});
    }
    // Only the rotation matters to the test here: it is the one the left peg must have once the
    // stop foot is down.
    At("StopAnimationLastFrame", root, {0, 0, 0})->transform()->SetLocalRotation(Quaternion::Euler(0, 0, -30));
    At("LookTargetForwardDirectionHolder", root, {0, 1.2f, 0});
    At("LookTargetBackDirectionHolder", root, {0, 1.2f, 0})->transform()->SetLocalRotation(Quaternion::Euler(0, 180, 0));
    At("LookTargetInitial", root, {0, 1.2f, 10});
  }

  std::unique_ptr<testing::Scene> scene;
  std::vector<std::string> log;
  int logId = 0;
};

TEST_F(DriverTest, NoFigureWithoutItsSlots) {
  auto test = std::make_unique<testing::TestCar>(testing::SimpleCarSettings(), Vector3{0, 0.6f, 0});
  EXPECT_EQ(DriverFactory::SpawnDriver(test->car), nullptr);
  EXPECT_TRUE(Logged("Cant find some driver position slots!"));
  // A car model with all its slots but the seat.
  BaseVehicle* car = VehicleFactory::CreateVehicle({5, 0.7f, 0}, Quaternion::identity, "drift_coupe");
  ASSERT_NE(car, nullptr);
  // The slot has to be gone by the next line, where SpawnDriver searches for it, so the
  // destruction can't wait for a later frame.
  eng::World::current().DestroyImmediate(UtilsCommon::FindChild(car->transform(), "DriverPositionSlot")->gameObject());
  EXPECT_EQ(DriverFactory::SpawnDriver(car), nullptr);
  // A refused spawn must leave nothing behind: neither the figure's object nor an IK controller
  // anywhere below the car.
  EXPECT_EQ(UtilsCommon::FindChild(car->transform(), "Driver_stout(Clone)"), nullptr);
  EXPECT_EQ(car->GetComponentsInChildren<DriverIKController>().size(), 0u);
}

TEST_F(DriverTest, TheFigureSitsOnTheSeatWithHandsOnTheWheelAndFeetOnThePedals) {
  BaseVehicle* car = VehicleFactory::CreateVehicle({0, 0.7f, 0}, Quaternion::Euler(0, 30, 0), "drift_coupe");
  ASSERT_NE(car, nullptr);
  GDVehicleFactoryHooks hooks;
  InstallDriverHook(hooks);
  // Spawns through the hook that InstallDriverHook filled in, so the wiring is tested along with
  // the factory.
  hooks.spawnDriver(*car);
  auto ik = car->GetComponentsInChildren<DriverIKController>();
  ASSERT_EQ(ik.size(), 1u);
  eng::Transform* seat = UtilsCommon::FindChild(car->transform(), "DriverPositionSlot");
  // The figure is a sibling of the seat slot, not its child; it only shares the slot's position.
  EXPECT_EQ(ik[0]->transform()->parent(), seat->parent());
  EXPECT_LT((ik[0]->transform()->position() - seat->position()).magnitude(), 1e-4f);
  EXPECT_TRUE(ik[0]->ikActive());
  EXPECT_FALSE(ik[0]->isVehicleMoto());
  EXPECT_FALSE(Logged("Cant find StopAnimationSpline!")) << "the car models carry the foot's stop spline";
  EXPECT_TRUE(Logged("Bones setted!")) << "the suit's shadow shares the suit's skeleton";

  // The limbs reach their slots only after an IK pass, so the scene must run before any bone is
  // measured.
  scene->Step(2);
  HumanoidAnimator* a = ik[0]->animator();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->currentState(), "idle");
  EXPECT_GT(a->ikPasses(), 0);
  eng::Transform* t = car->transform();
  struct Limb {
    const char* bone;
    const char* slot;
  };
  for (const Limb& l : {Limb{"LeftHand", "LeftHandTarget"}, Limb{"RightHand", "RightHandTarget"},
                        Limb{"LeftFoot", "LeftFootTarget"}, Limb{"RightFoot", "RightFootTarget"}}) {
    eng::Transform* bone = UtilsCommon::FindChild(ik[0]->transform(), l.bone);
    EXPECT_LT(Distance(bone, UtilsCommon::FindChild(t, l.slot)), 0.02f) << l.bone << " reaches " << l.slot;
  }
  // The knees bend up toward their hints, above the line from hip to pedal.
  eng::Transform* knee = UtilsCommon::FindChild(ik[0]->transform(), "LeftLowerLeg");
  eng::Transform* hip = UtilsCommon::FindChild(ik[0]->transform(), "LeftUpperLeg");
  eng::Transform* foot = UtilsCommon::FindChild(ik[0]->transform(), "LeftFoot");
  // Heights are compared in the car's space. With the hip at 0.5 and the foot at 0.3, for example,
  // the knee would have to be above 0.4 + 0.05 = 0.45.
  EXPECT_GT(t->InverseTransformPoint(knee->position()).y,
            0.5f * (t->InverseTransformPoint(hip->position()).y + t->InverseTransformPoint(foot->position()).y) + 0.05f);
}

TEST_F(DriverTest, TheSteeringWheelTurnsWithTheSteer) {
  BaseVehicle* car = VehicleFactory::CreateVehicle({0, 0.7f, 0}, Quaternion::identity, "drift_coupe");
  ASSERT_NE(car, nullptr);
  GDVehicleFactoryHooks hooks;
  InstallDriverHook(hooks);
  hooks.spawnDriver(*car);
  eng::Transform* wheel = UtilsCommon::FindChild(car->transform(), "SteeringWheel");
  auto* controller = wheel->gameObject()->GetComponent<DriverWheelController>();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->m_vehile.get(), car);
  // Taken before any steer is applied, because the model's wheel may have a rest rotation of its
  // own and the angle is measured from there.
  const Quaternion start = wheel->localRotation();
  InputDataHolder input;
  car->inputData = &input;
  car->SetIsUserInputEnabled(true);
  input.SetSteer(0.5f);
  scene->Step(3);
  // Stops here if the steer has not reached the car, since the angle below is only meaningful for
  // an input of 0.5.
  ASSERT_NEAR(car->lastInputSteer(), 0.5f, 1e-4f);
  // Multiplying by the inverse of the start on the left expresses the turn in the wheel's own
  // axes. An angle of 30 about -z is the same as -30 about its forward axis.
  const Quaternion turn = Quaternion::Inverse(start) * wheel->localRotation();
  float angle = 0;
  Vector3 axis;
  turn.ToAngleAxis(angle, axis);
  EXPECT_NEAR(angle, 30, 0.1f);
  EXPECT_NEAR(axis.z, -1, 1e-3f) << "a negative turn about the wheel's forward axis";
}

TEST_F(DriverTest, AMotorcyclesThrottleHandStopFootAndSlowFast) {
  BaseVehicle* bike = VehicleFactory::CreateVehicle({0, 0.8f, 0}, Quaternion::identity, "sport_bike");
  ASSERT_NE(bike, nullptr);
  // Must come before SpawnDriver, which returns null when position slots are missing.
  AddMotoSlots(bike);
  eng::GameObject* figure = DriverFactory::SpawnDriver(bike);
  ASSERT_NE(figure, nullptr);
  auto* ik = figure->GetComponent<DriverIKController>();
  ASSERT_TRUE(ik->isVehicleMoto());
  ASSERT_NE(ik->stopAnimationSpline(), nullptr);
  ASSERT_NE(ik->lookTargetCurrent(), nullptr);
  ik->Start();
  eng::Transform* grip = UtilsCommon::FindChild(bike->transform(), "RightGrip");
  const Quaternion start = grip->localRotation();

  // Throttle 0.5: half of the 30 degrees.
  InputDataHolder input;
  bike->inputData = &input;
  bike->SetIsUserInputEnabled(true);
  input.SetThrottle(0.5f);
  // One scene step carries the throttle into the bike; the Tick after it lets the controller turn
  // the grip by 0.5 * 30 = 15 degrees.
  scene->Step(1);
  ASSERT_NEAR(bike->lastInputThrottle(), 0.5f, 1e-4f);
  ik->Tick(0.02f);
  EXPECT_NEAR(Quaternion::Angle(start, grip->localRotation()), 15, 0.2f);

  // At rest the left foot goes down the spline onto the ground below its end, 0.1 m up, within
  // 1 / 1.5 s; moving again lifts it back along the same path.
  auto* rb = bike->rigidbody();  // the world is not stepped from here on: the velocity stays as set
  rb->SetVelocity(Vector3::zero);
  eng::Transform* peg = UtilsCommon::FindChild(bike->transform(), "LeftPeg");
  // 34 ticks of 0.02 s make 0.68 s, just over the 0.667 s the move takes; 33 ticks (0.66 s) would
  // stop short of the end.
  for (int i = 0; i < 34; ++i) ik->Tick(0.02f);
  EXPECT_FLOAT_EQ(ik->currentStopAnimationFrame(), 1);
  // This is a world height. The last knot is 0.1 m up on a bike created at 0.8 m, so the foot has
  // to go well below the spline's end to get here.
  EXPECT_NEAR(peg->position().y, 0.1f, 0.01f) << "the foot stands 0.1 m above the ground";
  EXPECT_NEAR(Quaternion::Angle(peg->localRotation(), Quaternion::Euler(0, 0, -30)), 0, 0.1f);
  rb->SetVelocity({0, 0, 2});
  for (int i = 0; i < 34; ++i) ik->Tick(0.02f);
  EXPECT_FLOAT_EQ(ik->currentStopAnimationFrame(), 0);
  EXPECT_LT((peg->localPosition() - Vector3(-0.2f, 0.3f, 0)).magnitude(), 1e-4f) << "back on the peg";

  // "slowFast": 0.8 at 100 m/s or more forward, -1 at 5 m/s or more backward.
  struct Case {
    Vector3 velocity;
    float expected;
  };
  // The rows fit speed over 100 forward and over 5 backward: 50 gives 0.5 and -2.5 gives -0.5,
  // while 150 stops at 0.8 and -8 at -1.
  for (const Case& c : {Case{{0, 0, 150}, 0.8f}, Case{{0, 0, 50}, 0.5f}, Case{{0, 0, -8}, -1}, Case{{0, 0, -2.5f}, -0.5f}}) {
    rb->SetVelocity(c.velocity);
    // Four seconds of ticks let the value settle, as each row starts from where the previous one
    // left it.
    for (int i = 0; i < 200; ++i) ik->Tick(0.02f);
    EXPECT_NEAR(ik->slowFast(), c.expected, 1e-3f) << c.velocity.z;
    EXPECT_NEAR(ik->animator()->GetFloat("slowFast"), c.expected, 1e-3f);
  }
  // Rolling backwards the driver looks back.
  EXPECT_LT(bike->transform()->InverseTransformPoint(ik->lookTargetCurrent()->position()).z, -5);
}

}  // namespace
}  // namespace game
