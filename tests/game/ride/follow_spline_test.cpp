// The spline-following aid on constructed poses of a car beside a straight track line: every
// status it reports and the sign of the one-step forced steer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/core/dependency_injector.h"
#include "game/physics/car.h"
#include "game/ride/follow_spline_controller.h"
#include "game/ride/input_manager.h"
#include "game/ride/spline_points_holder.h"
#include "game/ride/track_config_holder.h"
#include "tests/game/core/core_test_support.h"
#include "tests/game/ride/ride_test_support.h"

namespace game {
namespace {

using eng::Quaternion;
using eng::Vector3;

// Each Pose row is turned into a small world with an input manager, a straight spline, a track
// config and one car carrying the aid. The world runs ten frames, then the aid's status string and
// the forced steer in the input record are compared with the row. The step number in a status
// tells how far the aid's checks got before it gave up, and only "correcting!" comes with a forced
// steer. The second test calls the spline cache directly, without running frames.
struct Pose {
  const char* what;
  bool active;
  float steerTarget;   // the player's steer target
  float headingDeg;    // the car's yaw against the line (+z)
  float driftDeg;      // velocity's yaw against the heading
  float speedKmh;      // speedometer
  float sideM;         // metres right of the line
  const char* status;
  float forcedSteer;   // 0: none
};

class FollowSplineTest : public test::CoreTest {};

TEST_F(FollowSplineTest, StatusesAndForcedSteerOnConstructedPoses) {
  // Most rows change one thing in a common pose: heading 5, drift 1, 40 km/h, 3 m to the side. The
  // forced steer turns the car back to the line: heading +5 gives -0.05 and -5 gives 0.05. At 175
  // the car is 5 degrees short of the reversed line, so it gets 0.05 as well.
  const Pose poses[] = {
      {"switched off", false, 0, 5, 1, 40, 3, "not active", 0},
      {"player steers", true, 1, 5, 1, 40, 3, "step 1 out", 0},
      {"drifting", true, 0, 5, 3, 40, 3, "step 1 out", 0},
      {"too slow", true, 0, 5, 1, 34.9f, 3, "step 1 out", 0},
      {"too far", true, 0, 5, 1, 40, 16, "step 2 out", 0},
      {"heading far off", true, 0, 12, 1, 40, 3, "step 2 out", 0},
      {"heading close enough", true, 0, 0.5f, 0.2f, 40, 3, "step 3 out", 0},
      {"heading right of the line", true, 0, 5, 1, 40, 3, "correcting!", -0.05f},
      {"heading left of the line", true, 0, -5, 1, 40, 3, "correcting!", 0.05f},
      {"backwards along the line", true, 0, 175, 1, 40, -3, "correcting!", 0.05f},
  };
  for (const Pose& p : poses) {
    SetUp();
    {
      // Lives in its own block so that it is destroyed before TearDown removes the core state.
      eng::World world;
      auto* input = world.CreateGameObject("InputManager")->AddComponent<InputManager>();
      eng::GameObject* spline = test::MakeSplineHierarchy(world, test::StraightKnots(3, 50));
      spline->AddComponent<SplinePointsHolder>();
      auto* config = world.CreateGameObject("cfg")->AddComponent<TrackConfigHolder>();
      config->splinePointsHolder = spline;

      eng::GameObject* body = world.CreateGameObject("Car");
      // Kept inactive while it is assembled, so that the components come alive only once settings,
      // input, track config and pose are in place.
      body->SetActive(false);
      auto* rb = body->AddComponent<eng::Rigidbody>();
      // There is no ground in this world, so the car would fall during the frames.
      rb->SetUseGravity(false);
      Car* car = body->AddComponent<Car>();
      car->SetSettings(std::make_shared<BodySettings>());
      car->inputData = input->inputData();
      auto* aid = body->AddComponent<FollowSplineController>();
      aid->trackConfig = config;
      aid->isActive = p.active;
      body->transform()->SetPositionAndRotation(Vector3(p.sideM, 0, 50), Quaternion::Euler(0, p.headingDeg, 0));
      body->SetActive(true);
      const float drift = p.driftDeg * 3.14159265f / 180.0f;
      // Dividing by the cosine keeps the forward part equal to the row's speed whatever the drift.
      // At 40 km/h and 3 degrees the car does 11.11 m/s forward and 0.58 sideways.
      rb->SetVelocity(body->transform()->rotation() * Vector3(std::sin(drift), 0, std::cos(drift)) *
                      (p.speedKmh / 3.6f / std::cos(drift)));
      // Checked before the first frame: activating the car is enough to fill the cache.
      ASSERT_EQ(aid->spCachedPoints().size(), 1000u) << p.what;
      input->SetSteerTarget(p.steerTarget);
      for (int i = 0; i < 10; ++i) world.StepFrame(0.02f, 0.02f);  // the player's steer settles
      EXPECT_EQ(aid->statusString, p.status) << p.what << " angle " << aid->angleToSpline;
      // A 0 in the table means that the optional is empty, not that a steer of zero is forced.
      if (p.forcedSteer != 0) {
        ASSERT_TRUE(input->inputData()->forcedSteer.has_value()) << p.what;
        EXPECT_FLOAT_EQ(*input->inputData()->forcedSteer, p.forcedSteer) << p.what;
      } else {
        EXPECT_FALSE(input->inputData()->forcedSteer.has_value()) << p.what;
      }
    }
    TearDown();
  }
  // The loop has already torn down its last pass, so this gives the test framework's own TearDown
  // a set-up state to end.
  SetUp();
}

TEST_F(FollowSplineTest, CachesAThousandPointsAndFindsTheLinesDirection) {
  eng::World world;
  eng::GameObject* spline = test::MakeSplineHierarchy(world, test::StraightKnots(2, 100));
  BezierSplineNM* s = spline->AddComponent<SplinePointsHolder>()->GetSpline();
  auto* aid = world.CreateGameObject("Car")->AddComponent<FollowSplineController>();
  aid->CacheSpline(*s);
  ASSERT_EQ(aid->spCachedPoints().size(), 1000u);
  EXPECT_EQ(aid->spCachedPoints().front(), s->GetPoint(0));
  // Sampling starts exactly at the first knot but stops short of the end, so the final point of
  // the line is not in the cache.
  EXPECT_LT(aid->spCachedPoints().back().z, 100.0f);
  aid->spCachedPointsCount = 0;  // a bad panel value still samples the start
  aid->CacheSpline(*s);
  // The size falls from 1000 to 1, which also shows that a second call replaces the old points
  // instead of adding to them.
  EXPECT_EQ(aid->spCachedPoints().size(), 1u);
}

}  // namespace
}  // namespace game
