// Tyre smoke trails: the filling points between two emissions and their lifetimes, the particle
// counts by surface, the trail restart after a long gap, and the grass and mud dust by speed.
#include <gtest/gtest.h>

#include "game/ride/smoke_trail.h"

namespace game {
namespace {

TEST(SmokeTrail, FillsTheGapWithSpacedPointsAndCountsBySurface) {
  SmokeParametersHolder p;
  const eng::Vector3 last{0, 0, 0}, now{0, 0, 0.5f};
  const auto points = SmokeTrail::GetSmokePoints(now, last, 1.0f, 1.1f, p);
  ASSERT_EQ(points.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(points[std::size_t(i)].z, 0.2f * float(i), 1e-5f);
  struct Case {
    SkidSmokeType surface;
    int particles;
  } cases[] = {{SkidSmokeType::ASPHALT, 3}, {SkidSmokeType::GRASS, 6}, {SkidSmokeType::MUD, 6}};
  for (const Case& c : cases) {
    const auto puffs = SmokeTrail::Puffs(points, c.surface, p);
    int total = 0;
    for (const SmokePuff& puff : puffs) total += puff.count;
    EXPECT_EQ(total, c.particles);
    EXPECT_FLOAT_EQ(puffs[0].lifetime, 1);
    EXPECT_FLOAT_EQ(puffs[1].lifetime, 1);
    EXPECT_FLOAT_EQ(puffs[2].lifetime, 2) << "the newest point lives longest";
  }
  // The trail restarts after a long gap, at the first emission and for close points.
  EXPECT_EQ(SmokeTrail::GetSmokePoints(now, last, 1.0f, 1.4f, p).size(), 1u);
  EXPECT_EQ(SmokeTrail::GetSmokePoints(now, last, 0.0f, 0.1f, p).size(), 1u);
  EXPECT_EQ(SmokeTrail::GetSmokePoints({0, 0, 0.2f}, last, 1.0f, 1.1f, p).size(), 1u);
}

TEST(SmokeTrail, GrassAndMudDustStartsAboveTheLeastSpeed) {
  SmokeParametersHolder p;
  p.minVelocityToSmokeOnGrassKmH = 10;
  p.maxVelocityToMaxSmokeOnGrassKmH = 40;
  struct Case {
    float speed, amount;
  } cases[] = {{0, 0}, {10, 0}, {10.5f, 0.4f}, {30, 0.75f}, {80, 1}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(SmokeTrail::GrassAndMudAmount(c.speed, p), c.amount) << c.speed;
}

}  // namespace
}  // namespace game
