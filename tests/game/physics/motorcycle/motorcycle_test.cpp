// The motorcycle component on the shipped record: what initialisation prepares, the lean
// controller holding the physics body upright, the visual lean of a steady turn and its moving
// average, the handlebar, and the fork and swing arm following the wheels.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "game/physics/steering_assistant.h"
#include "game/physics/wheel.h"
#include "game/physics/wheel_suspension_physics.h"
#include "tests/game/physics/motorcycle/bike_rig.h"

namespace game {
namespace {

using bike_testing::Bike;
using bike_testing::Scene;
using eng::Quaternion;
using eng::Transform;
using eng::Vector3;

constexpr float kRad2Deg = 57.2957795f;

/// An angle in degrees taken to -180..180.
float Wrap(float degrees) {
  while (degrees > 180) degrees -= 360;
  while (degrees < -180) degrees += 360;
  return degrees;
}

/// Radius of the circle through three ground-plane points (x, z).
float CircleRadius(const Vector3& a, const Vector3& b, const Vector3& c) {
  const float ab = std::hypot(b.x - a.x, b.z - a.z);
  const float bc = std::hypot(c.x - b.x, c.z - b.z);
  const float ca = std::hypot(a.x - c.x, a.z - c.z);
  const float twiceArea = std::fabs((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x));
  return ab * bc * ca / (2 * twiceArea);
}

TEST(Motorcycle, InitialisationShowsOnlyTheLeftWheelsAndPreparesTheAnchors) {
  Scene scene;
  eng::LogCapture log;
  Bike b;
  ASSERT_TRUE(b);
  Motorcycle& bike = *b.bike;
  EXPECT_EQ(bike.gameObject()->name(), "sport_bike");
  EXPECT_TRUE(bike.hasInit());
  // A motorcycle is a car and drives with the car's four-wheel steering assistant.
  EXPECT_NE(dynamic_cast<SteeringAssistantCar*>(bike.steeringAssistant()), nullptr);

  // The template's transforms point into this instance, not into the template.
  for (Transform* t : {bike.bodyVisual.get(), bike.steeringWheelVisual.get(), bike.frontForkVisual.get(),
                       bike.frontWheelPoint.get(), bike.rearSuspensionVisual.get(), bike.rearWheelPoint.get()}) {
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->IsChildOf(bike.transform())) << t->name();
  }
  // The copy of the rear wheel point's first pose, under the visual body.
  Transform* initial = bike.rearWheelPointInitial();
  ASSERT_NE(initial, nullptr);
  EXPECT_EQ(initial->gameObject()->name(), "RearWheelPointInitial");
  EXPECT_EQ(initial->parent(), bike.bodyVisual.get());
  EXPECT_EQ(initial->position(), bike.rearWheelPoint->position());
  EXPECT_EQ(initial->rotation(), bike.rearWheelPoint->rotation());
  EXPECT_EQ(bike.steeringWheelStartLRotation(), bike.steeringWheelVisual->localRotation());

  Wheel* fl = bike.frontWheelLeft();
  Wheel* rl = bike.rearWheelLeft();
  Wheel* fr = bike.frontWheelRight();
  Wheel* rr = bike.rearWheelRight();
  EXPECT_EQ(bike.frontWheelVisual(), fl->wheelVisual.get());
  ASSERT_TRUE(fr->wheelVisual && fr->staticWheelVisual && rr->wheelVisual && rr->staticWheelVisual);

  scene.Step();
  // The right-hand visuals are gone (destroyed at the end of the frame); the physics keeps four wheels.
  EXPECT_FALSE(fr->wheelVisual);
  EXPECT_FALSE(fr->staticWheelVisual);
  EXPECT_FALSE(rr->wheelVisual);
  EXPECT_FALSE(rr->staticWheelVisual);
  EXPECT_NE(bike.frontRightWSP(), nullptr);
  EXPECT_NE(bike.rearRightWSP(), nullptr);
  // The left visuals ride on the anchors.
  struct Shown {
    Wheel* wheel;
    Transform* point;
  } shown[] = {{fl, bike.frontWheelPoint.get()}, {rl, bike.rearWheelPoint.get()}};
  for (const Shown& s : shown) {
    for (Transform* visual : {s.wheel->wheelVisual.get(), s.wheel->staticWheelVisual.get()}) {
      ASSERT_NE(visual, nullptr);
      EXPECT_EQ(visual->parent(), s.point) << visual->name();
      EXPECT_EQ(visual->localPosition(), Vector3::zero);
    }
  }
  EXPECT_EQ(log.Count("", eng::LogType::Error), 0);
  EXPECT_EQ(log.Count("", eng::LogType::Warning), 0);
}

TEST(Motorcycle, LeanControllerHoldsThePhysicsBodyUprightOnACrossSlope) {
  // Riding straight across an 8-degree slope at speed: the springs alone lay the body down with
  // the road; the controller holds it near upright.
  struct Case {
    const char* what;
    bool controlled;
    float minLean, maxLean;  // steady lean after 2 s at speed, degrees (positive: uphill to the left)
  } cases[] = {
      {"shipped gains", true, -1.0f, 1.0f},
      {"controller switched off", false, 7.0f, 9.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::World world;
    eng::PhysicsWorld::Of(world);
    SetGlobalOverallSettings(nullptr);
    eng::GameObject* ground = eng::GameObject::Create("Ground");
    ground->SetTag("surface_asphalt");
    auto* box = ground->AddComponent<eng::BoxCollider>();
    box->SetSize({4000, 2, 4000});
    box->SetCenter({0, -1, 0});
    ground->transform()->SetRotation(Quaternion::Euler(0, 0, 8));
    Bike b;
    ASSERT_TRUE(b);
    if (!c.controlled) b->settings()->leanPIDpGain = b->settings()->leanPIDdGain = 0;
    auto step = [&](int n) {
      for (int k = 0; k < n; ++k) world.StepFrame(0.02f, 0.02f);
    };
    step(50);
    b.input.SetThrottle(0.3f);
    b.Launch(60);
    step(100);
    float lo = 1e9f, hi = -1e9f;
    for (int k = 0; k < 100; ++k) {
      step(1);
      lo = std::fmin(lo, b->CalculateActualLeanAngle());
      hi = std::fmax(hi, b->CalculateActualLeanAngle());
      ASSERT_GT(b.speedKmH(), 55);
    }
    EXPECT_GE(lo, c.minLean);
    EXPECT_LE(hi, c.maxLean);
    // The controller was made from the record's five gains on the first step.
    ASSERT_NE(b->leanPID(), nullptr);
    EXPECT_EQ(b->leanPID()->pGain, b->settings()->leanPIDpGain);
    EXPECT_EQ(b->leanPID()->dGain, b->settings()->leanPIDdGain);
    SetGlobalOverallSettings(nullptr);
  }
}

TEST(Motorcycle, LeanControllerRightsTheBodyAfterARollKick) {
  struct Case {
    const char* what;
    bool controlled;
  } cases[] = {{"shipped gains", true}, {"controller switched off", false}};
  float peaks[2] = {};
  float after[2] = {};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].what);
    Scene scene;
    Bike b;
    ASSERT_TRUE(b);
    if (!cases[i].controlled) b->settings()->leanPIDpGain = b->settings()->leanPIDdGain = 0;
    scene.StepSeconds(1);
    b.input.SetThrottle(0.3f);
    b.Launch(80);
    scene.StepSeconds(1);
    // A roll rate of 1.5 rad/s about the body's own forward axis (a knock from the side).
    b.body()->SetAngularVelocity(b.body()->angularVelocity() + b->transform()->forward() * 1.5f);
    for (int k = 0; k < 50; ++k) {
      scene.Step();
      peaks[i] = std::fmax(peaks[i], std::fabs(b->CalculateActualLeanAngle()));
    }
    after[i] = std::fabs(b->CalculateActualLeanAngle());
    EXPECT_GT(b.speedKmH(), 70);
  }
  EXPECT_LT(peaks[0], 2.0f);  // the first step already takes most of the kick out
  EXPECT_LT(after[0], 0.1f);  // upright again within a second
  EXPECT_GT(peaks[1], 4.0f);  // without the controller the springs let it roll much farther
  EXPECT_GT(after[1], 5 * after[0]);
}

/// Drives the shipped bike straight at about 80 km/h, then holds `steer` for 6 s; `onStep` sees
/// every step from the turn-in on.
void DriveSteadyTurn(Scene& scene, Bike& b, float steer, const std::function<void(int)>& onStep = {}) {
  scene.StepSeconds(1);
  b.input.SetThrottle(0.4f);
  b.Launch(80);
  scene.StepSeconds(1);
  b.input.SetSteer(steer);
  for (int k = 0; k < 300; ++k) {
    scene.Step();
    if (onStep) onStep(k);
  }
}

TEST(Motorcycle, LeansIntoASteadyTurnOnTheVisualBodyOnly) {
  struct Case {
    const char* what;
    float steer;
    float side;
  } cases[] = {{"left", -0.4f, +1}, {"right", 0.4f, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    Bike b;
    ASSERT_TRUE(b);
    Motorcycle& bike = *b.bike;
    float worstPhysicsLean = 0;
    std::vector<Vector3> path;
    std::vector<float> speeds;
    DriveSteadyTurn(scene, b, c.steer, [&](int k) {
      worstPhysicsLean = std::fmax(worstPhysicsLean, std::fabs(bike.CalculateActualLeanAngle()));
      if (k >= 200) {
        path.push_back(bike.transform()->position());
        speeds.push_back(bike.velocity().magnitude());
      }
    });
    // The lean a steady turn of the measured radius and speed asks for.
    const float radius = CircleRadius(path.front(), path[path.size() / 2], path.back());
    float speed = 0;
    for (float v : speeds) speed += v / float(speeds.size());
    const float expected = std::atan(speed * speed / (radius * 9.81f)) * kRad2Deg;
    ASSERT_GT(expected, 10);
    ASSERT_LT(expected, bike.settings()->maxLeaningAngle);

    EXPECT_NEAR(bike.visualLeanAngle(), c.side * expected, 1.5f);
    EXPECT_NEAR(bike.lastTargetLeanAngle(), c.side * expected, 1.5f);
    // Shown on the visual body and the two shown wheels; the physics body stays upright.
    EXPECT_NEAR(Wrap(bike.bodyVisual->localEulerAngles().z), bike.visualLeanAngle(), 1e-3f);
    EXPECT_NEAR(Wrap(bike.bodyVisual->localEulerAngles().x), 0, 1e-3f);
    EXPECT_NEAR(Wrap(bike.bodyVisual->localEulerAngles().y), 0, 1e-3f);
    EXPECT_EQ(bike.frontWheelLeft()->leanAngle, bike.visualLeanAngle());
    EXPECT_EQ(bike.rearWheelLeft()->leanAngle, bike.visualLeanAngle());
    EXPECT_EQ(bike.frontWheelRight()->leanAngle, 0);
    EXPECT_EQ(bike.rearWheelRight()->leanAngle, 0);
    EXPECT_LT(worstPhysicsLean, 0.5f);
  }
}

TEST(Motorcycle, VisualLeanIsTheMeanOfTheLast71TargetsStartingFromZeros) {
  Scene scene;
  Bike b;
  ASSERT_TRUE(b);
  Motorcycle& bike = *b.bike;
  std::deque<float> window(Motorcycle::kVisualLeanWindow, 0.0f);
  // Every step so far has asked for 0 (standing, then straight); the reference window holds zeros.
  int checked = 0;
  float targetAt10 = 0, visualAt10 = 0;
  DriveSteadyTurn(scene, b, -0.4f, [&](int k) {
    window.pop_front();
    window.push_back(bike.lastTargetLeanAngle());
    float sum = 0;
    for (float v : window) sum += v;
    ASSERT_NEAR(bike.visualLeanAngle(), sum / float(window.size()), 1e-3f) << "step " << k;
    ++checked;
    if (k == 10) {
      targetAt10 = bike.lastTargetLeanAngle();
      visualAt10 = bike.visualLeanAngle();
    }
  });
  EXPECT_EQ(checked, 300);
  // The lean ramps in: ten steps into the turn the target is there, the shown lean is not yet.
  EXPECT_GT(targetAt10, 10);
  EXPECT_LT(visualAt10, 0.25f * targetAt10);
}

TEST(Motorcycle, HandlebarTurnsWithTheFrontWheelsSmoothedSteering) {
  Scene scene;
  Bike b;
  ASSERT_TRUE(b);
  Motorcycle& bike = *b.bike;
  Wheel* front = bike.frontWheelLeft();
  scene.StepSeconds(1);
  b.input.SetThrottle(0.2f);
  b.Launch(20);
  b.input.SetSteer(0.8f);
  float largest = 0, largestLag = 0;
  for (int k = 0; k < 40; ++k) {
    // The bike's step runs before the wheel's own step: it turns the handlebar by the smoothed
    // steering as the wheel left it in the step before.
    const float smoothed = front->smoothedSteering();
    scene.Step();
    const float handlebar = Wrap(bike.steeringWheelVisual->localEulerAngles().y);
    ASSERT_NEAR(handlebar, smoothed, 1e-3f) << "step " << k;
    // The front suspension point's own steer angle, which the smoothed value trails.
    const float actual = Wrap(bike.frontLeftSuspTransform()->localEulerAngles().y);
    largest = std::fmax(largest, handlebar);
    largestLag = std::fmax(largestLag, actual - handlebar);
  }
  EXPECT_GT(largest, 5);
  EXPECT_GT(largestLag, 1);

  // Without the front wheel's visual the handlebar is left where it is.
  eng::Destroy(front->wheelVisual->gameObject());
  scene.Step();
  ASSERT_EQ(bike.frontWheelVisual(), nullptr);
  const Quaternion held = bike.steeringWheelVisual->localRotation();
  b.input.SetSteer(-0.8f);
  scene.Step(30);
  EXPECT_LT(front->smoothedSteering(), 0);
  EXPECT_TRUE(bike.steeringWheelVisual->localRotation().ExactlyEquals(held));
}

TEST(Motorcycle, ForkAndSwingArmFollowTheWheelsThroughTheSuspensionTravel) {
  // Dropped from 0.4 m above its ride height, the bike lands and bounces on its springs.
  Scene scene;
  Bike b("sport_bike", {0, 1.1f, 0});
  ASSERT_TRUE(b);
  Motorcycle& bike = *b.bike;
  WheelSuspensionPhysics* front = bike.frontLeftWSP();
  WheelSuspensionPhysics* rear = bike.rearLeftWSP();
  Transform* initial = bike.rearWheelPointInitial();
  const float armLength = Vector3::Distance(initial->position(), bike.rearSuspensionVisual->position());
  float forkLo = 1e9f, forkHi = -1e9f, armLo = 1e9f, armHi = -1e9f;
  for (int k = 0; k < 100; ++k) {
    scene.Step();
    // The fork keeps the front anchor level with the front wheel's centre.
    EXPECT_NEAR(bike.frontWheelPoint->InverseTransformPoint(front->position()).y, 0, 1e-4f) << "step " << k;
    // The swing arm holds the rear anchor at the rear wheel's height above the arm's first pose.
    const float wheelHeight = initial->InverseTransformPoint(rear->position()).y;
    EXPECT_NEAR(initial->InverseTransformPoint(bike.rearWheelPoint->position()).y, wheelHeight, 1e-4f)
        << "step " << k;
    const float armAngle = Wrap(bike.rearSuspensionVisual->localEulerAngles().x);
    EXPECT_NEAR(armAngle, std::asin(wheelHeight / armLength) * kRad2Deg, 1e-2f) << "step " << k;
    forkLo = std::fmin(forkLo, bike.frontForkVisual->localPosition().y);
    forkHi = std::fmax(forkHi, bike.frontForkVisual->localPosition().y);
    armLo = std::fmin(armLo, armAngle);
    armHi = std::fmax(armHi, armAngle);
  }
  // The suspension really travelled: several centimetres of fork and degrees of swing arm.
  EXPECT_GT(forkHi - forkLo, 0.04f);
  EXPECT_GT(armHi - armLo, 3.0f);
  // The shown wheels sit on their anchors.
  EXPECT_EQ(bike.frontWheelLeft()->wheelVisual->position(), bike.frontWheelPoint->position());
  EXPECT_EQ(bike.rearWheelLeft()->wheelVisual->position(), bike.rearWheelPoint->position());
}

}  // namespace
}  // namespace game
