#pragma once
// Seats the driver figure in a car, and the small components around it:
//   DriverFactory.SpawnDriver   copies "Prefabs/Driver/Driver_stout" onto the car's "DriverPositionSlot"
//                               (under the slot's parent, world pose kept) and binds its IK to the six
//                               hand, foot and knee slots; a car missing any of the seven slots gets no
//                               figure (warning "Cant find some driver position slots!").
//   DriverWheelController       turns the steering wheel by -(steer x maxAngle) degrees about its own
//                               forward axis from its start rotation.
//   DriverCustomRotation        pins its bone to the Euler angles targetRotation (degrees) after the
//                               animation each frame.
// InstallDriverHook sets the factory's spawnDriver hook; RegisterDriverTemplate the figure template
// (a stout figure of boxes on a humanoid skeleton, the suit and its shadow copy as skinned meshes).
// Main thread only.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace eng {
class GameObject;
class Transform;
class World;
}  // namespace eng

namespace game {

class BaseVehicle;
struct GDVehicleFactoryHooks;

class DriverFactory {
 public:
  static constexpr const char* LEFT_HAND_TARGET = "LeftHandTarget";
  static constexpr const char* RIGHT_HAND_TARGET = "RightHandTarget";
  static constexpr const char* LEFT_FOOT_TARGET = "LeftFootTarget";
  static constexpr const char* RIGHT_FOOT_TARGET = "RightFootTarget";
  static constexpr const char* LEFT_KNEE_HINT_TARGET = "LeftKneeHintTarget";
  static constexpr const char* RIGHT_KNEE_HINT_TARGET = "RightKneeHintTarget";
  static constexpr const char* DRIVER_POSITION_SLOT = "DriverPositionSlot";
  static constexpr const char* DRIVER_TEMPLATE = "Prefabs/Driver/Driver_stout";

  /// The seated figure; none when a slot is missing.
  static eng::GameObject* SpawnDriver(BaseVehicle* vehicle);
};

class DriverWheelController : public eng::Component {
 public:
  float maxAngle = 60;  ///< degrees at full steer
  eng::Ref<BaseVehicle> m_vehile;

  void SetupData(BaseVehicle* vehicle) { m_vehile = eng::Ref<BaseVehicle>(vehicle); }
  void Start() override;
  void Update() override;

 private:
  eng::Quaternion m_startLocalRotation;
  bool m_started = false;
};

class DriverCustomRotation : public eng::Component {
 public:
  eng::Vector3 targetRotation;  ///< Euler angles, degrees
  void LateUpdate() override;
};

/// Registers "Prefabs/Driver/Driver_stout" with the world (idempotent).
void RegisterDriverTemplate(eng::World& world);
/// Seats the driver through the factory's hook (the car's "SteeringWheel" gets its wheel
/// controller first when it has none).
void InstallDriverHook(GDVehicleFactoryHooks& hooks);

}  // namespace game
