#pragma once
// The wheel component on each wheel object of a vehicle: owns the wheel's tuning record, holds its
// physics, smooths the displayed steering and turns the visuals. Rides, effects and sound read the
// wheel's outputs through it.
//
// Display hierarchy: the wheel object (placed at its physics' wheel transform), its child
// "CamberAndMirror", its grandchild "SteeringSmooth", and under that wheelVisual and
// staticWheelVisual.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/object.h"
#include "game/physics/base_motorcycle_part.h"
#include "game/physics/settings/wheel_settings.h"
#include "game/physics/utils.h"
#include "game/physics/wheel_suspension_physics.h"

namespace eng {
class Transform;
}

namespace game {

class Wheel : public BaseMotorcyclePart<WheelSettings> {
 public:
  /// Fixed steps over which the displayed steering is averaged.
  int steeringSmoothCount = 15;
  eng::Ref<eng::Transform> wheelVisual;        ///< the rolling visual
  eng::Ref<eng::Transform> staticWheelVisual;  ///< parts that steer and camber but do not roll
  float leanAngle = 0;                          ///< stored by the motorcycle
  bool isRightWheel = false;                    ///< set by the vehicle factory for right-hand wheels
  float visualCamber = 0;                       ///< displayed camber, degrees

  void SetPhysics(WheelSuspensionPhysics* physics) { m_physics = physics; }
  WheelSuspensionPhysics* physics() const { return m_physics; }

  float rpm() const { return m_physics ? m_physics->rpm() : 0.0f; }
  /// max(0, (temperature − MinSmokeTemperature) / (MaxSmokeTemperature − MinSmokeTemperature)); no upper bound.
  float smokeAmount() const;
  float skidmarksAmount() const { return m_physics ? m_physics->skidmarksAmount : 0.0f; }
  bool isInAir() const { return !m_physics || m_physics->isInAir(); }
  eng::Transform* contactPoint() const { return m_physics ? m_physics->contactPoint() : nullptr; }
  const std::optional<eng::RaycastHit>& hitInfo() const;
  const SurfacePhysParameters* hitSurfaceParams() const { return m_physics ? m_physics->hitSurfaceParams : nullptr; }
  eng::Vector2 currentFriction() const { return m_physics ? m_physics->currentFriction() : eng::Vector2(); }
  eng::Vector2 currentSlip() const { return m_physics ? m_physics->currentSlip : eng::Vector2(); }
  std::string lastError() const { return m_physics ? m_physics->lastError : std::string(); }
  std::optional<float> forcedRpm() const { return m_physics ? m_physics->forcedRpm : std::nullopt; }
  void SetForcedRpm(std::optional<float> rpm) {
    if (m_physics) m_physics->forcedRpm = rpm;
  }
  /// The averaged steer angle shown, degrees (0 before the wheel has started).
  float smoothedSteering() const { return m_steerAngleAvg ? m_steerAngleAvg->average() : 0.0f; }

  float GetLatFrictionForConditions(const eng::Vector3& vehicleSpeed, const eng::Vector3& vehicleAngVelocity,
                                    float relativeSteer, bool zeroLongSlip) {
    return m_physics ? m_physics->GetLatFrictionForConditions(vehicleSpeed, vehicleAngVelocity, relativeSteer, zeroLongSlip)
                     : 0.0f;
  }

  void Start() override;
  void FixedUpdate() override;

 private:
  WheelSuspensionPhysics* m_physics = nullptr;
  std::shared_ptr<Utils::Average> m_steerAngleAvg;
  eng::Transform* m_camberAndMirrorParent = nullptr;
  /// The camber-and-mirror turn for the camber angle (degrees, about z) it was last built from.
  struct CamberTurn {
    bool set = false;
    float angle = 0;
    eng::Quaternion rotation;
  } m_camberTurn;
  eng::Transform* m_steeringParent = nullptr;
};

}  // namespace game
