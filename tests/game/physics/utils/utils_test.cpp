/*
 * Pins the numeric helpers behind the vehicle physics: unit conversions, angle and curve maths, a
 * moving average, a PID controller and deep copying of records. Stateless helpers are checked
 * against tables of inputs and hand-computed results, while stateful ones are driven through a
 * sequence of calls in which each expectation depends on the calls before it. Exact comparison is
 * used where the result must be reproduced to the bit or hit an end value, and a tolerance where
 * rounding is expected. The tests build their own objects; the log echo switch is the one setting
 * changed outside them, and it is put back.
 */
#include "game/physics/utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "game/physics/interpolator4points.h"

namespace game {
namespace {

using eng::Mathf;
using eng::Quaternion;
using eng::Vector3;

// Compares false with everything, itself included, so it reaches the branches that ordinary
// numbers cannot.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Compares the stored bytes, so a difference in the last bit counts and 0 differs from -0.
// EXPECT_FLOAT_EQ accepts a few units in the last place, which would hide the rounding differences
// examined below.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Utils, ConstantsMatchTheirDefinitions) {
  EXPECT_FLOAT_EQ(Utils::HalfPI, float(M_PI / 2));
  EXPECT_FLOAT_EQ(Utils::DoublePI, float(2 * M_PI));
  EXPECT_FLOAT_EQ(Utils::OneOverHalfPI, float(2 / M_PI));
  EXPECT_FLOAT_EQ(Utils::OneOverDoublePI, float(1 / (2 * M_PI)));
  EXPECT_FLOAT_EQ(Utils::OneOverTwelve, 1.0f / 12.0f);
  EXPECT_FLOAT_EQ(Utils::RadPerSecToRpmRatio, float(60 / (2 * M_PI)));
  EXPECT_FLOAT_EQ(Utils::RpmToRadPerSecRatio, float(2 * M_PI / 60));
  EXPECT_EQ(Utils::Epsilon, 0.001f);
}

TEST(Utils, KmPerHourConversionMultipliesByTheFloatConstant) {
  const float constant = 0.2777778f;
  bool differsFromDivision = false;
  // Covers 0 to 1000 in quarter steps; a multiple of 0.25 in this range is exact in a float, so
  // the only rounding comes from the conversion itself.
  for (int i = 0; i <= 4000; ++i) {
    float kmh = float(i) * 0.25f;
    ASSERT_TRUE(SameBits(Utils::KmPerHToMperSec(kmh), kmh * constant)) << kmh;
    // The two formulas agree to the bit for some inputs, so one differing sample is enough to tell
    // them apart.
    if (!SameBits(Utils::KmPerHToMperSec(kmh), kmh / 3.6f)) differsFromDivision = true;
    ASSERT_TRUE(SameBits(Utils::MperSecToKmPerHour(kmh), kmh * 3.6f)) << kmh;
  }
  EXPECT_TRUE(differsFromDivision) << "the product must not be a division by 3.6 in disguise";
  EXPECT_NEAR(Utils::KmPerHToMperSec(36), 10.0f, 1e-5f);
  EXPECT_NEAR(Utils::RpmToRadPerSec(60), Utils::DoublePI, 1e-5f);
  EXPECT_NEAR(Utils::RadPerSecToRpm(Utils::DoublePI), 60.0f, 1e-4f);
}

TEST(Utils, SmallHelpers) {
  EXPECT_EQ(Utils::Avg(3, 6), 4.5f);
  // The value with the larger magnitude comes back with its own sign, not as a magnitude.
  EXPECT_EQ(Utils::MaxByAbsValue(-5, 3), -5.0f);
  EXPECT_EQ(Utils::MaxByAbsValue(2, -3), -3.0f);
  EXPECT_EQ(Utils::MaxByAbsValue(-3, 3), 3.0f);  // ties give b
  EXPECT_EQ(Utils::SinLerp(10, 20, 0), 10.0f);
  EXPECT_EQ(Utils::SinLerp(10, 20, 1), 20.0f);
  EXPECT_EQ(Utils::SinLerp(10, 20, 5), 20.0f);
  EXPECT_NEAR(Utils::SinLerp(10, 20, 1.0f / 3), 15.0f, 1e-5f);  // sin(30°) = 0.5
  // The parameter runs from -1 to 1, so 0 is the midpoint: 10 + 0.5 * 10 = 15. Beyond that range
  // it is clamped, so 3 gives the upper end.
  EXPECT_EQ(Utils::LerpFromMinusOneToOne(10, 20, -1), 10.0f);
  EXPECT_EQ(Utils::LerpFromMinusOneToOne(10, 20, 0), 15.0f);
  EXPECT_EQ(Utils::LerpFromMinusOneToOne(10, 20, 3), 20.0f);
  // Solid box formula: mass / 12 = 100, times the sum of the squares of the two other sides. For x
  // that is 1 + 16 = 17, for y 4 + 16 = 20, for z 4 + 1 = 5.
  Vector3 inertia = Utils::CalculateCubeInertiaTensor(Vector3(2, 1, 4), 1200);
  EXPECT_NEAR(inertia.x, 100.0f * 17, 1e-2f);
  EXPECT_NEAR(inertia.y, 100.0f * 20, 1e-2f);
  EXPECT_NEAR(inertia.z, 100.0f * 5, 1e-2f);
}

TEST(Utils, AngleDistance) {
  // The result is to - from wrapped by a full turn: 10 - 350 = -340 becomes 20. An exact half turn
  // comes out with the opposite sign of the raw difference, so 10 to 190 gives -180 and 190 to 10
  // gives 180.
  struct Case {
    float from, to, expected;
  } cases[] = {
      {350, 10, 20}, {10, 350, -20}, {10, 190, -180}, {190, 10, 180}, {0, 179.5f, 179.5f},
      {0, 0, 0},     {-170, 170, -20}, {90, -90, 180}, {45, 30, -15},
  };
  for (const Case& c : cases) EXPECT_EQ(Utils::GetAngleDistance(c.from, c.to), c.expected) << c.from << " " << c.to;
  Vector3 d = Utils::GetAngleDistance(Vector3(350, 10, 0), Vector3(10, 190, 90));
  EXPECT_TRUE(d.ExactlyEquals(Vector3(20, -180, 90)));
}

TEST(Utils, HermiteLerp) {
  Vector3 p0(0, 0, 0), p1(10, 0, 0);
  // Ends are reached exactly; outside 0..1 it extrapolates.
  EXPECT_TRUE(Utils::HermiteLerp(p0, p1, Vector3(3, 1, 0), Vector3(-2, 0, 5), 0, 0).ExactlyEquals(p0));
  EXPECT_TRUE(Utils::HermiteLerp(p0, p1, Vector3(3, 1, 0), Vector3(-2, 0, 5), 1, 0).ExactlyEquals(p1));
  // Tangent inputs of zero with tension 0: m = 0.5 Δ on both ends, so the midpoint is the average.
  EXPECT_TRUE(Utils::HermiteLerp(p0, p1, Vector3::zero, Vector3::zero, 0.5f, 0) == Vector3(5, 0, 0));
  // Tension 1 removes the tangents: the smoothstep path, 0.15625 of the way at t = 0.25.
  EXPECT_TRUE(Utils::HermiteLerp(p0, p1, Vector3(100, 100, 0), Vector3(7, 7, 7), 0.25f, 1) ==
              Vector3(1.5625f, 0, 0));
  // A sideways tangent bends the path: h10(0.5) * 0.5 * (Δ + d0) + h11(0.5) * 0.5 * Δ.
  Vector3 bent = Utils::HermiteLerp(p0, p1, Vector3(0, 8, 0), Vector3::zero, 0.5f, 0);
  // h10(0.5) is 0.125 and the tangent contributes 0.5 * 8 = 4, so the path is pushed 0.5 sideways.
  EXPECT_NEAR(bent.y, 0.125f * 4.0f, 1e-6f);
  // Along x both tangents are equal and h10 and h11 cancel at the midpoint, which leaves the plain
  // average.
  EXPECT_NEAR(bent.x, 5.0f, 1e-5f);
}

TEST(Utils, DriftAngle) {
  // The angle is signed, in degrees, from the body's forward axis to the velocity, and positive
  // when the velocity points to the body's right.
  struct Case {
    Vector3 bodyEuler, velocity;
    float expected;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}, 0},            // at rest
      {{0, 0, 0}, {0, 0, 1e-20f}, 0},       // below 1e-15
      {{0, 0, 0}, {0, 0, 20}, 0},           // straight ahead
      {{0, 0, 0}, {0, 0, -20}, 180},        // straight backwards
      {{0, 0, 0}, {5, 0, 5}, 45},           // sliding to the right
      {{0, 0, 0}, {-5, 0, 5}, -45},
      {{0, 90, 0}, {10, 0, 0}, 0},          // facing +x, moving +x
      {{0, 90, 0}, {0, 0, 10}, -90},        // facing +x, moving +z: velocity on its left
      {{0, 30, 0}, {0, 0, 10}, -30},
      {{0, 0, 0}, {0, 10, 0}, 90},          // straight up: x = 0 counts as positive
  };
  for (const Case& c : cases) {
    float a = Utils::GetDriftAngle(Quaternion::Euler(c.bodyEuler), c.velocity);
    EXPECT_NEAR(a, c.expected, 1e-3f) << c.bodyEuler << " " << c.velocity;
  }
  // Scale of the velocity does not matter, and a backwards slide is exactly 180.
  EXPECT_EQ(Utils::GetDriftAngle(Quaternion::identity, Vector3(0, 0, -0.001f)), 180.0f);
}

TEST(Interpolator4Points, MapsAndClamps) {
  // Arguments are the input range, then the output range. An input of 3 is a fifth of the way
  // through 0..15, hence 2 + 0.2 * 2 = 2.4.
  Interpolator4Points lowSpeedPower(0, 15, 2, 4);
  struct Case {
    float x, expected;
  } cases[] = {{30, 4}, {-5, 2}, {0, 2}, {15, 4}, {7.5f, 3}, {3, 2.4f}};
  for (const Case& c : cases) EXPECT_NEAR(lowSpeedPower.Calculate(c.x), c.expected, 1e-6f) << c.x;

  Interpolator4Points falling(0, 45, 1, 0.6f);  // reversed output range
  EXPECT_NEAR(falling.Calculate(22.5f), 0.8f, 1e-6f);
  EXPECT_EQ(falling.Calculate(100), 0.6f);

  Interpolator4Points flat(5, 5, 7, 9);  // equal inputs: always minOutput
  for (float x : {-100.0f, 4.0f, 5.0f, 6.0f, 1e9f}) EXPECT_EQ(flat.Calculate(x), 7.0f) << x;
  EXPECT_EQ(flat.CalculateWithPower(6, 2), 7.0f);

  Interpolator4Points unit(0, 10, 0, 100);
  // The power applies to the normalised input, before scaling to the output: 0.5 squared is 0.25,
  // times 100 is 25.
  EXPECT_NEAR(unit.CalculateWithPower(5, 2), 25.0f, 1e-4f);
  EXPECT_NEAR(unit.CalculateWithPower(5, 0.5f), 70.710678f, 1e-3f);
  // Clamping keeps an input of twice the range at the maximum; unclamped, 2 cubed would give 800.
  EXPECT_EQ(unit.CalculateWithPower(20, 3), 100.0f);
  EXPECT_EQ(Interpolator4Points().Calculate(3), 0.0f);
}

// Visitor for Fields, which calls it with a name and a member pointer per field. The pointer's
// type is a template parameter, so fields of different types are accepted, and only the name is
// kept.
struct CollectFieldNames {
  std::vector<std::string> names;
  template <class C, class M>
  void operator()(std::string_view name, M C::*) {
    names.emplace_back(name);
  }
};

TEST(Interpolator4Points, ListsItsFieldsInOrder) {
  CollectFieldNames collect;
  Interpolator4Points::Fields(collect);
  EXPECT_EQ(collect.names, (std::vector<std::string>{"minInput", "maxInput", "minOutput", "maxOutput"}));
}

TEST(Utils, AverageOverAWindow) {
  // The sum is divided by the window size from the start, not by the number of values added: one 8
  // in four slots averages 2.
  Utils::Average avg(4);
  EXPECT_EQ(avg.size(), 4);
  EXPECT_EQ(avg.average(), 0.0f);
  EXPECT_EQ(avg.AddValue(8), 2.0f);  // unwritten slots count as 0
  EXPECT_EQ(avg.AddValue(8), 4.0f);
  avg.AddValue(8);
  EXPECT_EQ(avg.AddValue(8), 8.0f);
  EXPECT_EQ(avg.AddValue(0), 6.0f);  // the oldest value falls out
  EXPECT_EQ(avg.average(), 6.0f);

  Utils::Average degenerate(0);  // a window needs a slot: treated as 1
  EXPECT_EQ(degenerate.size(), 1);
  EXPECT_EQ(degenerate.AddValue(3), 3.0f);
  EXPECT_EQ(degenerate.AddValue(5), 5.0f);
}

TEST(Utils, PidController) {
  // Arguments are the three gains and the integral's lower and upper limits. Update takes the
  // error and the current position; the derivative term uses the change in position, last minus
  // current, and dState holds that last position.
  Utils::PID pid(2, 0.5f, 3, -4, 4);
  // First call: last position 0. 2*1 + 0.5*1 + 3*(0 - 1) = -0.5.
  EXPECT_EQ(pid.Update(1, 1), -0.5f);
  EXPECT_EQ(pid.iState(), 1.0f);
  EXPECT_EQ(pid.dState(), 1.0f);
  // Not a number counts as 0: integral unchanged, 2*0 + 0.5*1 + 3*(1 - 1.5).
  EXPECT_EQ(pid.Update(kNaN, 1.5f), 0.5f + 3.0f * -0.5f);
  EXPECT_EQ(pid.iState(), 1.0f);
  // The integral is limited.
  pid.Update(10, 1.5f);
  // 1 + 10 = 11 is cut to the upper limit; the next call starts from the stored 4, and 4 - 100 is
  // cut to -4.
  EXPECT_EQ(pid.iState(), 4.0f);
  pid.Update(-100, 1.5f);
  EXPECT_EQ(pid.iState(), -4.0f);
  // Crossed limits: the lower one is tested first and wins.
  Utils::PID crossed(0, 1, 0, 5, -5);
  EXPECT_EQ(crossed.Update(0, 0), 5.0f);
}

TEST(Utils, CurveLookups) {
  std::vector<Utils::Curve::Point> points{{3000, 280}, {1000, 200}, {6000, 250}};
  Utils::Curve curve(points);
  EXPECT_EQ(points.front().first, 1000.0f);  // the caller's list is sorted in place
  EXPECT_EQ(curve.keys(), (std::vector<float>{1000, 3000, 6000}));
  // Between points the value is linear: 4500 lies halfway from 3000 to 6000, so 265 is the mean of
  // 280 and 250. Outside the keys the nearest end value holds.
  struct Case {
    float key, expected;
  } cases[] = {
      {0, 200}, {1000, 200}, {2000, 240}, {3000, 280}, {4500, 265}, {6000, 250}, {9000, 250},
  };
  for (const Case& c : cases) EXPECT_NEAR(curve.GetValue(c.key), c.expected, 1e-4f) << c.key;
  EXPECT_EQ(curve.GetMaxValue(), 280.0f);

  Utils::Curve empty;
  EXPECT_EQ(empty.GetValue(5), 0.0f);
  EXPECT_EQ(empty.GetMaxValue(), 0.0f);
  EXPECT_EQ(Utils::Curve(std::vector<Utils::Curve::Point>{}).GetValue(5), 0.0f);
  Utils::Curve single(std::vector<Utils::Curve::Point>{{10, -3}});
  EXPECT_EQ(single.GetValue(-1), -3.0f);
  EXPECT_EQ(single.GetValue(100), -3.0f);
  // A negative maximum shows that the search does not start from 0.
  EXPECT_EQ(single.GetMaxValue(), -3.0f);
}

TEST(Utils, CurveLogsTheImpossibleOption) {
  // Keeps the expected error out of the test output. The switch is static and outlives this test,
  // so it must be turned on again at the end.
  eng::Log::SetEchoToStderr(false);
  Utils::Curve curve(std::vector<Utils::Curve::Point>{{0, 1}, {1, 2}});
  eng::LogCapture capture;
  // NaN fails every key comparison, so the lookup ends in its error branch, which logs once and
  // returns 0.
  EXPECT_EQ(curve.GetValue(kNaN), 0.0f);
  EXPECT_EQ(capture.Count("Control hit an impossible option", eng::LogType::Error), 1);
  capture.Clear();
  curve.GetValue(0.5f);
  EXPECT_TRUE(capture.entries().empty());
  eng::Log::SetEchoToStderr(true);
}

TEST(Utils, RearSpeedPerSpeedCopiesAndCompares) {
  Utils::RearSpeedPerSpeed a(50, 12);
  std::unique_ptr<ICopyable> copy = a.DeepCopy();
  // DeepCopy returns a base pointer; the cast proves that the copy has the concrete type, and the
  // fatal check guards the dereferences that follow.
  auto* typed = dynamic_cast<Utils::RearSpeedPerSpeed*>(copy.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_NE(typed, &a);
  EXPECT_TRUE(*typed == a);
  typed->speed = 51;
  EXPECT_EQ(a.speed, 50.0f);  // independent
  EXPECT_FALSE(a.Equals(typed));
  EXPECT_FALSE(a.Equals(nullptr));
  // Equality has no tolerance: a difference of 0.0001 is enough.
  EXPECT_FALSE(Utils::RearSpeedPerSpeed(50, 12) == Utils::RearSpeedPerSpeed(50, 12.0001f));
}

TEST(Utils, DeepCopyArrayAndContentEquality) {
  using R = Utils::RearSpeedPerSpeed;
  std::vector<std::unique_ptr<R>> source;
  source.push_back(std::make_unique<R>(10, 1));
  source.push_back(nullptr);
  source.push_back(std::make_unique<R>(30, 3));

  // A typed null pointer, because a bare nullptr would give the templates no element type to
  // deduce.
  const std::vector<std::unique_ptr<R>>* none = nullptr;
  EXPECT_FALSE(Utils::DeepCopyArray(none).has_value());
  auto copy = Utils::DeepCopyArray(&source);
  ASSERT_TRUE(copy.has_value());
  ASSERT_EQ(copy->size(), 3u);
  EXPECT_NE((*copy)[0].get(), source[0].get());
  // A null element stays null at its own index, so the positions of the others do not shift.
  EXPECT_EQ((*copy)[1], nullptr);
  // The elements live at different addresses, so this holds only if they are compared by content
  // and two nulls count as equal.
  EXPECT_TRUE(Utils::IsArraysContentEqual(&source, &*copy));
  (*copy)[2]->maxRearSpeed = 4;
  EXPECT_FALSE(Utils::IsArraysContentEqual(&source, &*copy));
  EXPECT_EQ(source[2]->maxRearSpeed, 3.0f);

  EXPECT_TRUE(Utils::IsArraysContentEqual(none, none));
  EXPECT_FALSE(Utils::IsArraysContentEqual(&source, none));
  EXPECT_FALSE(Utils::IsArraysContentEqual(none, &source));
  EXPECT_TRUE(Utils::IsArraysContentEqual(&source, &source));

  // The same helpers must also accept vectors that hold the records by value.
  std::vector<R> values{R(1, 2), R(3, 4)};
  auto valueCopy = Utils::DeepCopyArray(&values);
  ASSERT_TRUE(valueCopy.has_value());
  EXPECT_TRUE(Utils::IsArraysContentEqual(&values, &*valueCopy));
  valueCopy->pop_back();
  EXPECT_FALSE(Utils::IsArraysContentEqual(&values, &*valueCopy));  // lengths differ
}

}  // namespace
}  // namespace game
