// Cost of one steering assistant update on the drift coupe standing on a flat ground: the plain
// angle, and drift control (the equilibrium yaw-rate search over the rear tyre and the steer search
// over both front tyres, 130-odd tyre model evaluations with the status texts).
#include <benchmark/benchmark.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/steering_assistant.h"
#include "game/physics/vehicle_factory.h"

namespace {

using namespace game;

struct Rig {
  eng::World world;
  BaseVehicle* car = nullptr;

  Rig() {
    eng::PhysicsWorld::Of(world);
    GlobalOverallSettings();
    eng::GameObject* ground = eng::GameObject::Create("Ground");
    auto* box = ground->AddComponent<eng::BoxCollider>();
    box->SetSize({400, 2, 400});
    box->SetCenter({0, -1, 0});
    car = VehicleFactory::CreateVehicle({0, 0.7f, 0}, eng::Quaternion::identity, "drift_coupe");
    world.StepFrames(50, world.clocks().fixedDeltaTime);
  }
  /// Sets the body moving at `speed` m/s with the drift angle `degrees`.
  void Hold(float speed, float degrees) {
    const eng::Vector3 dir = eng::Quaternion::Euler(0, degrees, 0) * car->transform()->forward();
    car->rigidbody()->SetVelocity(dir * speed);
  }
};

void BM_SteeringAssistantPlain(benchmark::State& state) {
  Rig rig;
  SteeringAssistant& assistant = *rig.car->steeringAssistant();
  rig.Hold(15, 0);
  for (auto _ : state) {
    assistant.UpdateState(0.5f, false);
    benchmark::DoNotOptimize(assistant.steerAngle());
  }
}
BENCHMARK(BM_SteeringAssistantPlain);

void BM_SteeringAssistantDriftControl(benchmark::State& state) {
  Rig rig;
  SteeringAssistant& assistant = *rig.car->steeringAssistant();
  rig.Hold(14, -20);
  for (int k = 0; k < 30; ++k) {  // past the activation delay
    assistant.UpdateState(0.5f, false);
    rig.world.StepFrame(0.02f, 0.02f);
    rig.Hold(14, -20);
  }
  assistant.UpdateState(0.5f, false);
  if (!assistant.isDriftControlEnabled() || !assistant.lastDesYawRate) state.SkipWithError("drift control is not on");
  for (auto _ : state) {
    assistant.UpdateState(0.5f, false);
    benchmark::DoNotOptimize(assistant.steerAngle());
  }
}
BENCHMARK(BM_SteeringAssistantDriftControl);

}  // namespace
