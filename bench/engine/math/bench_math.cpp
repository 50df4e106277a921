// Throughput of the math operations the physics step and the transforms use most.
#include <benchmark/benchmark.h>

#include "engine/math/animation_curve.h"
#include "engine/math/mathf.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"

namespace {

using namespace eng;

void BM_QuaternionRotateVector(benchmark::State& state) {
  Quaternion q = Quaternion::Euler(10, 20, 30);
  Vector3 v(1, 2, 3);
  for (auto _ : state) {
    // The result feeds the next iteration, so the rotations form a chain and can't overlap. A
    // rotation keeps the length, so v doesn't grow.
    v = q * v;
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_QuaternionRotateVector);

void BM_QuaternionEulerRoundTrip(benchmark::State& state) {
  Vector3 e(10, 20, 30);
  for (auto _ : state) {
    // Feeds the angles back in, so each round trip waits for the one before.
    e = Quaternion::Euler(e).eulerAngles();
    benchmark::DoNotOptimize(e);
  }
}
BENCHMARK(BM_QuaternionEulerRoundTrip);

void BM_MatrixTrsInverse(benchmark::State& state) {
  // The scale is uneven but has no zero, so the matrix has an inverse.
  Matrix4x4 m = Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::Euler(10, 20, 30), Vector3(1, 2, 1));
  for (auto _ : state) {
    Matrix4x4 inv = m.inverse();
    benchmark::DoNotOptimize(inv);
  }
}
BENCHMARK(BM_MatrixTrsInverse);

void BM_MathfSmoothDamp(benchmark::State& state) {
  float x = 0, v = 0;
  for (auto _ : state) {
    x = Mathf::SmoothDamp(x, 10.0f, v, 0.3f, Mathf::Infinity, 0.02f);
    // Starts again near the target of 10, so the loop keeps measuring movement; the velocity in v
    // carries over.
    if (x > 9.99f) x = 0;
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_MathfSmoothDamp);

void BM_AnimationCurveEvaluate(benchmark::State& state) {
  AnimationCurve c({Keyframe(0, 0, 0, 1), Keyframe(1, 1, 0, 0), Keyframe(2, 0.5f, -1, -1), Keyframe(4, 2, 1, 1)});
  float t = 0;
  for (auto _ : state) {
    float v = c.Evaluate(t);
    benchmark::DoNotOptimize(v);
    t += 0.001f;
    // Sweeps from -0.5 to 4.5 while the keys span 0 to 4, so times before the first and after the
    // last key are covered too.
    if (t > 4.5f) t = -0.5f;
  }
}
BENCHMARK(BM_AnimationCurveEvaluate);

}  // namespace
