// The one-dimensional solvers of Utils on simple providers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "game/physics/utils.h"

namespace game {
namespace {

TEST(Solvers, BisectionFindsTheRootOfMonotonicProviders) {
  struct Case {
    const char* name;
    std::function<float(float)> provider;
    float required, minBorder, maxBorder, expected;
  } cases[] = {
      {"rising line", [](float x) { return 2 * x + 1; }, 5, -10, 10, 2},
      {"falling line, borders swapped", [](float x) { return 10 - x; }, 4, 10, 0, 6},  // min border: value below
      {"cube", [](float x) { return x * x * x; }, 27, 0, 10, 3},
      {"tanh", [](float x) { return std::tanh(x); }, 0.5f, -3, 3, 0.5493061f},
  };
  for (const Case& c : cases) {
    float x = Utils::BisectionSolve(c.required, c.minBorder, c.maxBorder, c.provider, 1e-4f);
    EXPECT_NEAR(x, c.expected, 2e-4f) << c.name;
  }
  // Borders closer than the tolerance: the min border itself, without calling the provider.
  int calls = 0;
  auto counted = [&calls](float x) {
    ++calls;
    return x;
  };
  EXPECT_EQ(Utils::BisectionSolve(0, 1.0f, 1.00001f, counted, 1e-3f), 1.0f);
  EXPECT_EQ(calls, 0);
}

TEST(Solvers, BisectionStopsWhenFloatsRunOut) {
  // The tolerance is finer than the float spacing at 1e6 (0.0625): plain halving would never
  // narrow the interval below it. The solver stops at the neighbouring floats instead.
  auto line = [](float x) { return x - 1000000.3f; };
  float x = Utils::BisectionSolve(0, 999990.0f, 1000010.0f, line, 1e-6f);
  EXPECT_NEAR(x, 1000000.3f, 0.07f);
  // A tolerance of zero (not allowed, but it must not hang) and borders that are not numbers.
  EXPECT_NEAR(Utils::BisectionSolve(0.25f, 0.0f, 1.0f, [](float v) { return v; }, 0.0f), 0.25f, 1e-6f);
  float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(std::isnan(Utils::BisectionSolve(0, nan, 1.0f, [](float v) { return v; }, 1e-3f)));
}

TEST(Solvers, UnidirectionalBisectionOrdersTheBorders) {
  auto falling = [](float x) { return 10 - x; };
  // The borders are given in the wrong order for a falling provider; they are swapped.
  EXPECT_NEAR(Utils::UnidirectionalBisectionSolve(4, 0, 10, falling, 1e-4f), 6.0f, 2e-4f);
  EXPECT_NEAR(Utils::UnidirectionalBisectionSolve(4, 10, 0, falling, 1e-4f), 6.0f, 2e-4f);
  auto rising = [](float x) { return x * 3; };
  EXPECT_NEAR(Utils::UnidirectionalBisectionSolve(6, 0, 10, rising, 1e-4f), 2.0f, 2e-4f);
}

TEST(Solvers, GradientSearchPicksTheRightThird) {
  auto rising = [](float x) { return x; };
  auto falling = [](float x) { return -x; };
  struct Case {
    float required, expected;
    bool risingProvider;
  } cases[] = {
      {1, 1, true},  {5, 5, true},  {9, 9, true},  // below p1, between, above p2 (p1 = 3.3, p2 = 6.6)
      {-1, 1, false}, {-5, 5, false}, {-9, 9, false},
  };
  for (const Case& c : cases) {
    float error = 123;
    float x = c.risingProvider ? Utils::GradientSearch(c.required, 0, 10, error, rising, 1e-4f)
                               : Utils::GradientSearch(c.required, 0, 10, error, falling, 1e-4f);
    EXPECT_NEAR(x, c.expected, 2e-4f) << c.required;
    EXPECT_NEAR(error, 0.0f, 2e-4f) << c.required;
    float plain = c.risingProvider ? Utils::GradientSearch(c.required, 0, 10, rising, 1e-4f)
                                   : Utils::GradientSearch(c.required, 0, 10, falling, 1e-4f);
    EXPECT_EQ(plain, x);
  }
}

TEST(Solvers, MultipointGradientSearchNearest) {
  for (int n : {1, 5, 30, 100}) {
    int calls = 0;
    auto line = [&calls](float x) {
      ++calls;
      return 3 * x - 1;
    };
    float x = Utils::MultipointGradientSearchNearest(2, -5, 5, n, line, 0.8f);
    EXPECT_NEAR(x, 1.0f, 1e-4f) << n;  // linear provider: the interpolation is exact
    EXPECT_EQ(calls, n + 3) << n;
  }
  // Borders in either order.
  EXPECT_NEAR(Utils::MultipointGradientSearchNearest(2, 5, -5, 30, [](float x) { return 3 * x - 1; }, 0), 1.0f, 1e-4f);
  // A required value beyond the provider's range clamps to the bracket end.
  float beyond = Utils::MultipointGradientSearchNearest(100, 0, 10, 9, [](float x) { return x; }, 0);
  EXPECT_NEAR(beyond, 10.0f, 1e-5f);
  // Fewer than one point: the bracket is lo .. lo + 2 step with step = range / (n + 1).
  int calls = 0;
  float few = Utils::MultipointGradientSearchNearest(
      0.5f, 0, 1, 0,
      [&calls](float x) {
        ++calls;
        return x;
      },
      0);
  EXPECT_NEAR(few, 0.5f, 1e-6f);
  EXPECT_EQ(calls, 3);
}

TEST(Solvers, MultipointGradientSearchNearestOnAFlatProviderStaysInsideTheBracket) {
  // Constant and equal to the required value: every sample is equally near, the first wins, and
  // the fraction is 0 / 0. The result must be finite and inside the bracket around it.
  const int n = 10;
  const float lo = -5, hi = 5;
  float step = (hi - lo) / (n + 1);
  float x = Utils::MultipointGradientSearchNearest(7, lo, hi, n, [](float) { return 7.0f; }, 0);
  EXPECT_TRUE(std::isfinite(x));
  EXPECT_GE(x, lo);
  EXPECT_LE(x, lo + 2 * step);
  EXPECT_NEAR(x, lo + step, 1e-5f);  // the middle of the bracket: the best sample itself
  // Flat at another value: the fraction is ±infinity and clamps to an end of the bracket.
  float y = Utils::MultipointGradientSearchNearest(7, lo, hi, n, [](float) { return 3.0f; }, 0);
  EXPECT_TRUE(std::isfinite(y));
  EXPECT_GE(y, lo);
  EXPECT_LE(y, lo + 2 * step);
}

TEST(Solvers, MultipointGradientSearchExact) {
  // A parabola reaches 4 at x = -2 and x = 2: the attractor picks the root.
  auto parabola = [](float x) { return x * x; };
  auto right = Utils::MultipointGradientSearchExact(4, -5, 5, 20, 3.0f, parabola, 1e-5f);
  auto left = Utils::MultipointGradientSearchExact(4, -5, 5, 20, -10.0f, parabola, 1e-5f);
  ASSERT_TRUE(right.has_value());
  ASSERT_TRUE(left.has_value());
  EXPECT_NEAR(*right, 2.0f, 1e-4f);
  EXPECT_NEAR(*left, -2.0f, 1e-4f);
  // Falling segments are ordered with the smaller value first, so bisection still converges.
  auto falling = Utils::MultipointGradientSearchExact(-3, 0, 10, 7, 0.0f, [](float x) { return -x; }, 1e-5f);
  ASSERT_TRUE(falling.has_value());
  EXPECT_NEAR(*falling, 3.0f, 1e-4f);
  // Nothing brackets the value, or the point count is invalid: none.
  EXPECT_FALSE(Utils::MultipointGradientSearchExact(-1, -5, 5, 20, 0.0f, parabola, 1e-5f).has_value());
  EXPECT_FALSE(Utils::MultipointGradientSearchExact(4, -5, 5, -1, 0.0f, parabola, 1e-5f).has_value());
  EXPECT_FALSE(Utils::MultipointGradientSearchExact(4, -5, 5, 2147483647, 0.0f, parabola, 1e-5f).has_value());
  // Zero points: one segment, the whole range.
  auto whole = Utils::MultipointGradientSearchExact(3, 0, 10, 0, 0.0f, [](float x) { return x; }, 1e-5f);
  ASSERT_TRUE(whole.has_value());
  EXPECT_NEAR(*whole, 3.0f, 1e-4f);
}

}  // namespace
}  // namespace game
