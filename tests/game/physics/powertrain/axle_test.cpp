// The axle (torque shares by ground force, the differential lock with its threshold and delay, the
// wheels held to the engine, the axle's rpm, slip, brake torque and inertia), ABS and traction
// control, on two wheel physics over a flat ground whose tyre model answers with chosen forces.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/physics/abs.h"
#include "game/physics/engine.h"
#include "game/physics/settings/body_settings.h"
#include "game/physics/traction_control.h"
#include "powertrain_rig.h"

namespace game {
namespace {

using powertrain_testing::AxleRig;
using powertrain_testing::Scene;

struct AxleTest : ::testing::Test {
  Scene scene;
  AxleRig rig;
  void SetUp() override { scene.Step(); }  // game time past 0
  void SetForces(float left, float right) {
    rig.leftModel->force = {left, 0};
    rig.rightModel->force = {right, 0};
  }
  void SetRpms(float left, float right) {
    rig.left->forcedRpm = left;
    rig.right->forcedRpm = right;
  }
};

TEST_F(AxleTest, TorqueGoesToTheWheelWithLessGroundForceAndTheLockEvensItOut) {
  rig.Update(0);
  EXPECT_FLOAT_EQ(rig.axle->lastLeftTorquePart(), 0.5f);  // no forces yet: equal shares
  EXPECT_FLOAT_EQ(rig.axle->lastRightTorquePart(), 0.5f);

  SetForces(2000, -1000);  // sizes count, not directions
  rig.Update(0);           // shares come from the forces of the step before
  rig.Update(0);
  EXPECT_FLOAT_EQ(rig.axle->lastLeftTorquePart(), 1.0f / 3);
  EXPECT_FLOAT_EQ(rig.axle->lastRightTorquePart(), 2.0f / 3);

  // A lock ramping over 40 ms: half locked one step (20 ms) after the request, fully after two.
  rig.suspension.differentialLockability = 100;
  rig.suspension.differentialLockDelayMs = 40;
  const float expectedLeft[] = {1.0f / 3, 1.0f / 3 + (0.5f - 1.0f / 3) * 0.5f, 0.5f, 0.5f};
  const float expectedAmount[] = {0, 0.5f, 1, 1};
  for (int k = 0; k < 4; ++k) {
    rig.Update(1);
    EXPECT_NEAR(rig.axle->differentialLockAmount(), expectedAmount[k], 1e-5f) << k;
    EXPECT_NEAR(rig.axle->lastLeftTorquePart(), expectedLeft[k], 1e-5f) << k;
    EXPECT_NEAR(rig.axle->lastRightTorquePart(), 1 - expectedLeft[k], 1e-5f) << k;
    scene.Step();
  }
  rig.Update(0.1f);  // off the throttle the lock opens at once
  EXPECT_EQ(rig.axle->differentialLockAmount(), 0);
  EXPECT_FLOAT_EQ(rig.axle->lastLeftTorquePart(), 1.0f / 3);
}

TEST_F(AxleTest, LockIsRequestedUnderThrottleWhenTheWheelSpeedsDifferByThirtyRpmOverLockability) {
  struct Case {
    float lockability, throttle, leftRpm, rightRpm, expected;
  };
  const Case cases[] = {
      {10, 1, 100, 103.5f, 1},   // threshold 1 / (10 × 0.0333) ≈ 3.003 rpm
      {10, 1, 100, 102.5f, 0},
      {10, -1, 100, 110, 1},     // the size of the pedal counts
      {10, 0.19f, 100, 300, 0},  // below maxThrottleInputToUnlockDiff 0.2
      {10, 0.2f, 100, 300, 1},
      {0, 1, 0, 500, 0},         // never locks
      {100, 1, 200, 200, 1},     // always locks under throttle
      {100, 0.1f, 200, 200, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "lockability " << c.lockability << " throttle " << c.throttle << " rpm "
                                    << c.leftRpm << "/" << c.rightRpm);
    AxleRig fresh;
    fresh.suspension.differentialLockability = c.lockability;
    fresh.left->forcedRpm = c.leftRpm;
    fresh.right->forcedRpm = c.rightRpm;
    fresh.Update(0);  // the wheels take their speeds
    fresh.Update(c.throttle);
    EXPECT_EQ(fresh.axle->differentialLockAmount(), c.expected);
  }
}

TEST_F(AxleTest, AFullLockHoldsWhileTheThrottleStaysAtTheUnlockThreshold) {
  rig.suspension.differentialLockability = 10;
  SetRpms(100, 120);
  rig.Update(1);
  rig.Update(1);
  ASSERT_EQ(rig.axle->differentialLockAmount(), 1);
  SetRpms(150, 150);  // equal speeds from now on
  for (float throttle : {1.0f, 0.5f, 0.2f}) {
    rig.Update(throttle);
    rig.Update(throttle);
    EXPECT_EQ(rig.axle->differentialLockAmount(), 1) << throttle;
  }
  rig.Update(0.19f);
  EXPECT_EQ(rig.axle->differentialLockAmount(), 0);
  rig.Update(1);  // speeds equal: no new request
  EXPECT_EQ(rig.axle->differentialLockAmount(), 0);
}

TEST_F(AxleTest, OnlyTheWheelWithTheLargerShareIsHeldToTheEngineUnlessLocked) {
  SetForces(2000, 1000);
  rig.Update(0);
  rig.axle->UpdateState(0, 300, true, 0, 0, 0);  // shares 1/3 left, 2/3 right
  EXPECT_NEAR(rig.right->rpm(), 300, 1e-2f);
  EXPECT_NEAR(rig.left->rpm(), 0, 1e-2f);  // free: friction alone never spins it up
  rig.axle->UpdateState(0, 500, false, 0, 0, 0);  // clutch open: neither follows the induced speed;
  EXPECT_LT(rig.right->rpm(), 300);               // ground friction takes the spin back towards rolling
  EXPECT_GE(rig.right->rpm(), 0);

  rig.suspension.differentialLockability = 100;
  rig.axle->UpdateState(0, 400, true, 0, 0, 1);  // fully locked: both
  EXPECT_EQ(rig.axle->differentialLockAmount(), 1);
  EXPECT_NEAR(rig.left->rpm(), 400, 1e-2f);
  EXPECT_NEAR(rig.right->rpm(), 400, 1e-2f);
}

TEST_F(AxleTest, AxleReadingsFollowTheWheelWithTheLargerShare) {
  // Ground forces 2000 and 1000 N on a 0.3 m wheel: friction torques −600 and −300 N·m.
  SetForces(2000, 1000);
  rig.leftModel->slip = {0.4f, 0.1f};
  rig.rightModel->slip = {0.2f, -0.1f};
  SetRpms(-300, 200);
  rig.Update(0);
  rig.Update(0);
  EXPECT_FLOAT_EQ(rig.axle->axleRpm(), -300);
  EXPECT_NEAR(rig.axle->GetBrakeTorque(), -300, 1e-3f);  // the right wheel has the larger share
  EXPECT_FLOAT_EQ(rig.axle->GetAxleSlip().x, 0.2f);
  EXPECT_FLOAT_EQ(rig.axle->GetConnectedMomentOfInertia(), 15 * 0.3f * 0.15f);

  SetRpms(100, -100);
  rig.suspension.differentialLockability = 100;
  rig.Update(1);
  rig.Update(1);
  EXPECT_FLOAT_EQ(rig.axle->axleRpm(), -100);  // a tie gives the right wheel
  EXPECT_NEAR(rig.axle->GetBrakeTorque(), -900, 1e-3f);  // locked: both wheels
  EXPECT_FLOAT_EQ(rig.axle->GetAxleSlip().x, 0.3f);       // and their mean slip
  EXPECT_FLOAT_EQ(rig.axle->GetConnectedMomentOfInertia(), 2 * 15 * 0.3f * 0.15f);
}

TEST_F(AxleTest, AbsEasesTheBrakeWhileTheWheelLocksAndGivesItBackAfterTheUnlockDelay) {
  ABS abs(rig.wheel, *rig.left);  // activation slip 0.3, release 0.1, unlock delay 0.15 s, above 14 km/h
  const eng::Vector3 moving(0, 0, 10);  // 36 km/h
  rig.left->currentSlip = {-0.5f, 0};   // braking slip 0.5
  float torque = 0;
  for (int k = 0; k < 3; ++k) {
    torque = abs.LimitBrakeTorque(1000, moving);
    scene.Step();
  }
  EXPECT_FLOAT_EQ(torque, 1000 * 0.75f * 0.75f * 0.75f);  // ≈ 0.42 after three steps

  // Too slow: the torque passes unchanged and the coefficient is kept.
  EXPECT_EQ(abs.LimitBrakeTorque(1000, eng::Vector3(0, 0, 3.8f)), 1000);
  EXPECT_FLOAT_EQ(abs.reductionCoeff(), 0.421875f);

  // Between release and activation slip: nothing changes.
  rig.left->currentSlip = {-0.2f, 0};
  EXPECT_FLOAT_EQ(abs.LimitBrakeTorque(1000, moving), 421.875f);

  // Released: the coefficient waits for the unlock delay after the last reduction ...
  rig.left->currentSlip = {-0.05f, 0};
  const float lastReduction = *abs.lockTime();
  int waited = 0;
  while (eng::Time::time() <= lastReduction + 0.15f) {
    EXPECT_FLOAT_EQ(abs.LimitBrakeTorque(1000, moving), 421.875f);
    scene.Step();
    ++waited;
  }
  EXPECT_EQ(waited, 7);
  // ... then comes back in three steps of 4/3, capped at the full torque.
  const float expected[] = {562.5f, 750, 1000};
  for (float e : expected) {
    EXPECT_NEAR(abs.LimitBrakeTorque(1000, moving), e, 1e-2f);
    scene.Step();
  }
  EXPECT_FALSE(abs.lockTime());
  EXPECT_EQ(abs.LimitBrakeTorque(1000, moving), 1000);
}

TEST_F(AxleTest, TractionControlCapsTheThrottleFromTheDrivenAxlesSlipAtLowSpeed) {
  BodySettings body;  // tractionControlDisableSpeedKmH 30
  Engine engine;
  struct Case {
    float speedKmH;
    bool active;
    float speedLimit, slip, expected;
  };
  const Case cases[] = {
      {10, true, 0, 0.5f, 0.7f},  {10, true, 0, 1.5f, 0},   {10, true, 0, 1.2f, 0},
      {10, true, 0, 0.1f, 1},     {10, true, 0, 0, 1},      {10, true, 0, -0.4f, 1},
      {30, true, 0, 0.5f, 0.7f},  // at the disable speed it still acts
      {31, true, 0, 0.5f, 1},     {10, false, 0, 0.5f, 1},  // above it, or switched off: free
      {50, true, 40, 0.5f, 0},    {50, false, 40, 0, 0},    // over the speed limit: cut whatever
      {40, true, 40, 0.5f, 1},
  };
  TractionControl tc(&body, rig.rigidbody, &engine, rig.axle.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speedKmH << " active " << c.active << " limit " << c.speedLimit
                                    << " slip " << c.slip);
    rig.left->currentSlip = {c.slip, 0};  // equal shares: the mean of both wheels
    rig.right->currentSlip = {c.slip, 0};
    tc.active = c.active;
    tc.speedLimit = c.speedLimit;
    engine.throttleLimit = -1;
    tc.UpdateState(c.speedKmH);
    EXPECT_NEAR(engine.throttleLimit, c.expected, 1e-6f);
  }
  TractionControl withoutAxle(&body, rig.rigidbody, &engine, nullptr);
  withoutAxle.UpdateState(10);
  EXPECT_EQ(engine.throttleLimit, 1);
}

}  // namespace
}  // namespace game
