#pragma once
// The object templates of the shipped motorcycles, authored in code and registered with the world
// under the resource paths that the motorcycle records name in their prefabPath:
//
//   body templates  "Vehicles/<bike>"         root on the layer "Vehicle" with a Rigidbody, a box
//                                             collider, the Motorcycle component, a centre-of-mass
//                                             marker, an exhaust outlet and the visual tree
//                                             BodyVisual ─┬─ Handlebar ─ FrontFork ─ FrontWheelPoint
//                                                         └─ SwingArm ─ RearWheelPoint
//   wheel templates "Vehicles/Wheels/<rim>"   root with the Wheel component, a rolling rim visual
//                                             and a non-rolling brake-disc visual
//
// The vehicle factory registers them in the current world before it builds a motorcycle; a path
// that the world already knows (a scene's own template) is left as it is.
#include <span>
#include <string_view>

#include "engine/math/vector3.h"

namespace eng {
class World;
}

namespace game {

class MotorcycleTemplates {
 public:
  /// Local positions in the body's axes, metres.
  struct BodyTemplate {
    std::string_view path;
    eng::Vector3 colliderSize;
    eng::Vector3 colliderCenter;
    eng::Vector3 comMarker;
    eng::Vector3 exhaust;          ///< the exhaust outlet (right side)
    eng::Vector3 steeringHead;     ///< handlebar pivot
    eng::Vector3 frontWheel;       ///< front wheel centre on its springs (FrontWheelPoint)
    eng::Vector3 swingArmPivot;    ///< swing arm pivot
    eng::Vector3 rearWheel;        ///< rear wheel centre on its springs (RearWheelPoint)
  };
  struct WheelTemplate {
    std::string_view path;
    float radius = 0.31f;  ///< m, of the wheel visual
  };

  static std::span<const BodyTemplate> bodies();
  static std::span<const WheelTemplate> wheels();

  /// Registers every built-in motorcycle template the world does not have yet.
  static void RegisterBuiltIn(eng::World& world);
};

}  // namespace game
