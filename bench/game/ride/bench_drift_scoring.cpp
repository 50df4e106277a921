// Cost of drift scoring per sampled car state: one local car's simulator step (four probe ray casts
// against asphalt ground, the drift test) with the scorer's state machine listening, and the eight
// cars' simulators of a full battle for one battle tick. The cars drift at 80 km/h and 40 degrees
// over a 200 x 200 m asphalt box; positions move between iterations.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "game/physics/settings/body_settings.h"
#include "game/physics/settings/overall_settings.h"
#include "game/ride/scoring/car_position_simulator.h"
#include "game/ride/scoring/drift_points_controller.h"

namespace {

using eng::Vector3;

struct BenchCar final : game::IDriftScoredCar {
  game::CarPositionSimulator sim;
  game::CarPositionSimulator* carPositionSim() override { return &sim; }
  float tickDuration() const override { return 0.2f; }
  float GetTotalDriftPointsCoef() const override { return 1; }
  float currentPositionOnSpline() const override { return 0; }
  Vector3 vehicleVelocity() const override { return {0, 0, 20}; }
  Vector3 vehicleLocalVelocity() const override { return {0, 0, 20}; }
};

struct Arena {
  eng::World world;
  Arena() {
    eng::PhysicsWorld::Of(world);
    eng::GameObject* g = world.CreateGameObject("Ground");
    g->transform()->SetPosition(Vector3(0, -0.5f, 0));
    g->SetTag("surface_asphalt");
    g->AddComponent<eng::BoxCollider>()->SetSize(Vector3(200, 1, 200));
    world.StepFrame(0.02f, 0.02f);
  }
};

game::CarStateData Drifting(int i, float lane) {
  game::CarStateData s;
  s.isNetFail = false;
  s.position = Vector3(lane, 1.0f, float(i % 150) - 75.0f);
  s.rotation = eng::Quaternion::identity;
  const float r = 40.0f * 3.14159265f / 180.0f;
  s.velocity = Vector3(std::sin(r), 0, std::cos(r)) * (80.0f / 3.6f);
  return s;
}

void BM_ScoringStepPerSampledState(benchmark::State& state) {
  Arena arena;
  BenchCar car;
  car.sim.Initialize(game::BodySettings(), game::OverallSettings());
  game::DriftPointsController drift;
  drift.BindLocalCar(&car);
  drift.isDriftOnSegmentEnabled = true;
  int i = 0;
  for (auto _ : state) {
    car.sim.SetCarState(Drifting(i++, 0));
    benchmark::DoNotOptimize(drift.activeDP.DP);
  }
  drift.BindLocalCar(nullptr);
}
BENCHMARK(BM_ScoringStepPerSampledState);

void BM_EightCarsSimulatorsPerBattleTick(benchmark::State& state) {
  Arena arena;
  std::vector<std::unique_ptr<BenchCar>> cars;
  for (int c = 0; c < 8; ++c) {
    cars.push_back(std::make_unique<BenchCar>());
    cars.back()->sim.Initialize(game::BodySettings(), game::OverallSettings());
  }
  game::DriftPointsController drift;
  drift.BindLocalCar(cars[0].get());
  drift.isDriftOnSegmentEnabled = true;
  int i = 0;
  for (auto _ : state) {
    for (int c = 0; c < 8; ++c) cars[c]->sim.SetCarState(Drifting(i, float(c) * 5.0f - 20.0f));
    ++i;
    benchmark::DoNotOptimize(drift.activeDP.DP);
  }
  drift.BindLocalCar(nullptr);
}
BENCHMARK(BM_EightCarsSimulatorsPerBattleTick);

}  // namespace
