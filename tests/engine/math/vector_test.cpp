/*
 * Checks the two-, three- and four-component vectors with literal inputs and results worked by
 * hand, giving the three-component type the widest coverage. Results expected to be free of
 * rounding are compared with ExactlyEquals or EXPECT_EQ, while others go through Near or the
 * tolerant ==. That choice is part of each expectation, since == would hide small errors in
 * clamping, constants or zero results. Most checks stand alone; the damping test instead feeds
 * position and velocity from one step into the next.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "engine/math/mathf.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"
#include "test_helpers.h"

namespace eng {
namespace {

using eng::testing::Near;

// Equality depends on the length of the difference, not on each component alone. In the fourth
// case every component is off by only 6e-6, but the length is 6e-6 * sqrt(3) = 1.04e-5, past the
// limit.
TEST(Vector, EqualityIsWithinOneHundredThousandth) {
  struct Case {
    Vector3 a, b;
    bool equal;
  } cases[] = {
      {Vector3(1, 2, 3), Vector3(1, 2, 3), true},
      {Vector3(1, 2, 3), Vector3(1 + 9e-6f, 2, 3), true},
      {Vector3(1, 2, 3), Vector3(1 + 2e-5f, 2, 3), false},
      {Vector3(0, 0, 0), Vector3(6e-6f, 6e-6f, 6e-6f), false},  // 1.04e-5 away
      {Vector3(0, 0, 0), Vector3(5e-6f, 5e-6f, 5e-6f), true},   // 0.87e-5 away
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.a.ToString(6) << " vs " << c.b.ToString(6);
    EXPECT_EQ(c.a != c.b, !c.equal);
  }
  EXPECT_TRUE(Vector3(1, 2, 3).ExactlyEquals(Vector3(1, 2, 3)));
  // The offset of 1e-6 is about eight float steps above 1, so the two values really differ, though
  // == would accept them.
  EXPECT_FALSE(Vector3(1, 2, 3).ExactlyEquals(Vector3(1 + 1e-6f, 2, 3)));
  EXPECT_TRUE(Vector2(1, 2) == Vector2(1, 2 + 5e-6f));
  EXPECT_FALSE(Vector2(1, 2) == Vector2(1, 2.001f));
  EXPECT_TRUE(Vector4(1, 2, 3, 4) == Vector4(1, 2, 3, 4 + 5e-6f));
}

TEST(Vector, Constants) {
  EXPECT_TRUE(Vector3::forward.ExactlyEquals(Vector3(0, 0, 1)));
  EXPECT_TRUE(Vector3::back.ExactlyEquals(Vector3(0, 0, -1)));
  EXPECT_TRUE(Vector3::right.ExactlyEquals(Vector3(1, 0, 0)));
  EXPECT_TRUE(Vector3::left.ExactlyEquals(Vector3(-1, 0, 0)));
  EXPECT_TRUE(Vector3::up.ExactlyEquals(Vector3(0, 1, 0)));
  EXPECT_TRUE(Vector3::down.ExactlyEquals(Vector3(0, -1, 0)));
  EXPECT_TRUE(Vector3::one.ExactlyEquals(Vector3(1, 1, 1)));
  EXPECT_TRUE(Vector2::up.ExactlyEquals(Vector2(0, 1)));
  EXPECT_TRUE(Vector3().ExactlyEquals(Vector3::zero));
  // Left-handed: x right, y up gives z forward as their cross product.
  EXPECT_TRUE(Vector3::Cross(Vector3::right, Vector3::up).ExactlyEquals(Vector3::forward));
  EXPECT_TRUE(Vector3::Cross(Vector3::up, Vector3::forward).ExactlyEquals(Vector3::right));
}

TEST(Vector, MagnitudeAndNormalisation) {
  // 9 + 16 + 144 = 169 = 13 * 13, so both the length and its square are whole numbers and can be
  // compared exactly.
  Vector3 v(3, 4, 12);
  EXPECT_EQ(v.magnitude(), 13.0f);
  EXPECT_EQ(v.sqrMagnitude(), 169.0f);
  EXPECT_TRUE(Near(v.normalized(), Vector3(3.0f / 13, 4.0f / 13, 12.0f / 13), 1e-7f));
  // At or below 1e-5 the direction is unknown: zero.
  EXPECT_TRUE(Vector3(1e-5f, 0, 0).normalized().ExactlyEquals(Vector3::zero));
  // Together with the line above this brackets the cutoff: 1e-5 itself still counts as too short,
  // 2e-5 does not.
  EXPECT_FALSE(Vector3(2e-5f, 0, 0).normalized().ExactlyEquals(Vector3::zero));
  EXPECT_TRUE(Vector2(0, 0).normalized().ExactlyEquals(Vector2::zero));
  Vector2 w(0, -5);
  // Normalize works in place, unlike normalized(), which returns its result.
  w.Normalize();
  EXPECT_TRUE(w.ExactlyEquals(Vector2(0, -1)));
  EXPECT_EQ(Vector3::Distance(Vector3(1, 1, 1), Vector3(1, 4, 5)), 5.0f);
  EXPECT_EQ(Vector4(1, 1, 1, 1).magnitude(), 2.0f);
}

TEST(Vector, AnglesInDegrees) {
  struct Case {
    Vector3 from, to, axis;
    float angle, signedAngle;
  } cases[] = {
      {Vector3::forward, Vector3::right, Vector3::up, 90, 90},
      {Vector3::forward, Vector3::left, Vector3::up, 90, -90},
      {Vector3::forward, Vector3::back, Vector3::up, 180, 180},
      {Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3::forward, 45, 45},
      {Vector3(2, 0, 0), Vector3(5, 0, 0), Vector3::up, 0, 0},
      {Vector3::zero, Vector3::right, Vector3::up, 0, 0},  // undefined direction: 0
      {Vector3(1e-20f, 0, 0), Vector3::up, Vector3::up, 0, 0},  // |a||b| below 1e-15
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.angle, 1e-3f);
    // The sign tells whether the turn agrees with the axis: forward x right is up, so that case is
    // +90 and the turn to the left is -90. Opposite vectors have a zero cross product and no side
    // to choose; the result is then +180.
    EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, c.axis), c.signedAngle, 1e-3f);
  }
  EXPECT_NEAR(Vector2::Angle(Vector2(1, 0), Vector2(0, 1)), 90.0f, 1e-4f);
  EXPECT_NEAR(Vector2::SignedAngle(Vector2(1, 0), Vector2(0, 1)), 90.0f, 1e-4f);
  // In two dimensions a turn from x towards y is positive, so the turn to -y is negative.
  EXPECT_NEAR(Vector2::SignedAngle(Vector2(1, 0), Vector2(0, -1)), -90.0f, 1e-4f);
}

TEST(Vector, ProjectionAndReflection) {
  // The vector projected onto need not have unit length: the dot product is 8, the squared length
  // 4, and 8 / 4 * (0, 2, 0) = (0, 4, 0).
  EXPECT_TRUE(Near(Vector3::Project(Vector3(3, 4, 5), Vector3(0, 2, 0)), Vector3(0, 4, 0)));
  EXPECT_TRUE(Vector3::Project(Vector3(3, 4, 5), Vector3::zero).ExactlyEquals(Vector3::zero));
  EXPECT_TRUE(Near(Vector3::ProjectOnPlane(Vector3(3, 4, 5), Vector3(0, 2, 0)), Vector3(3, 0, 5)));
  // With a zero normal the projection onto it is zero, so nothing is taken away and the input
  // comes back unchanged.
  EXPECT_TRUE(Vector3::ProjectOnPlane(Vector3(3, 4, 5), Vector3::zero).ExactlyEquals(Vector3(3, 4, 5)));
  // v - 2 * dot(v, n) * n with a dot product of -1 adds (0, 2, 0), turning y from -1 to 1.
  EXPECT_TRUE(Near(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up), Vector3(1, 1, 0)));
  EXPECT_TRUE(Near(Vector3::Reflect(Vector3(0, 0, 1), Vector3::back), Vector3(0, 0, -1)));
  EXPECT_TRUE(Vector2::Reflect(Vector2(1, -1), Vector2::up) == Vector2(1, 1));
  EXPECT_TRUE(Vector2::Perpendicular(Vector2(1, 0)).ExactlyEquals(Vector2(0, 1)));
}

TEST(Vector, InterpolationAndMovement) {
  Vector3 a(0, 0, 0), b(10, -10, 4);
  EXPECT_TRUE(Vector3::Lerp(a, b, 0.5f).ExactlyEquals(Vector3(5, -5, 2)));
  // Lerp clamps t to 0..1, so 3 ends exactly on b and -1 exactly on a; LerpUnclamped carries on
  // past b.
  EXPECT_TRUE(Vector3::Lerp(a, b, 3.0f).ExactlyEquals(b));
  EXPECT_TRUE(Vector3::Lerp(a, b, -1.0f).ExactlyEquals(a));
  EXPECT_TRUE(Vector3::LerpUnclamped(a, b, 2.0f).ExactlyEquals(Vector3(20, -20, 8)));
  // The target is 5 away, so a step of 2.5 covers half the way. A step equal to the distance, as
  // in the next check, must land exactly on the target.
  EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero, Vector3(3, 4, 0), 2.5f), Vector3(1.5f, 2, 0)));
  EXPECT_TRUE(Vector3::MoveTowards(Vector3::zero, Vector3(3, 4, 0), 5.0f).ExactlyEquals(Vector3(3, 4, 0)));
  // The length of 50 is cut to 5, a factor of 1/10 that keeps the direction. A vector already
  // under the limit must come back untouched.
  EXPECT_TRUE(Near(Vector3::ClampMagnitude(Vector3(30, 40, 0), 5.0f), Vector3(3, 4, 0)));
  EXPECT_TRUE(Vector3::ClampMagnitude(Vector3(3, 4, 0), 50.0f).ExactlyEquals(Vector3(3, 4, 0)));
  EXPECT_TRUE(Vector3::Scale(Vector3(1, 2, 3), Vector3(-1, 0, 2)).ExactlyEquals(Vector3(-1, 0, 6)));
  EXPECT_TRUE(Vector3::Min(Vector3(1, 5, -3), Vector3(2, 4, -4)).ExactlyEquals(Vector3(1, 4, -4)));
  EXPECT_TRUE(Vector3::Max(Vector3(1, 5, -3), Vector3(2, 4, -4)).ExactlyEquals(Vector3(2, 5, -3)));
  EXPECT_TRUE(Near(ToVector3(Vector2::MoveTowards(Vector2(0, 0), Vector2(0, 10), 4.0f)), Vector3(0, 4, 0)));
  EXPECT_TRUE(Vector4::Lerp(Vector4(0, 0, 0, 0), Vector4(2, 4, 6, 8), 0.5f).ExactlyEquals(Vector4(1, 2, 3, 4)));
}

TEST(Vector, SmoothDampReachesTargetWithoutOvershoot) {
  Vector3 pos(0, 0, 0), vel;
  Vector3 target(10, 5, -2);
  float prev = Vector3::Distance(pos, target);
  for (int i = 0; i < 1000; ++i) {
    // vel must survive from one call to the next, since it carries the motion's speed. The loop
    // spans 1000 * 0.02 = 20 seconds against a smoothing time of 0.3, ample time to settle.
    pos = Vector3::SmoothDamp(pos, target, vel, 0.3f, Mathf::Infinity, 0.02f);
    float d = Vector3::Distance(pos, target);
    // A step that ends farther from the target than the last one fails here; 1e-6 leaves room for
    // rounding once the motion has nearly stopped.
    ASSERT_LE(d, prev + 1e-6f);
    prev = d;
  }
  EXPECT_TRUE(Near(pos, target, 1e-4f));
  EXPECT_TRUE(Near(vel, Vector3::zero, 1e-3f));

  // With a speed cap the step length stays at or below maxSpeed * dt (up to rounding).
  Vector2 p2(0, 0), v2;
  // The cap allows 3 * 0.1 = 0.3 per step, so 200 steps cover about 60 of the 100 units and the
  // target stays out of reach for the whole loop.
  for (int i = 0; i < 200; ++i) {
    Vector2 next = Vector2::SmoothDamp(p2, Vector2(100, 0), v2, 1.0f, 3.0f, 0.1f);
    ASSERT_LE(Vector2::Distance(next, p2), 0.3f * 1.001f);
    p2 = next;
  }
}

TEST(Vector, IndexerAndConversions) {
  Vector3 v(1, 2, 3);
  // The indexer gives write access to the component itself, so the change shows up in v.y below.
  v[1] = 7;
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v.y, 7.0f);
  EXPECT_EQ(v[2], 3.0f);
  EXPECT_THROW(v[3], std::out_of_range);
  EXPECT_THROW(Vector2()[-1], std::out_of_range);
  EXPECT_TRUE(ToVector2(Vector3(1, 2, 3)).ExactlyEquals(Vector2(1, 2)));
  EXPECT_TRUE(ToVector3(Vector2(1, 2)).ExactlyEquals(Vector3(1, 2, 0)));
  EXPECT_TRUE(Vector3(Vector2(4, 5)).ExactlyEquals(Vector3(4, 5, 0)));
  EXPECT_TRUE(Vector4(Vector3(1, 2, 3), 1.0f).xyz().ExactlyEquals(Vector3(1, 2, 3)));
}

TEST(Vector, TextForm) {
  EXPECT_EQ(Vector3(1, 2, 3).ToString(), "(1.00, 2.00, 3.00)");
  // -0.125 is exact in binary, so rounding to two decimals is a true tie; the expected text takes
  // the even digit, -0.12.
  EXPECT_EQ(Vector2(-0.125f, 10.5f).ToString(), "(-0.12, 10.50)");
  EXPECT_EQ(Vector4(1, 2, 3, 4).ToString(), "(1.00, 2.00, 3.00, 4.00)");
  EXPECT_EQ(Vector3(1.23456f, 0, 0).ToString(4), "(1.2346, 0.0000, 0.0000)");
  std::ostringstream os;
  // Streaming must give the same two-decimal form as ToString without an argument.
  os << Vector3(0.5f, 0.25f, 1);
  EXPECT_EQ(os.str(), "(0.50, 0.25, 1.00)");
}

}  // namespace
}  // namespace eng
