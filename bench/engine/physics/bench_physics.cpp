// Cost of the physics layer: one fixed step with 1, 10 and 100 boxes resting on a ground mesh, the
// four wheel ray casts of a car against a track mesh of 100 000 triangles, and building that mesh.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace {

using namespace eng;

constexpr float kDt = 0.02f;

/// A rolling track surface: a grid of `cells` x `cells` quads, 2 m apart, two triangles each.
std::shared_ptr<const CollisionMesh> TrackMesh(int cells) {
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
  std::vector<Vector2> uv2;
  const float step = 2.0f, origin = -0.5f * step * float(cells);
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x) {
      float px = origin + step * float(x), pz = origin + step * float(z);
      vertices.emplace_back(px, 0.6f * std::sin(px * 0.05f) * std::cos(pz * 0.04f), pz);
      uv2.emplace_back(float(x) / float(cells), float(z) / float(cells));
    }
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      int i = z * (cells + 1) + x;
      triangles.insert(triangles.end(), {i, i + cells + 1, i + cells + 2, i, i + cells + 2, i + 1});
    }
  return CollisionMesh::Create(std::move(vertices), std::move(triangles), std::move(uv2));
}

void BM_FixedStep(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  const int bodies = int(state.range(0));
  World world;
  PhysicsWorld& physics = PhysicsWorld::Of(world);
  GameObject* ground = world.CreateGameObject("Ground");
  ground->AddComponent<MeshCollider>()->SetMesh(TrackMesh(40));  // 3 200 triangles, 80 x 80 m
  int side = int(std::ceil(std::sqrt(float(bodies))));
  for (int i = 0; i < bodies; ++i) {
    GameObject* go = world.CreateGameObject("Box");
    go->transform()->SetPosition({3.0f * float(i % side) - 1.5f * float(side), 1.5f, 3.0f * float(i / side)});
    go->AddComponent<BoxCollider>()->SetSize({1.8f, 1.2f, 4.0f});
    go->AddComponent<Rigidbody>()->SetMass(1200);
  }
  for (int i = 0; i < 150; ++i) physics.Simulate(kDt);  // settle onto the ground
  for (auto _ : state) physics.Simulate(kDt);
  state.counters["pairs"] = physics.contactPairCount();
}
BENCHMARK(BM_FixedStep)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// The per-step check of static scenery (every collider's placement is looked at each step).
void BM_FixedStepWithStaticScenery(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  const int scenery = int(state.range(0));
  World world;
  PhysicsWorld& physics = PhysicsWorld::Of(world);
  world.CreateGameObject("Ground")->AddComponent<MeshCollider>()->SetMesh(TrackMesh(40));
  GameObject* holder = world.CreateGameObject("Scenery");
  for (int i = 0; i < scenery; ++i) {
    GameObject* group = world.CreateGameObject("Group", holder->transform());
    GameObject* cone = world.CreateGameObject("Cone", group->transform());
    cone->transform()->SetPosition({float(i % 40) * 2.0f - 40.0f, 0.5f, float(i / 40) * 2.0f - 40.0f});
    cone->AddComponent<BoxCollider>()->SetSize({0.3f, 0.6f, 0.3f});
  }
  GameObject* car = world.CreateGameObject("Car");
  car->transform()->SetPosition({1, 1.5f, 1});
  car->AddComponent<BoxCollider>()->SetSize({1.8f, 1.2f, 4.0f});
  car->AddComponent<Rigidbody>()->SetMass(1200);
  for (int i = 0; i < 150; ++i) physics.Simulate(kDt);
  for (auto _ : state) physics.Simulate(kDt);
}
BENCHMARK(BM_FixedStepWithStaticScenery)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FourWheelRaycasts(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  World world;
  GameObject* track = world.CreateGameObject("Track");
  auto mesh = TrackMesh(224);  // 100 352 triangles, 448 x 448 m
  track->AddComponent<MeshCollider>()->SetMesh(mesh);
  PhysicsWorld& physics = PhysicsWorld::Of(world);
  physics.Simulate(kDt);
  const int mask = Layers::GetMask({"Default"});
  // The car wanders over the track; its four suspension points probe 2 m down.
  std::vector<Vector3> cars;
  for (int i = 0; i < 256; ++i)
    cars.emplace_back(150.0f * std::sin(float(i) * 0.37f), 1.2f, 150.0f * std::cos(float(i) * 0.23f));
  const Vector3 wheels[4] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};
  std::size_t next = 0;
  int hits = 0;
  for (auto _ : state) {
    const Vector3& car = cars[next++ % cars.size()];
    for (const Vector3& w : wheels) {
      auto hit = physics.Raycast(car + w, Vector3::down, 2.0f, mask, QueryTriggerInteraction::Ignore);
      hits += hit.has_value();
      benchmark::DoNotOptimize(hit);
    }
  }
  state.counters["hit rate"] = double(hits) / double(4 * state.iterations());
  state.counters["triangles"] = mesh->triangleCount();
}
BENCHMARK(BM_FourWheelRaycasts)->Unit(benchmark::kMicrosecond);

void BM_BuildTrackMesh(benchmark::State& state) {
  for (auto _ : state) {
    auto mesh = TrackMesh(224);
    mesh->shapeData();  // the bounding volume hierarchy and the edge table
    benchmark::DoNotOptimize(mesh);
  }
}
BENCHMARK(BM_BuildTrackMesh)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
