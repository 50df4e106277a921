// The follow rig's step on constructed target motions: the spin guard's turn amounts, hold-still,
// travel-direction aims (forwards, backwards, rear view, the dynamic-camera share), the tilt
// horizon and its reset; and the turn-amount spring's settling.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "game/ride/critical_spring.h"
#include "game/ride/input_manager.h"
#include "game/ride/my_auto_cam.h"
#include "tests/game/ride/camera_test_support.h"

namespace game {
namespace {

using eng::Quaternion;
using eng::Vector3;

constexpr float kDt = 0.02f;

class MyAutoCamTest : public test::CameraSceneTest {
 protected:
  void SetUp() override {
    CameraSceneTest::SetUp();
    input = world->CreateGameObject("InputManager")->AddComponent<InputManager>();
    car = AddCar();
    body = car->GetComponent<eng::Rigidbody>();
    eng::GameObject* rig = world->CreateGameObject("Rig");
    rig->SetActive(false);
    eng::GameObject* pivot = world->CreateGameObject("Pivot", rig->transform());
    world->CreateGameObject("Cam", pivot->transform())->AddComponent<eng::Camera>();
    cam = rig->AddComponent<MyAutoCam>();
    cam->m_AutoTargetPlayer = false;
    cam->m_UpdateType = MyTargetFollower::UpdateType::ManualUpdate;
    rig->SetActive(true);
    cam->SetTarget(car->transform());
    Frame();  // Start: dependencies, the camera below, the dynamic-camera share
  }

  /// Turns the car about y at `rate` degrees per second for `seconds`, stepping the rig each step.
  void Spin(float rate, float seconds) {
    const int steps = int(std::lround(seconds / kDt));
    for (int i = 0; i < steps; ++i) {
      car->transform()->Rotate(Vector3(0, rate * kDt, 0), true);
      car->transform()->Translate(Vector3(0, 0, 0.1f));  // moving: no hold-still
      cam->FollowTarget(kDt);
    }
  }

  InputManager* input = nullptr;
  eng::GameObject* car = nullptr;
  eng::Rigidbody* body = nullptr;
  MyAutoCam* cam = nullptr;
};

TEST_F(MyAutoCamTest, SpinGuardTurnAmountsBySpinRate) {
  ASSERT_EQ(cam->m_SpinTurnLimit, 90);
  struct Case {
    float rate;      // degrees per second
    float start;     // turn amount settled before, at a slow turn (1) or standing (0)
    float seconds;
    float low, high; // the turn amount after
  };
  const Case cases[] = {
      {90, 1, 0.1f, 0.0f, 0.02f},     // at the limit: desired 0, released within 0.1 s
      {200, 1, 0.1f, 0.0f, 0.02f},    // beyond it
      {67.5f, 0, 1.0f, 0.98f, 1.0f},  // at 3/4 of it: desired 1, gained within 1 s
      {30, 0, 0.5f, 0.3f, 0.97f},     // still gaining after half a second
      {78.75f, 0, 3.0f, 0.49f, 0.51f},  // half way: desired 0.5
      {-78.75f, 1, 3.0f, 0.49f, 0.51f}, // either direction
  };
  for (const Case& c : cases) {
    SetUp();
    if (c.start > 0) Spin(10, 3);
    ASSERT_NEAR(cam->currentTurnAmount(), c.start, 0.01f) << c.rate;
    Spin(c.rate, c.seconds);
    EXPECT_GE(cam->currentTurnAmount(), c.low) << c.rate;
    EXPECT_LE(cam->currentTurnAmount(), c.high) << c.rate;
    TearDown();
  }
  SetUp();
}

TEST_F(MyAutoCamTest, AHeadingWrapAcross180IsASmallTurn) {
  car->transform()->SetRotation(Quaternion::Euler(0, 179, 0));
  Spin(10, 3);
  Spin(60, 0.2f);  // crosses 180 -> -180: 60 deg/s, not 360 / dt
  EXPECT_GT(cam->currentTurnAmount(), 0.95f);
}

TEST_F(MyAutoCamTest, ATargetStandingStillWithSpeedHoldsTheRig) {
  body->SetVelocity(Vector3(0, 0, 5));
  car->transform()->SetPositionAndRotation(Vector3(10, 0, 10), Quaternion::Euler(0, 40, 0));
  cam->FollowTarget(kDt);  // moved: the rig follows
  const Vector3 pos = cam->transform()->position();
  const Quaternion rot = cam->transform()->rotation();
  ASSERT_GT(pos.magnitude(), 0.1f);
  cam->FollowTarget(kDt);  // the same spot, speed above 0.01
  EXPECT_EQ(cam->transform()->position(), pos);
  EXPECT_EQ(cam->transform()->rotation(), rot);
  body->SetVelocity(Vector3::zero);  // really standing: the rig goes on easing
  cam->FollowTarget(kDt);
  EXPECT_NE(cam->transform()->position(), pos);
  cam->m_dontMoveWhenTargetDontMove = false;
  body->SetVelocity(Vector3(0, 0, 5));
  const Vector3 before = cam->transform()->position();
  cam->FollowTarget(kDt);
  EXPECT_NE(cam->transform()->position(), before);
}

TEST_F(MyAutoCamTest, TravelDirectionAims) {
  struct Case {
    const char* what;
    bool dynamicCamera;  // the player's setting: share 0.4 on, 1 off
    bool lookBack;
    Vector3 velocity;
    Vector3 aim;  // the rig's settled forward (horizontal, normalised)
  };
  const float s = std::sqrt(0.5f);
  const Case cases[] = {
      {"straight on", false, false, {0, 0, 10}, {0, 0, 1}},
      {"sliding, share 1: the travel", false, false, {10, 0, 10}, {s, 0, s}},
      {"sliding, share 0.4", true, false, {10, 0, 10}, Vector3(0.4f * s, 0, 0.6f + 0.4f * s).normalized()},
      {"rolling backwards, share 1", false, false, {0, 0, -10}, {0, 0, -1}},
      {"rolling backwards, share 0.4", true, false, {0, 0, -10}, {0, 0, -1}},
      {"rear view", false, true, {0, 0, 10}, {0, 0, -1}},
      {"slow: the heading", false, false, {3, 0, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SetUp();
    settings->isDynamicCameraEnabled().SetValue(c.dynamicCamera);
    EXPECT_FLOAT_EQ(cam->m_TargetForwardToVelocityPart, c.dynamicCamera ? 0.4f : 1.0f) << c.what;
    cam->m_FollowVelocity = true;
    cam->lookToBackCamera = c.lookBack;
    cam->m_FollowTilt = false;
    cam->m_TurnSpeed = 20;
    cam->m_dontMoveWhenTargetDontMove = false;
    body->SetVelocity(c.velocity);
    for (int i = 0; i < 300; ++i) cam->FollowTarget(kDt);
    Vector3 f = cam->transform()->forward();
    f.y = 0;
    f = f.normalized();
    EXPECT_NEAR(f.x, c.aim.x, 1e-3f) << c.what;
    EXPECT_NEAR(f.z, c.aim.z, 1e-3f) << c.what;
    EXPECT_NEAR(cam->currentTurnAmount(), 1, 1e-3f) << c.what;
    TearDown();
  }
  SetUp();
}

TEST_F(MyAutoCamTest, TiltHorizonRollsTheCameraAndResetsWithOtherControls) {
  auto roll = [&] {
    const float z = cam->cameraTransform()->localEulerAngles().z;
    return z > 180 ? z - 360 : z;
  };
  settings->SetControlsType(ControlsType::CONTROLS_TYPE_3_TILT_AND_PEDALS);
  input->lastRowAccelXValue = 0.2f;
  car->transform()->Translate(Vector3(0, 0, 1));
  cam->FollowTarget(kDt);
  EXPECT_NEAR(roll(), -13.0f, 1e-3f);
  input->lastRowAccelXValue = -0.1f;
  car->transform()->Translate(Vector3(0, 0, 1));
  cam->FollowTarget(kDt);
  EXPECT_NEAR(roll(), 6.5f, 1e-3f);
  // Without the horizon option, or with other controls, the roll returns to 0 on the next step.
  cam->useTiltHorizont = false;
  car->transform()->Translate(Vector3(0, 0, 1));
  cam->FollowTarget(kDt);
  EXPECT_EQ(roll(), 0);
  cam->useTiltHorizont = true;
  car->transform()->Translate(Vector3(0, 0, 1));
  cam->FollowTarget(kDt);
  ASSERT_NE(roll(), 0);
  settings->SetControlsType(ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS);
  car->transform()->Translate(Vector3(0, 0, 1));
  cam->FollowTarget(kDt);
  EXPECT_EQ(roll(), 0);
}

TEST_F(MyAutoCamTest, NothingHappensWithoutATargetBodyOrTime) {
  car->transform()->SetPosition(Vector3(50, 0, 0));
  const Vector3 start = cam->transform()->position();
  cam->FollowTarget(0);
  cam->FollowTarget(-1);
  cam->SetTarget(car->transform(), nullptr);
  cam->FollowTarget(kDt);
  EXPECT_EQ(cam->transform()->position(), start);
  cam->SetTarget(car->transform());  // picks the body up again
  cam->FollowTarget(kDt);
  EXPECT_NE(cam->transform()->position(), start);
}

TEST(CriticalSpringTest, SettlesWithinTheSmoothingTimeWithoutOvershoot) {
  for (float smoothTime : {0.1f, 0.2f, 1.0f}) {
    for (float dt : {0.001f, 1.0f / 60, 0.02f, 0.05f}) {
      float v = 0, x = 0, peak = 0;
      float t = 0;
      while (t + dt <= smoothTime + 1e-6f) {
        x = CriticalSpringStep(x, 1, v, smoothTime, dt);
        peak = std::max(peak, x);
        t += dt;
      }
      // Whole steps may end a little short of the smoothing time.
      EXPECT_GT(x, t >= smoothTime - 1e-6f ? 0.98f : 0.9f) << smoothTime << " / " << dt;
      for (int i = 0; i < int(3 * smoothTime / dt); ++i) peak = std::max(peak, x = CriticalSpringStep(x, 1, v, smoothTime, dt));
      EXPECT_LE(peak, 1.0f) << smoothTime << " / " << dt;
      EXPECT_NEAR(x, 1, 1e-5f);
    }
  }
  // Exact for any step: one step of 0.1 s equals ten of 0.01 s.
  float v1 = 0, v2 = 0;
  const float one = CriticalSpringStep(0, 1, v1, 0.2f, 0.1f);
  float ten = 0;
  for (int i = 0; i < 10; ++i) ten = CriticalSpringStep(ten, 1, v2, 0.2f, 0.01f);
  EXPECT_NEAR(one, ten, 1e-5f);
  EXPECT_NEAR(v1, v2, 1e-4f);
  float v = 0;
  EXPECT_EQ(CriticalSpringStep(0.3f, 1, v, 0.2f, 0), 0.3f);
}

}  // namespace
}  // namespace game
