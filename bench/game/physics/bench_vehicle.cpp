// Cost of the vehicle simulation: one fixed step (the cars' steps with their four wheel ray casts,
// tyre models and forces, then the physics integration) for 1, 10 and 50 cars on a flat ground,
// and one simple tyre model evaluation.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/physics/car.h"
#include "game/physics/engine.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/settings/vehicle_settings.h"
#include "game/physics/transmission.h"
#include "game/physics/tyres/simple_friction_model.h"
#include "game/physics/wheel.h"

namespace {

using namespace game;

// Assembles complete cars from the drift coupe's settings and times world steps with them, and
// times the simple tyre formula alone without a world. BuildCar creates the body, wheels, engine
// and transmission, gives each its settings and only then ties them together with Initialize. The
// cars settle on the ground without input before throttle and steer are applied and the timing
// starts. The overall settings are global, so the benchmark installs its own and clears them at
// the end.
template <class T>
std::shared_ptr<T> Part(const std::shared_ptr<VehicleSettings>& v, std::optional<T>& part) {
  // Shares ownership of the whole settings record while pointing at one part of it, so the record
  // lives as long as any component holds a part. The optional must have a value.
  return std::shared_ptr<T>(v, &*part);
}

struct BenchCar {
  // The car keeps a raw pointer to this member, so a BenchCar must not move once BuildCar has run.
  InputDataHolder input;
  Car* car = nullptr;
};

void BuildCar(BenchCar& out, eng::Vector3 position) {
  auto v = BaseSettings::LoadSettings<VehicleSettings>("drift_coupe");
  eng::GameObject* body = eng::GameObject::Create("Car");
  body->SetLayer(eng::Layers::NameToLayer("Vehicle"));
  body->transform()->SetPosition(position);
  auto* box = body->AddComponent<eng::BoxCollider>();
  box->SetSize({1.75f, 0.6f, 4.3f});
  body->AddComponent<eng::Rigidbody>();
  Car* car = body->AddComponent<Car>();
  car->SetSettings(Part(v, v->bodySettings));
  car->inputData = &out.input;
  car->SetIsUserInputEnabled(true);
  Wheel* wheels[4];
  for (int k = 0; k < 4; ++k) {
    wheels[k] = eng::GameObject::Create("Wheel", body->transform())->AddComponent<Wheel>();
    // Wheels 0 and 1 take the front settings, 2 and 3 the rear ones. Initialize below receives
    // them in the same order.
    wheels[k]->SetSettings(Part(v, k < 2 ? v->frontWheelsSettings : v->rearWheelsSettings));
  }
  auto* engine = body->AddComponent<Engine>();
  engine->SetSettings(Part(v, v->engineSettings));
  auto* transmission = body->AddComponent<Transmission>();
  transmission->SetSettings(Part(v, v->transmissionSettings));
  car->Initialize(engine, transmission, Part(v, v->frontSuspensionSettings), Part(v, v->rearSuspensionSettings), wheels[0],
                  wheels[1], wheels[2], wheels[3]);
  out.car = car;
}

void BM_FixedStepOfCars(benchmark::State& state) {
  eng::World world;
  eng::PhysicsWorld::Of(world);
  SetGlobalOverallSettings(std::make_shared<OverallSettings>());
  eng::GameObject* ground = eng::GameObject::Create("Ground");
  ground->SetTag("surface_asphalt");
  auto* box = ground->AddComponent<eng::BoxCollider>();
  box->SetSize({2000, 2, 2000});
  // A box 2 high centred at y = -1 puts the ground's surface at y = 0.
  box->SetCenter({0, -1, 0});
  const int count = int(state.range(0));
  // Sized once up front: growing the vector later would move the inputs that the cars point to.
  std::vector<BenchCar> cars(count);
  // Rows of ten, 6 apart in x and 8 in z, so bodies of 1.75 x 4.3 don't touch. Car 49 stands at x
  // = 54, z = 32.
  for (int k = 0; k < count; ++k) BuildCar(cars[k], {float(k % 10) * 6.0f, 0.65f, float(k / 10) * 8.0f});
  // The frame time equals the fixed step, so that a frame advances the simulation by one step.
  const float dt = world.clocks().fixedDeltaTime;
  for (int k = 0; k < 100; ++k) world.StepFrame(dt, dt);  // settle
  for (BenchCar& c : cars) {
    c.input.SetThrottle(0.3f);
    c.input.SetSteer(0.2f);
  }
  for (auto _ : state) world.StepFrame(dt, dt);
  // Counts car steps, so the item rate can be compared between 1, 10 and 50 cars.
  state.SetItemsProcessed(state.iterations() * count);
  SetGlobalOverallSettings(nullptr);
}
BENCHMARK(BM_FixedStepOfCars)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_SimpleTyreModel(benchmark::State& state) {
  auto v = BaseSettings::LoadSettings<VehicleSettings>("drift_coupe");
  WheelSettingsSimple& s = v->rearWheelsSettings->simpleSettings;
  SimpleFrictionModel::VehicleState vehicle;
  vehicle.bodyMass = 1180;
  vehicle.driftCheatEnabledParam = 1;
  vehicle.hasInputData = true;
  vehicle.driftAngleDeg = 25;
  BaseFrictionModel::Inputs in;
  in.F_z = 2900;
  float slip = 0;
  for (auto _ : state) {
    in.V_c = eng::Vector2(12, 3 + slip);
    in.V_s = eng::Vector2(1.5f, 3 + slip);
    auto r = SimpleFrictionModel::Compute(s, in, vehicle);
    benchmark::DoNotOptimize(r.F);
    // The lateral speed creeps from 3 to about 4 in steps of 0.001 and starts again, so the inputs
    // are not constant across iterations.
    slip = slip > 1 ? 0 : slip + 0.001f;
  }
}
BENCHMARK(BM_SimpleTyreModel);

}  // namespace
