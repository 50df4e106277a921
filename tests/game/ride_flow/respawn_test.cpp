// The ride's respawn on the test track: a car that fell below the world and a car lying on its roof
// are flagged by the car's own rules (far from the spline; wheels off the ground for 5 s), and the
// respawn button (the "Respawn" key and pad button, or the test driver pressing it) puts them back
// upright on the road, where they stay; an unflagged car ignores the button.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/input.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/wheel.h"
#include "game/ride/ai_test_script.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/ride/input_manager.h"
#include "ride_flow_test_support.h"

namespace game {
namespace {

using eng::Vector3;

class RespawnTest : public test::RideTest {
 protected:
  void PressRespawn() {
    eng::Input::state().PushButton(InputManager::RESPAWN_BUTTON, true);
    Step();
    eng::Input::state().PushButton(InputManager::RESPAWN_BUTTON, false);
    Step();
  }
  static int WheelsOnGround(const BaseVehicle* car) {
    int n = 0;
    for (const Wheel* w : car->allWheels()) n += w && w->hitInfo().has_value();
    return n;
  }
  /// The car stands on the road upright, still near where it was put back.
  void ExpectBackOnTheRoad(BaseVehicle* car, const Vector3& putBack) {
    StepSeconds(1.5f);
    EXPECT_GT(car->transform()->up().y, 0.9f);
    EXPECT_EQ(WheelsOnGround(car), 4);
    EXPECT_LT((car->transform()->position() - putBack).magnitude(), 3.0f);
    EXPECT_FALSE(ride()->playerMainVehicleScript()->needToShowRespawnButton());
  }
};

TEST_F(RespawnTest, AFallenCarAndOneOnItsRoofGoBackOntoTheRoad) {
  ReachGarage();
  StartRiding(RideMode::TIME_ATTACK, 2);
  MainVehicleScript* script = ride()->playerMainVehicleScript();
  BaseVehicle* car = ride()->playerVehicleInst();
  ASSERT_NE(script, nullptr);
  StepSeconds(1.0f);
  const Vector3 onRoad = car->transform()->position();

  // Not flagged: the button does nothing.
  PressRespawn();
  EXPECT_LT((car->transform()->position() - onRoad).magnitude(), 0.5f);

  // Fallen far below the road: flagged at once, put back at the same place along the line.
  car->transform()->SetPosition(onRoad + Vector3(0, -150, 0));
  car->rigidbody()->SetVelocity({0, -60, 0});
  Step();
  EXPECT_TRUE(script->needToShowRespawnButton());
  PressRespawn();
  EXPECT_LT(car->rigidbody()->velocity().magnitude(), 3.0f);
  const Vector3 back = car->transform()->position();
  EXPECT_NEAR(back.y, onRoad.y, 1.5f);
  ExpectBackOnTheRoad(car, back);

  // On its roof on the road: the wheels are off the ground, flagged after 5 s.
  car->transform()->SetPositionAndRotation(back + Vector3(0, 1.5f, 0), eng::Quaternion::Euler(0, 0, 180));
  StepSeconds(4.0f);
  EXPECT_LT(car->transform()->up().y, -0.5f);
  EXPECT_FALSE(script->needToShowRespawnButton());
  StepSeconds(1.5f);
  ASSERT_TRUE(script->needToShowRespawnButton());
  PressRespawn();
  ExpectBackOnTheRoad(car, car->transform()->position());
}

TEST_F(RespawnTest, TheTestDriverPressesTheRespawnButtonItself) {
  ReachGarage();
  StartRiding(RideMode::TIME_ATTACK, 2);
  BaseVehicle* car = ride()->playerVehicleInst();
  car->gameObject()->AddComponent<AITestScript>();
  StepSeconds(2.0f);
  const Vector3 driving = car->transform()->position();
  car->transform()->SetPosition(driving + Vector3(0, -200, 0));
  StepSeconds(0.2f);
  EXPECT_GT(car->transform()->position().y, driving.y - 2.0f);
  StepSeconds(2.0f);
  EXPECT_GT(car->transform()->up().y, 0.9f);
  EXPECT_EQ(WheelsOnGround(car), 4);
}

}  // namespace
}  // namespace game
