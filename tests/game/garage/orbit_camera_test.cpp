// The garage's orbit camera: the short way round for a one-shot turn, the static camera easing to
// its fixed angles and ignoring drags, drags that only count when they began on the drag catcher,
// the target point reached (placed in that frame before its callback), the angle helpers and the
// canvas's camera presets.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core_test_support.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/garage/home/garage_canvas.h"
#include "game/garage/home/rotation_helper_panel.h"
#include "game/garage/showroom/garage_orbit_rotator.h"

namespace game {
namespace {

// Puts a camera with an orbit rotator in a bare world and drives it with fixed 1/60 s frames.
// Mouse input stays set until a test changes it, and RotationHelperPanel::isDrag is static, so a
// test that raises it must lower it again or the next one starts in a drag.
class OrbitCameraTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    world = std::make_unique<eng::World>();
    eng::GameObject* target = world->CreateGameObject("CameraTarget");
    target->transform()->SetPosition({0, 1, 0});
    eng::GameObject* camera = world->CreateGameObject("Main Camera");
    // Euler order is pitch, then yaw. The rotator names them the other way: XRotation reads the
    // yaw (30) and YRotation the pitch (10).
    camera->transform()->SetEulerAngles({10, 30, 0});
    orbit = camera->AddComponent<GarageOrbitRotator>();
    // Set before the first Step, so the rotator's first frame already has a target to orbit.
    orbit->defaultTarget = target->transform();
    Step();
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world->StepFrame(1.0f / 60, 1.0f / 60);
  }
  /// The left mouse button held and the mouse moved by `dx` axis units this frame.
  void MouseDrag(float dx) {
    world->input().SetMouseButton(0, true);
    world->input().SetAxis("Mouse X", dx);
  }

  std::unique_ptr<eng::World> world;
  GarageOrbitRotator* orbit = nullptr;
};

TEST_F(OrbitCameraTest, StartsFromTheCamerasAnglesAroundAMovingTargetAtTheDefaultTarget) {
  EXPECT_NEAR(orbit->XRotation(), 30.0f, 1e-3f);
  EXPECT_NEAR(orbit->YRotation(), 10.0f, 1e-3f);
  ASSERT_TRUE(orbit->currentTarget);
  EXPECT_EQ(orbit->currentTarget->gameObject()->name(), "MovingCameraTarget");
  // Placed on its orbit: distance from the centre and looking at it.
  const eng::Vector3 toCentre = orbit->currentTarget->position() - orbit->transform()->position();
  EXPECT_NEAR(toCentre.magnitude(), orbit->distance, 1e-3f);
}

TEST_F(OrbitCameraTest, AngleHelpers) {
  struct Case {
    // The result is `target` moved by whole turns to lie closest to `current`: -170 seen from 20
    // becomes 190, which is 170 away instead of 190. At exactly half a turn, 180 from 0, the
    // target is kept.
    float target, current, nearest;
  } nearest[] = {{350, 0, -10}, {-170, 20, 190}, {90, 0, 90}, {180, 0, 180}};
  for (const Case& c : nearest) EXPECT_FLOAT_EQ(GarageOrbitRotator::GetNearestAngleTarget(c.target, c.current), c.nearest);
  struct Clamp {
    // Whole turns are removed before the limits apply: -400 wraps to -40 and is raised to -20,
    // while 420 wraps to 60 and is already in range.
    float angle, clamped;
  } clamps[] = {{-400, -20}, {420, 60}, {30, 30}, {-30, -20}, {100, 80}};
  for (const Clamp& c : clamps) EXPECT_FLOAT_EQ(GarageOrbitRotator::ClampAngle(c.angle, -20, 80), c.clamped) << c.angle;
}

TEST_F(OrbitCameraTest, AOneShotTurnGoesTheShortWayOneDegreeAFrameAndPausesDrags) {
  const float start = orbit->XRotation();
  // From 30 the request is 380, the same heading as 20, so the turn goes back 10 degrees instead
  // of forward 350.
  orbit->SetTargetXAndY(start + 350, 10);
  ASSERT_TRUE(orbit->oneShotX());
  EXPECT_FLOAT_EQ(*orbit->oneShotX(), start - 10);
  RotationHelperPanel::isDrag = true;
  MouseDrag(5);
  Step();
  EXPECT_NEAR(orbit->XRotation(), start - 1, 1e-3f) << "the drag waits for the turn";
  // The button is still held and isDrag still true, so an axis left at 5 would turn the camera as
  // soon as the one-shot ended.
  world->input().SetAxis("Mouse X", 0);
  // Nine of these frames finish the turn; the other three show that it stops there.
  Step(12);
  EXPECT_NEAR(orbit->XRotation(), start - 10, 1e-3f);
  EXPECT_FALSE(orbit->oneShotX());
  RotationHelperPanel::isDrag = false;
}

TEST_F(OrbitCameraTest, OnlyDragsThatBeganOnTheCatcherTurnTheCamera) {
  const float start = orbit->XRotation();
  MouseDrag(1);
  Step();
  EXPECT_FLOAT_EQ(orbit->XRotation(), start) << "not on the catcher";
  RotationHelperPanel::isDrag = true;
  MouseDrag(1);
  Step();
  // One axis unit turns 5 degrees, from 30 to 35. The 0.02 is a fixed factor: scaling by the 1/60
  // s frame would give about 4.2.
  EXPECT_NEAR(orbit->XRotation(), start + 250 * 0.02f, 1e-3f);
  EXPECT_TRUE(GarageOrbitRotator::isDrag);
  // Without the button held the pointer cannot drag.
  world->input().SetMouseButton(0, false);
  // The axis is still 1 and the catcher flag still set, so the released button alone has to stop
  // the turn.
  Step();
  EXPECT_NEAR(orbit->XRotation(), start + 250 * 0.02f, 1e-3f);
  RotationHelperPanel::isDrag = false;
}

TEST_F(OrbitCameraTest, AStaticCameraEasesToItsFixedAnglesAndIgnoresDrags) {
  orbit->SetTargetDistanceAndYAngeDelta(5, 13, true, false);
  RotationHelperPanel::isDrag = true;
  // Ten seconds of frames let the easing settle within the tolerances below, with a drag applied
  // on each one to show that it has no effect.
  for (int i = 0; i < 600; ++i) {
    MouseDrag(3);
    Step();
  }
  RotationHelperPanel::isDrag = false;
  EXPECT_NEAR(orbit->XRotation(), orbit->targetX, 0.05f);
  EXPECT_NEAR(orbit->YRotation(), orbit->targetY, 0.05f);
  EXPECT_NEAR(orbit->distance, 5.0f, 0.01f);
  EXPECT_NEAR(orbit->YAngleDelta, 13.0f, 0.01f);
}

TEST_F(OrbitCameraTest, ATargetPointReachedPlacesTheCameraBeforeItsCallback) {
  const eng::Vector3 point(0.004f, 1, 0);  // within reach of the first frame
  eng::Vector3 seen;
  int calls = 0;
  orbit->SetTargetPosition(point, [&] {
    ++calls;
    // Recorded inside the callback, because a position read after Step could not tell whether the
    // camera was placed before or after the call.
    seen = orbit->transform()->position();
  });
  Step();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(orbit->targetPoint());
  const eng::Quaternion rotation = eng::Quaternion::Euler(orbit->YRotation(), orbit->XRotation(), 0);
  // The camera sits `distance` behind the point along its own view direction. Euler takes the
  // pitch first, hence YRotation before XRotation above.
  const eng::Vector3 expected = rotation * eng::Vector3(0, 0, -orbit->distance) + point;
  EXPECT_NEAR((seen - expected).magnitude(), 0.0f, 1e-3f) << "placed around the reached point";
  // The point was cleared when reached, so further frames at the same place must not call back
  // again.
  Step(3);
  EXPECT_EQ(calls, 1) << "one-shot";
}

TEST_F(OrbitCameraTest, TheCanvasPresetsMoveTheRememberedOrbitCamera) {
  GarageCanvas::SetCameraRotatorForNearView();  // no canvas up: nothing
  EXPECT_FALSE(orbit->staticCamera);
  GarageCanvas* canvas = GarageCanvas::Spawn();
  (void)canvas;
  // The canvas gets a frame to start and pick up the orbit camera before the presets are used.
  Step();
  ASSERT_EQ(GarageCanvas::orbitCamera(), orbit);
  GarageCanvas::SetCameraRotatorForNearView();
  EXPECT_TRUE(orbit->staticCamera);
  // Presets set goals that the camera eases towards, so the targets can be checked without
  // stepping; `distance` itself would lag behind.
  EXPECT_FLOAT_EQ(orbit->GetTargetDistance(), 5.0f);
  EXPECT_FLOAT_EQ(orbit->targetYAngleDelta, 13.0f);
  GarageCanvas::SetCameraRotatorForFarView(true);
  EXPECT_FALSE(orbit->staticCamera);
  EXPECT_TRUE(orbit->autoRotateCamera);
  EXPECT_FLOAT_EQ(orbit->GetTargetDistance(), 6.8f);
  GarageCanvas::SetCameraRotatorForDecals(false);
  EXPECT_FLOAT_EQ(orbit->GetTargetDistance(), 4.0f);
  ASSERT_TRUE(orbit->oneShotX());
  // The turn's goal is the present yaw, so this preset keeps the heading. With no frame stepped
  // since, the one-shot is still pending and can be read.
  EXPECT_FLOAT_EQ(*orbit->oneShotX(), orbit->XRotation());
}

}  // namespace
}  // namespace game
