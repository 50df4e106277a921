#pragma once
// Builds a complete physics vehicle from the name of its tuning record ("Settings/Vehicle/<name>"):
// the body from the body record's object template, four wheels from the wheel records' templates,
// the engine and transmission components, the vehicle's initialisation and a SettingsProxy; then
// announces it through onVehicleCreated.
//
//   BaseVehicle* car = VehicleFactory::CreateVehicle(position, rotation, "drift_coupe");
//   if (!car) return;  // the reason is in the log
//
// Templates are looked up in the current world (VehicleTemplates registers the shipped ones). Every
// failure is logged at error level and gives null; nothing half-built is left in the scene.
#include <memory>
#include <string_view>

#include "engine/core/event.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace eng {
class Transform;
}

namespace game {

class BaseVehicle;

class VehicleFactory {
 public:
  VehicleFactory() = delete;

  /// Raised (through Extensions::SafeCall) with the new vehicle at the end of every successful
  /// build. Static: it outlives scenes, so subscribers remove their handler before adding it.
  static inline eng::Event<BaseVehicle*> onVehicleCreated;

  /// The new vehicle at that pose, or null: the record cannot be loaded ("Could not load ..."),
  /// its body type is not one this build makes ("Unsupported vehicle type: <name or number>"), or a
  /// template is missing or lacks its component ("Could not load template for <class> from path
  /// <path>", "Template for <class> from path <path> does not contain required script <class>").
  static BaseVehicle* CreateVehicle(const eng::Vector3& position, const eng::Quaternion& rotation,
                                    std::string_view vehicleSettingsName);

  // The spawns of the vehicle parts (made for Car with BodySettings and Wheel with WheelSettings).

  /// Instantiates the template at record->prefabPath at the pose and hands its T component the
  /// record; null (logged) without a record ("Could not spawn <class> from null settings"), a
  /// template or the component (the instance is destroyed again).
  template <class T, class R>
  static T* Spawn(std::shared_ptr<R> record, const eng::Vector3& position, const eng::Quaternion& rotation);
  /// The same at a slot's pose, parented to the slot; null (logged) without a record or a slot
  /// ("Could not spawn <class> from null settings or slot").
  template <class T, class R>
  static T* Spawn(std::shared_ptr<R> record, eng::Transform* slot);
};

}  // namespace game
