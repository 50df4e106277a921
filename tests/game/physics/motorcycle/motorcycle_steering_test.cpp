// Steering the motorcycle: it drives with the car's steering assistant (the plain angle is
// manualSteerAngleLimit × input), and the two-wheel assistant's plain angle falls from
// maxSteeringAngle at a standstill to minSteeringAngle at minSteerSpeed.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/rigidbody.h"
#include "game/physics/steering_assistant.h"
#include "game/physics/wheel.h"
#include "tests/game/physics/motorcycle/bike_rig.h"

namespace game {
namespace {

using bike_testing::Bike;
using bike_testing::Scene;

TEST(MotorcycleSteering, RidesWithTheCarAssistantsPlainAngle) {
  Scene scene;
  Bike b;
  ASSERT_TRUE(b);
  ASSERT_NE(dynamic_cast<SteeringAssistantCar*>(b->steeringAssistant()), nullptr);
  scene.StepSeconds(1);
  const BodySettings& s = *b->settings();
  // Below the drift start speed, standing: the angle walks toward limit × input at the manual rate.
  for (float input : {0.5f, -1.0f, 0.25f}) {
    SCOPED_TRACE(input);
    b.input.SetSteer(input);
    scene.StepSeconds(1.5f);
    EXPECT_NEAR(b->steeringAssistant()->steerAngle(), s.manualSteerAngleLimit * input, 1e-3f);
  }
}

TEST(MotorcycleSteering, TwoWheelAssistantsPlainAngleFallsWithSpeed) {
  Scene scene;
  Bike b;
  ASSERT_TRUE(b);
  const BodySettings& s = *b->settings();
  SteeringAssistantMotorcycle assistant(b->settings(), b.body(), b->frontWheelLeft(), b->rearWheelLeft());
  ASSERT_GT(s.minSteerSpeed, 0);
  for (float kmh : {0.0f, 10.0f, 20.0f, s.minSteerSpeed, 80.0f}) {
    SCOPED_TRACE(kmh);
    b.body()->SetVelocity({0, 0, kmh / 3.6f});
    const float share = std::min(1.0f, kmh / s.minSteerSpeed);
    const float angle = s.maxSteeringAngle + share * (s.minSteeringAngle - s.maxSteeringAngle);
    EXPECT_NEAR(assistant.GetPlainInput(1), angle, 1e-3f);
    EXPECT_NEAR(assistant.GetPlainInput(-0.4f), -0.4f * angle, 1e-3f);
  }
}

}  // namespace
}  // namespace game
