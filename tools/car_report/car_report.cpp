/*
 * Drives a simulated car through three separate runs and reads the figures off its motion. Each
 * run hands a callback to a shared loop, which calls it before every physics step; the callback
 * reads the car, sets the inputs for that step and returns false to stop. State that must last
 * across steps lives in locals captured by reference.
 */
#include "tools/car_report/car_report.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/vehicle_factory.h"

namespace game {
namespace {

constexpr float kDt = 0.02f;

/// Runs `drive` every step on a fresh car until it returns false or `seconds` pass.
bool Run(const std::string& record, float seconds,
         const std::function<bool(BaseVehicle&, InputDataHolder&, float time)>& drive) {
  eng::World world;
  eng::PhysicsWorld::Of(world);
  GlobalOverallSettings();
  eng::GameObject* ground = world.CreateGameObject("Ground");
  ground->SetTag("surface_asphalt");
  ground->transform()->SetPosition({0, -0.5f, 0});
  ground->AddComponent<eng::BoxCollider>()->SetSize({20000, 1, 20000});
  // The ground box has its top at y = 0 and spans z from -10000 to 10000, so this start leaves 19
  // km towards +z.
  BaseVehicle* car = VehicleFactory::CreateVehicle({0, 0.7f, -9000}, eng::Quaternion::identity, record);
  if (!car) return false;
  InputDataHolder input;
  car->inputData = &input;
  car->SetIsUserInputEnabled(true);
  car->SetIsTractionControlEnabled(false);
  car->SetIsSteeringAssistantEnabled(true);
  // Fifty steps of 0.02 s give the car one second to settle before the callback's clock starts at
  // 0.
  for (int k = 0; k < 50; ++k) world.StepFrame(kDt, kDt);
  for (int k = 0; k < int(seconds / kDt); ++k) {
    if (!drive(*car, input, float(k) * kDt)) break;
    world.StepFrame(kDt, kDt);
  }
  world.Quit();
  return true;
}

float Kmh(BaseVehicle& car) { return car.velocity().magnitude() * 3.6f; }

}  // namespace

bool MeasureCar(const std::string& record, CarFigures& out) {
  out = CarFigures{};
  out.record = record;
  float previousTop = 0, lastGainAt = 0;
  if (!Run(record, 60, [&](BaseVehicle& car, InputDataHolder& in, float t) {
        in.SetThrottle(1);
        const float v = Kmh(car);
        if (out.zeroTo100 < 0 && v >= 100) out.zeroTo100 = t;
        // Slow creep still counts once it adds up: after 200.0 is stored, 200.15 is ignored but
        // 200.25 resets the five-second wait.
        if (v > previousTop + 0.2f) previousTop = v, lastGainAt = t;
        out.topSpeed = std::max(out.topSpeed, v);
        return t - lastGainAt < 5;  // no gain for 5 s: at the top
      }))
    return false;

  // Braking: up to 100 km/h, then full brake; the distance from the moment the pedal goes down.
  bool braking = false;
  eng::Vector3 from;
  Run(record, 60, [&](BaseVehicle& car, InputDataHolder& in, float) {
    const float v = Kmh(car);
    if (!braking && v >= 100) {
      braking = true;
      from = car.transform()->position();
    }
    // The step that first sees 100 km/h already brakes, so the distance starts at the position
    // just stored.
    in.SetThrottle(braking ? -1.0f : 1.0f);
    if (braking && v < 0.5f) {
      out.brakingFrom100 = (car.transform()->position() - from).magnitude();
      return false;
    }
    return true;
  });

  // A handbrake turn: at 80 km/h full steer with the rear handbrake for 0.8 s, then counter-steer
  // on part throttle for 2 s.
  float turnStart = -1;
  Run(record, 60, [&](BaseVehicle& car, InputDataHolder& in, float t) {
    const float v = Kmh(car);
    if (turnStart < 0 && v >= 80) turnStart = t;
    if (turnStart < 0) {
      in.SetThrottle(1);
      return true;
    }
    // Steering and handbrake act from the crossing step itself; if 80 km/h is never reached, the
    // angle stays 0.
    const float s = t - turnStart;
    in.SetSteer(s < 0.8f ? 1.0f : -0.4f);
    in.SetRearHandbrake(s < 0.8f);
    in.SetThrottle(s < 0.8f ? 0.0f : 0.6f);
    out.handbrakeDriftAngle = std::max(out.handbrakeDriftAngle, std::fabs(car.driftAngleDeg()));
    return s < 2.8f;
  });
  return true;
}

}  // namespace game
