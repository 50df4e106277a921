// The engine: idle-torque fade, throttle and friction, the first-order torque lag, the inertia of
// the engine and the connected wheels, the pull towards the clutch's induced speed and the rev
// limiter with its event.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "game/physics/engine.h"
#include "game/physics/utils.h"

namespace game {
namespace {

struct EngineRig {
  eng::World world;
  std::shared_ptr<EngineSettings> settings = std::make_shared<EngineSettings>();
  Engine engine;

  /// An engine whose torque follows its target at once, without friction and with a flat curve.
  EngineRig() {
    settings->idleRpm = 1000;
    settings->maxRpm = 8000;
    settings->engineTorqueInertia = 0;
    settings->engineRotationResistBase = 0;
    settings->engineRotationResistPer1kRpm = 0;
    settings->ownMomentOfInertia = 100;
    settings->rpmTorquePoints = {RpmTorquePoint(0, 300)};
    engine.SetSettings(settings);
  }
  void Start() { engine.Start(); }
  void Step(float throttle, float brakingTorque = 0, std::optional<float> inducedRpm = std::nullopt,
            bool connected = false, float connectedInertia = 0) {
    engine.UpdateState(throttle, brakingTorque, inducedRpm, connected, connectedInertia);
  }
};

TEST(Engine, NothingRunsBeforeTheEngineHasStarted) {
  EngineRig rig;
  rig.Step(1);
  EXPECT_EQ(rig.engine.rpm(), 0);
  EXPECT_EQ(rig.engine.torque(), 0);
  rig.Start();
  EXPECT_FLOAT_EQ(rig.engine.rpm(), 1000);  // starts at idle
  ASSERT_EQ(rig.engine.torqueCurve().keys().size(), 1u);
  rig.Step(1);
  EXPECT_FLOAT_EQ(rig.engine.torque(), 300);
}

TEST(Engine, TargetTorqueFromIdleFadeThrottleAndFriction) {
  // Curve 200 N·m at 1000 rpm rising to 400 at 5000; friction 20 + 10 per 1000 rpm; idle 1000.
  struct Case {
    float rpm, throttle, throttleLimit, expected;
  };
  const Case cases[] = {
      // The idle torque is the whole curve torque up to idle − 25, none from idle + 25.
      {900, 0, 1, 200 - 29.0f},
      {975, 0, 1, 200 - 29.75f},
      {1000, 0, 1, 100 - 30.0f},
      {1012.5f, 0, 1, 200.625f * 0.25f - 30.125f},
      {1025, 0, 1, 0 - 30.25f},
      {3000, 0, 1, -50},
      // Above idle the throttle takes the torque from 0 to the curve.
      {3000, 0.5f, 1, 150 - 50.0f},
      {3000, 1, 1, 300 - 50.0f},
      {3000, 1.5f, 1, 300 - 50.0f},   // clamped to 1
      {3000, -1, 1, -50},             // braking pedal gives no torque
      {3000, 1, 0.5f, 150 - 50.0f},   // traction control's limit
      // Between the two: idle torque plus the throttle's share of the rest.
      {1000, 0.5f, 1, 100 + 0.5f * (200 - 100) - 30.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rpm " << c.rpm << " throttle " << c.throttle << " limit " << c.throttleLimit);
    EngineRig rig;
    rig.settings->rpmTorquePoints = {RpmTorquePoint(1000, 200), RpmTorquePoint(5000, 400)};
    rig.settings->engineRotationResistBase = 20;
    rig.settings->engineRotationResistPer1kRpm = 10;
    rig.settings->ownMomentOfInertia = 1e9f;  // the speed stays put
    rig.Start();
    rig.engine.SetRpm(c.rpm);
    rig.engine.throttleLimit = c.throttleLimit;
    rig.Step(c.throttle);
    EXPECT_NEAR(rig.engine.torque(), c.expected, 1e-3f);
  }
}

TEST(Engine, TorqueFollowsItsTargetWithAFirstOrderLagPerStep) {
  for (float inertia : {4.0f, 20.0f}) {
    EngineRig rig;
    rig.settings->engineTorqueInertia = inertia;
    rig.settings->ownMomentOfInertia = 1e9f;
    rig.Start();
    rig.engine.SetRpm(3000);
    float expected = 0;
    for (int k = 0; k < 10; ++k) {
      rig.Step(1);
      expected += (300 - expected) / inertia;  // a 1/inertia share of the remaining gap
      EXPECT_NEAR(rig.engine.torque(), expected, 1e-3f) << "inertia " << inertia << " step " << k;
    }
  }
  EngineRig quick;
  quick.settings->engineTorqueInertia = 0.5f;  // below 1: at once
  quick.Start();
  quick.engine.SetRpm(3000);
  quick.Step(1);
  EXPECT_FLOAT_EQ(quick.engine.torque(), 300);
}

TEST(Engine, SpeedIntegratesTorqueOverOwnAndConnectedInertia) {
  struct Case {
    float ownInertia;
    bool connected;
    float connectedInertia;
    float expectedRadPerStep;
  };
  const Case cases[] = {
      {100, false, 50, 3},  // the wheels count only while connected
      {100, true, 50, 2},
      {50, true, 25, 4},
      {200, false, 0, 1.5f},
  };
  for (const Case& c : cases) {
    EngineRig rig;
    rig.settings->ownMomentOfInertia = c.ownInertia;
    rig.Start();
    rig.engine.SetRpm(3000);
    const float before = Utils::RpmToRadPerSec(rig.engine.rpm());
    rig.Step(1, 0, std::nullopt, c.connected, c.connectedInertia);
    EXPECT_NEAR(Utils::RpmToRadPerSec(rig.engine.rpm()) - before, c.expectedRadPerStep, 1e-3f)
        << "own " << c.ownInertia << " connected " << c.connected;
  }
}

TEST(Engine, DrivetrainTorquePullsTowardsTheInducedSpeedButNotPastIt) {
  struct Case {
    float brakingTorque;
    std::optional<float> induced;
    bool connected;
    float expectedRpm;
  };
  // From 3000 rpm with no engine torque of its own; 5000 N·m over 100 kg·m² is 50 rad/s (477 rpm).
  const float step = Utils::RadPerSecToRpm(50);
  const Case cases[] = {
      {-5000, 2800, false, 2800},               // stops on the induced speed
      {-5000, 1000, false, 3000 - step},        // far away: the whole step
      {-5000, 3200, false, 3000},               // pulled away from it: nothing
      {5000, 3200, false, 3200},
      {-5000, 2800, true, 3000 - step},         // connected: no reference, the whole step
      {-5000, std::nullopt, false, 3000 - step},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "braking " << c.brakingTorque << " induced " << c.induced.value_or(-1)
                                    << " connected " << c.connected);
    EngineRig rig;
    rig.settings->rpmTorquePoints = {RpmTorquePoint(0, 0)};
    rig.Start();
    rig.engine.SetRpm(3000);
    rig.Step(0, c.brakingTorque, c.induced, c.connected, 0);
    EXPECT_NEAR(rig.engine.rpm(), c.expectedRpm, 0.05f);
    EXPECT_EQ(rig.engine.load(), 0);  // no curve torque to load
  }
}

TEST(Engine, LoadIsTheDrivetrainTorqueOverTheCurveTorque) {
  for (auto [braking, expected] : {std::pair{150.0f, 0.5f}, {600.0f, 1.0f}, {-100.0f, 0.0f}}) {
    EngineRig rig;
    rig.settings->ownMomentOfInertia = 1e9f;
    rig.Start();
    rig.engine.SetRpm(3000);
    rig.Step(1, braking);
    EXPECT_FLOAT_EQ(rig.engine.load(), expected) << braking;
  }
}

TEST(Engine, SpeedStaysBetweenZeroAndTheRevLimit) {
  EngineRig rig;
  rig.settings->ownMomentOfInertia = 1;
  rig.Start();
  for (int k = 0; k < 5; ++k) rig.Step(1);
  EXPECT_FLOAT_EQ(rig.engine.rpm(), 8000);
  rig.Step(0, -1e6f);
  EXPECT_EQ(rig.engine.rpm(), 0);
}

TEST(Engine, RevLimiterCutsTheThrottleUntilTheSpeedFallsByTheRedlineWidthAndSignalsOncePerEntry) {
  EngineRig rig;
  rig.settings->maxRpm = 3000;
  rig.settings->redlineWidth = 200;
  rig.settings->engineRotationResistBase = 50;  // 0.5 rad/s per step of fall with the throttle cut
  rig.Start();
  int events = 0;
  rig.engine.onHitRedline.Add(eng::HandlerKey::Of("count"), [&] { ++events; });
  int entries = 0;
  bool wasOnRedline = false;
  float lowestWhileOn = 1e9f;
  for (int k = 0; k < 600; ++k) {
    const float before = rig.engine.rpm();
    rig.Step(1);  // full throttle all along
    const bool on = rig.engine.isOnRedline();
    if (on && !wasOnRedline) {
      ++entries;
      EXPECT_GE(before, 3000 - 1e-3f) << "enters only at the limit";
    }
    if (on) {
      EXPECT_LE(rig.engine.torque(), 0) << "throttle cut on the limiter, step " << k;
      lowestWhileOn = std::min(lowestWhileOn, before);
    }
    if (!on && wasOnRedline) {
      EXPECT_LT(before, 2800) << "leaves only below maxRpm - redlineWidth";
    }
    EXPECT_EQ(events, entries);
    wasOnRedline = on;
  }
  EXPECT_GE(entries, 3);
  EXPECT_GE(lowestWhileOn, 2800 - 10);
}

TEST(Engine, WithoutThrottleItSettlesWhereIdleTorqueBalancesFriction) {
  EngineRig rig;
  rig.settings->engineTorqueInertia = 20;
  rig.settings->engineRotationResistBase = 20;
  rig.settings->engineRotationResistPer1kRpm = 10;
  rig.Start();
  rig.engine.SetRpm(2500);
  for (int k = 0; k < 3000; ++k) rig.Step(0);
  // 300 × (1025 − rpm) / 50 = 20 + rpm × 0.01
  EXPECT_NEAR(rig.engine.rpm(), 6130.0f / 6.01f, 0.5f);
}

TEST(Engine, TorqueCurveKeepsTheRecordsPointsInOrder) {
  EngineSettings s;
  s.rpmTorquePoints = {RpmTorquePoint(1000, 220), RpmTorquePoint(4000, 400), RpmTorquePoint(7000, 310)};
  const Utils::Curve curve = Engine::InitTorqueCurveFor(s);
  EXPECT_EQ(curve.keys(), (std::vector<float>{1000, 4000, 7000}));
  EXPECT_EQ(curve.values(), (std::vector<float>{220, 400, 310}));
  EXPECT_FLOAT_EQ(curve.GetValue(2500), 310);
  EXPECT_FLOAT_EQ(curve.GetValue(500), 220);
  EXPECT_FLOAT_EQ(curve.GetValue(9000), 310);
}

}  // namespace
}  // namespace game
