#include "engine/math/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/mathf.h"
#include "test_helpers.h"

namespace eng {
namespace {

using eng::testing::Near;
using eng::testing::SameAngle;
using eng::testing::SameRotation;

// Rotation matrices about the principal axes written out by hand, independent of the quaternion
// code (column vectors, degrees).
Vector3 RotX(float deg, const Vector3& v) {
  double a = deg * M_PI / 180, c = std::cos(a), s = std::sin(a);
  return Vector3(v.x, float(c * v.y - s * v.z), float(s * v.y + c * v.z));
}
Vector3 RotY(float deg, const Vector3& v) {
  double a = deg * M_PI / 180, c = std::cos(a), s = std::sin(a);
  return Vector3(float(c * v.x + s * v.z), v.y, float(-s * v.x + c * v.z));
}
Vector3 RotZ(float deg, const Vector3& v) {
  double a = deg * M_PI / 180, c = std::cos(a), s = std::sin(a);
  return Vector3(float(c * v.x - s * v.y), float(s * v.x + c * v.y), v.z);
}

TEST(Quaternion, DefaultIsIdentity) {
  EXPECT_TRUE(Quaternion().ExactlyEquals(Quaternion::identity));
  EXPECT_TRUE((Quaternion::identity * Vector3(1, 2, 3)).ExactlyEquals(Vector3(1, 2, 3)));
}

TEST(Quaternion, PrincipalTurnsFollowTheAxisConventions) {
  struct Case {
    Vector3 euler, in, out;
  } cases[] = {
      {{0, 0, 90}, Vector3::right, Vector3::up},        // about z: x towards y
      {{0, 90, 0}, Vector3::forward, Vector3::right},   // about y: z towards x
      {{90, 0, 0}, Vector3::forward, Vector3::down},    // about x: y towards z, so z towards -y
      {{90, 0, 0}, Vector3::up, Vector3::forward},
      {{90, 90, 0}, Vector3::up, Vector3::right},       // x first (up -> forward), then y (-> right)
      {{90, 90, 0}, Vector3::forward, Vector3::down},
      {{0, 90, 90}, Vector3::right, Vector3::up},       // z first (right -> up), y keeps up
      {{0, 180, 0}, Vector3(1, 2, 3), Vector3(-1, 2, -3)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.in, c.out)) << c.euler;
  }
  EXPECT_TRUE(Near(Quaternion::AngleAxis(90, Vector3::up) * Vector3::forward, Vector3::right));
  EXPECT_TRUE(Near(Quaternion::AngleAxis(-90, Vector3(0, 5, 0)) * Vector3::forward, Vector3::left));
}

// Euler(x, y, z) applied to a vector equals Ry(y) * Rx(x) * Rz(z) applied to it.
TEST(Quaternion, EulerRotatesAboutZThenXThenY) {
  const Vector3 angles[] = {{90, 90, 0}, {30, 45, 60}, {-20, 170, 5}, {89, -30, 200}, {400, -75, 33}, {0, 0, 0}};
  const Vector3 vectors[] = {Vector3::right, Vector3::up, Vector3::forward, Vector3(1, -2, 0.5f)};
  for (const Vector3& e : angles) {
    Quaternion q = Quaternion::Euler(e);
    Quaternion composed =
        Quaternion::AngleAxis(e.y, Vector3::up) * Quaternion::AngleAxis(e.x, Vector3::right) *
        Quaternion::AngleAxis(e.z, Vector3::forward);
    EXPECT_TRUE(SameRotation(q, composed)) << e;
    for (const Vector3& v : vectors) {
      EXPECT_TRUE(Near(q * v, RotY(e.y, RotX(e.x, RotZ(e.z, v))), 2e-5f)) << e << " on " << v;
    }
  }
}

// eulerAngles reads each angle back in [0, 360) and rebuilds the same rotation; x stays within
// ±90 (as 0..90 or 270..360), and at the gimbal poles z reads back as 0.
TEST(Quaternion, EulerAnglesReadBack) {
  struct Case {
    Vector3 in, expected;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{10, 20, 30}, {10, 20, 30}},
      {{-10, -20, -30}, {350, 340, 330}},
      {{-30, 0, 0}, {330, 0, 0}},
      {{370, 400, 725}, {10, 40, 5}},
      {{-370, -400, -725}, {350, 320, 355}},
      {{0, -90, 180}, {0, 270, 180}},
      {{45, 135, 225}, {45, 135, 225}},
      {{120, 0, 0}, {60, 180, 180}},  // x beyond 90 reads back the equivalent triple
      {{89, 10, 20}, {89, 10, 20}},
      {{90, 30, 0}, {90, 30, 0}},
      {{-90, 45, 0}, {270, 45, 0}},
      {{270, 45, 0}, {270, 45, 0}},
      {{90, 30, 20}, {90, 10, 0}},    // at x = +90, y and z both turn about the vertical: y - z
      {{-90, 30, 20}, {270, 50, 0}},  // at x = -90: y + z
      {{450, -330, 0}, {90, 30, 0}},
  };
  for (const Case& c : cases) {
    Quaternion q = Quaternion::Euler(c.in);
    Vector3 e = q.eulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f) << c.in;
      EXPECT_LT(e[i], 360.0f) << c.in;
      EXPECT_TRUE(SameAngle(e[i], c.expected[i], 2e-3f)) << c.in << " axis " << i << " read " << e;
    }
    EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q, 2e-3f)) << c.in;
  }
}

TEST(Quaternion, EulerAnglesRoundTripOverAGrid) {
  for (float x = -180; x <= 180; x += 30) {
    for (float y = -360; y <= 360; y += 45) {
      for (float z = -180; z <= 180; z += 60) {
        Quaternion q = Quaternion::Euler(x, y, z);
        Vector3 e = q.eulerAngles();
        for (int i = 0; i < 3; ++i) {
          ASSERT_GE(e[i], 0.0f);
          ASSERT_LT(e[i], 360.0f);
        }
        ASSERT_TRUE(e.x <= 90.0f + 1e-3f || e.x >= 270.0f - 1e-3f) << e;
        ASSERT_TRUE(SameRotation(Quaternion::Euler(e), q, 5e-3f)) << Vector3(x, y, z) << " read " << e;
      }
    }
  }
}

TEST(Quaternion, LookRotation) {
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward), Quaternion::identity));
  EXPECT_TRUE(Quaternion::LookRotation(Vector3::zero).ExactlyEquals(Quaternion::identity));

  const Vector3 dirs[] = {Vector3::right, Vector3::back, Vector3(1, 1, 0), Vector3(-3, 2, 5), Vector3(0, -1, 0.01f)};
  for (const Vector3& d : dirs) {
    Quaternion q = Quaternion::LookRotation(d);
    EXPECT_TRUE(Near(q * Vector3::forward, d.normalized(), 2e-5f)) << d;
    Vector3 up = q * Vector3::up;
    EXPECT_NEAR(Vector3::Dot(up, d.normalized()), 0.0f, 2e-5f) << d;
    // Up is the world up tilted only within the vertical plane of the direction: no roll.
    EXPECT_NEAR((q * Vector3::right).y, 0.0f, 2e-5f) << d;
    EXPECT_GE(up.y, 0.0f) << d;
  }
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right), Quaternion::Euler(0, 90, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3(0, 0, -2)), Quaternion::Euler(0, 180, 0)));
  // A custom up vector rolls the result.
  EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::forward, Vector3::right) * Vector3::up, Vector3::right));
  // Up parallel to forward: still turns forward onto the direction.
  EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::up, Vector3::up) * Vector3::forward, Vector3::up));
}

TEST(Quaternion, FromToRotation) {
  struct Case {
    Vector3 from, to;
  } cases[] = {
      {Vector3::forward, Vector3::right},  {Vector3(1, 2, 3), Vector3(-2, 0.5f, 1)},
      {Vector3::up, Vector3::down},        {Vector3::right, Vector3::left},
      {Vector3(0, 0, 2), Vector3(0, 0, 5)},
  };
  for (const Case& c : cases) {
    Quaternion q = Quaternion::FromToRotation(c.from, c.to);
    EXPECT_TRUE(Near(q * c.from.normalized(), c.to.normalized(), 2e-5f)) << c.from << " -> " << c.to;
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q), Vector3::Angle(c.from, c.to), 1e-2f);
  }
  EXPECT_TRUE(Quaternion::FromToRotation(Vector3::zero, Vector3::up).ExactlyEquals(Quaternion::identity));
}

TEST(Quaternion, InverseAndComposition) {
  Quaternion a = Quaternion::Euler(10, 20, 30);
  Quaternion b = Quaternion::Euler(-40, 5, 70);
  EXPECT_TRUE(SameRotation(a * Quaternion::Inverse(a), Quaternion::identity));
  Vector3 v(1, -2, 3);
  EXPECT_TRUE(Near(Quaternion::Inverse(a) * (a * v), v));
  EXPECT_TRUE(Near((a * b) * v, a * (b * v)));  // b applies first
}

TEST(Quaternion, AngleAxisRoundTrip) {
  Quaternion q = Quaternion::AngleAxis(75, Vector3(1, 1, 0));
  float angle;
  Vector3 axis;
  q.ToAngleAxis(angle, axis);
  EXPECT_NEAR(angle, 75.0f, 1e-3f);
  EXPECT_TRUE(Near(axis, Vector3(1, 1, 0).normalized(), 1e-5f));
  Quaternion::identity.ToAngleAxis(angle, axis);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_TRUE(axis.ExactlyEquals(Vector3::right));
  EXPECT_TRUE(Quaternion::AngleAxis(30, Vector3::zero).ExactlyEquals(Quaternion::identity));
}

TEST(Quaternion, InterpolationAndAngles) {
  Quaternion a = Quaternion::identity;
  Quaternion b = Quaternion::Euler(0, 90, 0);
  EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
  EXPECT_EQ(Quaternion::Angle(a, a), 0.0f);
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2.0f), b));  // clamped
  EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 180, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
  // The shorter arc: b and -b are the same rotation.
  Quaternion negB(-b.x, -b.y, -b.z, -b.w);
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negB, 0.5f), Quaternion::Euler(0, 45, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 30), Quaternion::Euler(0, 30, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 300), b));
  EXPECT_NEAR(Quaternion::Dot(a, b), std::cos(45.0 * M_PI / 180), 1e-6);
  EXPECT_TRUE(Quaternion::Normalize(Quaternion(0, 0, 0, 0)).ExactlyEquals(Quaternion::identity));
  EXPECT_TRUE(SameRotation(Quaternion::Normalize(Quaternion(0, 2, 0, 2)), Quaternion::Euler(0, 90, 0)));
  EXPECT_EQ(Quaternion(1, 2, 3, 4).ToString(), "(1.00, 2.00, 3.00, 4.00)");
}

}  // namespace
}  // namespace eng
