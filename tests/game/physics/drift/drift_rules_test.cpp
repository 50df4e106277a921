// The drift record's operations and the drift layer's number rules on small inputs: the speed cap
// at three drift angles, the velocity turn rate curves, the yaw correction's sign, the racing
// rotation beyond its low-speed curve, which speed loss a step applies, the throttle push, the
// target drift angle (plain and with reversed steering) and the start ramp.
#include <gtest/gtest.h>

#include <cmath>

#include "game/physics/drift_layer_rules.h"
#include "game/physics/settings/cheat_physics_settings.h"

namespace game {
namespace {

TEST(DriftRecord, SpeedCapFallsFromTheForwardCapToTheOneAtTheLargestAngle) {
  const CheatPhysicsSettings c;  // caps 120 km/h straight, 50 km/h at the maximum angle
  struct Case {
    float driftAngle, maxDA, expected;
  } cases[] = {
      {0, 85, 120},
      {-42.5f, 85, 85},  // half the maximum, either side
      {42.5f, 85, 85},
      {85, 85, 50},
      {120, 85, 50},  // beyond the maximum the cap stays at its floor
      {30, 0, 120},   // no maximum: as if straight
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.driftAngle << " of " << k.maxDA);
    EXPECT_FLOAT_EQ(c.GetMaxCheatSpeed(k.driftAngle, k.maxDA, 120), k.expected);
  }
  // The forward cap is an argument: the car hands in its own total.
  EXPECT_FLOAT_EQ(c.GetMaxCheatSpeed(0, 85, 140), 140);
}

TEST(DriftRecord, CurvesAtTheirEdges) {
  const CheatPhysicsSettings c;
  // The turn rate takes the low curve below 45 km/h and the high one from there on.
  EXPECT_FLOAT_EQ(c.GetVelocitySteerSpeedBySpeed(5), 9);
  EXPECT_FLOAT_EQ(c.GetVelocitySteerSpeedBySpeed(25), 22);
  EXPECT_FLOAT_EQ(c.GetVelocitySteerSpeedBySpeed(44.9f), 35 - 26 * 0.1f / 40);
  EXPECT_FLOAT_EQ(c.GetVelocitySteerSpeedBySpeed(45), 35);
  EXPECT_FLOAT_EQ(c.GetVelocitySteerSpeedBySpeed(59), 27.5f);
  EXPECT_FLOAT_EQ(c.GetVelocitySteerSpeedBySpeed(100), 20);
  // The factors take the size of their argument.
  EXPECT_FLOAT_EQ(c.GetVelocitySteerSpeedCoefByDA(-49.5f), 1.1f);
  EXPECT_FLOAT_EQ(c.GetVelocitySteerSpeedCoefBySteer(-1), 1.4f);
  EXPECT_FLOAT_EQ(c.GetVelocitySteerSpeedCoefBySteer(0.5f), 1);
  // The yaw correction keeps the sign of the angle it has to make up.
  EXPECT_FLOAT_EQ(c.GetYAngleSpeedDeltaByDeltaDA(12.5f), 200);
  EXPECT_FLOAT_EQ(c.GetYAngleSpeedDeltaByDeltaDA(-12.5f), -200);
  EXPECT_FLOAT_EQ(c.GetYAngleSpeedDeltaByDeltaDA(-40), -400);
  // Racing rotation: 11 × the low-speed curve, then 0.7 less for every km/h above 10.
  EXPECT_FLOAT_EQ(c.GetRotationCoefWhenRacingTotal(5), 11 * 4.5f);
  EXPECT_FLOAT_EQ(c.GetRotationCoefWhenRacingTotal(-10), 99);
  EXPECT_FLOAT_EQ(c.GetRotationCoefWhenRacingTotal(60), 99 - 50 * 0.7f);
}

TEST(DriftRecord, BonusesRaiseTheLimitsOfThatRecordOnly) {
  CheatPhysicsSettings a, b;
  a.ApplyBonus(5, 12);
  EXPECT_FLOAT_EQ(a.maxCheatDA, 90);
  EXPECT_FLOAT_EQ(a.maxCheatSpeedForward, 132);
  EXPECT_FLOAT_EQ(b.maxCheatDA, 85);
}

TEST(DriftRules, SpeedLossOfAStep) {
  const CheatPhysicsSettings c;
  using Rule = DriftLayerRules::SpeedRule;
  struct Case {
    const char* what;
    bool drifting, handbrake, braking;
    float throttle, steer, speed, cap, driftAngle;
    Rule expected;
  } cases[] = {
      {"handbrake wins over everything", true, true, true, 1, 1, 200, 100, 30, {4, false}},
      {"braking", false, false, true, -1, 0, 60, 100, 0, {8, false}},
      {"racing off the pedal, straight", false, false, false, 0, 0, 60, 100, 0, {0.9f, false}},
      {"racing off the pedal, full steer", false, false, false, 0.004f, -1, 60, 100, 0, {1.9f, false}},
      {"drifting off the pedal at 12.5 degrees", true, false, false, 0, 1, 60, 100, -12.5f, {3, false}},
      {"throttle below the cap pushes", true, false, false, 0.005f, 0, 60, 100, 30, {0, true}},
      {"at the cap: overspeed loss by angle", true, false, false, 1, 0, 100, 100, 25, {5.5f, false}},
      {"15 km/h over the cap", true, false, false, 1, 0, 115, 100, 50, {7 * 0.675f, false}},
      {"far over the cap", false, false, false, 0, 0, 200, 100, 0, {4 * 0.35f, false}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Rule r = DriftLayerRules::ChooseSpeedRule(c, k.drifting, k.handbrake, k.braking, k.throttle, k.steer,
                                                    k.speed, k.cap, k.driftAngle);
    EXPECT_FLOAT_EQ(r.lossPerSec, k.expected.lossPerSec);
    EXPECT_EQ(r.push, k.expected.push);
  }
}

TEST(DriftRules, ThrottlePushByPowerCurveAndFactor) {
  const CheatPhysicsSettings c;
  struct Case {
    bool drifting;
    float speed, driftAngle, steer, expected;
  } cases[] = {
      {false, 7.5f, 0, 0, 3},              // low curve below 15 km/h
      {false, 15, 0, 0, 4},                // mid curve from 15 (its start clamps to 4)
      {false, 45, 0, 0.5f, 3.05f * 0.7f},  // mid curve, half steer
      {false, 70, 0, 0, 2.1f},             // high curve from 70
      {true, 85, -22.5f, 1, 1.75f * 0.8f}, // drifting: the factor follows the angle, not the steer
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.speed << " km/h, drifting " << k.drifting);
    EXPECT_NEAR(DriftLayerRules::PushPerThrottle(c, k.drifting, k.speed, k.driftAngle, k.steer), k.expected, 1e-5f);
  }
}

TEST(DriftRules, TargetDriftAngle) {
  struct Case {
    const char* what;
    float steer, curDA;
    bool reversed;
    float expected;
  } cases[] = {
      {"steering right asks for a negative angle", 1, 0, false, -85},
      {"half left", -0.5f, 40, false, 42.5f},
      {"reversed, small angle: pulled back toward straight", 0.5f, 10, true, 10 - 15 - 3},
      {"reversed, large angle: pushed further out", 0, 30, true, 30 + 9},
      {"reversed: the push is limited", 0, -60, true, -60 - 12},
      {"reversed: clamped to the limit", -1, 80, true, 90},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_FLOAT_EQ(DriftLayerRules::TargetDriftAngle(k.steer, 85, k.curDA, k.reversed, 0.3f, 12, 90), k.expected);
  }
}

TEST(DriftRules, StartRampEasesTheTargetInOverATimeThatShrinksWithSpeed) {
  CheatPhysicsSettings c;  // 1.5 s at 50 km/h and below, 0.5 s at 70 and above; exponent 0.9
  struct Case {
    float speed, sinceStart, length, expected;
  } cases[] = {
      {40, 0, 1.5f, 0},
      {40, 0.75f, 1.5f, std::pow(0.5f, 0.9f)},
      {60, 0.5f, 1, std::pow(0.5f, 0.9f)},
      {60, 0.99f, 1, std::pow(0.99f, 0.9f)},
      {60, 1, 1, 1},  // over: no factor at all
      {90, 0.25f, 0.5f, std::pow(0.5f, 0.9f)},
      {90, 10, 0.5f, 1},  // a handbrake start lies 10 s back
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.speed << " km/h, " << k.sinceStart << " s");
    const float start = 100;
    EXPECT_NEAR(DriftLayerRules::StartRampFactor(c, k.speed, start + k.sinceStart, start), k.expected, 1e-5f);
    EXPECT_FLOAT_EQ(c.startDriftingChangeDACoefByTime.maxInput, k.length);  // the record keeps the length
  }
}

}  // namespace
}  // namespace game
