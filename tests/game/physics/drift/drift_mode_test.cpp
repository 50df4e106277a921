// The drift layer inside the car: its switch-on in the first step, the rules that start and end a
// drift (speeds, steer and the end delay), the developer switches, the front wheels that follow
// the direction of travel while drifting, and the racing turn about the inner rear wheel.
#include <gtest/gtest.h>

#include <cmath>

#include "game/physics/traction_control.h"
#include "tests/game/physics/drift/drift_rig.h"

namespace game {
namespace {

using drift_testing::HeldCar;
using drift_testing::HeldMotion;

/// The steer angle (degrees, −180..180) of a front suspension point relative to the body.
float WheelAngle(const Car& car, eng::Transform* point) {
  const eng::Quaternion local = eng::Quaternion::Inverse(car.transform()->rotation()) * point->rotation();
  float y = local.eulerAngles().y;
  return y > 180 ? y - 360 : y;
}

TEST(DriftLayer, SwitchesItselfOnInTheFirstStepAndScalesTheInertiaOnce) {
  testing::Scene scene;
  scene.AddGround();
  auto v = testing::SimpleCarSettings();
  testing::TestCar car(v, {0, drift_testing::RestHeight(*v), 0});
  ASSERT_TRUE(car.initialized);
  const eng::Vector3 before = car.rigidbody->inertiaTensor();
  EXPECT_EQ(car.car->driftCheatEnabledParam(), 0.0f);
  EXPECT_FALSE(car.car->originalInertiaTensor());

  car.car->SetIsTractionControlEnabled(true);
  scene.Step();
  EXPECT_EQ(car.car->driftCheatEnabledParam(), 1.0f);
  EXPECT_EQ(*car.car->originalInertiaTensor(), before);
  EXPECT_TRUE(car.rigidbody->inertiaTensor() == before * 0.9f);
  EXPECT_FALSE(car.car->tractionControl()->active);

  // Later steps neither compound the factor nor let traction control back in.
  car.car->SetIsTractionControlEnabled(true);
  scene.Step(20);
  EXPECT_TRUE(car.rigidbody->inertiaTensor() == before * 0.9f);
  EXPECT_FALSE(car.car->tractionControl()->active);
  EXPECT_EQ(car.car->raceOrDriftParam(), 0.0f);
}

TEST(DriftLayer, StartRules) {
  struct Case {
    const char* what;
    float speed, steer;
    bool handbrake;
    bool drifts;
    float driftAngle = 0;
  } cases[] = {
      {"at the start speed with the least steer", 60.5f, 0.4f, false, true},
      {"steering left works the same", 61, -0.4f, false, true},
      {"just too slow", 59.5f, 1, false, false},
      {"too little steer", 80, 0.39f, false, false},
      {"with the handbrake from 40 km/h", 40.5f, 0.5f, true, true},
      {"with the handbrake, too slow", 39.5f, 1, true, false},
      {"rolling backwards", 80, 1, false, false, 180},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    HeldCar rig;
    rig.motion = HeldMotion{k.speed, k.driftAngle};
    rig.car->input.SetRearHandbrake(k.handbrake);
    rig.scene.Step(2);  // the handbrake as the layer sees it comes from the step before
    ASSERT_FALSE(rig.drifting());
    rig.car->input.SetSteer(k.steer);
    rig.scene.Step();
    EXPECT_EQ(rig.drifting(), k.drifts);
    if (k.drifts) {
      const float now = eng::Time::time();  // the time of the step that started it
      // A handbrake start is dated 10 s back, so the start ramp is already over.
      EXPECT_NEAR(rig.c().lastDriftStartTime(), k.handbrake ? now - 10 : now, 1e-3f);
      EXPECT_EQ(rig.c().driftStopTimer(), 0.0f);
    }
  }
}

TEST(DriftLayer, EndRules) {
  struct Case {
    const char* what;
    float speed, driftAngle;
    float endsAfter;  // s; 0: at once; negative: not within 5 s
  } cases[] = {
      {"slow to 10 km/h ends it at once", 9.8f, 40, 0},
      {"a small angle ends it after the delay", 40, 9.5f, 2.5f},
      {"a slow drift ends after the delay", 24.8f, 40, 2.5f},
      {"just above the slow speed it goes on", 25.5f, 40, -1},
      {"a held drift goes on", 40, 30, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    HeldCar rig;
    rig.motion = HeldMotion{80, -30};
    rig.car->input.SetSteer(1);
    rig.car->input.SetThrottle(1);
    rig.scene.Step();
    ASSERT_TRUE(rig.drifting());
    rig.motion = HeldMotion{k.speed, k.driftAngle};
    const float t = rig.StepUntil([&] { return !rig.drifting(); }, 5);
    if (k.endsAfter < 0) {
      EXPECT_LT(t, 0);
      continue;
    }
    // The timer counts from the first step under the rule; the step after it reaches the delay ends it.
    EXPECT_NEAR(t, k.endsAfter + rig.scene.dt(), 1.5f * rig.scene.dt());
    EXPECT_NEAR(rig.c().lastDriftStopTime(), eng::Time::time(), 1e-3f);
    EXPECT_EQ(rig.c().driftStopTimer(), 0.0f);
  }
}

TEST(DriftLayer, ALargeAngleRestartsTheEndDelay) {
  HeldCar rig;
  rig.motion = HeldMotion{80, -30};
  rig.car->input.SetSteer(1);
  rig.scene.Step();
  ASSERT_TRUE(rig.drifting());
  rig.motion = HeldMotion{40, 5};
  rig.scene.Step(100);  // 2 s of a small angle
  EXPECT_NEAR(rig.c().driftStopTimer(), 2.0f, 0.03f);
  rig.motion = HeldMotion{40, 20};
  rig.scene.Step();
  EXPECT_EQ(rig.c().driftStopTimer(), 0.0f);
  rig.motion = HeldMotion{40, 5};
  rig.scene.Step(120);
  EXPECT_TRUE(rig.drifting());
  rig.scene.Step(10);
  EXPECT_FALSE(rig.drifting());
}

/// Puts the drift layer's developer switches back whatever a test does to them.
struct SwitchesGuard {
  ~SwitchesGuard() {
    Car::DRIFT_MODE_ENABLED = true;
    Car::REVERSE_STEER_INPUT_DRIFT_MODE = false;
    Car::TotalMaxCheatDA_LIMIT = 90;
  }
};

TEST(DriftLayer, DeveloperSwitches) {
  SwitchesGuard guard;
  HeldCar rig;
  rig.motion = HeldMotion{80, -30};
  rig.car->input.SetSteer(1);
  rig.scene.Step();
  ASSERT_TRUE(rig.drifting());
  // Clearing the drift switch ends a drift at once and starts none.
  Car::DRIFT_MODE_ENABLED = false;
  rig.scene.Step();
  EXPECT_FALSE(rig.drifting());
  rig.scene.Step(10);
  EXPECT_FALSE(rig.drifting());
  Car::DRIFT_MODE_ENABLED = true;
  rig.scene.Step();
  EXPECT_TRUE(rig.drifting());

  // The limit of the largest drift angle caps the record's value and its modifiers.
  Car& c = rig.c();
  c.SetMaxCheatDAModificator(10);
  EXPECT_FLOAT_EQ(c.TotalMaxCheatDA(), 90);
  Car::TotalMaxCheatDA_LIMIT = 60;
  EXPECT_FLOAT_EQ(c.TotalMaxCheatDA(), 60);
  Car::TotalMaxCheatDA_LIMIT = 90;
  c.SetMaxCheatDAModificator(-20);
  EXPECT_FLOAT_EQ(c.TotalMaxCheatDA(), 65);
  c.SetMaxCheatSpeedForwardModificator(15);
  EXPECT_FLOAT_EQ(c.TotalMaxCheatSpeedForward(), 135);
}

TEST(DriftLayer, WhileDriftingTheFrontWheelsPointAlongTheTravel) {
  HeldCar rig;
  rig.motion = HeldMotion{80, -30};
  rig.car->input.SetSteer(1);
  rig.scene.Step();
  ASSERT_TRUE(rig.drifting());
  struct Case {
    float driftAngle, wheels;
  } cases[] = {{-30, -30}, {20, 20}, {60, 45}, {-70, -45}};  // limited to maxCheatWheelSteerAngle
  for (const Case& k : cases) {
    SCOPED_TRACE(k.driftAngle);
    rig.motion = HeldMotion{60, k.driftAngle};
    rig.scene.Step();
    ASSERT_TRUE(rig.drifting());
    EXPECT_NEAR(WheelAngle(rig.c(), rig.c().frontLeftSuspTransform()), k.wheels, 0.5f);
    EXPECT_NEAR(WheelAngle(rig.c(), rig.c().frontRightSuspTransform()), k.wheels, 0.5f);
  }
  // Racing again, the assistant steers them (the plain angle, reached at its rate limit).
  rig.motion = HeldMotion{5, 0};
  rig.car->input.SetSteer(0.2f);
  rig.scene.Step(60);
  ASSERT_FALSE(rig.drifting());
  EXPECT_NEAR(WheelAngle(rig.c(), rig.c().frontLeftSuspTransform()), 0.2f * 45, 1e-3f);
}

TEST(DriftLayer, RacingTurnsTheBodyAboutTheRearWheelOnTheSideItSteersTo) {
  for (float steer : {0.3f, -0.3f}) {
    SCOPED_TRACE(steer);
    HeldCar rig;
    rig.motion = HeldMotion{40, 0, 0.0f};
    rig.scene.Step(120);  // more than 2 s of game time: the racing factors have settled
    rig.car->input.SetSteer(steer);
    Car& c = rig.c();
    eng::Transform* inner = steer > 0 ? c.rearRightSuspTransform() : c.rearLeftSuspTransform();
    eng::Transform* outer = steer > 0 ? c.rearLeftSuspTransform() : c.rearRightSuspTransform();
    const eng::Vector3 innerBefore = inner->position(), outerBefore = outer->position();
    const eng::Vector3 frontBefore = c.frontLeftSuspTransform()->position();
    const float headingBefore = c.transform()->eulerAngles().y;
    const eng::Vector3 forwardBefore = c.transform()->forward();
    rig.scene.Step();
    ASSERT_FALSE(rig.drifting());
    // 40 km/h: 11 × 9 − 0.7 × 30 = 78 degrees per second at full steer.
    const float turn = Utils::GetAngleDistance(headingBefore, c.transform()->eulerAngles().y);
    EXPECT_NEAR(turn, steer * rig.scene.dt() * 78, 2e-3f);
    // The inner rear wheel only moves with the body's travel; the outer one swings forward around
    // it and the front axle swings toward the steered side.
    const float travel = Utils::KmPerHToMperSec(40) * rig.scene.dt();
    const float radians = turn * 0.017453292f;
    const eng::Vector3 innerMove = inner->position() - innerBefore, outerMove = outer->position() - outerBefore;
    const eng::Vector3 frontMove = c.frontLeftSuspTransform()->position() - frontBefore;
    EXPECT_NEAR(eng::Vector3::Dot(innerMove, forwardBefore), travel, 1e-3f);
    EXPECT_NEAR(eng::Vector3::Cross(forwardBefore, innerMove).y, 0, 1e-3f);
    EXPECT_NEAR(eng::Vector3::Dot(outerMove, forwardBefore) - travel, 1.5f * std::fabs(radians), 1e-3f);
    EXPECT_NEAR(eng::Vector3::Cross(forwardBefore, frontMove).y, 2.6f * radians, 1e-3f);  // positive to the right
  }
}

}  // namespace
}  // namespace game
