// Per-frame cost of the local car's nearest-t search on a shipped track spline ("track_port",
// configuration "cfg_time_attack", loaded from the built-in bundle as a ride loads it): the full
// scan (1001 samples over 0..1) and the window the car component uses while it can (t ± 0.05,
// about 100 samples). The car moves along the lap, 3 m off the line, between iterations so that
// nothing is hoisted out of the loop.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/content/track/content_bundles.h"
#include "game/content/track/track_layout.h"
#include "game/ride/spline_points_holder.h"
#include "game/ride/track_config_from_layout.h"
#include "game/ride/track_config_holder.h"

namespace {

using eng::Vector3;

struct ShippedLap {
  eng::World world;
  game::BezierSplineNM* spline = nullptr;
  ShippedLap() {
    eng::PhysicsWorld::Of(world);
    // The scene's lights and cameras register with the renderer's camera source; keep it linked.
    (void)eng::Camera::main();
    if (!game::ContentBundles::LoadBuiltIn()) return;
    game::ContentBundles::RegisterScenes(world);
    if (!world.LoadScene("track_port")) return;
    world.StepFrame(0.02f, 0.02f);
    game::TrackConfigHolder* config = game::AttachTrackConfig(game::TrackLayout::FindConfig("cfg_time_attack"));
    if (config && config->IsValid()) spline = config->splinePointsHolderScript()->GetSpline();
  }
};

Vector3 CarAt(const game::BezierSplineNM& s, int frame) {
  const float t = float(frame % 997) / 997.0f;
  return s.GetPoint(t) + Vector3::Cross(Vector3::up, s.GetDirection(t)) * 3.0f + Vector3(0, 0.5f, 0);
}

void BM_NearestTFull(benchmark::State& state) {
  ShippedLap lap;
  if (!lap.spline) return state.SkipWithError("track_port did not load");
  int frame = 0;
  for (auto _ : state) {
    float dist = 0;
    benchmark::DoNotOptimize(lap.spline->GetNearestT(CarAt(*lap.spline, frame++), dist, 0.001f, false));
  }
  state.counters["knots"] = float(lap.spline->CurveCount() + 1);
  state.counters["length_m"] = lap.spline->GetLength();
}
BENCHMARK(BM_NearestTFull);

void BM_NearestTWindow(benchmark::State& state) {
  ShippedLap lap;
  if (!lap.spline) return state.SkipWithError("track_port did not load");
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
