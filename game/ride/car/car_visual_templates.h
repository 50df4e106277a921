#pragma once
// The built-in templates the game car component places on every car:
//   "Prefabs/Props/Wifi_icon"                               a small signal icon (amber plate, three
//                                                           white bars), shown 2 m over an opponent
//                                                           whose network states stopped arriving;
//   "Prefabs/MotoParts/common_MapMarker"                    an empty object with a MapMarker (white),
//                                                           under each opponent's car;
//   "Prefabs/MotoParts/Suspension/RightSuspensionVisual"    a front suspension visual with a
//   "Prefabs/MotoParts/Suspension/LeftSuspensionVisual"     VisualSuspension: a knuckle with a coil
//                                                           strut on the hub, and an upper and a lower
//                                                           arm running inboard (towards the car's
//                                                           centre line) from the knuckle.
// Geometry in metres, in the car's axes (x right, y up, z forward), origin at the wheel centre.
// Register is idempotent, runs on the given world and leaves a path the world already knows alone.
// Main thread only.
#include <string_view>

namespace eng {
class World;
}

namespace game {

class CarVisualTemplates {
 public:
  static void Register(eng::World& world);
  /// Every template path Register provides.
  static const std::string_view* begin();
  static const std::string_view* end();
};

}  // namespace game
