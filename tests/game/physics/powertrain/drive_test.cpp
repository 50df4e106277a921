// A complete car from the factory driven on a flat ground: from standstill at full throttle it
// takes the gears in order at their upshift speeds, each shift giving exactly one exhaust pop while
// the throttle stays at its peak (so does each hit of the rev limiter); braking brings it to a stop in neutral. Also the performance
// figures of the car card on worked examples.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/physics/car.h"
#include "game/physics/engine.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/settings/body_settings.h"
#include "game/physics/settings/engine_settings.h"
#include "game/physics/settings/transmission_settings.h"
#include "game/physics/settings/wheel_settings.h"
#include "game/physics/transmission.h"
#include "game/physics/utils.h"
#include "game/physics/vehicle_factory.h"
#include "game/physics/wheel.h"
#include "powertrain_rig.h"

namespace game {
namespace {

using powertrain_testing::ForcedDraws;
using powertrain_testing::Scene;

TEST(Drive, FullThrottleThroughTheGearsThenBrakingToAStop) {
  Scene scene;
  ForcedDraws draws;  // every series starts
  BaseVehicle* car = VehicleFactory::CreateVehicle({0, 0.7f, 0}, eng::Quaternion::identity, "drift_coupe");
  ASSERT_NE(car, nullptr);
  InputDataHolder input;
  car->inputData = &input;
  car->SetIsUserInputEnabled(true);
  // The arcade layer caps the speed (125 km/h for this car, the third gear's upshift speed); above
  // the top gear's upshift speed there is room to see every gear.
  car->settings()->cheatPhysicsSettings.maxCheatSpeedForward = 300;
  Transmission& gearbox = *car->transmission();
  const TransmissionSettings& gears = *gearbox.settings();
  int pops = 0, shifts = 0, redlines = 0;
  static_cast<Car*>(car)->onExhaustExplosion.Add(eng::HandlerKey::Of("pops"), [&] { ++pops; });
  gearbox.onStartGearSwitch.Add(eng::HandlerKey::Of("shifts"), [&] { ++shifts; });
  car->engine()->onHitRedline.Add(eng::HandlerKey::Of("redline"), [&] { ++redlines; });

  scene.StepSeconds(1);  // settles on its springs in neutral
  EXPECT_TRUE(gearbox.isOnManualNeutral());
  EXPECT_LT(std::fabs(car->speedometerSpeed()), 0.5f);

  input.SetThrottle(1);
  struct Shift {
    int to;
    float speed;
  };
  std::vector<Shift> upshifts;
  int lastGear = 0;
  for (int k = 0; k < int(30 / scene.dt()); ++k) {
    scene.Step();
    ASSERT_LE(car->engineRpm(), car->engine()->settings()->maxRpm + 1e-3f);
    if (!gearbox.isOnManualNeutral() && gearbox.selectedGear() != lastGear) {
      upshifts.push_back({gearbox.selectedGear(), car->speedometerSpeed()});
      lastGear = gearbox.selectedGear();
    }
  }
  // First gear from neutral, then each gear once, in order, just past the upshift speed before it.
  ASSERT_EQ(upshifts.size(), gears.gears.size());
  for (std::size_t k = 0; k < upshifts.size(); ++k) {
    EXPECT_EQ(upshifts[k].to, int(k) + 1);
    if (k == 0) continue;
    const float threshold = gears.gears[k - 1].upShiftSpeed;
    EXPECT_GT(upshifts[k].speed, threshold) << "into gear " << k + 1;
    EXPECT_LT(upshifts[k].speed, threshold + 3) << "into gear " << k + 1;
  }
  EXPECT_GT(car->speedometerSpeed(), gears.gears[3].upShiftSpeed);
  EXPECT_EQ(gearbox.currentGear(), "5");
  EXPECT_EQ(shifts, int(gears.gears.size()) - 1);
  // One pop for each shift and each hit of the rev limiter: the held throttle stops every series
  // right after its first pop.
  EXPECT_EQ(pops, shifts + redlines);

  input.SetThrottle(-1);
  float previous = car->speedometerSpeed();
  bool stopped = false;
  for (int k = 0; k < int(20 / scene.dt()) && !stopped; ++k) {
    scene.Step();
    ASSERT_LE(car->speedometerSpeed(), previous + 0.2f) << "braking never speeds the car up";
    previous = car->speedometerSpeed();
    stopped = gearbox.isOnManualNeutral() && std::fabs(car->speedometerSpeed()) < 0.5f;
  }
  EXPECT_TRUE(stopped);
  EXPECT_EQ(gearbox.currentGear(), "N");
}

TEST(Drive, PerformanceFiguresOfTheCarCard) {
  BodySettings body;
  body.drag = 0;
  EngineSettings engine;
  engine.idleRpm = 1000;
  engine.maxRpm = 7000;
  engine.rpmTorquePoints = {RpmTorquePoint(1000, 200), RpmTorquePoint(4000, 400), RpmTorquePoint(7000, 300)};
  TransmissionSettings gearbox;
  gearbox.axleGearRatio = 4;
  gearbox.gears = {GearSettings(3.5f, 40), GearSettings(2.1f, 80), GearSettings(1.4f, 120), GearSettings(1.0f, 160),
                   GearSettings(0.8f, 500)};
  WheelSettings wheel;
  wheel.radius = 0.3f;

  BaseVehicle::PerformanceOutput out = BaseVehicle::CalculatePerformaceOutput(&body, &engine, &gearbox, &wheel);
  // The 1.0 gear is the reference for the wheel torque: 400 × 0.5 × 4 × 1.0.
  EXPECT_FLOAT_EQ(out.maxTorqueOnWheel, 800);
  // The most power of the torque points: 300 N·m at 7000 rpm, in metric horsepower.
  EXPECT_NEAR(out.maxHorsepower, 300 * 7000 * 0.10471976f / 735.5f, 1e-2f);
  // Without drag the top speed is that of the top gear at the last rpm sample below maxRpm.
  const float lastRpm = 1000 + 6000 * 299.0f / 300;
  EXPECT_NEAR(out.maxSpeed, 0.3f * (lastRpm / 60 / (4 * 0.8f) * 6.2831855f), 1e-3f);

  // With drag the speed stops where drag meets the drive force.
  body.drag = 1;
  out = BaseVehicle::CalculatePerformaceOutput(&body, &engine, &gearbox, &wheel);
  EXPECT_GT(out.maxSpeed, 0);
  float best = 0;
  for (const GearSettings& g : gearbox.gears) {
    const float ratio = gearbox.axleGearRatio * g.ratio;
    for (int k = 0; k < 300; ++k) {
      const float rpm = 1000 + 6000 * float(k) / 300;
      const float v = 0.3f * (rpm / 60 / ratio * 6.2831855f);
      const float torque = rpm <= 4000 ? 200 + (rpm - 1000) / 3000 * 200 : 400 - (rpm - 4000) / 3000 * 100;
      if (v * v >= torque * ratio / 0.3f) break;
      best = std::max(best, v);
    }
  }
  EXPECT_NEAR(out.maxSpeed, best, 1e-2f);
  EXPECT_LT(out.maxSpeed, 0.3f * (lastRpm / 60 / (4 * 0.8f) * 6.2831855f));

  // A record without gears: the error, and zeros.
  eng::LogCapture log;
  gearbox.gears.clear();
  out = BaseVehicle::CalculatePerformaceOutput(&body, &engine, &gearbox, &wheel);
  EXPECT_EQ(log.Count("Could not calculate PerformanceOutput: ", eng::LogType::Error), 1);
  EXPECT_EQ(out.maxHorsepower, 0);
  EXPECT_EQ(out.maxTorqueOnWheel, 0);
  EXPECT_EQ(out.maxSpeed, 0);
}

}  // namespace
}  // namespace game
