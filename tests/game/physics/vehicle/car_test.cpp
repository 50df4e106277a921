// The car assembled from its records: initialisation, suspension points, the input rules, gear
// engagement, brakes, the throttle-release detector, ride height and coming to rest.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/files.h"
#include "game/physics/axle.h"
#include "game/physics/steering_assistant.h"
#include "game/physics/wheel_suspension_physics.h"
#include "tests/game/physics/vehicle/test_scene.h"

namespace game {
namespace {

using testing::Scene;
using testing::SimpleCarSettings;
using testing::TestCar;

constexpr float kG = 9.81f;

/// The compression at which the springs of an axle carry its static share of the weight.
float StaticCompression(const VehicleSettings& v, bool front) {
  const BodySettings& b = *v.bodySettings;
  const float lf = b.carFrontAxleShiftMm * 0.001f, lr = b.carRearAxleShiftMm * 0.001f;
  const float zc = b.overrideCoM ? b.CoM.z : 0.0f;
  const float weight = b.mass * kG;
  const float axle = front ? weight * (zc + lr) / (lf + lr) : weight * (lf - zc) / (lf + lr);
  const SuspensionSettings& s = front ? *v.frontSuspensionSettings : *v.rearSuspensionSettings;
  return axle / 2 / s.spring - s.preload;
}

/// Height of the body origin at which the axle's wheels rest with that compression.
float RideHeight(const VehicleSettings& v, bool front) {
  const SuspensionSettings& s = front ? *v.frontSuspensionSettings : *v.rearSuspensionSettings;
  const WheelSettings& w = front ? *v.frontWheelsSettings : *v.rearWheelsSettings;
  return w.radius + s.range - StaticCompression(v, front) + v.bodySettings->carWheelsDownshiftMm * 0.001f;
}

TEST(Car, SettlesOnItsSpringsAtTheRideHeightItsRecordsImply) {
  struct Case {
    const char* name;
    std::shared_ptr<VehicleSettings> settings;
  };
  eng::Files::SetDataPath("");
  std::vector<Case> cases = {{"test car", SimpleCarSettings()},
                             {"drift_coupe", BaseSettings::LoadSettings<VehicleSettings>("drift_coupe")},
                             {"grip_sedan", BaseSettings::LoadSettings<VehicleSettings>("grip_sedan")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.settings);
    Scene scene;
    scene.AddGround();
    const float expected = (RideHeight(*c.settings, true) + RideHeight(*c.settings, false)) / 2;
    TestCar car(c.settings, {0, expected + 0.05f, 0});
    ASSERT_TRUE(car.initialized);
    scene.Step(200);  // dropped from 5 cm above: settled after 4 s
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      WheelSuspensionPhysics* wheel = car.wheels[k]->physics();
      ASSERT_FALSE(wheel->isInAir());
      EXPECT_NEAR(wheel->compression(), StaticCompression(*c.settings, k < 2), 2e-3f);
    }
    EXPECT_NEAR(car.body->transform()->position().y, expected, 3e-3f);
    EXPECT_LT(std::fabs(car.rigidbody->velocity().y), 1e-3f);
    // Standing on its tyres it stays where it landed: at walking pace the simple tyre's slip
    // denominators (0.001 m/s) leave a small chatter in the plane, nothing more.
    const eng::Vector3 landed = car.body->transform()->position();
    scene.Step(200);
    EXPECT_LT((car.body->transform()->position() - landed).magnitude(), 0.1f);
    EXPECT_NEAR(car.body->transform()->position().y, expected, 3e-3f);
    EXPECT_LT(car.rigidbody->velocity().magnitude(), 0.1f);
  }
}

TEST(Car, RollsToAStopOnTheFlat) {
  Scene scene;
  scene.AddGround();
  auto v = SimpleCarSettings();
  TestCar car(v, {0, RideHeight(*v, true), 0});
  ASSERT_TRUE(car.initialized);
  scene.Step(100);
  car.rigidbody->SetVelocity({0, 0, 8});
  scene.Step(50);  // coasting: no drive and no brakes, the car keeps rolling straight
  EXPECT_GT(car.car->speedometerSpeed(), 7 * 3.6f);
  EXPECT_NEAR(car.car->driftAngleDeg(), 0.0f, 0.5f);
  EXPECT_NEAR(car.wheels[0]->rpm(), car.car->speedometerSpeed() / 3.6f / 0.3f * 9.5492964f, 5.0f);

  // The brake pedal slows it down; below switchToNeutralSpeed the gearbox goes to neutral.
  car.input.SetThrottle(-0.6f);
  int steps = 0;
  while (car.car->speedometerSpeed() >= v->transmissionSettings->switchToNeutralSpeed && steps < 500) {
    scene.Step();
    ++steps;
    EXPECT_TRUE(car.car->isBraking());
  }
  EXPECT_LT(steps, 500);
  scene.Step();  // the step that sees the low speed selects neutral
  EXPECT_TRUE(car.transmission->isOnManualNeutral());

  // Off the pedal, on the handbrake: it comes to rest and stays there.
  car.input.SetThrottle(0);
  car.input.SetRearHandbrake(true);
  scene.Step(150);
  EXPECT_LT(car.rigidbody->velocity().magnitude(), 0.05f);
  EXPECT_EQ(car.wheels[2]->physics()->angularVelocity(), 0.0f);
  EXPECT_EQ(car.wheels[3]->physics()->angularVelocity(), 0.0f);
  const eng::Vector3 stopped = car.body->transform()->position();
  scene.Step(100);
  EXPECT_LT((car.body->transform()->position() - stopped).magnitude(), 0.02f);
}

TEST(Car, OnASlopeItRestsOnAllFourWheelsAndItsHandbrakeHoldsIt) {
  Scene scene;
  const eng::Quaternion tilt = eng::Quaternion::Euler(-8, 0, 0);  // the ground rises ahead
  scene.AddGround("surface_asphalt", {0, 0, 0}, tilt);
  auto v = SimpleCarSettings();
  const eng::Vector3 normal = tilt * eng::Vector3::up;
  TestCar car(v, normal * RideHeight(*v, true), tilt);
  ASSERT_TRUE(car.initialized);
  car.input.SetRearHandbrake(true);
  scene.Step(50);
  const eng::Vector3 parked = car.body->transform()->position();
  scene.Step(150);
  for (Wheel* w : car.wheels) {
    ASSERT_FALSE(w->isInAir());
    EXPECT_NEAR(eng::Vector3::Dot(w->contactPoint()->up(), normal), 1.0f, 1e-4f);
  }
  EXPECT_EQ(car.wheels[2]->physics()->angularVelocity(), 0.0f);
  // The arcade drift layer stops the body at the end of every step; gravity along the slope still
  // moves it within each step (g sin 8° × dt² a step, under 3 cm a second).
  EXPECT_LT((car.body->transform()->position() - parked).magnitude(), 0.1f);
  // Let go, and gravity rolls it back down the slope on its free wheels.
  car.input.SetRearHandbrake(false);
  scene.Step(100);
  EXPECT_LT(car.car->speedometerSpeed(), -1.0f);
  EXPECT_LT(car.wheels[2]->rpm(), 0.0f);
}

TEST(Car, InputRules) {
  Scene scene;
  scene.AddGround();
  TestCar car(SimpleCarSettings(), {0, 1, 0});
  ASSERT_TRUE(car.initialized);
  InputDataHolder& in = car.input;
  Car& c = *car.car;

  // A disabled input keeps the last inputs read.
  in.SetThrottle(1);
  in.SetSteer(0.5f);
  scene.Step();
  c.SetIsUserInputEnabled(false);
  in.SetThrottle(0);
  in.SetSteer(-1);
  scene.Step(3);
  EXPECT_EQ(c.lastInputThrottle(), 1.0f);
  EXPECT_EQ(c.lastInputSteer(), 0.5f);
  c.SetIsUserInputEnabled(true);

  // forcedSteer lasts one step; a permanent override wins without consuming it.
  in.SetSteer(0.1f);
  in.forcedSteer = 0.7f;
  in.forcedPermanentSteer = -0.3f;
  scene.Step();
  EXPECT_EQ(c.lastInputSteer(), -0.3f);
  EXPECT_TRUE(in.forcedSteer.has_value());
  in.forcedPermanentSteer.reset();
  scene.Step();
  EXPECT_EQ(c.lastInputSteer(), 0.7f);
  EXPECT_FALSE(in.forcedSteer.has_value());
  scene.Step();
  EXPECT_EQ(c.lastInputSteer(), 0.1f);

  // The steering assistant turns the front suspension points by the plain angle, which it
  // reaches at its rate limit (90 degrees per second).
  scene.Step(60);
  EXPECT_FLOAT_EQ(c.steeringAssistant()->steerAngle(), 0.1f * 45);
}

TEST(Car, ReverseNegatesThePedalAndAForcedThrottleButNotTheVerticalAxis) {
  Scene scene;
  scene.AddGround();
  TestCar car(SimpleCarSettings(), {0, 0.7f, 0});
  ASSERT_TRUE(car.initialized);
  Car& c = *car.car;
  scene.Step(50);
  // From manual neutral a pedal below −0.001 engages reverse.
  car.input.SetThrottle(-1);
  scene.Step();
  EXPECT_EQ(c.lastInputThrottle(), -1.0f);
  ASSERT_TRUE(c.isOnReverse());
  struct Case {
    const char* what;
    bool useRecord;
    float pedal;
    std::optional<float> forced;
    float axis;
    float expected;
  } cases[] = {
      {"pedal back drives backwards", true, -1, std::nullopt, 0, 1},
      {"forced throttle is negated too", true, -1, -0.5f, 0, 0.5f},
      {"the Vertical axis is taken as it is", false, 0, std::nullopt, -1, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_TRUE(c.isOnReverse());
    car.input.SetThrottle(k.pedal);
    car.input.forcedPermanentThrottle = k.forced;
    c.inputData = k.useRecord ? &car.input : nullptr;
    scene.world.input().SetAxis("Vertical", k.axis);
    scene.Step();
    EXPECT_EQ(c.lastInputThrottle(), k.expected);
  }
}

TEST(Car, GearEngagementFromManualNeutral) {
  Scene scene;
  scene.AddGround();
  auto v = SimpleCarSettings();
  TestCar car(v, {0, RideHeight(*v, true), 0});
  ASSERT_TRUE(car.initialized);
  Transmission& t = *car.transmission;
  scene.Step(50);
  EXPECT_TRUE(t.isOnManualNeutral());  // a pedal of 0 while standing keeps neutral

  car.input.SetThrottle(0.5f);
  scene.Step();
  EXPECT_FALSE(t.isOnManualNeutral());
  EXPECT_FALSE(t.isOnReverse());

  car.input.SetThrottle(-0.5f);  // braking while standing: below switchToNeutralSpeed
  scene.Step();
  EXPECT_TRUE(t.isOnManualNeutral());
  scene.Step();  // a brake pedal from neutral is a reverse start
  EXPECT_TRUE(t.isOnReverse());
  car.input.SetThrottle(0.5f);  // in reverse this brakes, and standing still that means neutral
  scene.Step();
  EXPECT_TRUE(t.isOnManualNeutral());

  // Rolling forward at 1 km/h or more engages first gear without any pedal.
  car.input.SetThrottle(0);
  car.rigidbody->SetVelocity({0, 0, 1});
  scene.Step();
  EXPECT_FALSE(t.isOnManualNeutral());
  EXPECT_FALSE(t.isOnReverse());
}

TEST(Car, BrakesSplitBetweenTheAxlesAndTheHandbrakeLocksItsAxle) {
  Scene scene;
  TestCar car(SimpleCarSettings(), {0, 5, 0});
  ASSERT_TRUE(car.initialized);
  car.rigidbody->SetIsKinematic(true);  // held in the air: no ground torque on the wheels
  for (Wheel* w : car.wheels) w->SetForcedRpm(300);
  scene.Step();
  for (Wheel* w : car.wheels) w->SetForcedRpm(std::nullopt);
  const float spin = 300 * 0.10471976f;
  car.input.SetThrottle(-0.1f);
  scene.Step();
  EXPECT_TRUE(car.car->isBraking());
  const float front = spin - car.wheels[0]->physics()->angularVelocity();
  const float rear = spin - car.wheels[2]->physics()->angularVelocity();
  EXPECT_NEAR(front / rear, 0.6f / 0.4f, 1e-3f);  // frontBrakeAmount 0.6
  const float k = scene.dt() / car.wheels[0]->physics()->momentOfInertia;
  EXPECT_NEAR(front, 0.1f * 10000 * 0.6f * k, 1e-3f);

  car.input.SetThrottle(-0.0005f);  // below the brake threshold
  car.input.SetRearHandbrake(true);
  scene.Step();
  EXPECT_FALSE(car.car->isBraking());
  EXPECT_EQ(car.wheels[2]->physics()->angularVelocity(), 0.0f);
  EXPECT_EQ(car.wheels[3]->physics()->angularVelocity(), 0.0f);
  EXPECT_GT(car.wheels[0]->physics()->angularVelocity(), 0.0f);
  EXPECT_EQ(car.input.rearHandbrakeChangeTime(), eng::Time::time() - scene.dt());
}

TEST(Car, AThrottleReleaseAsksForOneExhaustSeriesASecondAfterThePeak) {
  struct Case {
    float peak;
    int expected;
  } cases[] = {{1.0f, 1}, {0.3f, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.peak);
    Scene scene;
    scene.AddGround();
    auto v = SimpleCarSettings();
    TestCar car(v, {0, RideHeight(*v, true), 0});
    ASSERT_TRUE(car.initialized);
    car.input.SetThrottle(k.peak);
    scene.Step(100);  // held for 2 s
    car.input.SetThrottle(0);
    scene.Step(45);
    EXPECT_EQ(car.car->exhaustSeriesStartRequests(), 0);
    scene.Step(10);
    EXPECT_EQ(car.car->exhaustSeriesStartRequests(), k.expected);
    scene.Step(150);
    EXPECT_EQ(car.car->exhaustSeriesStartRequests(), k.expected);
  }
}

TEST(Car, SuspensionPointsCarryTheAxleGeometryToeAndCamber) {
  Scene scene;
  auto v = SimpleCarSettings();
  BodySettings& b = *v->bodySettings;
  b.carFrontAxleToeIn = 1;
  b.carFrontAxleCamber = 2;
  b.carRearAxleToeIn = 0.5f;
  b.carRearAxleCamber = -1;
  TestCar car(v, {10, 3, -4}, eng::Quaternion::Euler(0, 30, 0));
  ASSERT_TRUE(car.initialized);
  Car& c = *car.car;
  eng::Transform* body = car.body->transform();
  struct Point {
    eng::Transform* t;
    eng::Vector3 local;
  } points[] = {{c.frontLeftSuspTransform(), {-0.75f, -0.2f, 1.3f}},
                {c.frontRightSuspTransform(), {0.75f, -0.2f, 1.3f}},
                {c.rearLeftSuspTransform(), {-0.75f, -0.2f, -1.3f}},
                {c.rearRightSuspTransform(), {0.75f, -0.2f, -1.3f}}};
  for (const Point& p : points) EXPECT_NEAR((body->InverseTransformPoint(p.t->position()) - p.local).magnitude(), 0, 1e-5f);
  EXPECT_EQ(c.frontLeftSuspTransform()->gameObject()->name(), "FrontLeftSuspTransform");
  c.SetSteering(10);
  const eng::Quaternion r = body->rotation();
  EXPECT_TRUE(c.frontLeftSuspTransform()->rotation() == r * eng::Quaternion::Euler(0, 9, 2));
  EXPECT_TRUE(c.frontRightSuspTransform()->rotation() == r * eng::Quaternion::Euler(0, 11, -2));
  EXPECT_TRUE(c.rearLeftSuspTransform()->rotation() == r * eng::Quaternion::Euler(0, 0.5f, -1));
  EXPECT_TRUE(c.rearRightSuspTransform()->rotation() == r * eng::Quaternion::Euler(0, -0.5f, 1));
  // Each wheel object hangs at its wheel centre.
  EXPECT_EQ(car.wheels[0]->transform()->parent(), c.frontLeftWSP()->wheelTransform());
}

TEST(Car, RecordsTheStepCannotRunAreRefusedAtInitialisation) {
  struct Case {
    const char* what;
    std::function<void(VehicleSettings&)> spoil;
    const char* error;
  } cases[] = {
      {"zero wheel mass", [](VehicleSettings& v) { v.rearWheelsSettings->mass = 0; },
       "Could not initialize Car: wheel mass 0 and radius 0.3 must both be positive"},
      {"one zero stiffness axis", [](VehicleSettings& v) { v.frontWheelsSettings->inplaneTireStiffness.y = 0; },
       "Could not initialize Car: inplaneTireStiffness (50000, 0) is zero on one axis only"},
      {"an unknown tyre model",
       [](VehicleSettings& v) { v.frontWheelsSettings->frictionModel = FrictionModel(99); },
       "Could not initialize Car: unknown frictionModel 99"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Scene scene;
    scene.AddGround();
    auto v = SimpleCarSettings();
    k.spoil(*v);
    eng::LogCapture log;
    TestCar car(v, {0, 1, 0});
    EXPECT_FALSE(car.initialized);
    EXPECT_EQ(log.Count(k.error, eng::LogType::Error), 1);
    scene.Step(5);  // nothing steps, nothing breaks
    EXPECT_FALSE(car.car->hasInit());
  }
}

TEST(Wheel, AWheelWithoutMassOrRadiusRemovesItself) {
  Scene scene;
  auto record = std::make_shared<WheelSettings>();
  record->mass = 0;
  eng::GameObject* go = eng::GameObject::Create("Wheel");
  go->AddComponent<Wheel>()->SetSettings(record);
  eng::LogCapture log;
  scene.Step();
  EXPECT_EQ(log.Count("Wrong wheel's mass: 0 or radius 0.3", eng::LogType::Error), 1);
  EXPECT_EQ(go->GetComponent<Wheel>(), nullptr);
}

TEST(Car, OutputsAndPerformance) {
  Scene scene;
  auto v = SimpleCarSettings();
  TestCar car(v, {0, 5, 0});
  ASSERT_TRUE(car.initialized);
  car.rigidbody->SetIsKinematic(false);
  car.rigidbody->SetVelocity({0, 0, -5});
  EXPECT_FLOAT_EQ(car.car->speedometerSpeed(), -18.0f);
  EXPECT_FLOAT_EQ(car.car->driftAngleDeg(), 180.0f);
  EXPECT_FLOAT_EQ(car.car->localVelocity().z, -5.0f);

  TransmissionSettings gearbox;
  gearbox.gears = {GearSettings(3.5f, 40), GearSettings(2.1f, 80), GearSettings(1.4f, 120), GearSettings(1.0f, 160),
                   GearSettings(0.8f, 500)};
  EngineSettings engine;
  engine.rpmTorquePoints = {RpmTorquePoint(1000, 200), RpmTorquePoint(5000, 300)};
  engine.maxRpm = 6000;
  BodySettings body;
  body.drag = 0.4f;
  auto out = BaseVehicle::CalculatePerformaceOutput(&body, &engine, &gearbox, &*v->rearWheelsSettings);
  EXPECT_FLOAT_EQ(out.maxTorqueOnWheel, 300 * 0.5f * 2 * 1.0f);  // the ratio nearest to 1
  EXPECT_FLOAT_EQ(out.maxHorsepower, 300 * (5000 * 0.10471976f) / 735.5f);
  EXPECT_GT(out.maxSpeed, 20.0f);

  gearbox.gears.clear();
  eng::LogCapture log;
  out = BaseVehicle::CalculatePerformaceOutput(&body, &engine, &gearbox, &*v->rearWheelsSettings);
  EXPECT_EQ(log.Count("Could not calculate PerformanceOutput: ", eng::LogType::Error), 1);
  EXPECT_EQ(out.maxTorqueOnWheel, 0.0f);
  EXPECT_EQ(out.maxHorsepower, 0.0f);
  EXPECT_EQ(out.maxSpeed, 0.0f);
}

}  // namespace
}  // namespace game
