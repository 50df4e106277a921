// Headless frames are bounded in the driver: a scene that rewrites a large dynamic mesh every frame
// (as skidmarks and smoke do) keeps its memory flat over hundreds of frames, and the device still
// shows the last frame's pixels. A headless context never swaps, so without a bound every queued
// frame keeps its copy of the mesh (about a megabyte a frame here).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "tests/engine/render/render_fixture.h"

namespace eng::testing {
namespace {

/// Resident memory of this process, MiB (0 when /proc cannot be read).
double ResidentMiB() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  const bool ok = std::fscanf(f, "%ld %ld", &pages, &resident) == 2;
  std::fclose(f);
  return ok ? double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

/// A strip of `cells` quads across the view whose heights move with `phase`.
void Wave(Mesh& mesh, int cells, float phase) {
  std::vector<Vector3> v;
  std::vector<std::uint32_t> t;
  v.reserve(std::size_t(cells + 1) * 2);
  for (int i = 0; i <= cells; ++i) {
    const float x = -4 + 8 * float(i) / float(cells);
    const float y = 0.5f * std::sin(x * 3 + phase);
    v.push_back({x, y - 1, 0});
    v.push_back({x, y + 1, 0});
    if (i < cells) {
      const std::uint32_t a = std::uint32_t(i) * 2;
      for (std::uint32_t k : {a, a + 1, a + 2, a + 1, a + 3, a + 2}) t.push_back(k);
    }
  }
  mesh.SetVertices(std::move(v));
  mesh.SetTriangles(std::move(t));
  mesh.RecalculateBounds();
}

TEST_F(RenderTest, HeadlessFramesOfAChangingMeshKeepMemoryFlat) {
  OrthoCamera(5, Color::black);
  auto mesh = std::make_shared<Mesh>();
  mesh->MarkDynamic();
  constexpr int kCells = 12000;  // 24 002 vertices, about 1 MiB packed
  Wave(*mesh, kCells, 0);
  Show("wave", mesh, Color::green, {0, 0, 0});

  auto run = [&](int frames, int from) {
    for (int i = 0; i < frames; ++i) {
      Wave(*mesh, kCells, 0.05f * float(from + i));
      world_->StepFrame(1.0f / 60, 1.0f / 60);
    }
  };
  run(60, 0);
  const double settled = ResidentMiB();
  run(400, 60);
  const double after = ResidentMiB();

  auto shot = render_->CaptureScreen();
  ASSERT_TRUE(shot);
  EXPECT_GT(CountNear(*shot, C32(Color::green)), shot->width() * shot->height() / 10);
#if defined(__SANITIZE_ADDRESS__)
  (void)settled, (void)after;  // the sanitizer's quarantine keeps freed blocks resident
#else
  ASSERT_GT(settled, 0);
  // Unbounded, 400 queued frames hold some 400 MiB.
  EXPECT_LT(after - settled, 48) << "from " << settled << " MiB to " << after << " MiB";
#endif
}

}  // namespace
}  // namespace eng::testing
