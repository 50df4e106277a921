/*
 * Pins down the scalar maths helpers, mostly through tables of inputs and expected results. The
 * emphasis is on edges where a plain formula goes wrong: halves, values beyond the int range, NaN,
 * signed zero, angles across 360 and empty ranges. The smoothing functions keep their velocity in
 * a variable passed by the caller, so their tests loop and hand the same variable back at each
 * step.
 */
#include "engine/math/mathf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/math/vector3.h"

namespace eng {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Mathf, Constants) {
  EXPECT_EQ(Mathf::PI, float(M_PI));
  EXPECT_EQ(Mathf::Epsilon, 1.401298e-45f);
  EXPECT_GT(Mathf::Epsilon, 0.0f);
  // Epsilon is the smallest denormal float, so its half rounds to zero. This relies on denormals
  // not being flushed to zero.
  EXPECT_EQ(Mathf::Epsilon / 2.0f, 0.0f);  // nothing positive is smaller
  EXPECT_FLOAT_EQ(Mathf::Deg2Rad * 180.0f, Mathf::PI);
  EXPECT_FLOAT_EQ(Mathf::Rad2Deg * Mathf::PI, 180.0f);
  EXPECT_TRUE(std::isinf(Mathf::Infinity));
}

// Halves go to the even neighbour, so 0.5 and 2.5 round down while 1.5 and 3.5 round up. The
// inputs just beside 2.5 show that nothing but an exact half is treated this way. Equality does
// not tell -0 from 0.
TEST(Mathf, RoundHalfToEven) {
  struct Case {
    float in, out;
  } cases[] = {
      {0.5f, 0.0f},   {1.5f, 2.0f},   {2.5f, 2.0f},   {3.5f, 4.0f},   {-0.5f, -0.0f}, {-1.5f, -2.0f},
      {-2.5f, -2.0f}, {-3.5f, -4.0f}, {2.4999998f, 2.0f}, {2.5000002f, 3.0f}, {-2.6f, -3.0f}, {7.0f, 7.0f},
      {8388609.0f, 8388609.0f},  // above 2^23 every float is an integer
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mathf::Round(c.in), c.out) << c.in;
    EXPECT_EQ(Mathf::RoundToInt(c.in), int(c.out)) << c.in;
  }
}

// Casting a float outside the int range, or NaN, is undefined in C++, so these functions must
// check before they convert.
TEST(Mathf, ToIntConversionsSaturate) {
  EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
  EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
  EXPECT_EQ(Mathf::FloorToInt(2.999f), 2);
  EXPECT_EQ(Mathf::CeilToInt(2.001f), 3);
  EXPECT_EQ(Mathf::RoundToInt(1e20f), INT_MAX);
  EXPECT_EQ(Mathf::FloorToInt(-1e20f), INT_MIN);
  EXPECT_EQ(Mathf::CeilToInt(Mathf::Infinity), INT_MAX);
  EXPECT_EQ(Mathf::RoundToInt(kNaN), 0);
}

TEST(Mathf, SignIsPositiveAtZero) {
  EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(1e-30f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-1e-30f), -1.0f);
  EXPECT_EQ(Mathf::Sign(-7.0f), -1.0f);
}

// The range is half open: -180 is excluded and 180 included, so 180 -> 0 gives 180 rather than
// -180. Whole turns drop out: 1080 -> -45 is -1125, and adding three turns leaves -45.
TEST(Mathf, DeltaAngleIsShortestSignedDifference) {
  struct Case {
    float current, target, expected;
  } cases[] = {
      {0, 90, 90},     {90, 0, -90},    {350, 10, 20},    {10, 350, -20},  {0, 180, 180},
      {180, 0, 180},   {0, -180, 180},  {0, 181, -179},   {-720, 30, 30},  {1080, -45, -45},
      {45, 45, 0},     {0, 540, 180},   {359, 0, 1},      {0, 359.5f, -0.5f},
  };
  for (const Case& c : cases) {
    float d = Mathf::DeltaAngle(c.current, c.target);
    EXPECT_NEAR(d, c.expected, 1e-4f) << c.current << " -> " << c.target;
    EXPECT_GT(d, -180.0f);
    EXPECT_LE(d, 180.0f);
  }
}

TEST(Mathf, RepeatAndPingPong) {
  struct Case {
    float t, length, repeat;
  } cases[] = {
      {5, 3, 2}, {-1, 3, 2}, {-3, 3, 0}, {-4.5f, 3, 1.5f}, {0, 3, 0}, {3, 3, 0}, {-0.25f, 1, 0.75f}, {725, 360, 5},
  };
  for (const Case& c : cases) EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.repeat, 1e-5f) << c.t;
  // A tiny negative value must not wrap to `length` itself: the result stays within [0, length].
  float r = Mathf::Repeat(-1e-9f, 360.0f);
  EXPECT_GE(r, 0.0f);
  EXPECT_LE(r, 360.0f);

  // The wave has a period of twice the length: 3 with length 2 is on its way back at 1, and -1
  // mirrors to 1.
  struct PingCase {
    float t, length, expected;
  } pings[] = {{0, 2, 0}, {1, 2, 1}, {2, 2, 2}, {3, 2, 1}, {4, 2, 0}, {5, 2, 1}, {-1, 2, 1}};
  for (const PingCase& c : pings) EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.expected, 1e-5f) << c.t;
}

TEST(Mathf, ClampLerpAndInverseLerp) {
  EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
  EXPECT_EQ(Mathf::Clamp(-5, 0, 3), 0);
  EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
  EXPECT_EQ(Mathf::Lerp(10.0f, 20.0f, 2.0f), 20.0f);
  EXPECT_EQ(Mathf::Lerp(10.0f, 20.0f, -1.0f), 10.0f);
  EXPECT_EQ(Mathf::LerpUnclamped(10.0f, 20.0f, 2.0f), 30.0f);
  EXPECT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 15.0f), 0.5f);
  EXPECT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 25.0f), 1.0f);
  // A descending range works as well: (12.5 - 20) / (10 - 20) = 0.75. Equal ends would divide by
  // zero and give 0 instead.
  EXPECT_EQ(Mathf::InverseLerp(20.0f, 10.0f, 12.5f), 0.75f);
  EXPECT_EQ(Mathf::InverseLerp(4.0f, 4.0f, 100.0f), 0.0f);
  // The result is not wrapped: half of the short 20 degree way from 350 gives 360, not 0.
  EXPECT_NEAR(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f, 1e-4f);
  EXPECT_NEAR(Mathf::LerpAngle(10.0f, 350.0f, 0.25f), 5.0f, 1e-4f);
  // t * t * (3 - 2t) at 0.25 is 0.0625 * 2.5 = 0.15625, scaled by 10.
  EXPECT_NEAR(Mathf::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f, 1e-5f);
  EXPECT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 2.0f), 10.0f);
}

TEST(Mathf, MoveTowards) {
  EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
  EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 30.0f), 10.0f);
  EXPECT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
  EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, -3.0f), -3.0f);  // a negative delta moves away
  // The angle form goes the short way round and lands on the target (not target + 360).
  EXPECT_NEAR(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f, 1e-4f);
  // The remaining 20 degrees fit into the step of 50, so the target is returned as it was given.
  EXPECT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 50.0f), 10.0f);
}

// The tolerance grows with the larger operand, which lets 1e6 differ by 0.5. Near zero that part
// vanishes and a tiny absolute floor remains: one Epsilon passes, 1e-40 does not.
TEST(Mathf, Approximately) {
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 5e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));  // relative tolerance
  EXPECT_TRUE(Mathf::Approximately(0.0f, Mathf::Epsilon));
  EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-40f));
}

TEST(Mathf, PowersOfTwo) {
  EXPECT_TRUE(Mathf::IsPowerOfTwo(1));
  EXPECT_TRUE(Mathf::IsPowerOfTwo(1024));
  EXPECT_FALSE(Mathf::IsPowerOfTwo(0));
  EXPECT_FALSE(Mathf::IsPowerOfTwo(-8));
  EXPECT_FALSE(Mathf::IsPowerOfTwo(12));
  // The value 6 is equally far from 4 and 8 and goes up, whereas 5 goes down to 4. Zero yields 1
  // in both functions.
  struct Case {
    int in, closest, next;
  } cases[] = {{0, 1, 1}, {1, 1, 1}, {3, 4, 4}, {5, 4, 8}, {6, 8, 8}, {7, 8, 8}, {100, 128, 128}, {1 << 30, 1 << 30, 1 << 30}};
  for (const Case& c : cases) {
    EXPECT_EQ(Mathf::ClosestPowerOfTwo(c.in), c.closest) << c.in;
    EXPECT_EQ(Mathf::NextPowerOfTwo(c.in), c.next) << c.in;
  }
  // The nearer power, 2^31, does not fit in an int, so the answer stays at the largest one that
  // does.
  EXPECT_EQ(Mathf::ClosestPowerOfTwo(INT_MAX), 1 << 30);
}

// The exact comparisons demand that the sine and arctangent are computed in double and rounded
// once; float versions could differ in the last bit.
TEST(Mathf, ElementaryFunctionsRoundFromDouble) {
  EXPECT_EQ(Mathf::Sin(0.5f), float(std::sin(0.5)));
  EXPECT_EQ(Mathf::Atan2(1.0f, -1.0f), float(std::atan2(1.0, -1.0)));
  EXPECT_EQ(Mathf::Pow(2.0f, 10.0f), 1024.0f);
  EXPECT_EQ(Mathf::Sqrt(2.0f), std::sqrt(2.0f));
  EXPECT_NEAR(Mathf::Log(8.0f, 2.0f), 3.0f, 1e-6f);
  EXPECT_EQ(Mathf::Abs(-0.0f), 0.0f);
  // The equality above also holds for -0, so the sign bit needs a check of its own.
  EXPECT_FALSE(std::signbit(Mathf::Abs(-0.0f)));
  EXPECT_EQ(Mathf::Min({3.0f, -1.0f, 2.0f}), -1.0f);
  EXPECT_EQ(Mathf::Max({3.0f, -1.0f, 2.0f}), 3.0f);
  EXPECT_EQ(Mathf::Max({}), 0.0f);
}

TEST(Mathf, CubicBezierPassesThroughEnds) {
  EXPECT_EQ(Mathf::CubicBezier(1.0f, 5.0f, -3.0f, 2.0f, 0.0f), 1.0f);
  EXPECT_EQ(Mathf::CubicBezier(1.0f, 5.0f, -3.0f, 2.0f, 1.0f), 2.0f);
  // Evenly spaced control points give a straight line at uniform speed.
  EXPECT_NEAR(Mathf::CubicBezier(0.0f, 1.0f, 2.0f, 3.0f, 0.4f), 1.2f, 1e-6f);
  // The weights at 0.5 are 1/8, 3/8, 3/8 and 1/8, so x = 3/8 + 1/8 and y = 3/8 + 3/8.
  Vector3 p = Mathf::CubicBezier(Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(1, 0, 0), 0.5f);
  EXPECT_NEAR(p.x, 0.5f, 1e-6f);
  EXPECT_NEAR(p.y, 0.75f, 1e-6f);
}

// The spring must approach the target monotonically, never cross it, respect the speed cap and
// settle with zero velocity.
TEST(Mathf, SmoothDampConvergesWithoutOvershoot) {
  struct Case {
    float from, to, smoothTime, maxSpeed, dt;
  } cases[] = {
      {0, 10, 0.3f, Mathf::Infinity, 0.02f}, {10, -5, 0.1f, Mathf::Infinity, 0.1f},
      {0, 10, 1.0f, 2.0f, 0.02f},            {0, 1, 0.0f, Mathf::Infinity, 0.5f},  // smoothTime raised to 1e-4
      {3, 3.0001f, 0.5f, Mathf::Infinity, 1.0f / 60},
  };
  for (const Case& c : cases) {
    float x = c.from, v = 0.0f;
    // Folds both directions into one check: multiplied by this sign, a position past the target is
    // positive whether the value rises or falls.
    float sign = c.to > c.from ? 1.0f : -1.0f;
    float prevDist = std::fabs(c.to - c.from);
    // Enough steps for the slowest row: 10 units at a cap of 2 per second need at least 250 steps
    // of 0.02 s.
    for (int i = 0; i < 5000; ++i) {
      float next = Mathf::SmoothDamp(x, c.to, v, c.smoothTime, c.maxSpeed, c.dt);
      ASSERT_LE(sign * (next - c.to), 0.0f) << "overshoot at step " << i;
      float dist = std::fabs(c.to - next);
      ASSERT_LE(dist, prevDist) << "moved away at step " << i;
      if (c.maxSpeed < Mathf::Infinity) {
        // Speed is measured from the positions, not from v, with a little slack for rounding.
        ASSERT_LE(std::fabs(next - x) / c.dt, c.maxSpeed * 1.0001f);
      }
      prevDist = dist;
      x = next;
    }
    EXPECT_NEAR(x, c.to, 1e-4f);
    EXPECT_NEAR(v, 0.0f, 1e-3f);
  }
}

TEST(Mathf, SmoothDampFirstStepMatchesTheSpringFormula) {
  // One step by hand: omega = 2 / 0.5 = 4, x = 0.4, exp = 1 / (1 + x + 0.48x² + 0.235x³).
  float v = 0.0f;
  // In numbers: change = -1, temp = -0.4 and e is about 0.670, so v is about 1.073 and the new
  // position about 0.062. The checks are exact, so the order of the float operations matters.
  float out = Mathf::SmoothDamp(0.0f, 1.0f, v, 0.5f, Mathf::Infinity, 0.1f);
  float x = 0.4f;
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = -1.0f;
  float temp = (0.0f + 4.0f * change) * 0.1f;
  EXPECT_EQ(v, (0.0f - 4.0f * temp) * e);
  EXPECT_EQ(out, 1.0f + (change + temp) * e);
}

// With a step of zero the position must stay put, and a division by the step must not put NaN or
// infinity into the velocity that the caller passes on to the next call.
TEST(Mathf, SmoothDampWithZeroStepKeepsAFiniteVelocity) {
  float v = 0.0f;
  EXPECT_EQ(Mathf::SmoothDamp(5.0f, 5.0f, v, 0.3f, Mathf::Infinity, 0.0f), 5.0f);
  EXPECT_EQ(v, 0.0f);
  v = 2.0f;
  EXPECT_EQ(Mathf::SmoothDamp(1.0f, 4.0f, v, 0.3f, Mathf::Infinity, 0.0f), 1.0f);
  EXPECT_TRUE(std::isfinite(v));
}

TEST(Mathf, SmoothDampAngleTakesTheShortWay) {
  float v = 0.0f;
  float a = 350.0f;
  // 600 steps of 0.02 s are 12 s, or 60 smoothing times. The angle is fed back unwrapped, so it
  // settles near 370 rather than 10, and the last check relies on that.
  for (int i = 0; i < 600; ++i) a = Mathf::SmoothDampAngle(a, 10.0f, v, 0.2f, Mathf::Infinity, 0.02f);
  EXPECT_NEAR(Mathf::DeltaAngle(a, 10.0f), 0.0f, 1e-3f);
  EXPECT_GT(a, 355.0f);  // went up through 360, not down through 180
}

}  // namespace
}  // namespace eng
