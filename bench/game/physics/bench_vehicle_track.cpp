// Cost of complete cars built by the vehicle factory on a track mesh: one fixed step of one car
// (its input, aids, engine, transmission, two axles with four wheel ray casts and tyre models, then
// the physics integration), and one fixed step of 100 cars side by side in one world. Every car is
// held in the same driving state before each step: a drift (14 m/s, 20 degrees, steering into it,
// so the steering assistant runs drift control) or grip (the same speed straight ahead).
//
// The "Ratio" cases time one car's step against its floor in plain Bullet, alternately in this
// process (median of 11 rounds): the car's four ground probes as closest-hit ray casts (the wheels'
// own origins and length, filtered to the track alone) on a triangle mesh of the same track, and
// one step of one box body of the car's mass.
//
//   build-<name>/bench/game/physics/bench_vehicle_track --benchmark_filter=Ratio
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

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
#include "game/physics/steering_assistant.h"
#include "game/physics/vehicle_factory.h"
#include "game/physics/wheel.h"
#include "game/physics/settings/suspension_settings.h"
#include "game/physics/wheel_suspension_physics.h"
#include "bench/peer_ratio.h"

namespace {

using namespace game;

/// A 1 km square of asphalt in 5 m cells with a gentle swell (±4 cm), as a track's road mesh.
struct TrackMeshData {
  std::vector<eng::Vector3> vertices;
  std::vector<int> triangles;
};

TrackMeshData MakeTrackMesh() {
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
  return {std::move(vertices), std::move(triangles)};
}

void AddTrackMesh() {
  TrackMeshData mesh = MakeTrackMesh();
  eng::GameObject* track = eng::GameObject::Create("Track");
  track->SetTag("surface_asphalt");
  track->AddComponent<eng::MeshCollider>()->SetMesh(eng::CollisionMesh::Create(mesh.vertices, mesh.triangles));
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
  /// Gives every car the same motion and input: `speed` m/s at `driftDegrees` from its heading,
  /// no turn rate, half throttle and steer `steer`.
  void Hold(float speed, float driftDegrees, float steer) {
    for (std::size_t k = 0; k < cars.size(); ++k) {
      eng::Rigidbody* body = cars[k]->rigidbody();
      if ((cars[k]->transform()->position() - starts[k]).magnitude() > 300) body->SetPosition(starts[k]);
      const eng::Vector3 dir = eng::Quaternion::Euler(0, driftDegrees, 0) * cars[k]->transform()->forward();
      body->SetVelocity(dir * speed);
      body->SetAngularVelocity(eng::Vector3::zero);
      inputs[k]->SetThrottle(0.5f);
      inputs[k]->SetSteer(steer);
    }
  }
};

/// The driving states the cases hold.
struct Driving {
  float speed, driftDegrees, steer;
};
constexpr Driving kDrifting{14, -20, 0.5f};
constexpr Driving kGrip{14, 0, 0.2f};

/// Holds the scene in `d` for a second of steps, so the assistant's activation delay has passed.
bool Settle(TrackScene& scene, const Driving& d, bool wantDriftControl) {
  for (int k = 0; k < 50; ++k) {
    scene.Hold(d.speed, d.driftDegrees, d.steer);
    scene.Step();
  }
  for (BaseVehicle* car : scene.cars)
    if (car->steeringAssistant()->isDriftControlEnabled() != wantDriftControl) return false;
  return true;
}

void RunHeldSteps(benchmark::State& state, int count, const Driving& d, bool drifting) {
  TrackScene scene(count);
  if (int(scene.cars.size()) != count) {
    state.SkipWithError("the cars could not be built");
    return;
  }
  if (!Settle(scene, d, drifting)) {
    state.SkipWithError("the cars are not in the wanted driving state");
    return;
  }
  for (auto _ : state) {
    scene.Hold(d.speed, d.driftDegrees, d.steer);
    scene.Step();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["cars"] = float(count);
}

void BM_FixedStepOneDriftingCar(benchmark::State& state) { RunHeldSteps(state, 1, kDrifting, true); }
BENCHMARK(BM_FixedStepOneDriftingCar)->Unit(benchmark::kMicrosecond);
void BM_FixedStepHundredDriftingCars(benchmark::State& state) { RunHeldSteps(state, 100, kDrifting, true); }
BENCHMARK(BM_FixedStepHundredDriftingCars)->Unit(benchmark::kMicrosecond);
void BM_FixedStepOneGripCar(benchmark::State& state) { RunHeldSteps(state, 1, kGrip, false); }
BENCHMARK(BM_FixedStepOneGripCar)->Unit(benchmark::kMicrosecond);

/// Where one car's wheels probe the ground, in the body's frame, and how far (the wheels' own
/// probe: suspension travel plus wheel radius, along the body's down axis).
struct WheelProbes {
  std::vector<eng::Vector3> origins;
  float length = 0;
};

WheelProbes ProbesOf(BaseVehicle& car) {
  WheelProbes p;
  eng::Transform* body = car.transform();
  for (Wheel* w : car.allWheels()) {
    WheelSuspensionPhysics* physics = w ? w->physics() : nullptr;
    if (!physics) continue;
    // The probe starts at the wheel's rest pose: the wheel as drawn, lifted back by its compression.
    const eng::Vector3 at = physics->wheelTransform()->position() + body->up() * physics->compression();
    p.origins.push_back(body->InverseTransformPoint(at));
    p.length = physics->suspensionSettings()->range + physics->wheelSettings()->radius;
  }
  return p;
}

/// The floor of one car's step in plain Bullet: the same track as a triangle mesh, one box body of
/// the car's size and mass moving at the held speed clear of the ground (as a car's body rides on
/// its suspension), and the car's own four ground probes: closest-hit rays from its wheels' rest
/// positions, of the wheels' length, filtered to the track alone (the body is in a group the rays
/// leave out, as the wheels' layer mask leaves out the car).
class PlainBulletCar {
 public:
  PlainBulletCar(const eng::Vector3& start, float mass, WheelProbes probes)
      : mesh_(MakeTrackMesh()), start_(start), probes_(std::move(probes)) {
    indices_ = std::make_unique<btTriangleIndexVertexArray>(
        int(mesh_.triangles.size() / 3), mesh_.triangles.data(), int(3 * sizeof(int)), int(mesh_.vertices.size()),
        &mesh_.vertices[0].x, int(sizeof(eng::Vector3)));
    trackShape_ = std::make_unique<btBvhTriangleMeshShape>(indices_.get(), true);
    track_ = std::make_unique<btCollisionObject>();
    track_->setCollisionShape(trackShape_.get());
    world_ = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher_, &broadphase_, &solver_, &config_);
    world_->setGravity(btVector3(0, 0, 0));  // the suspension holds a car's body up
    world_->addCollisionObject(track_.get(), kTrackGroup, btBroadphaseProxy::AllFilter);
    box_ = std::make_unique<btBoxShape>(btVector3(0.9f, 0.4f, 2.1f));
    btVector3 inertia;
    box_->calculateLocalInertia(mass, inertia);
    body_ = std::make_unique<btRigidBody>(mass, nullptr, box_.get(), inertia);
    body_->setActivationState(DISABLE_DEACTIVATION);
    world_->addRigidBody(body_.get(), kCarGroup, kTrackGroup);
    Reset();
  }
  ~PlainBulletCar() {
    world_->removeRigidBody(body_.get());
    world_->removeCollisionObject(track_.get());
  }
  void Step(float speed, float dt) {
    btTransform t = body_->getWorldTransform();
    if ((t.getOrigin() - btVector3(start_.x, start_.y, start_.z)).length() > 300) Reset();
    body_->setLinearVelocity(btVector3(0, 0, speed));
    t = body_->getWorldTransform();
    float fractions = 0;
    const btVector3 down = -t.getBasis().getColumn(1) * probes_.length;
    for (const eng::Vector3& o : probes_.origins) {
      const btVector3 from = t * btVector3(o.x, o.y, o.z);
      const btVector3 to = from + down;
      btCollisionWorld::ClosestRayResultCallback hit(from, to);
      hit.m_collisionFilterGroup = kCarGroup;
      hit.m_collisionFilterMask = kTrackGroup;
      world_->rayTest(from, to, hit);
      if (hit.hasHit()) {
        fractions += hit.m_closestHitFraction;
        ++hits_;
      }
      ++rays_;
    }
    benchmark::DoNotOptimize(fractions);
    world_->stepSimulation(dt, 1, dt);
  }
  /// Share of the probes that reached the track (the car's own hit all of theirs).
  double hitShare() const { return rays_ ? double(hits_) / double(rays_) : 0; }

 private:
  static constexpr int kCarGroup = btBroadphaseProxy::DefaultFilter;
  static constexpr int kTrackGroup = btBroadphaseProxy::StaticFilter;

  void Reset() {
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(start_.x, start_.y, start_.z));
    body_->setWorldTransform(t);
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
  }

  TrackMeshData mesh_;
  eng::Vector3 start_;
  WheelProbes probes_;
  long hits_ = 0, rays_ = 0;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  std::unique_ptr<btTriangleIndexVertexArray> indices_;
  std::unique_ptr<btBvhTriangleMeshShape> trackShape_;
  std::unique_ptr<btCollisionObject> track_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btBoxShape> box_;
  std::unique_ptr<btRigidBody> body_;
};

void RunRatio(benchmark::State& state, const Driving& d, bool drifting, const char* what) {
  TrackScene scene(1);
  if (scene.cars.size() != 1 || !Settle(scene, d, drifting)) {
    state.SkipWithError("the car is not in the wanted driving state");
    return;
  }
  const float dt = scene.world.clocks().fixedDeltaTime;
  // The peer's body rides at the car's height, so its probes reach the ground as the wheels' do.
  BaseVehicle& car = *scene.cars[0];
  PlainBulletCar peer(eng::Vector3(0, car.transform()->position().y, 0), car.rigidbody()->mass(), ProbesOf(car));
  auto ours = [&] {
    scene.Hold(d.speed, d.driftDegrees, d.steer);
    scene.Step();
  };
  auto floor = [&] { peer.Step(d.speed, dt); };
  for (auto _ : state) bench::ReportPeerRatio(state, what, bench::MeasurePeerRatio(ours, floor, 300));
  state.counters["peer_probe_hits"] = peer.hitShare();
}

void BM_Ratio_OneDriftingCarStep(benchmark::State& state) {
  RunRatio(state, kDrifting, true, "drifting car step vs plain Bullet wheel probes + body step");
}
BENCHMARK(BM_Ratio_OneDriftingCarStep)->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_Ratio_OneGripCarStep(benchmark::State& state) {
  RunRatio(state, kGrip, false, "grip car step vs plain Bullet wheel probes + body step");
}
BENCHMARK(BM_Ratio_OneGripCarStep)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
