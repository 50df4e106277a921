// The game car in a riding ride on the test track: its samples drive the drift scorer and carry the
// ride's drift points.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "game/online/battle/server_network_vehicle.h"
#include "game/physics/base_vehicle.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/ride/scoring/car_position_simulator.h"
#include "game/ride/scoring/drift_points_controller.h"
#include "game/ride/scoring/player_drift_detector.h"
#include "ride_flow_test_support.h"

namespace game {
namespace {

using DriftState = DriftPointsController::DriftState;

class GameCarRideTest : public test::RideTest {
 protected:
  /// Frames in which the car slides along the road at `speed` m/s, its velocity `angleDeg` off its
  /// heading (the physics step keeps the body sliding; the velocity is set again each frame).
  void Slide(BaseVehicle* car, float angleDeg, float speed, int frames) {
    const float a = angleDeg * 3.14159265f / 180.0f;
    for (int i = 0; i < frames; ++i) {
      car->transform()->SetRotation(eng::Quaternion::identity);
      car->rigidbody()->SetVelocity({std::sin(a) * speed, 0, std::cos(a) * speed});
      car->rigidbody()->SetAngularVelocity(eng::Vector3::zero);
      Step();
    }
  }
};

TEST_F(GameCarRideTest, TheLocalCarsSamplesScoreItsDriftsAndCarryTheRidesPoints) {
  ReachGarage();
  StartRiding(RideMode::DRIFT, 2);
  MainVehicleScript* car = ride()->playerMainVehicleScript();
  ASSERT_NE(car, nullptr);
  DriftPointsController* scorer = ride()->driftPointsController();
  // The scorer took the ride's own car when it was built.
  EXPECT_EQ(scorer->localCar(), car);
  EXPECT_EQ(scorer->carPositionSim(), car->carPositionSim());
  EXPECT_FLOAT_EQ(car->tickDuration(), 0.2f);

  int samples = 0;
  car->carPositionSim()->onStateUpdated.Add(eng::HandlerKey::Of("count"), [&] { ++samples; });
  // Rolling straight: sampled every 0.2 s of game time, no drift.
  Slide(car->baseVehicle(), 0, 15, 60);
  EXPECT_GE(samples, 4);
  EXPECT_LE(samples, 6);
  EXPECT_EQ(scorer->currentDriftState, DriftState::NONE);
  ASSERT_TRUE(car->carPositionSim()->currentStateData().has_value());
  EXPECT_NEAR(car->carPositionSim()->carTransform()->position().z, car->transform()->position().z, 3.5f);

  // Sliding 30 degrees off the heading at 72 km/h on the asphalt: a drift that scores.
  Slide(car->baseVehicle(), 30, 20, 90);
  EXPECT_TRUE(car->carPositionSim()->isDriftPointsPermitted);
  EXPECT_EQ(scorer->currentDriftState, DriftState::DRIFT);
  EXPECT_GT(scorer->activeDP.DP, 0.0f);
  // The car's own detector repeats the drift test on the physical car.
  auto* detector = car->gameObject()->GetComponent<PlayerDriftDetector>();
  ASSERT_NE(detector, nullptr);
  EXPECT_TRUE(detector->isDrifting());
  EXPECT_TRUE(detector->isDriftPointsPermitted());
  // Each sample carries the ride's points as the HUD shows them.
  const int shown = ride()->totalRideDPForGUI();
  Slide(car->baseVehicle(), 30, 20, 12);
  EXPECT_GE(car->carPositionSim()->currentStateData()->driftPoints, shown);
  EXPECT_LE(car->carPositionSim()->currentStateData()->driftPoints, ride()->totalRideDPForGUI());

  // Straight again: the drift ends after its grace time and counts in the ride's total.
  Slide(car->baseVehicle(), 0, 20, 120);
  EXPECT_EQ(scorer->currentDriftState, DriftState::NONE);
  EXPECT_GT(ride()->totalRideDP(), 0);
  car->carPositionSim()->onStateUpdated.Remove(eng::HandlerKey::Of("count"));
}

}  // namespace
}  // namespace game
