// The transmission: gear choice by speed and by wheel speed, the gear ratios, engagement of first,
// reverse and neutral, shifts and their event, and the clutch: held open below the hold point,
// closing towards the hold point above it, snapping shut on matched speeds, slipping on over-torque.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/world.h"
#include "game/physics/transmission.h"

namespace game {
namespace {

struct GearboxRig {
  eng::World world;  // fixed step 0.02 s
  std::shared_ptr<TransmissionSettings> settings = std::make_shared<TransmissionSettings>();
  Transmission gearbox;
  int shiftEvents = 0;

  GearboxRig() {
    gearbox.SetSettings(settings);
    gearbox.onStartGearSwitch.Add(eng::HandlerKey::Of("count"), [this] { ++shiftEvents; });
  }
  float ratio(int gear) const { return gearbox.GetGearRatio(gear); }
};

TEST(Transmission, BestGearForSpeedIsTheFirstWhoseUpshiftSpeedIsNotExceeded) {
  GearboxRig rig;
  rig.settings->gears = {GearSettings(3, 40), GearSettings(2, 80), GearSettings(1, 120)};
  const std::pair<float, int> cases[] = {{30, 1}, {40, 1}, {40.5f, 2}, {80, 2}, {120, 3}, {200, 3}, {-5, -1}, {0, 0}};
  for (auto [speed, gear] : cases) EXPECT_EQ(rig.gearbox.GetBestGearForSpeed(speed), gear) << speed;
}

TEST(Transmission, GearRatiosIncludeTheFinalDriveAndConvertBothWays) {
  GearboxRig rig;  // default gears 4.515 .. 1.594, final drive 2, reverse 4
  EXPECT_FLOAT_EQ(rig.ratio(1), 4.515f * 2);
  EXPECT_FLOAT_EQ(rig.ratio(5), 1.594f * 2);
  EXPECT_FLOAT_EQ(rig.ratio(-1), -8);
  EXPECT_EQ(rig.ratio(0), 0);
  EXPECT_EQ(rig.ratio(6), 0);
  rig.gearbox.ForceGear(2);
  EXPECT_FLOAT_EQ(rig.gearbox.GetEngineRpm(500), 3.113f * 2 * 500);
  EXPECT_FLOAT_EQ(rig.gearbox.GetWheelRpm(3113), 3113 / (3.113f * 2));
  EXPECT_FLOAT_EQ(rig.gearbox.GetWheelRpm(3113, 1), 3113 / (4.515f * 2));
  EXPECT_FLOAT_EQ(rig.gearbox.GetWheelsTorque(100), 100 * 3.113f * 2);
  EXPECT_FLOAT_EQ(rig.gearbox.GetEngineTorque(622.6f), 622.6f / (3.113f * 2));
  // Engine speeds at 500 wheel rpm: 4515, 3113, 2315, 1903, 1594.
  EXPECT_EQ(rig.gearbox.GetBestGearForWheelsRpm(500, 3000), 2);
  EXPECT_EQ(rig.gearbox.GetBestGearForWheelsRpm(500, 9000), 1);
  EXPECT_EQ(rig.gearbox.GetBestGearForWheelsRpm(500, 1000), 5);
  rig.settings->gears.clear();
  EXPECT_EQ(rig.gearbox.GetBestGearForWheelsRpm(500, 3000), 1);
}

TEST(Transmission, NeutralFirstAndReverseEngagement) {
  GearboxRig rig;
  Transmission& t = rig.gearbox;
  // Built in manual neutral.
  EXPECT_TRUE(t.isOnManualNeutral());
  EXPECT_TRUE(t.isOnNeutral());
  EXPECT_EQ(t.currentGear(), "N");
  EXPECT_EQ(t.currentGearNum(), 0);
  EXPECT_FALSE(t.areWheelsLockedToEngine());

  t.CommenceMotionStart();
  EXPECT_FALSE(t.isOnManualNeutral());
  EXPECT_EQ(t.selectedGear(), 1);
  EXPECT_EQ(t.clutchEngagement(), 0);
  EXPECT_EQ(t.currentGear(), "N");  // the clutch is still open
  t.CommenceReverseStart();         // only from manual neutral
  EXPECT_EQ(t.selectedGear(), 1);

  t.SwitchToNeutral();
  t.CommenceReverseStart();
  EXPECT_TRUE(t.isOnReverse());
  EXPECT_EQ(t.clutchEngagement(), 0);
  t.UpdateState(0, 1000, 0, -110);  // 1000 − (−8 × −110) = 120 rpm apart: engages
  EXPECT_EQ(t.clutchEngagement(), 1);
  EXPECT_EQ(t.currentGear(), "R");
  EXPECT_EQ(t.currentGearNum(), -1);
  EXPECT_TRUE(t.areWheelsLockedToEngine());
  t.CommenceMotionStart(3);  // not in manual neutral: ignored
  EXPECT_TRUE(t.isOnReverse());

  t.SwitchToNeutral();
  t.UpdateState(200, 3000, 50, 100);
  EXPECT_EQ(t.clutchEngagement(), 0);
  EXPECT_FALSE(t.inducedEngineRpm());
  EXPECT_FALSE(t.inducedWheelRpm());
  EXPECT_EQ(t.outputTorque(), 0);
  EXPECT_EQ(t.engineLoadBrakeTorque(), 0);
  t.CommenceMotionStart(2);
  EXPECT_EQ(t.selectedGear(), 2);
  EXPECT_EQ(rig.shiftEvents, 0);  // engaging from neutral is no shift
}

TEST(Transmission, ShiftsOnlyToForwardGearsAndReadNeutralUntilTheClutchCloses) {
  GearboxRig rig;
  Transmission& t = rig.gearbox;
  t.ForceGear(2);
  EXPECT_EQ(t.currentGear(), "2");
  for (int refused : {0, -1, 6}) {
    t.GearTo(refused);
    EXPECT_EQ(t.selectedGear(), 2) << refused;
  }
  EXPECT_EQ(rig.shiftEvents, 0);

  t.GearTo(2);  // into the current gear: a full shift
  EXPECT_EQ(rig.shiftEvents, 1);
  EXPECT_TRUE(t.isSwitchingGears());
  EXPECT_EQ(t.clutchEngagement(), 0);
  EXPECT_EQ(t.currentGear(), "N");
  t.GearUp();
  EXPECT_EQ(t.selectedGear(), 3);
  EXPECT_EQ(rig.shiftEvents, 2);
  t.GearDown();
  t.GearDown();
  EXPECT_EQ(t.selectedGear(), 1);
  t.GearDown();  // no gear 0
  EXPECT_EQ(t.selectedGear(), 1);
  EXPECT_EQ(rig.shiftEvents, 4);

  // The shift ends when the clutch has closed again.
  t.UpdateState(100, 3000, 0, 3000 / rig.ratio(1));
  EXPECT_FALSE(t.isSwitchingGears());
  EXPECT_EQ(t.currentGear(), "1");

  // ForceGear engages at once, without an event; outside −1..n it is ignored.
  t.ForceGear(-1);
  EXPECT_TRUE(t.isOnReverse());
  EXPECT_EQ(t.clutchEngagement(), 1);
  t.ForceGear(7);
  t.ForceGear(-2);
  EXPECT_TRUE(t.isOnReverse());
  EXPECT_EQ(rig.shiftEvents, 4);
}

TEST(Transmission, ClutchStaysOpenBelowTheHoldPointAndPassesNoTorque) {
  GearboxRig rig;
  Transmission& t = rig.gearbox;
  t.CommenceMotionStart();
  for (int k = 0; k < 50; ++k) {
    t.UpdateState(250, 2400, 0, 0);  // hold point 2500 rpm
    ASSERT_EQ(t.clutchEngagement(), 0) << k;
    ASSERT_EQ(t.outputTorque(), 0);
    ASSERT_EQ(t.engineLoadBrakeTorque(), 0);
    ASSERT_FALSE(t.areWheelsLockedToEngine());
  }
  ASSERT_TRUE(t.inducedEngineRpm());
  EXPECT_FLOAT_EQ(*t.inducedEngineRpm(), 1200);  // halfway between the two sides
  EXPECT_FLOAT_EQ(*t.inducedWheelRpm(), 1200 / rig.ratio(1));
}

TEST(Transmission, ClutchClosesTowardsTheHoldPointThenSnapsShutOnMatchedSpeeds) {
  GearboxRig rig;
  Transmission& t = rig.gearbox;
  const float R = rig.ratio(1);
  t.CommenceMotionStart();
  // Above the hold point the engagement rises by fixed step / gearShiftDelay = 0.1 per step.
  float expected = 0;
  for (int k = 0; k < 12; ++k) {
    t.UpdateState(250, 3000, 0, 0);
    expected = std::min(expected + 0.1f, Transmission::ClutchEngagementHoldPoint);
    EXPECT_NEAR(t.clutchEngagement(), expected, 1e-5f) << k;
    // Slipping: the capacity goes from the faster engine to the wheels and brakes the engine.
    EXPECT_NEAR(t.outputTorque(), t.clutchEngagement() * 1000 * R, 1e-2f);
    EXPECT_NEAR(t.engineLoadBrakeTorque(), -t.clutchEngagement() * 1000, 1e-3f);
  }
  EXPECT_FLOAT_EQ(t.clutchEngagement(), 0.9f);
  // Wheels faster than the engine: the clutch drives the engine and holds the wheels back.
  t.UpdateState(250, 3000, 0, 4000 / R);
  EXPECT_NEAR(t.outputTorque(), -0.9f * 1000 * R, 1e-2f);
  EXPECT_NEAR(t.engineLoadBrakeTorque(), 0.9f * 1000, 1e-3f);
  // Below the hold point it opens again.
  t.UpdateState(250, 2000, 0, 0);
  EXPECT_NEAR(t.clutchEngagement(), 0.8f, 1e-5f);
  // Within clutchRpmDiffToEngage (800 rpm) it closes whatever the engine speed.
  t.UpdateState(250, 2000, 40, 1300 / R);
  EXPECT_EQ(t.clutchEngagement(), 1);
  EXPECT_TRUE(t.areWheelsLockedToEngine());
  EXPECT_FLOAT_EQ(t.outputTorque(), 250 * R);
  EXPECT_FLOAT_EQ(t.engineLoadBrakeTorque(), 40 / R);
  // Engaged, it stays engaged when the speeds drift apart.
  t.UpdateState(250, 2000, 40, 0);
  EXPECT_EQ(t.clutchEngagement(), 1);
}

TEST(Transmission, OverTorqueMakesTheEngagedClutchSlip) {
  GearboxRig rig;
  Transmission& t = rig.gearbox;
  const float R = rig.ratio(1);
  t.ForceGear(1);
  t.UpdateState(300, 3000, -2600, 3000 / R);  // 2900 N·m across a 3000 N·m clutch: holds
  EXPECT_EQ(t.clutchEngagement(), 1);
  t.UpdateState(300, 3000, -2800, 3000 / R);  // 3100 N·m: slips at the engaged capacity this step
  EXPECT_FLOAT_EQ(t.clutchEngagement(), Transmission::ClutchEngagementOnOvertorque);
  EXPECT_FALSE(t.areWheelsLockedToEngine());
  EXPECT_NEAR(t.outputTorque(), -3000 * R, 1e-1f);  // equal speeds count as the wheel side faster
  EXPECT_FLOAT_EQ(t.engineLoadBrakeTorque(), 3000);
  // From then on at the slipping capacity, moving towards the hold point.
  t.UpdateState(300, 3500, -2800, 2000 / R);
  EXPECT_FLOAT_EQ(t.clutchEngagement(), 0.9f);
  EXPECT_NEAR(t.outputTorque(), 0.9f * 1000 * R, 1e-2f);
}

}  // namespace
}  // namespace game
