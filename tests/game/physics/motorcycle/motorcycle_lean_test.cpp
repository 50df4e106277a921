// The lean geometry: the measured lean of a body rotation, the target lean of a turn computed from
// two point velocities, and the swing-arm angle. The turns are rigid rotations about a chosen
// centre, so the expected lean comes from that centre and not from the line intersection.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "game/physics/motorcycle_lean.h"

namespace game {
namespace {

using eng::Quaternion;
using eng::Vector3;

constexpr float kG = 9.81f;
constexpr float kRad2Deg = 57.2957795f;

TEST(MotorcycleLean, MeasuredLeanIsTheEulerZTakenToPlusMinus180) {
  struct Case {
    Quaternion rotation;
    float lean;
  } cases[] = {
      {Quaternion::identity, 0},
      {Quaternion::Euler(0, 0, 10), 10},
      {Quaternion::Euler(0, 0, 350), -10},
      {Quaternion::Euler(0, 0, -35), -35},
      {Quaternion::Euler(0, 123, 20), 20},  // heading does not matter
      {Quaternion::Euler(6, -70, -12), -12},
      {Quaternion::Euler(0, 0, 179), 179},
      {Quaternion::Euler(0, 0, 181), -179},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lean);
    EXPECT_NEAR(MotorcycleLean::MeasuredLean(c.rotation), c.lean, 1e-3f);
  }
  // Positive lean leans left: the body's up axis turns toward its left (−x).
  const Vector3 up = Quaternion::Euler(0, 0, 20) * Vector3::up;
  EXPECT_LT(up.x, 0);
}

/// A body at `position` with heading `heading` (degrees about up) rotating in the ground plane
/// about `centre` at `yawRate` rad/s (positive turns right, the platform's convention), plus a
/// common vertical velocity.
struct Turn {
  Vector3 position;
  float heading;
  Vector3 centre;
  float yawRate;
  float verticalSpeed = 0;

  Vector3 forward() const { return Quaternion::Euler(0, heading, 0) * Vector3::forward; }
  Vector3 right() const { return Quaternion::Euler(0, heading, 0) * Vector3::right; }
  Vector3 VelocityAt(const Vector3& p) const {
    Vector3 v = Vector3::Cross(Vector3(0, yawRate, 0), p - centre);
    v.y += verticalSpeed;
    return v;
  }
  float Target(float maxLean) const {
    const Vector3 f = forward();
    return MotorcycleLean::TargetLean(position, f, right(), VelocityAt(position + f), VelocityAt(position - f),
                                      VelocityAt(position), kG, maxLean);
  }
  /// The reference: R from the front point to the known centre, signed by the side it lies on.
  float Expected(float maxLean) const {
    const Vector3 front = position + forward();
    const Vector3 toCentre(centre.x - front.x, 0, centre.z - front.z);
    float r = toCentre.magnitude();
    if (Vector3::Dot(toCentre, right()) > 0) r = -r;
    const Vector3 v = VelocityAt(position);
    const float lean = std::atan((v.x * v.x + v.z * v.z) / (r * kG)) * kRad2Deg;
    return std::fmax(-maxLean, std::fmin(maxLean, lean));
  }
};

TEST(MotorcycleLean, TargetLeanOfASteadyTurnLeansIntoIt) {
  struct Case {
    const char* what;
    Turn turn;
    float sign;  // expected side: +1 left, -1 right
  } cases[] = {
      // Heading +z; the centre 50 m to the left: turning left (negative yaw rate) at 20 m/s.
      {"left turn", {{0, 0.6f, 0}, 0, {-50, 0.6f, 0}, -20.0f / 50}, +1},
      {"right turn", {{0, 0.6f, 0}, 0, {50, 0.6f, 0}, 20.0f / 50}, -1},
      {"left turn heading 37 degrees, away from the origin",
       {{120, 0.6f, -40}, 37, Vector3(120, 0.6f, -40) + Quaternion::Euler(0, 37, 0) * Vector3(-30, 0, 0), -0.5f},
       +1},
      // Sliding: the body points 20 degrees into the turn, so the centre is not abeam.
      {"right-hand slide",
       {{5, 0.6f, 5}, 200, Vector3(5, 0.6f, 5) + Quaternion::Euler(0, 200 - 20, 0) * Vector3(40, 0, 0), 0.45f},
       -1},
      // Vertical motion (a bump) changes neither the lines nor the ground speed.
      {"left turn over a bump", {{0, 0.6f, 0}, 0, {-50, 0.6f, 0}, -0.4f, 1.5f}, +1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float expected = c.turn.Expected(45);
    EXPECT_GT(expected * c.sign, 5);  // a real lean, on the side asked for
    EXPECT_NEAR(c.turn.Target(45), expected, 0.02f);
  }
  // The bump case equals the flat one.
  EXPECT_FLOAT_EQ((Turn{{0, 0.6f, 0}, 0, {-50, 0.6f, 0}, -0.4f, 1.5f}.Target(45)),
                  (Turn{{0, 0.6f, 0}, 0, {-50, 0.6f, 0}, -0.4f, 0}.Target(45)));
}

TEST(MotorcycleLean, TargetLeanIsClampedAndZeroWithoutATurnOrBelowOneMetrePerSecond) {
  // 30 m/s around a 6 m radius asks for about 86 degrees; the limit holds it.
  const Turn tight{{0, 0.6f, 0}, 0, {-6, 0.6f, 0}, -5};
  EXPECT_FLOAT_EQ(tight.Target(25), 25);
  EXPECT_FLOAT_EQ(Turn({{0, 0.6f, 0}, 0, {6, 0.6f, 0}, 5}).Target(25), -25);

  const Vector3 p(3, 0.6f, 4);
  const Vector3 f = Vector3::forward;
  const Vector3 r = Vector3::right;
  struct Case {
    const char* what;
    Vector3 front, rear, body;
  } cases[] = {
      {"straight: parallel lines", {0, 0, 25}, {0, 0, 25}, {0, 0, 25}},
      {"straight while sliding sideways", {6, 0, 25}, {6, 0, 25}, {6, 0, 25}},
      {"standing", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {"front point just below 1 m/s", {0, 0, 0.99f}, {0, 0, 20}, {0, 0, 10}},
      {"rear point just below 1 m/s", {0, 0, 20}, {0.5f, 0, 0.8f}, {0, 0, 10}},
      {"spinning on the spot about the front point", {0, 0, 0}, {4, 0, 0}, {2, 0, 0}},
      {"not a number", {0, 0, 20}, {std::numeric_limits<float>::quiet_NaN(), 0, 20}, {0, 0, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MotorcycleLean::TargetLean(p, f, r, c.front, c.rear, c.body, kG, 45), 0.0f);
  }
  // Exactly 1 m/s at both points counts: the lines meet at the front point itself (R = 0), which
  // asks for the full limit.
  EXPECT_EQ(MotorcycleLean::TargetLean(p, f, r, {0, 0, 1}, {1, 0, 0}, {0, 0, 0.8f}, kG, 45), 45.0f);
}

TEST(MotorcycleLean, SwingArmAngleLiftsTheWheelEndAndIsZeroBeyondTheArm) {
  struct Case {
    float height, length, angle;
  } cases[] = {
      {0, 0.6f, 0},
      {0.1f, 0.6f, std::asin(0.1f / 0.6f) * kRad2Deg},
      {-0.05f, 0.5f, std::asin(-0.1f) * kRad2Deg},
      {0.59f, 0.6f, std::asin(0.59f / 0.6f) * kRad2Deg},
      {0.6f, 0.6f, 0},   // |h| = L
      {0.7f, 0.6f, 0},   // the wheel is farther than the arm is long
      {-0.7f, 0.6f, 0},
      {0.1f, 0, 0},      // no arm
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " over " << c.length);
    EXPECT_NEAR(MotorcycleLean::SwingArmAngle(c.height, c.length), c.angle, 1e-4f);
  }
  // Turned by that angle about x, a point L behind the pivot rises by h (the platform's Euler x
  // turns forward toward down, so backward toward up).
  const float angle = MotorcycleLean::SwingArmAngle(0.1f, 0.6f);
  EXPECT_NEAR((Quaternion::Euler(angle, 0, 0) * Vector3(0, 0, -0.6f)).y, 0.1f, 1e-5f);
}

}  // namespace
}  // namespace game
