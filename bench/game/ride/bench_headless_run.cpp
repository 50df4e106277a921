// Long headless runs: memory and frame time over many drawn frames, for an 8-car ride on the port
// track and for the garage showroom (ride_drawing_rig.h). Each benchmark runs its frames once
// (10 000 by default; KV_BENCH_FRAMES overrides) after 100 frames of warm-up, and reports:
//   rss_start_MiB / rss_end_MiB / rss_max_MiB   resident memory after warm-up, at the end, the most
//   rss_growth_pct                              (end - start) / start
//   rss_settled_growth_pct                      (end - settled) / settled, settled being the memory
//                                               after the first half
//   ms_first / ms_last                          mean wall time of a frame over the first and the last
//                                               tenth of the run (a frame includes waiting for the
//                                               frame two back, so this is the headless frame time)
// and a line per tenth of the run (frame, resident MiB, mean ms); KV_BENCH_SHOT=PATH writes the last
// frame as a PNG. The arguments are the surface
// size: 1280x720 is the game's, 320x180 the same scene at a sixteenth of the pixels (a shorter run).
// What a ride adds after the warm-up (about 12 MiB at 1280x720, most of it by frame 400) is the
// render device's, each made on first use and then kept at its size: a skidmark strip's vertex and
// index buffers when the strip is first drawn (its ring is laid out from the start, but a strip
// without marks is culled; 32 strips of ~200 KiB), the shader programs of the skidmarks and the
// smoke and the particles' reduced-size buffer when they are first drawn, and the GL driver's state
// for new combinations of draw settings.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/game/ride/ride_drawing_rig.h"

namespace {

int Frames() {
  const char* s = std::getenv("KV_BENCH_FRAMES");
  const int n = s ? std::atoi(s) : 0;
  return n > 0 ? n : 10'000;
}

void Run(benchmark::State& state, int cars) {
  const int frames = Frames();
  for (auto _ : state) {
    bench::RideDrawingRig rig(cars, int(state.range(0)), int(state.range(1)));
    if (!rig.ok()) {
      state.SkipWithError("the scene could not be built");
      return;
    }
    for (int i = 0; i < 100; ++i) rig.Step();
    const double start = bench::ResidentMiB();
    double peak = start, first = 0, last = 0, settled = 0;
    const int tenth = std::max(1, frames / 10);
    double windowMs = 0;
    std::printf("%s, %dx%d, %d frames\n", cars ? "ride" : "garage", int(state.range(0)), int(state.range(1)), frames);
    for (int i = 0; i < frames; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      rig.Step();
      windowMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      if ((i + 1) % tenth == 0 || i + 1 == frames) {
        const int n = (i + 1) % tenth == 0 ? tenth : (i + 1) % tenth;
        const double rss = bench::ResidentMiB(), ms = windowMs / n;
        peak = std::max(peak, rss);
        if (first == 0) first = ms;
        if (settled == 0 && i + 1 >= frames / 2) settled = rss;
        last = ms;
        std::printf("  frame %6d  %7.1f MiB  %7.2f ms\n", i + 1, rss, ms);
        std::fflush(stdout);
        windowMs = 0;
      }
    }
    const double end = bench::ResidentMiB();
    if (const char* shot = std::getenv("KV_BENCH_SHOT")) rig.render().CaptureScreenshot(shot);
    state.counters["rss_start_MiB"] = start;
    state.counters["rss_end_MiB"] = end;
    state.counters["rss_max_MiB"] = peak;
    state.counters["rss_growth_pct"] = 100.0 * (end - start) / start;
    state.counters["rss_settled_growth_pct"] = settled > 0 ? 100.0 * (end - settled) / settled : 0;
    state.counters["ms_first"] = first;
    state.counters["ms_last"] = last;
    state.counters["frames"] = frames;
  }
}

void BM_HeadlessRideEightCars(benchmark::State& state) { Run(state, 8); }
void BM_HeadlessGarage(benchmark::State& state) { Run(state, 0); }

BENCHMARK(BM_HeadlessRideEightCars)->Args({1280, 720})->Args({320, 180})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_HeadlessGarage)->Args({1280, 720})->Args({320, 180})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
