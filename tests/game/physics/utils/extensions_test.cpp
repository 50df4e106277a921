#include "game/physics/extensions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace game {
namespace {

using eng::Ray;
using eng::Vector2;
using eng::Vector3;

TEST(Extensions, AddApproachesButNeverPassesOrLeavesTheReference) {
  struct Case {
    float current, change;
    std::optional<float> reference;
    float expected;
  } cases[] = {
      {5, 2, 6.0f, 6},         // would pass the reference: stops on it
      {5, 0.5f, 6.0f, 5.5f},   // towards it, within reach
      {5, 1, 6.0f, 6},         // exactly reaches it
      {5, -1, 6.0f, 5},        // away from it: unchanged
      {6, 3, 6.0f, 6},         // already there
      {6, -3, 6.0f, 6},
      {5, 2, std::nullopt, 7}, // no reference: plain sum
      {-5, 3, std::nullopt, -2},
      {7, -3, 6.0f, 6},        // from above
      {7, 3, 6.0f, 7},
      {7, 0, 6.0f, 7},         // a zero change counts as positive: away from a lower reference
      {5, 0, 6.0f, 5},         // ... and towards a higher one (adds 0)
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Extensions::Add(c.current, c.change, c.reference), c.expected)
        << c.current << " + " << c.change << " ref " << (c.reference ? std::to_string(*c.reference) : "none");
  }
}

TEST(Extensions, Comparisons) {
  EXPECT_TRUE(Extensions::IsBetween(2, 3, 1));  // bounds in either order
  EXPECT_TRUE(Extensions::IsBetween(3, 3, 1));  // inclusive
  EXPECT_TRUE(Extensions::IsBetween(1, 1, 3));
  EXPECT_FALSE(Extensions::IsBetween(3.01f, 3, 1));
  EXPECT_FALSE(Extensions::IsBetween(0.99f, 1, 3));

  EXPECT_TRUE(Extensions::IsAproxEqual(1.0f, 1.0005f, 0.001f));
  EXPECT_FALSE(Extensions::IsAproxEqual(1.0f, 1.0f, 0.0f));  // strict
  EXPECT_TRUE(Extensions::IsAproxEqual(Vector3(1, 2, 3), Vector3(1.05f, 1.95f, 3), 0.1f));
  EXPECT_FALSE(Extensions::IsAproxEqual(Vector3(1, 2, 3), Vector3(1, 2, 3.2f), 0.1f));

  EXPECT_TRUE(Extensions::IsGreaterByAbsValue(-3, 2));
  EXPECT_FALSE(Extensions::IsGreaterByAbsValue(-2, 2));
  EXPECT_TRUE(Extensions::IsFartherAway(10, 5, 8));
  EXPECT_FALSE(Extensions::IsFartherAway(2, 5, 8));  // both 3 away: not farther
  EXPECT_TRUE(Extensions::IsFartherAway(-1, 5, 8));

  EXPECT_TRUE(Extensions::GetAbs(Vector2(-1, 2)).ExactlyEquals(Vector2(1, 2)));
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(Extensions::IsNaN(Vector2(nan, 0)));
  EXPECT_TRUE(Extensions::IsNaN(Vector2(0, nan)));
  EXPECT_FALSE(Extensions::IsNaN(Vector2(std::numeric_limits<float>::infinity(), 0)));
}

TEST(Extensions, IntersectProjectionsToZeroXZPlane) {
  // Heights are ignored: the rays meet in the XZ projection at (2, 3).
  Ray a(Vector3(0, 5, 3), Vector3(1, -1, 0));
  Ray b(Vector3(2, -7, 0), Vector3(0, 2, 1));
  Vector3 p = Extensions::IntersectProjectionsToZeroXZPlane(a, b);
  EXPECT_NEAR(p.x, 2.0f, 1e-5f);
  EXPECT_EQ(p.y, 0.0f);
  EXPECT_NEAR(p.z, 3.0f, 1e-5f);
  // The crossing may lie behind an origin (lines, not half-lines).
  Vector3 q = Extensions::IntersectProjectionsToZeroXZPlane(Ray(Vector3(0, 0, 0), Vector3(1, 0, 1)),
                                                            Ray(Vector3(-4, 0, 0), Vector3(0, 0, 1)));
  EXPECT_NEAR(q.x, -4.0f, 1e-5f);
  EXPECT_NEAR(q.z, -4.0f, 1e-5f);
  // Parallel projections have no crossing.
  Vector3 none = Extensions::IntersectProjectionsToZeroXZPlane(Ray(Vector3(0, 0, 0), Vector3(1, 3, 0)),
                                                               Ray(Vector3(0, 0, 1), Vector3(2, 0, 0)));
  EXPECT_TRUE(std::isnan(none.x) && std::isnan(none.z));
}

TEST(Extensions, ReduceAndAllMatch) {
  std::vector<float> torques{120, 340, 290};
  float max = Extensions::Reduce(&torques, 0.0f, [](float t, float acc) { return t > acc ? t : acc; });
  EXPECT_EQ(max, 340.0f);
  // The accumulator may be another type; elements go in order.
  std::string order = Extensions::Reduce(torques, std::string(),
                                         [](float t, std::string acc) { return acc + std::to_string(int(t)) + ","; });
  EXPECT_EQ(order, "120,340,290,");
  const std::vector<float>* none = nullptr;
  EXPECT_EQ(Extensions::Reduce(none, 7.0f, [](float t, float acc) { return acc + t; }), 7.0f);

  std::vector<int> empty;
  std::vector<int> values{2, 4, 5, 6};
  int calls = 0;
  auto even = [&calls](int v) {
    ++calls;
    return v % 2 == 0;
  };
  const std::vector<int>* noList = nullptr;
  EXPECT_FALSE(Extensions::AllMatch(noList, even));
  EXPECT_TRUE(Extensions::AllMatch(&empty, even));
  EXPECT_FALSE(Extensions::AllMatch(&values, even));
  EXPECT_EQ(calls, 3);  // stopped at the first mismatch
  values.pop_back();
  values.pop_back();
  EXPECT_TRUE(Extensions::AllMatch(&values, even));
}

TEST(Extensions, TwoDimensionalForEachAndSetValues) {
  Array2D<int> grid(2, 3);
  Extensions::SetValues(&grid, [](int i, int j) { return i * 10 + j; });
  std::vector<int> seen;
  Extensions::ForEach(&grid, [&seen](int& v, int i, int j) {
    EXPECT_EQ(v, i * 10 + j);
    seen.push_back(v);
    v = -v;
  });
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 10, 11, 12}));  // i outer, j inner
  EXPECT_EQ(grid.at(1, 2), -12);
  EXPECT_EQ(grid.GetLength(0), 2);
  EXPECT_EQ(grid.GetLength(1), 3);
  EXPECT_THROW(grid.at(2, 0), std::out_of_range);

  Array2D<int>* none = nullptr;
  bool called = false;
  Extensions::ForEach(none, [&called](int&, int, int) { called = true; });
  Extensions::SetValues(none, [&called](int, int) {
    called = true;
    return 0;
  });
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace game
