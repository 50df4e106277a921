#pragma once
// The tutorial ride's built-in templates, registered on a world by resource path (built on first
// use, instantiated at the world origin):
//   "Prefabs/Tutorial/TutorialClippingZones"  the clipping zones of the tutorial on "track_port":
//       "TutorialClippingZones" with "clipping_zone_01", "clipping_zone_02" over the far side's
//       chicane and hairpin, each a SpecialZoneDriftKing (length 40 m) on a trigger slab on the
//       layer "SpecialZone" just under the road: 20 m wide across the road, 40 m along it, 1 m
//       deep, its top 0.1 m below the road surface, since a wheel probe finds nothing it starts
//       inside (world metres)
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

/// One clipping zone: centre on the road surface and driving direction, world metres.
struct TutorialClippingZoneDesc {
  const char* name;
  eng::Vector3 centre;
  eng::Vector3 forward;
};
inline constexpr TutorialClippingZoneDesc kTutorialClippingZones[] = {
    {"clipping_zone_01", {132.0f, 0.0f, 20.0f}, {-0.087f, 0.0f, -0.996f}},
    {"clipping_zone_02", {140.0f, 0.0f, -150.0f}, {-0.678f, 0.0f, -0.735f}},
};
/// The slab under one zone (across, deep, along), m.
inline constexpr eng::Vector3 kTutorialClippingZoneSize{20.0f, 1.0f, 40.0f};
/// How far the slab's top lies below the road surface, m.
inline constexpr float kTutorialClippingZoneTop = 0.1f;

/// Registers both templates unless the world has them.
void RegisterTutorialRideTemplates(eng::World& world);

}  // namespace game
