// The drift layer driving whole cars: at 80 km/h, full right steer with a tap of the handbrake
// starts a drift; held steer holds it at the angle the steer asks for while the car turns right at
// no more than the speed cap; released steer lets the body line up with its travel and ends the
// drift after the end delay. For the test car and the two shipped cars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/data/files.h"
#include "tests/game/physics/drift/drift_rig.h"

namespace game {
namespace {

struct Trace {
  float drivingSeconds = 0;
  bool startedAtOnce = false;
  bool heldWhileSteering = true;
  float settledDriftAngle = 0;  ///< degrees, averaged over the last second of steering
  float overCapAt1s = 0;        ///< km/h above the speed cap 1 s into the drift
  float overCapAtEnd = 0;       ///< km/h above the speed cap when the steer is released
  bool spedUpOverCap = false;   ///< the speed rose in a step that began above the cap
  float minSpeed = 1e9f;        ///< km/h while steering
  float heading = 0;            ///< degrees turned while steering
  float lineUpSeconds = -1;     ///< after the release, until |drift angle| < 10
  float endSeconds = -1;        ///< after the release, until racing again
  float headingDriftAfterEnd = 0;
};

Trace Drive(const std::shared_ptr<VehicleSettings>& settings) {
  testing::Scene scene;
  scene.AddGround();
  testing::TestCar car(settings, {0, drift_testing::RestHeight(*settings) + 0.05f, 0});
  EXPECT_TRUE(car.initialized);
  Car& c = *car.car;
  const CheatPhysicsSettings& record = settings->bodySettings->cheatPhysicsSettings;
  const float dt = scene.dt();
  scene.Step(60);
  car.rigidbody->SetVelocity(car.body->transform()->forward() * Utils::KmPerHToMperSec(80));
  Trace t;
  car.input.SetThrottle(1);
  car.input.SetSteer(1);
  car.input.SetRearHandbrake(true);
  scene.Step();
  t.startedAtOnce = c.raceOrDriftParam() >= 1;
  const float startHeading = car.body->transform()->eulerAngles().y;
  float lastHeading = startHeading, turned = 0, angleSum = 0, lastSpeed = 80, lastCap = 0;
  int angleCount = 0;
  const int steerSteps = int(4 / dt);
  for (int k = 1; k < steerSteps; ++k) {
    if (k == int(0.2f / dt)) car.input.SetRearHandbrake(false);  // the tap is over
    scene.Step();
    t.heldWhileSteering = t.heldWhileSteering && c.raceOrDriftParam() >= 1;
    const float heading = car.body->transform()->eulerAngles().y;
    turned += Utils::GetAngleDistance(lastHeading, heading);
    lastHeading = heading;
    const float speed = Utils::MperSecToKmPerHour(c.velocity().magnitude());
    const float cap = record.GetMaxCheatSpeed(c.driftAngleDeg(), c.TotalMaxCheatDA(), c.TotalMaxCheatSpeedForward());
    if (k > 1 && lastSpeed > lastCap + 0.5f && speed > lastSpeed + 0.01f) t.spedUpOverCap = true;
    lastSpeed = speed;
    lastCap = cap;
    if (k == int(1 / dt)) t.overCapAt1s = speed - cap;
    t.overCapAtEnd = speed - cap;
    if (k * dt > 1) t.minSpeed = std::min(t.minSpeed, speed);
    if (k * dt > 3) {
      angleSum += c.driftAngleDeg();
      ++angleCount;
    }
  }
  t.heading = turned;
  t.settledDriftAngle = angleSum / float(std::max(angleCount, 1));

  car.input.SetSteer(0);
  const int afterSteps = int(5 / dt);
  float endHeading = 0;
  for (int k = 1; k <= afterSteps; ++k) {
    scene.Step();
    if (t.lineUpSeconds < 0 && std::fabs(c.driftAngleDeg()) < 10) t.lineUpSeconds = float(k) * dt;
    if (t.endSeconds < 0 && c.raceOrDriftParam() < 1) {
      t.endSeconds = float(k) * dt;
      endHeading = car.body->transform()->eulerAngles().y;
    }
  }
  if (t.endSeconds >= 0) t.headingDriftAfterEnd = Utils::GetAngleDistance(endHeading, car.body->transform()->eulerAngles().y);
  return t;
}

TEST(DriftScenario, FullSteerAndAHandbrakeTapAt80KmH) {
  eng::Files::SetDataPath("");
  struct Case {
    const char* name;
    std::shared_ptr<VehicleSettings> settings;
  } cases[] = {{"test car", testing::SimpleCarSettings()},
               {"drift_coupe", BaseSettings::LoadSettings<VehicleSettings>("drift_coupe")},
               {"grip_sedan", BaseSettings::LoadSettings<VehicleSettings>("grip_sedan")}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(k.settings);
    const CheatPhysicsSettings& record = k.settings->bodySettings->cheatPhysicsSettings;
    const float maxDA = std::min(record.maxCheatDA, Car::TotalMaxCheatDA_LIMIT);
    const Trace t = Drive(k.settings);
    // Enters: 80 km/h is above every car's start speed and full steer above its least steer.
    EXPECT_TRUE(t.startedAtOnce);
    // Holds while the steer is held, at the angle full right steer asks for (−maxDA), turning
    // right, not faster than the cap at that angle allows and without stalling.
    EXPECT_TRUE(t.heldWhileSteering);
    EXPECT_NEAR(t.settledDriftAngle, -maxDA, 2.5f);
    EXPECT_GT(t.heading, 90);
    EXPECT_FALSE(t.spedUpOverCap);
    EXPECT_LT(t.overCapAtEnd, std::max(t.overCapAt1s * 0.8f, 2.0f));
    EXPECT_GT(t.minSpeed, record.maxDriftDisableSpeedWithDelayKmPH);
    // Leaves after the release: the body lines up with its travel within a second, the end delay
    // runs from the first step under 10 degrees, and the car then goes straight on.
    EXPECT_GT(t.lineUpSeconds, 0);
    EXPECT_LT(t.lineUpSeconds, 1);
    const float delay = record.maxTimeToDisableDriftModeAfterDelay;
    EXPECT_GE(t.endSeconds, delay);
    EXPECT_LE(t.endSeconds, t.lineUpSeconds + delay + 0.05f);
    EXPECT_LT(std::fabs(t.headingDriftAfterEnd), 5);
  }
}

}  // namespace
}  // namespace game
