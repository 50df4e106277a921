// Drift scoring on sampled car states: the simulator's probes and drift test, the scorer's state
// machine in single precision, the combo on game time, totals, the segment map and wrong way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/physics/box_collider.h"
#include "game/physics/settings/body_settings.h"
#include "game/physics/settings/overall_settings.h"
#include "game/ride/scoring/car_position_simulator.h"
#include "game/ride/scoring/drift_points_controller.h"

namespace game {
namespace {

using DriftState = DriftPointsController::DriftState;
using eng::Vector3;

/// A flat ground box (top at y = 0) of 40 x 40 m, optionally tagged asphalt.
eng::GameObject* Ground(eng::World& world, const char* tag, Vector3 at = {}) {
  eng::GameObject* g = world.CreateGameObject("Ground");
  g->transform()->SetPosition(at + Vector3(0, -0.5f, 0));
  g->SetTag(tag);
  g->AddComponent<eng::BoxCollider>()->SetSize(Vector3(40, 1, 40));
  return g;
}

/// A state at the origin facing +z whose velocity makes `angleDeg` with the car's forward axis.
CarStateData State(float speedKmH, float angleDeg, Vector3 at = {}) {
  CarStateData s;
  s.isNetFail = false;
  s.position = at;
  s.rotation = eng::Quaternion::identity;
  const float r = angleDeg * 3.14159265f / 180.0f;
  s.velocity = Vector3(std::sin(r), 0, std::cos(r)) * (speedKmH / 3.6f);
  return s;
}

/// The local car as drift scoring reads it: a real simulator and set values for the rest.
struct FakeCar final : IDriftScoredCar {
  CarPositionSimulator sim;
  float tick = 0.2f;
  float coef = 1;
  float splinePos = 0;
  Vector3 velocity{0, 0, 10};
  Vector3 localVelocity{0, 0, 10};
  CarPositionSimulator* carPositionSim() override { return &sim; }
  float tickDuration() const override { return tick; }
  float GetTotalDriftPointsCoef() const override { return coef; }
  float currentPositionOnSpline() const override { return splinePos; }
  eng::Vector3 vehicleVelocity() const override { return velocity; }
  eng::Vector3 vehicleLocalVelocity() const override { return localVelocity; }
};

/// Flat curves (speed and angle factor 1, full combo steps) so the points are plain arithmetic.
DriftPointsParamsHolder FlatParams() {
  DriftPointsParamsHolder p;
  p.dpSpeedCoefByVehicleSpeedValue = eng::AnimationCurve({{0, 1}});
  p.dpSpeedCoefByDriftAngleValue = eng::AnimationCurve({{0, 1}});
  p.dpMultSpeedCoefByMultValue = eng::AnimationCurve({{0, 1}});
  return p;
}

class DriftScoringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Services::ResetAll();
    world = std::make_unique<eng::World>();
    car.sim.Initialize(BodySettings(), OverallSettings());
    drift = std::make_unique<DriftPointsController>(FlatParams());
    drift->gameTime = [this] { return now; };
    drift->BindLocalCar(&car);
    drift->isDriftOnSegmentEnabled = true;
    drift->onDriftStateChanged.Add(eng::HandlerKey::Of("log"), [this](DriftState s, const DriftPointsController::DriftPointsHolder* r) {
      events.push_back({s, r ? r->DP : -1.0f});
    });
  }
  void TearDown() override {
    drift.reset();
    car.sim.ClearAll();
    world.reset();
    eng::Services::ResetAll();
  }
  /// One sample `tick` seconds of game time after the last.
  void Sample(const CarStateData& s) {
    now += car.tick;
    car.sim.SetCarState(s);
  }
  void Samples(int n, const CarStateData& s) {
    for (int i = 0; i < n; ++i) Sample(s);
  }

  std::unique_ptr<eng::World> world;
  FakeCar car;
  std::unique_ptr<DriftPointsController> drift;
  float now = 10;
  std::vector<std::pair<DriftState, float>> events;
};

TEST_F(DriftScoringTest, DriftTestBoundsAreStrictOnSpeedAndInclusiveOnAngle) {
  struct Case {
    float speed, angle;
    bool asphalt, drifting, permitted;
  };
  const Case cases[] = {
      {30, 45, true, false, false},    {30.01f, 45, true, true, true},  {80, 10, true, true, true},
      {80, -10, true, true, true},     {80, 120, true, true, true},     {80, -120, true, true, true},
      {80, 9.9f, true, false, false},  {80, 120.1f, true, false, false}, {80, 45, false, true, false},
  };
  for (const Case& c : cases) {
    const auto r = car.sim.Test(c.speed, c.angle, c.asphalt);
    EXPECT_EQ(r.isDrifting, c.drifting) << c.speed << " km/h " << c.angle << " deg";
    EXPECT_EQ(r.isDriftPointsPermitted, c.permitted) << c.speed << " km/h " << c.angle << " deg";
  }
}

TEST_F(DriftScoringTest, ProbesFindAsphaltAndZonesUnderTheSimulatedBody) {
  Ground(*world, "surface_asphalt");
  eng::GameObject* zone = world->CreateGameObject("Zone");
  zone->SetLayer(eng::Layers::NameToLayer("SpecialZone"));
  zone->transform()->SetPosition(Vector3(0, 0.2f, 0.5f));
  zone->AddComponent<eng::BoxCollider>()->SetSize(Vector3(4, 0.2f, 0.2f));  // under the front axle only
  car.sim.SetCarState(State(60, 30, Vector3(0, 1.0f, -0.5f)));
  EXPECT_TRUE(car.sim.isDrifting);
  EXPECT_TRUE(car.sim.isDriftPointsPermitted);
  for (auto* w : car.sim.allWheels) {
    EXPECT_TRUE(w->isOnGround);
    EXPECT_TRUE(w->isOnAsphalt);
  }
  EXPECT_EQ(car.sim.frontLeftWheel.transform->gameObject()->name(), "frontLeftWheel");
  EXPECT_TRUE(car.sim.frontLeftWheel.isOnClippingZone);
  EXPECT_EQ(car.sim.frontLeftWheel.clippingZoneCollider.get(), zone->GetComponent<eng::BoxCollider>());
  EXPECT_FALSE(car.sim.rearRightWheel.isOnClippingZone);
  // Lifted beyond the 1 m probes: nothing under any wheel.
  car.sim.SetCarState(State(60, 30, Vector3(0, 5, 0)));
  EXPECT_FALSE(car.sim.frontLeftWheel.isOnGround);
  EXPECT_FALSE(car.sim.isDriftPointsPermitted);
}

TEST_F(DriftScoringTest, GrassOnlyDriftsButNeverStartsAPreDrift) {
  Ground(*world, "surface_grass");
  Samples(8, State(80, 40, Vector3(0, 1.0f, 0)));
  EXPECT_TRUE(car.sim.isDrifting);
  EXPECT_FALSE(car.sim.isDriftPointsPermitted);
  EXPECT_EQ(drift->currentDriftState, DriftState::NONE);
  EXPECT_TRUE(events.empty());
}

TEST_F(DriftScoringTest, SinglePlayerTimingInSinglePrecision) {
  Ground(*world, "surface_asphalt");
  const CarStateData on = State(80, 40, Vector3(0, 1.0f, 0));
  const CarStateData off = State(10, 0, Vector3(0, 1.0f, 0));
  Sample(on);
  EXPECT_EQ(drift->currentDriftState, DriftState::PREDRIFT);
  EXPECT_EQ(drift->currentDriftStateTime, 0.0f);
  Sample(on);
  EXPECT_EQ(drift->currentDriftState, DriftState::PREDRIFT);
  EXPECT_FLOAT_EQ(drift->currentDriftStateTime, 0.2f);
  Sample(on);
  EXPECT_EQ(drift->currentDriftState, DriftState::DRIFT);
  EXPECT_EQ(drift->activeDP.DP, 0.0f);
  // Points from the fourth update: 10 per second x 0.2 s each.
  Sample(on);
  EXPECT_FLOAT_EQ(drift->activeDP.DP, 2.0f);
  // Five drifting updates leave the state time at exactly 1.0 (not above 1): no combo step yet.
  Samples(4, on);
  EXPECT_EQ(drift->activeDP.mult, 1.0f);
  Sample(on);  // the sixth
  EXPECT_FLOAT_EQ(drift->activeDP.mult, 1.2f);
  const float pointsBeforeEnd = drift->activeDP.DP;
  // Five non-permitted updates leave the grace timer just above 0; the sixth ends the drift.
  Samples(5, off);
  EXPECT_EQ(drift->currentDriftState, DriftState::DRIFT);
  Sample(off);
  EXPECT_EQ(drift->currentDriftState, DriftState::NONE);
  EXPECT_EQ(drift->totalRideDP, static_cast<int>(pointsBeforeEnd));
  EXPECT_FLOAT_EQ(drift->totalRideDriftTime, 1.2f);
  EXPECT_FLOAT_EQ(drift->maxComboMult, 1.2f);
  EXPECT_EQ(drift->activeDP.mult, 1.0f);
  const std::vector<std::pair<DriftState, float>> expected = {
      {DriftState::PREDRIFT, -1}, {DriftState::DRIFT, -1}, {DriftState::NONE, pointsBeforeEnd}};
  EXPECT_EQ(events, expected);
}

TEST_F(DriftScoringTest, DroppedPreDriftAndFinishOutsideADriftScoreNothing) {
  Ground(*world, "surface_asphalt");
  Sample(State(80, 40, Vector3(0, 1.0f, 0)));
  Sample(State(80, 0, Vector3(0, 1.0f, 0)));
  EXPECT_EQ(drift->currentDriftState, DriftState::NONE);
  drift->FinishCurrentDrift();
  EXPECT_EQ(drift->totalRideDP, 0);
  const std::vector<std::pair<DriftState, float>> expected = {
      {DriftState::PREDRIFT, -1}, {DriftState::NONE, -1}, {DriftState::NONE, 0}};
  EXPECT_EQ(events, expected);
}

TEST_F(DriftScoringTest, TotalsTruncateAndTheScreenShowsWholeCombos) {
  struct Case {
    float dp, mult;
    int total, gui;
  };
  const Case cases[] = {{123.9f, 1.0f, 123, 0}, {0.99f, 2.6f, 0, 2}, {50.5f, 1.8f, 50, 0}};
  for (const Case& c : cases) {
    DriftPointsController d(FlatParams());
    d.currentDriftState = DriftState::DRIFT;
    d.activeDP.DP = c.dp;
    d.activeDP.mult = c.mult;
    d.FinishCurrentDrift();
    EXPECT_EQ(d.totalRideDP, c.total) << c.dp;
    EXPECT_EQ(d.GetMaxComboMultForGUI(), c.gui) << c.mult;
  }
}

TEST_F(DriftScoringTest, BattleTicksRunTheScorerFasterThanGameTime) {
  // At 10 ticks per second the local car gets 15 samples per game second, each worth 0.1 s.
  Ground(*world, "surface_asphalt");
  car.tick = 0.1f;
  const CarStateData on = State(80, 40, Vector3(0, 1.0f, 0));
  int samples = 0;
  float t = now;
  auto sampleAt = [&](float at) {
    now = at;
    car.sim.SetCarState(on);
    ++samples;
  };
  for (int i = 1; i <= 15 * 3; ++i) sampleAt(t + float(i) / 15.0f);  // 3 game seconds
  EXPECT_EQ(drift->currentDriftState, DriftState::DRIFT);
  // Drift seconds run 1.5 times faster than game time: 45 samples - 4 to start = 41 x 0.1 s.
  EXPECT_NEAR(drift->activeDP.driftDurationSeconds, 4.1f, 1e-4f);
  // The combo follows game time: at most one step per game second.
  EXPECT_LE(drift->activeDP.mult, 1.0f + 0.2f * 3 + 1e-5f);
  EXPECT_GE(drift->activeDP.mult, 1.0f + 0.2f * 2 - 1e-5f);
}

TEST_F(DriftScoringTest, SegmentsLeftThisLapAndWrongWay) {
  DriftPointsController& d = *drift;
  // No ride manager injected: UpdateState needs the riding state, so drive the segment step
  // through a ride-less stand: the map itself.
  EXPECT_EQ(DriftPointsController::GetSegmentNum(-1), -1000);
  EXPECT_EQ(DriftPointsController::GetSegmentNum(0.9999f), 999);
  EXPECT_EQ(DriftPointsController::GetSegmentNum(0.0015f), 1);
  d.splineSegments[3] = 2;
  EXPECT_FALSE(d.GetIsDriftEnabledBySegmentState(3));
  EXPECT_TRUE(d.GetIsDriftEnabledBySegmentState(4));
  // Wrong way needs the counter above 5 and the car rolling forward.
  d.wrongWayDetector = 6;
  car.localVelocity = Vector3(0, 0, 0.5f);
  EXPECT_TRUE(d.wrongWay());
  car.localVelocity = Vector3(0, 0, 0.1f);
  EXPECT_FALSE(d.wrongWay());
  d.wrongWayDetector = 5;
  car.localVelocity = Vector3(0, 0, 0.5f);
  EXPECT_FALSE(d.wrongWay());
}

TEST_F(DriftScoringTest, ADestroyedSimulatorIsNotTouchedByTheScorer) {
  auto other = std::make_unique<FakeCar>();
  other->sim.Initialize(BodySettings(), OverallSettings());
  drift->BindLocalCar(other.get());
  other.reset();
  EXPECT_EQ(drift->carPositionSim(), nullptr);
  drift->ClearAll();  // must not reach the freed simulator
}

}  // namespace
}  // namespace game
