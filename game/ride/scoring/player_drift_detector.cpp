/*
 * Runs the drift test from the car's own movement and leaves the verdict in fields that are
 * rebuilt on each physics step. `Start` finds the vehicle whose wheels are asked about the
 * surface, and the factory hook attaches the component.
 */
#include "game/ride/scoring/player_drift_detector.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/settings/surface_phys_parameters.h"
#include "game/physics/utils.h"
#include "game/physics/wheel.h"
#include "game/ride/car/gd_vehicle_factory.h"

namespace game {

void PlayerDriftDetector::Start() { vehicle_ = gameObject()->GetComponent<BaseVehicle>(); }

void PlayerDriftDetector::FixedUpdate() {
  const eng::Vector3 position = transform()->position();
  const float dt = eng::Time::fixedDeltaTime();
  // The first step has no earlier position, so its velocity is zero; the `dt` test avoids a
  // division by zero.
  velocity_ = lastPosition_ && dt > 0 ? (position - *lastPosition_) / dt : eng::Vector3();
  lastPosition_ = position;
  driftAngle_ = Utils::GetDriftAngle(transform(), velocity_);
  // Cleared before the early return below, so a verdict from the previous step cannot linger.
  isDrifting_ = isDriftPointsPermitted_ = false;
  const float speed = Utils::MperSecToKmPerHour(velocity_.magnitude());
  const float angle = std::fabs(driftAngle_);
  if (speed <= minDriftingSpeedKmH || angle < minDriftingAngle || angle > maxDriftingAngle) return;
  isDrifting_ = true;
  if (BaseVehicle* car = vehicle_.get()) {
    for (Wheel* wheel : car->allWheels()) {
      if (!wheel || !wheel->hitInfo().has_value()) continue;
      const SurfacePhysParameters* surface = wheel->hitSurfaceParams();
      if (surface && surface->skidSmokeType == SkidSmokeType::ASPHALT) isDriftPointsPermitted_ = true;
    }
  }
}

void InstallPlayerDriftDetectorHook(GDVehicleFactoryHooks& hooks) {
  hooks.addDriftDetector = [](BaseVehicle& car) {
    // The check keeps one detector per car when the hook runs again on the same car.
    if (!car.gameObject()->GetComponent<PlayerDriftDetector>()) car.gameObject()->AddComponent<PlayerDriftDetector>();
  };
}

}  // namespace game
