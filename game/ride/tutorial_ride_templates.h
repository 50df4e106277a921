#pragma once
// The tutorial ride's built-in templates, registered on a world by resource path (built on first
// use, instantiated at the world origin):
//   "Prefabs/Tutorial/TutorialClippingZones"  the clipping zones of the tutorial on "track_port":
//       "TutorialClippingZones" with "clipping_zone_01", "clipping_zone_02": trigger boxes on the
//       layer "SpecialZone" over the far side's chicane and hairpin (world metres; each box 20 m
//       wide across the road, 3 m high and 40 m along it)
//   "Prefabs/Tracks/TrackPort/Port_perfect_line"  the perfect line: a ribbon 1.2 m wide along the
//       racing line of the loaded "cfg_tutorial" configuration, 3 cm over the road (empty when no
//       such configuration is loaded when it is first used)
// Main thread only.
#include <string_view>

#include "engine/math/vector3.h"

namespace eng {
class World;
}

namespace game {

inline constexpr std::string_view kTutorialClippingZonesPath = "Prefabs/Tutorial/TutorialClippingZones";
inline constexpr std::string_view kPortPerfectLinePath = "Prefabs/Tracks/TrackPort/Port_perfect_line";

/// One clipping zone: centre and driving direction on the road, world metres.
struct TutorialClippingZoneDesc {
  const char* name;
  eng::Vector3 centre;
  eng::Vector3 forward;
};
inline constexpr TutorialClippingZoneDesc kTutorialClippingZones[] = {
    {"clipping_zone_01", {132.0f, 0.5f, 20.0f}, {-0.087f, 0.0f, -0.996f}},
    {"clipping_zone_02", {140.0f, 0.5f, -150.0f}, {-0.678f, 0.0f, -0.735f}},
};
inline constexpr eng::Vector3 kTutorialClippingZoneSize{20.0f, 3.0f, 40.0f};

/// Registers both templates unless the world has them.
void RegisterTutorialRideTemplates(eng::World& world);

}  // namespace game
