#pragma once
// The object templates of the shipped vehicles, authored in code and registered with the world
// under the resource paths that the vehicle records name in their prefabPath:
//
//   body templates  "Vehicles/<car>"          root on the layer "Vehicle" with a Rigidbody, a box
//                                             collider, the Car component, a centre-of-mass marker
//                                             and two exhaust outlets
//   wheel templates "Vehicles/Wheels/<rim>"   root with the Wheel component, a rolling rim visual
//                                             and a non-rolling caliper visual
//
// The vehicle factory registers them in the current world before its first build; a path that the
// world already knows (a scene's own template) is left as it is.
#include <span>
#include <string_view>

#include "engine/math/vector3.h"

namespace eng {
class World;
}

namespace game {

class VehicleTemplates {
 public:
  struct BodyTemplate {
    std::string_view path;
    eng::Vector3 colliderSize;    ///< m
    eng::Vector3 colliderCenter;  ///< m, in the body's axes
    eng::Vector3 comMarker;       ///< m, local position of the centre-of-mass marker
    eng::Vector3 exhaust;         ///< m, local position of the right exhaust outlet (mirrored for the left)
  };
  struct WheelTemplate {
    std::string_view path;
    float radius = 0.31f;  ///< m, of the wheel visual
  };

  static std::span<const BodyTemplate> bodies();
  static std::span<const WheelTemplate> wheels();

  /// Registers every built-in template the world does not have yet.
  static void RegisterBuiltIn(eng::World& world);
};

}  // namespace game
