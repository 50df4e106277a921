// The drift scorer's per-frame segment map in a riding ride: segments left this lap, the start
// line, driving the wrong way only when rolling forward, the new lap's reset and free roam.
#include <gtest/gtest.h>

#include <vector>

#include "game/ride/scoring/car_position_simulator.h"
#include "game/ride/scoring/drift_points_controller.h"
#include "ride_flow_test_support.h"

namespace game {
namespace {

struct SplineCar final : IDriftScoredCar {
  CarPositionSimulator sim;
  float t = 0;
  eng::Vector3 local{0, 0, 5};
  CarPositionSimulator* carPositionSim() override { return &sim; }
  float tickDuration() const override { return 0.2f; }
  float GetTotalDriftPointsCoef() const override { return 1; }
  float currentPositionOnSpline() const override { return t; }
  eng::Vector3 vehicleVelocity() const override { return local; }
  eng::Vector3 vehicleLocalVelocity() const override { return local; }
};

class DriftSegmentsTest : public test::RideTest {
 protected:
  DriftPointsController* Start(RideMode mode) {
    ReachGarage();
    StartRiding(mode, 1);
    DriftPointsController* d = ride()->driftPointsController();
    d->BindLocalCar(&car);
    return d;
  }
  /// The car at t, then one frame step of the scorer.
  void At(DriftPointsController* d, float t) {
    car.t = t;
    d->UpdateState();
  }
  void TearDown() override {
    if (ride()) ride()->driftPointsController()->BindLocalCar(nullptr);
    test::RideTest::TearDown();
  }
  SplineCar car;
};

TEST_F(DriftSegmentsTest, ASegmentLeftThisLapScoresNothingUntilTheNextLap) {
  DriftPointsController* d = Start(RideMode::DRIFT);
  At(d, 0.0105f);  // segment 10
  EXPECT_TRUE(d->isDriftOnSegmentEnabled);
  EXPECT_EQ(d->splineSegments[10], 1);
  At(d, 0.0115f);  // segment 11: 10 is left
  EXPECT_EQ(d->splineSegments[10], 2);
  At(d, 0.0105f);  // back over 10
  EXPECT_FALSE(d->isDriftOnSegmentEnabled);
  EXPECT_EQ(d->wrongWayDetector, 1);
  RideManager::onNewLapStarted.Invoke(1);
  EXPECT_EQ(d->splineSegments[10], 0);
  At(d, 0.0115f);
  At(d, 0.0105f);
  // Left again in the new lap; the map was reset, so segment 11 (entered after the reset) is 2.
  EXPECT_EQ(d->splineSegments[11], 2);
}

TEST_F(DriftSegmentsTest, TheStartLineCountsOneBackwardStepAndWrongWayNeedsSixRollingForward) {
  DriftPointsController* d = Start(RideMode::DRIFT);
  At(d, 0.9995f);
  At(d, 0.0f);  // 999 -> 0 over the start line
  EXPECT_EQ(d->wrongWayDetector, 1);
  At(d, 0.0015f);  // the next forward step resets it
  EXPECT_EQ(d->wrongWayDetector, 0);
  for (int s = 20; s >= 14; --s) At(d, float(s) / 1000.0f + 0.0005f);  // six backward changes after 20
  EXPECT_EQ(d->wrongWayDetector, 6);
  EXPECT_TRUE(d->wrongWay());
  car.local = eng::Vector3(0, 0, -2);  // rolling backwards
  EXPECT_FALSE(d->wrongWay());
}

TEST_F(DriftSegmentsTest, FreeRoamTracksNoSegments) {
  DriftPointsController* d = Start(RideMode::DRIFT);
  gd->SetLastSelectedRideMode(RideMode::MULTIPLAYER_FREEROAM);
  At(d, 0.5f);
  At(d, 0.4f);
  At(d, 0.3f);
  EXPECT_TRUE(d->isDriftOnSegmentEnabled);
  EXPECT_EQ(d->wrongWayDetector, 0);
  EXPECT_FALSE(d->wrongWay());
  EXPECT_EQ(d->splineSegments[500], 0);
}

}  // namespace
}  // namespace game
