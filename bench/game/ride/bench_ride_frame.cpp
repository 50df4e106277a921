// What a ride frame costs to draw: the shipped port track with N cars of the drift coupe
// (ride_drawing_rig.h) at quality HIGH.
//   BM_RideFrame/W/H/F    one whole frame on the headless device (software rasteriser on a machine
//                         without a GPU), waited for, after F frames of warm-up: real time is the
//                         frame's wall time. After 60 frames the cars have only begun to drift; after
//                         1 200 (20 s) their smoke and skidmarks have built up to what a long drift
//                         leaves (KV_BENCH_SHOT=PATH writes the last frame as a PNG)
//   BM_DrawListBuild/N    the render system's main-thread cost per frame without a device (the
//                         particles' simulation and the draw list's build), N cars
// Both run a fixed number of frames after a fixed warm-up from a seeded start, so the counts are the
// same on every run:
//   draw_calls      the device's draw calls in the last frame (sky and interface included)
//   triangles       the triangles those calls drew
//   scene_items     the draw list's items in the last frame, over all camera passes
//   main_ms         main-thread CPU per frame (the game's whole frame: scripts, physics, the draw
//                   list and handing it to the device)
//   main_share_pct  main_ms over the frame's wall time
//   render_ms       main-thread CPU per frame of the render phase (particles, draw list, hand-over)
//   gl_thread_ms    the device's render thread's CPU per frame (the GL calls, in the driver)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "bench/game/ride/ride_drawing_rig.h"
#include "engine/render/quality_settings.h"

namespace {

constexpr int kWarmFrames = 60;
constexpr int kFrames = 120;

std::size_t SceneItems(const eng::FrameDrawList& f) {
  std::size_t n = 0;
  for (const eng::CameraPass& p : f.passes) n += p.items.size();
  return n;
}

void BM_RideFrame(benchmark::State& state) {
  bench::RideDrawingRig rig(8, int(state.range(0)), int(state.range(1)));
  eng::QualitySettings::SetLevel(eng::QualityLevel::HIGH);
  if (!rig.ok() || !rig.render().device()) {
    state.SkipWithError("the ride could not be built");
    return;
  }
  for (int i = 0; i < int(state.range(2)); ++i) rig.Step();
  rig.render().device()->WaitIdle();
  rig.renderClock().Clear();
  double cpu = 0, wall = 0;
  const double gl0 = bench::NamedThreadCpuSeconds("kv-render");
  for (auto _ : state) {
    const double c0 = bench::ThreadCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    rig.Step();
    rig.render().device()->WaitIdle();
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cpu += bench::ThreadCpuSeconds() - c0;
  }
  const double frames = double(state.iterations());
  const double glCpu = bench::NamedThreadCpuSeconds("kv-render") - gl0;
  if (const char* shot = std::getenv("KV_BENCH_SHOT")) rig.render().CaptureScreenshot(shot);
  state.counters["draw_calls"] = rig.render().device()->lastStats().drawCalls;
  state.counters["triangles"] = double(rig.render().device()->lastStats().triangles);
  state.counters["scene_items"] = double(SceneItems(rig.render().lastFrame()));
  state.counters["main_ms"] = 1000 * cpu / frames;
  state.counters["main_share_pct"] = 100 * cpu / wall;
  state.counters["render_ms"] = 1000 * rig.renderClock().totalCpu / rig.renderClock().frames;
  state.counters["gl_thread_ms"] = 1000 * glCpu / frames;
}
BENCHMARK(BM_RideFrame)->Args({1280, 720, kWarmFrames})->Args({1280, 720, 1200})->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawListBuild(benchmark::State& state) {
  bench::RideDrawingRig rig(int(state.range(0)), 0, 0);
  eng::QualitySettings::SetLevel(eng::QualityLevel::HIGH);
  if (!rig.ok()) {
    state.SkipWithError("the ride could not be built");
    return;
  }
  for (int i = 0; i < kWarmFrames; ++i) rig.Step();
  rig.renderClock().Clear();
  for (auto _ : state) {
    rig.Step();
    state.SetIterationTime(rig.renderClock().lastCpu);
  }
  state.counters["scene_items"] = double(SceneItems(rig.render().lastFrame()));
  state.counters["render_ms"] = 1000 * rig.renderClock().totalCpu / rig.renderClock().frames;
}
BENCHMARK(BM_DrawListBuild)->Arg(8)->Arg(100)->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
