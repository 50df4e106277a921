// Per-frame cost of the local car's nearest-t search on a track spline: the full scan (1001
// samples over 0..1) and the window the car component uses while it can (t ± 0.05, about 100
// samples). The spline is built from a knot hierarchy like a track scene's: a closed lap of 24
// knots, about 1.9 km, with bends of varying radius. The car moves along the lap between
// iterations so that nothing is hoisted out of the loop.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/world.h"
#include "game/ride/spline_points_holder.h"
#include "tests/game/ride/ride_test_support.h"

namespace {

using eng::Vector3;

struct Lap {
  eng::World world;
  game::BezierSplineNM* spline = nullptr;
  Lap() {
    std::vector<game::test::KnotSpec> knots;
    const int n = 24;
    for (int i = 0; i < n; ++i) {
      const float a = 6.2831853f * float(i) / float(n);
      const float r = 300.0f + 60.0f * std::sin(3.0f * a);
      const Vector3 at(r * std::cos(a), 2.0f * std::sin(a), r * std::sin(a));
      const Vector3 tangent = Vector3(-std::sin(a), 0, std::cos(a)) * 25.0f;
      knots.push_back({at, tangent * -1.0f, tangent});
    }
    knots.push_back(knots.front());  // the finish on the start
    eng::GameObject* root = game::test::MakeSplineHierarchy(world, knots);
    spline = root->AddComponent<game::SplinePointsHolder>()->GetSpline();
  }
};

Vector3 CarAt(const game::BezierSplineNM& s, int frame) {
  return s.GetPoint(float(frame % 997) / 997.0f) + Vector3(3.0f, 0.5f, -2.0f);
}

void BM_NearestTFull(benchmark::State& state) {
  Lap lap;
  int frame = 0;
  for (auto _ : state) {
    float dist = 0;
    benchmark::DoNotOptimize(lap.spline->GetNearestT(CarAt(*lap.spline, frame++), dist, 0.001f, false));
  }
  state.counters["samples"] = 1001;
}
BENCHMARK(BM_NearestTFull);

void BM_NearestTWindow(benchmark::State& state) {
  Lap lap;
  int frame = 0;
  float t = 0;
  for (auto _ : state) {
    float dist = 0;
    const Vector3 car = CarAt(*lap.spline, frame++);
    t = lap.spline->GetNearestT(car, dist, t - 0.05f, t + 0.05f, 0.001f, false);
    benchmark::DoNotOptimize(t);
    if (frame % 997 == 0) t = 0;  // the lap starts again
  }
}
BENCHMARK(BM_NearestTWindow);

}  // namespace
