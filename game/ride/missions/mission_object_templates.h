#pragma once
// The built-in mission objects the shipped car missions name ("missionPrefabs"), registered on a
// world by resource path and instantiated at the world origin by the car-mission ride:
//   "Missions/cones_line_a"   12 cones on the racing line of the quay straight, one every 7 m
//   "Missions/cones_field_b"  two fields of staggered rows of cones (5, 4, 5, 4, 5 across the road,
//                             2.2 m apart, rows 6 m apart): one on the quay straight, one on the
//                             far side's straight; 46 cones
//   "Missions/lava_zones_b"   five lava patches 10 m long, each covering 8 m of the 14 m road from
//                             near one edge across the racing line, on alternating sides, so a
//                             lane of almost 6 m stays free
// All of them lie on the harbour circuit ("track_port", the configuration "cfg_mission" that the
// dictionary's mission track uses). A template is built on first use from that loaded
// configuration: its racing line gives the places (metres along the lap from the start line and
// across the road, + to the right of the driving direction) and a ray straight down onto the road's
// collider gives each object's height and tilt, so they follow the road's slope and banking. While
// no such configuration is loaded the builder logs an error and builds nothing (the template stays
// unbuilt, so a later use tries again).
//
// A cone: "cone_NN" on the layer "NoCrashSound" (the wheels' rays and the crash sound leave it
// alone), a visible orange cone with a white band (kConeHeight tall, its base kConeBase wide), a
// BoxCollider of that size, a Rigidbody of kConeMass kg (a car knocks it away) and a
// CarMissionSpecialObject of type CONE; its origin is on the road, its up the road's normal.
// A lava patch: "lava_NN" on "Ignore Raycast" (no wheel or probe ray finds it), a trigger
// BoxCollider from just under the road to kLavaTriggerHeight above it, a CarMissionSpecialObject of
// type LAVA, and the child "Surface": a red and orange sheet laid on the road kLavaLift above it.
// Units: metres, kilograms. Main thread only.
#include <array>
#include <string_view>

namespace eng {
class World;
}

namespace game {

class MissionObjectTemplates {
 public:
  MissionObjectTemplates() = delete;

  static constexpr std::string_view kConesLineA = "Missions/cones_line_a";
  static constexpr std::string_view kConesFieldB = "Missions/cones_field_b";
  static constexpr std::string_view kLavaZonesB = "Missions/lava_zones_b";
  static constexpr std::array<std::string_view, 3> kPaths{kConesLineA, kConesFieldB, kLavaZonesB};

  /// The track scene and configuration the objects are laid on.
  static constexpr std::string_view kTrackScene = "track_port";
  static constexpr std::string_view kConfig = "cfg_mission";

  static constexpr float kConeHeight = 0.7f;  ///< m
  static constexpr float kConeBase = 0.38f;   ///< m, the square base plate
  static constexpr float kConeMass = 2.0f;    ///< kg
  static constexpr float kLavaTriggerHeight = 1.5f;  ///< m above the road
  static constexpr float kLavaLift = 0.03f;          ///< m, the sheet over the road

  /// Registers every path not registered yet.
  static void Register(eng::World& world);
};

}  // namespace game
