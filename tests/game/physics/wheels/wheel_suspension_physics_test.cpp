// One wheel on a test body: ground probe and compression limits, the airborne state, spin
// integration and brakes, the damper, the carcass, surfaces, temperature and skidmarks, the
// drift-layer gating of the wheel's forces, and a slope.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/physics/settings/suspension_settings.h"
#include "game/physics/settings/wheel_settings.h"
#include "game/physics/utils.h"
#include "game/physics/wheel_suspension_physics.h"
#include "tests/game/physics/vehicle/test_scene.h"

namespace game {
namespace {

using testing::FixedStepHook;
using testing::Scene;

/// A body (no car on it unless asked) with one wheel under its origin, driven by a hook.
struct OneWheel {
  SuspensionSettings suspension;
  WheelSettings wheel;
  eng::GameObject* body = nullptr;
  eng::Rigidbody* rigidbody = nullptr;
  Car* car = nullptr;
  eng::Transform* mount = nullptr;
  std::unique_ptr<WheelSuspensionPhysics> physics;
  // Arguments of the next UpdateState.
  float motorTorque = 0;
  std::optional<float> inducedRpm;
  bool locked = false;
  float brake = 0;

  explicit OneWheel(float height, bool kinematic, bool withCar = false, float mass = 1000, bool gravity = false) {
    suspension.range = 0.2f;
    suspension.preload = 0.02f;
    suspension.spring = 40000;
    wheel.radius = 0.3f;
    wheel.mass = 15;
    wheel.simpleSettings.raceFrictionForward = FrictionCurve(FrictionPoint(0.15f, 3000), FrictionPoint(0.8f, 2500));
    wheel.simpleSettings.raceFrictionSideways = FrictionCurve(FrictionPoint(0.2f, 3000), FrictionPoint(0.9f, 2400));
    wheel.simpleSettings.driftFrictionForward = wheel.simpleSettings.raceFrictionForward;
    wheel.simpleSettings.driftFrictionSideways = wheel.simpleSettings.raceFrictionSideways;
    body = eng::GameObject::Create("Body");
    body->SetLayer(eng::Layers::NameToLayer("Vehicle"));
    body->transform()->SetPosition({0, height, 0});
    rigidbody = body->AddComponent<eng::Rigidbody>();
    rigidbody->SetMass(mass);
    rigidbody->SetUseGravity(gravity);
    rigidbody->SetIsKinematic(kinematic);
    rigidbody->SetAngularDrag(0);
    rigidbody->SetInertiaTensor({1e9f, 1e9f, 1e9f});
    if (withCar) car = body->AddComponent<Car>();
    mount = Utils::CreateTransform("Mount", body->transform());
    auto* hook = body->AddComponent<FixedStepHook>();
    hook->onFixedUpdate = [this] { physics->UpdateState(motorTorque, inducedRpm, locked, brake, 0); };
  }
  void Build() { physics = std::make_unique<WheelSuspensionPhysics>(rigidbody, &suspension, &wheel, mount, mount); }
  void MoveTo(float height) { rigidbody->SetPosition({0, height, 0}); }
};

TEST(WheelSuspension, CompressionFollowsTheGroundWithinItsLimitsAndTheAirKeepsIt) {
  Scene scene;
  scene.AddGround();
  OneWheel w(0.35f, true);
  w.Build();
  EXPECT_EQ(w.physics->compression(), 0.2f);  // starts fully compressed
  struct Case {
    float height;
    bool grounded;
    float compression;
  } cases[] = {
      {0.35f, true, 0.15f},      // in the travel
      {0.6f, false, 0.15f},      // in the air: the last compression stays
      {0.2f, true, 0.2f},        // ground nearer than the radius: fully compressed
      {0.4999f, true, 0.0001f},  // almost range + radius away: nearly extended
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    w.MoveTo(c.height);
    scene.Step();
    EXPECT_EQ(w.physics->isInAir(), !c.grounded);
    EXPECT_NEAR(w.physics->compression(), c.compression, 2e-5f);
    const eng::Vector3 contact = w.physics->contactPoint()->position();
    const eng::Vector3 centre = w.physics->wheelTransform()->position();
    if (c.grounded) {
      // The wheel centre sits at the end of the compressed travel; the contact frame is on the
      // ground with its up axis along the ground normal.
      EXPECT_NEAR(centre.y, c.height - (0.2f - c.compression), 2e-5f);
      EXPECT_NEAR(eng::Vector3::Dot(w.physics->contactPoint()->up(), eng::Vector3::up), 1.0f, 1e-5f);
      EXPECT_TRUE(w.physics->hitInfo.has_value());
    } else {
      EXPECT_FALSE(w.physics->hitInfo.has_value());
      EXPECT_NEAR((contact - centre).magnitude(), 0.0f, 1e-6f);  // back at the wheel centre
    }
  }
}

TEST(WheelSuspension, OnlyAGroundedWheelPushesTheBody) {
  Scene scene;
  scene.AddGround();
  OneWheel w(2.0f, false);
  w.Build();
  scene.Step(3);
  EXPECT_TRUE(w.physics->isInAir());
  EXPECT_EQ(w.rigidbody->velocity().magnitude(), 0.0f);

  w.MoveTo(0.35f);
  scene.Step(2);
  EXPECT_FALSE(w.physics->isInAir());
  EXPECT_GT(w.rigidbody->velocity().y, 0.0f);
}

TEST(WheelSuspension, BrakesStopTheSpinAtExactlyZeroAndNeverReverseIt) {
  Scene scene;
  scene.AddGround();
  OneWheel w(2.0f, true);  // in the air: no friction torque
  w.Build();
  const float k = scene.dt() / w.physics->momentOfInertia;
  EXPECT_FLOAT_EQ(w.physics->momentOfInertia, 15 * 0.3f * 0.3f * 0.5f);

  for (float rpm : {500.0f, -500.0f}) {
    SCOPED_TRACE(rpm);
    w.physics->forcedRpm = rpm;
    w.brake = 0;
    scene.Step();
    const float spin = w.physics->angularVelocity();
    EXPECT_FLOAT_EQ(spin, rpm * 0.10471976f);
    w.physics->forcedRpm.reset();
    // A small brake slows the wheel by exactly its torque step.
    w.brake = 10;
    scene.Step();
    EXPECT_EQ(w.physics->angularVelocity(), spin + (spin >= 0 ? -10.0f : 10.0f) * k);
    // A large one stops it at 0, not beyond.
    w.brake = 1e6f;
    scene.Step();
    EXPECT_EQ(w.physics->angularVelocity(), 0.0f);
    EXPECT_EQ(w.physics->lastExternalTorque, spin >= 0 ? -1e6f : 1e6f);
    // A wheel at rest gets no brake torque at all.
    scene.Step();
    EXPECT_EQ(w.physics->angularVelocity(), 0.0f);
    EXPECT_EQ(w.physics->lastExternalTorque, 0.0f);
  }
}

TEST(WheelSuspension, TheMotorStopsAtTheInducedSpeedAndALockedWheelTakesIt) {
  Scene scene;
  scene.AddGround();
  OneWheel w(2.0f, true);
  w.Build();
  const float k = scene.dt() / w.physics->momentOfInertia;
  w.motorTorque = 100;
  scene.Step();
  EXPECT_FLOAT_EQ(w.physics->angularVelocity(), 100 * k);  // no induced speed: no limit
  w.inducedRpm = 300;
  scene.Step(50);
  EXPECT_EQ(w.physics->angularVelocity(), 300 * 0.10471976f);  // reached, never passed

  // Held to the engine: the spin is the induced speed; motor torque does not act, brakes do.
  w.locked = true;
  w.inducedRpm = 600;
  w.motorTorque = 5000;
  scene.Step();
  EXPECT_EQ(w.physics->angularVelocity(), 600 * 0.10471976f);
  w.brake = 20;
  scene.Step();
  EXPECT_EQ(w.physics->angularVelocity(), 600 * 0.10471976f - 20 * k);
}

TEST(WheelSuspension, FrictionNeverSpinsTheWheelPastFreeRolling) {
  Scene scene;
  scene.AddGround();
  OneWheel w(0.4f, false, false, 1e5f);
  w.Build();
  w.rigidbody->SetVelocity({0, 0, 10});
  float previous = 0;
  for (int step = 0; step < 40; ++step) {
    scene.Step();
    const float freeRolling = w.physics->worldWheelSpeed().z / 0.3f;
    EXPECT_LE(w.physics->angularVelocity(), freeRolling + 1e-3f);
    EXPECT_GE(w.physics->angularVelocity(), previous);
    previous = w.physics->angularVelocity();
  }
  EXPECT_GT(previous, 0.9f * 10 / 0.3f);
}

TEST(WheelSuspension, AForcedSpeedReplacesTheSimulatedSpinAndDrivesTheRoll) {
  Scene scene;
  scene.AddGround();
  OneWheel w(2.0f, true);
  w.Build();
  w.physics->forcedRpm = 60;
  w.motorTorque = 1000;
  scene.Step();
  EXPECT_EQ(w.physics->angularVelocity(), 60 * 0.10471976f);
  EXPECT_NEAR(w.physics->rpm(), 60.0f, 1e-4f);
  EXPECT_NEAR(w.physics->m_roll, 60 * 0.10471976f * scene.dt(), 1e-6f);
  scene.Step(100);  // 2 s at one turn per second: back near 0, always within 0..2π
  EXPECT_GE(w.physics->m_roll, 0.0f);
  EXPECT_LE(w.physics->m_roll, 6.2831855f);
}

TEST(WheelSuspension, TheDamperTakesTheCompressionCoefficientsWhileExtending) {
  struct Case {
    float verticalSpeed;  // of the body, m/s (positive: rising, the suspension extends)
    float expectedDamper;
  } cases[] = {
      {0.5f, -0.5f * 1000},  // extending, slow: damperCompression
      {-0.5f, 0.5f * 9000},  // compressing, slow: damperRelaxation
      {3, -3 * 200.0f},      // extending above the threshold: damperFastCompression
      {-3, 3 * 700.0f},      // compressing above it: damperFastRelaxation
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verticalSpeed);
    Scene scene;
    scene.AddGround();
    OneWheel w(0.4f, false, false, 1e7f);
    w.suspension.damperCompression = 1000;
    w.suspension.damperRelaxation = 9000;
    w.suspension.damperFastCompression = 200;
    w.suspension.damperFastRelaxation = 700;
    w.Build();
    w.rigidbody->SetVelocity({0, c.verticalSpeed, 0});
    scene.Step(2);  // the first step measures the wheel's jump from its start position
    const float spring = 40000 * (w.physics->compression() + 0.02f);
    EXPECT_NEAR(w.physics->suspensionForce() - spring, c.expectedDamper, 0.5f);
  }
}

TEST(WheelSuspension, TheCarcassPassesTheTyreForceOnGraduallyOrWholeWithoutStiffness) {
  for (bool rigid : {false, true}) {
    SCOPED_TRACE(rigid);
    Scene scene;
    scene.AddGround();
    OneWheel w(0.4f, false, false, 1e6f);
    if (rigid) w.wheel.inplaneTireStiffness = eng::Vector2(0, 0);
    w.Build();
    w.physics->forcedRpm = 0;  // a locked wheel on a moving body: full longitudinal slip
    w.rigidbody->SetVelocity({0, 0, 5});
    scene.Step();
    const eng::Vector2 F = w.physics->lastPacejkaResults().F;
    const eng::Vector2 passed = w.physics->currentFriction();
    ASSERT_NE(F.x, 0.0f);
    if (rigid) {
      EXPECT_TRUE(passed.ExactlyEquals(F));
    } else {
      const float k = 50000, d = 1000;
      const float deformation = (F.x >= 0 ? 1 : -1) * (1 - 1 / (std::fabs(F.x / k) + 1));
      EXPECT_FLOAT_EQ(passed.x, d * deformation + F.x * std::fabs(deformation));
      EXPECT_LT(std::fabs(passed.x), std::fabs(F.x));
    }
  }
}

TEST(WheelSuspension, SurfaceTemperatureSkidmarksAndSmoke) {
  Scene scene;
  auto overall = std::make_shared<OverallSettings>();
  overall->surfaces[2].Lambda_mu = eng::Vector2(0.6f, 0.5f);  // surface_grass
  overall->surfaces[2].Lambda_My = 3;
  SetGlobalOverallSettings(overall);
  scene.AddGround("surface_grass");
  OneWheel w(0.4f, false, false, 1e7f);
  w.Build();
  w.physics->forcedRpm = 0;
  w.rigidbody->SetVelocity({0, 0, 5});
  scene.Step();
  ASSERT_NE(w.physics->hitSurfaceParams, nullptr);
  EXPECT_EQ(w.physics->hitSurfaceParams->skidSmokeType, SkidSmokeType::GRASS);
  EXPECT_TRUE(w.physics->lastPacejkaInputs().Lambda_mu.ExactlyEquals(eng::Vector2(0.6f, 0.5f)));
  EXPECT_EQ(w.physics->lastPacejkaInputs().Lambda_My, 3.0f);
  // Slip speed 5 m/s between 2 and 8: half the skidmarks.
  EXPECT_NEAR(w.physics->skidmarksAmount, 0.5f, 1e-3f);
  EXPECT_GT(w.physics->temperature, 20.0f);

  // In the air: surface and skidmarks stay, the tread cools toward ambient.
  w.MoveTo(3);
  w.physics->temperature = 240;
  scene.Step();
  EXPECT_TRUE(w.physics->isInAir());
  EXPECT_EQ(w.physics->hitSurfaceParams->skidSmokeType, SkidSmokeType::GRASS);
  EXPECT_NEAR(w.physics->skidmarksAmount, 0.5f, 1e-3f);
  EXPECT_FLOAT_EQ(w.physics->temperature, 240 + (0 - 5 * (240 - 20.0f)) / 1000);
  // Smoke grows past 1 above the full-smoke temperature.
  Wheel* visual = w.body->AddComponent<Wheel>();
  visual->SetPhysics(w.physics.get());
  EXPECT_FLOAT_EQ(visual->smokeAmount(), (w.physics->temperature - 120) / 80);
  EXPECT_GT(visual->smokeAmount(), 1.0f);

  // A tag no record matches gets the first record.
  w.MoveTo(0.4f);
  scene.AddGround("Untagged", {0, 0.001f, 0});
  scene.Step();
  EXPECT_EQ(w.physics->hitSurfaceParams->tag, "surface_default");
}

TEST(WheelSuspension, WithTheDriftLayerOnOnlyTheSuspensionForceReachesTheBody) {
  for (float driftParam : {0.0f, 1.0f}) {
    SCOPED_TRACE(driftParam);
    Scene scene;
    scene.AddGround();
    // At 0.4 m the spring carries 40000 × (0.1 + 0.02) N: a body of that weight floats there.
    OneWheel w(0.4f, false, true, 4800 / 9.81f, true);
    w.car->SetDriftCheatEnabledParam(driftParam);
    w.Build();
    w.rigidbody->SetVelocity({3, 0, 0});  // sliding sideways
    w.motorTorque = 300;
    scene.Step(25);
    ASSERT_FALSE(w.physics->isInAir());
    const eng::Vector3 v = w.rigidbody->velocity();
    EXPECT_NE(w.physics->currentSlip.y, 0.0f);  // the tyre model runs either way
    if (driftParam >= 1) {
      EXPECT_FLOAT_EQ(v.x, 3.0f);
      EXPECT_FLOAT_EQ(v.z, 0.0f);
    } else {
      EXPECT_LT(v.x, 2.9f);  // lateral grip
      EXPECT_GT(v.z, 0.0f);  // drive force
    }
  }
}

TEST(WheelSuspension, OnASlopeTheContactFrameAndCamberFollowTheGround) {
  Scene scene;
  const float slope = 15;
  scene.AddGround("surface_asphalt", {0, 0, 0}, eng::Quaternion::Euler(0, 0, slope));
  OneWheel w(0.4f, true);
  w.Build();
  scene.Step(2);
  ASSERT_FALSE(w.physics->isInAir());
  const eng::Vector3 normal = eng::Quaternion::Euler(0, 0, slope) * eng::Vector3::up;
  EXPECT_NEAR(eng::Vector3::Dot(w.physics->contactPoint()->up(), normal), 1.0f, 1e-5f);
  EXPECT_NEAR(eng::Vector3::Dot(w.physics->hitInfo->normal, normal), 1.0f, 1e-5f);
  EXPECT_NEAR(w.physics->CalculateCamberAngle(), slope * 0.017453292f, 1e-4f);
  // The tyre's load is the spring's share across the ground normal.
  EXPECT_NEAR(w.physics->lastPacejkaInputs().F_z, w.physics->suspensionForce() * std::cos(slope * 0.017453292f), 1e-2f);
  // The contact frame's forward axis lies in the ground plane.
  EXPECT_NEAR(eng::Vector3::Dot(w.physics->contactPoint()->forward(), normal), 0.0f, 1e-5f);
}

TEST(WheelSuspension, TheLateralProbeAsksTheTyreWithoutChangingTheWheel) {
  Scene scene;
  scene.AddGround();
  OneWheel w(0.4f, true);
  w.Build();
  EXPECT_EQ(w.physics->GetLatFrictionForConditions({0, 0, 10}, {0, 0, 0}, 5, true), 0.0f);  // never stepped: in the air
  scene.Step();
  const eng::Quaternion before = w.physics->contactPoint()->rotation();
  const auto results = w.physics->lastPacejkaResults();
  const float straight = w.physics->GetLatFrictionForConditions({0, 0, 10}, {0, 0, 0}, 0, true);
  const float left = w.physics->GetLatFrictionForConditions({0, 0, 10}, {0, 0, 0}, -5, true);
  const float right = w.physics->GetLatFrictionForConditions({0, 0, 10}, {0, 0, 0}, 5, true);
  EXPECT_NEAR(straight, 0.0f, 1e-3f);
  EXPECT_GT(std::fabs(right), 100.0f);
  EXPECT_FLOAT_EQ(left, -right);
  EXPECT_TRUE(w.physics->contactPoint()->rotation().ExactlyEquals(before));
  EXPECT_TRUE(w.physics->lastPacejkaResults().F.ExactlyEquals(results.F));
}

}  // namespace
}  // namespace game
