// The exhaust backfire series of the car: the start draw against startProbability, the counts and
// game-time pauses of a series, a new series replacing a running one, the three triggers with their
// own records, and the throttle-release trigger through the car's fixed step.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/time.h"
#include "game/physics/car.h"
#include "game/physics/engine.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/transmission.h"
#include "game/physics/vehicle_factory.h"
#include "powertrain_rig.h"

namespace game {
namespace {

using powertrain_testing::ForcedDraws;
using powertrain_testing::Scene;

/// A car from the shipped drift_coupe record on a flat ground, recording the game time of every pop.
struct ExhaustCar {
  Scene scene;
  Car* car = nullptr;
  InputDataHolder input;
  std::vector<float> pops;  // game times

  ExhaustCar() {
    car = dynamic_cast<Car*>(VehicleFactory::CreateVehicle({0, 0.7f, 0}, eng::Quaternion::identity, "drift_coupe"));
    if (!car) return;
    car->inputData = &input;
    car->SetIsUserInputEnabled(true);
    car->onExhaustExplosion.Add(eng::HandlerKey::Of("pops"), [this] { pops.push_back(eng::Time::time()); });
    scene.Step();
  }
  BodySettings& body() { return *car->settings(); }
};

struct ExhaustTest : ::testing::Test, ExhaustCar {
  void SetUp() override { ASSERT_NE(car, nullptr); }
  /// Stops the car's own step (its throttle-release detector stops running series) while the
  /// routines on it go on.
  void Freeze() { car->SetEnabled(false); }
  void Shift() { car->transmission()->GearTo(2); }
  void HitRedline() { car->engine()->onHitRedline.Invoke(); }
};

TEST_F(ExhaustTest, ASeriesStartsWhenTheDrawIsBelowTheStartProbability) {
  Freeze();
  struct Case {
    int probability, draw;
    bool starts;
  };
  const Case cases[] = {{50, 49, true}, {50, 50, false}, {100, 99, true}, {100, 100, false},
                        {1, 1, false},  {0, 1, false},   {50, 1, true}};
  for (const Case& c : cases) {
    ForcedDraws draws(false, c.draw);
    body().exhaustExplosionTransmissionSettings.startProbability = c.probability;
    pops.clear();
    Shift();
    EXPECT_EQ(pops.size(), c.starts ? 1u : 0u) << "probability " << c.probability << " draw " << c.draw;
    scene.StepSeconds(1.2f);  // let any series end
  }
}

TEST_F(ExhaustTest, EachTriggerUsesItsOwnRecord) {
  Freeze();
  ForcedDraws draws;
  body().exhaustExplosionTransmissionSettings.startProbability = 0;
  body().exhaustExplosionRedlineSettings.startProbability = 100;
  Shift();
  EXPECT_TRUE(pops.empty());
  HitRedline();
  EXPECT_EQ(pops.size(), 1u);
  scene.StepSeconds(1.2f);
  body().exhaustExplosionRedlineSettings.subExplosionsMin = 3;
  pops.clear();
  HitRedline();
  scene.StepSeconds(1.5f);
  EXPECT_EQ(pops.size(), 3u);
}

TEST_F(ExhaustTest, SeriesCountsAndPausesRunOnGameTime) {
  Freeze();
  ForcedDraws draws;
  ExhaustExplosionSeriesSettings& s = body().exhaustExplosionTransmissionSettings;
  s.startProbability = 100;
  s.seriesExplosionsMin = s.seriesExplosionsMax = 2;
  s.subExplosionsMin = s.subExplosionsMax = 3;
  s.subExplosionDelayMin = s.subExplosionDelayMax = 0.06f;
  s.seriesExplosionDelayMin = s.seriesExplosionDelayMax = 0.5f;
  const float start = eng::Time::time();
  Shift();
  ASSERT_EQ(pops.size(), 1u);  // the first pop inside the trigger
  EXPECT_EQ(pops[0], start);
  scene.StepSeconds(3);
  ASSERT_EQ(pops.size(), 6u);
  // Pauses after each pop; after the third the series pause follows too. Each pause ends on the
  // first frame at or after its end.
  const float gaps[] = {0.06f, 0.06f, 0.56f, 0.06f, 0.06f};
  const int pauses[] = {1, 1, 2, 1, 1};
  for (int k = 0; k < 5; ++k) {
    const float gap = pops[k + 1] - pops[k];
    EXPECT_GE(gap, gaps[k] - 1e-4f) << k;
    EXPECT_LE(gap, gaps[k] + pauses[k] * scene.dt() + 1e-4f) << k;
  }

  // Paused game: the pauses wait.
  pops.clear();
  Shift();
  eng::Time::SetTimeScale(0);
  for (int k = 0; k < 100; ++k) scene.world.StepFrame(scene.dt(), scene.dt());
  EXPECT_EQ(pops.size(), 1u);
  eng::Time::SetTimeScale(1);
  scene.StepSeconds(3);
  EXPECT_EQ(pops.size(), 6u);
}

TEST_F(ExhaustTest, DrawsPickCountsAndPausesBetweenTheirBounds) {
  Freeze();
  ExhaustExplosionSeriesSettings& s = body().exhaustExplosionTransmissionSettings;
  s.startProbability = 100;
  s.seriesExplosionsMin = 1;
  s.seriesExplosionsMax = 3;
  s.subExplosionsMin = 2;
  s.subExplosionsMax = 4;
  {
    ForcedDraws lowest;  // 1 series of 2 pops, shortest pauses
    Shift();
    scene.StepSeconds(3);
    EXPECT_EQ(pops.size(), 2u);
    EXPECT_NEAR(pops[1] - pops[0], 0.05f, scene.dt() + 1e-4f);
  }
  pops.clear();
  VehicleRandom::SetDraws([](int min, int max) { return min == 1 && max == 100 ? 1 : max; },
                          [](float, float max) { return max; });  // 3 series of 4 pops, longest pauses
  Shift();
  scene.StepSeconds(6);
  VehicleRandom::SetSeed(1);
  ASSERT_EQ(pops.size(), 12u);
  EXPECT_NEAR(pops[1] - pops[0], 0.15f, scene.dt() + 1e-4f);
  EXPECT_NEAR(pops[4] - pops[3], 0.15f + 0.9f, scene.dt() + 1e-4f);
}

TEST_F(ExhaustTest, ANewSeriesReplacesTheRunningOne) {
  Freeze();
  ForcedDraws draws;
  ExhaustExplosionSeriesSettings& s = body().exhaustExplosionTransmissionSettings;
  s.startProbability = 100;
  s.seriesExplosionsMin = s.seriesExplosionsMax = 2;  // second pop 0.05 + 0.5 s after the first
  const float start = eng::Time::time();
  Shift();
  scene.StepSeconds(0.2f);
  const float second = eng::Time::time();
  Shift();
  scene.StepSeconds(3);
  ASSERT_EQ(pops.size(), 3u);
  EXPECT_EQ(pops[0], start);
  EXPECT_EQ(pops[1], second);
  EXPECT_GT(pops[2], second + 0.55f - 1e-4f);  // only the new series' second pop

  // A failed draw leaves the running series alone.
  pops.clear();
  Shift();
  scene.StepSeconds(0.2f);
  {
    ForcedDraws failing(false, 100);
    Shift();
  }
  scene.StepSeconds(3);
  EXPECT_EQ(pops.size(), 2u);
}

TEST(ExhaustRelease, AThrottleReleaseOfMoreThanFourTenthsPopsOneSecondAfterThePeak) {
  struct Case {
    float peak, releasedTo;
    int pops;
  };
  const Case cases[] = {{1, 0, 1}, {0.3f, 0, 0}, {1, 0.5f, 1}, {1, 0.6f, 0}, {0.5f, 0.05f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.peak << " -> " << c.releasedTo);
    ForcedDraws draws;
    ExhaustCar t;
    ASSERT_NE(t.car, nullptr);
    t.body().exhaustExplosionTransmissionSettings.startProbability = 0;  // only the release trigger
    t.body().exhaustExplosionRedlineSettings.startProbability = 0;
    t.body().exhaustExplosionThrottleReleaseSettings = ExhaustExplosionSeriesSettings();
    t.body().exhaustExplosionThrottleReleaseSettings.startProbability = 100;
    t.input.SetThrottle(c.peak);
    t.scene.StepSeconds(2);
    t.input.SetThrottle(c.releasedTo);
    const float released = eng::Time::time();
    t.scene.StepSeconds(3);
    ASSERT_EQ(int(t.pops.size()), c.pops);
    if (c.pops) {
      EXPECT_GT(t.pops[0], released + 1 - 1e-4f);
      EXPECT_LE(t.pops[0], released + 1 + 2 * t.scene.dt());
    }
  }
}

}  // namespace
}  // namespace game
