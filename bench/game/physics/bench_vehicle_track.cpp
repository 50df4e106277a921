// Cost of complete cars built by the vehicle factory on a track mesh: one fixed step of one car
// (its input, aids, engine, transmission, two axles with four wheel ray casts and tyre models, then
// the physics integration), and one fixed step of 100 cars side by side in one world.
//
//   build-<name>/bench/game/physics/bench_vehicle_track
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/physics/physics.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/vehicle_factory.h"

namespace {

using namespace game;

/// A 1 km square of asphalt in 5 m cells with a gentle swell (±4 cm), as a track's road mesh.
void AddTrackMesh() {
  constexpr int kCells = 200;
  constexpr float kCell = 5;
  constexpr float kHalf = kCells * kCell / 2;
  std::vector<eng::Vector3> vertices;
  std::vector<int> triangles;
  vertices.reserve((kCells + 1) * (kCells + 1));
  for (int z = 0; z <= kCells; ++z)
    for (int x = 0; x <= kCells; ++x) {
      const float px = x * kCell - kHalf, pz = z * kCell - kHalf;
      vertices.emplace_back(px, 0.04f * std::sin(px * 0.07f) * std::cos(pz * 0.05f), pz);
    }
  triangles.reserve(kCells * kCells * 6);
  for (int z = 0; z < kCells; ++z)
    for (int x = 0; x < kCells; ++x) {
      const int a = z * (kCells + 1) + x, b = a + 1, c = a + kCells + 1, d = c + 1;
      triangles.insert(triangles.end(), {a, c, b, b, c, d});
    }
  eng::GameObject* track = eng::GameObject::Create("Track");
  track->SetTag("surface_asphalt");
  track->AddComponent<eng::MeshCollider>()->SetMesh(eng::CollisionMesh::Create(vertices, triangles));
}

struct TrackScene {
  eng::World world;
  std::vector<BaseVehicle*> cars;
  std::vector<eng::Vector3> starts;
  std::vector<std::unique_ptr<InputDataHolder>> inputs;

  explicit TrackScene(int count) {
    if (!std::getenv("KV_ASSETS_DIR")) eng::Files::SetDataPath(KV_SOURCE_DIR "/assets");  // the shipped records
    eng::PhysicsWorld::Of(world);
    SetGlobalOverallSettings(std::make_shared<OverallSettings>());
    AddTrackMesh();
    for (int k = 0; k < count; ++k) {
      const eng::Vector3 at(float(k % 10) * 6 - 27, 0.75f, float(k / 10) * 9 - 40);
      BaseVehicle* car = VehicleFactory::CreateVehicle(at, eng::Quaternion::identity, "drift_coupe");
      if (!car) continue;
      auto input = std::make_unique<InputDataHolder>();
      car->inputData = input.get();
      car->SetIsUserInputEnabled(true);
      cars.push_back(car);
      starts.push_back(at);
      inputs.push_back(std::move(input));
    }
    Step(100);  // settle on the springs
    for (auto& input : inputs) {
      input->SetThrottle(0.5f);
      input->SetSteer(0.35f);  // a wide circle keeps the cars on the mesh
    }
    Step(150);
  }
  ~TrackScene() { SetGlobalOverallSettings(nullptr); }

  void Step(int steps = 1) {
    const float dt = world.clocks().fixedDeltaTime;
    for (int k = 0; k < steps; ++k) world.StepFrame(dt, dt);
  }
  /// Puts any car that has wandered far back at its start, at rest.
  void KeepOnTrack() {
    for (std::size_t k = 0; k < cars.size(); ++k) {
      if ((cars[k]->transform()->position() - starts[k]).magnitude() < 300) continue;
      cars[k]->rigidbody()->SetPosition(starts[k]);
      cars[k]->rigidbody()->SetVelocity(eng::Vector3::zero);
    }
  }
};

void RunFixedSteps(benchmark::State& state, int count) {
  TrackScene scene(count);
  if (int(scene.cars.size()) != count) {
    state.SkipWithError("the cars could not be built");
    return;
  }
  int sinceCheck = 0;
  for (auto _ : state) {
    scene.Step();
    if (++sinceCheck == 500) {
      state.PauseTiming();
      scene.KeepOnTrack();
      sinceCheck = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["cars"] = float(count);
}

void BM_FixedStepOneCarOnTrackMesh(benchmark::State& state) { RunFixedSteps(state, 1); }
BENCHMARK(BM_FixedStepOneCarOnTrackMesh)->Unit(benchmark::kMicrosecond);

void BM_FixedStepHundredCarsOnTrackMesh(benchmark::State& state) { RunFixedSteps(state, 100); }
BENCHMARK(BM_FixedStepHundredCarsOnTrackMesh)->Unit(benchmark::kMicrosecond);

}  // namespace
