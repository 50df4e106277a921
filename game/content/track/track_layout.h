#pragma once
// The object tree of a track scene, as the track builder writes it and the rides read it. Names
// are fixed; objects of one kind are numbered in driving order.
//
//   "Track"                 geometry: "Road" (surface_asphalt), "RoadLines", "Verges" (the verge
//                           surface), "Barriers", "Ground", "Props"; ContentMesh parts with colliders
//   "Sun", "Atmosphere"     the light and the SceneAtmosphere
//   "MapPoints"             "leftBottomPoint", "rightTopPoint", "semiCenterPoint" (minimap corners
//                           and the point at its centre)
//   "TrackConfigs"          one object per configuration, named as the dictionary's
//                           configPrefabName ("cfg_drift"), each holding:
//     "SpawnMarkers"        "spawn_0", "spawn_1", ... on the road, facing the driving direction
//                           (0 is the single-player car's)
//     "CheckPoints"         "cp_01", "cp_02", ... then "finish": trigger boxes across the road on
//                           the layer "Ignore Raycast", one BoxCollider each; "finish" is the lap's
//                           start line
//     "Spline"              the racing line's knots "p1", "p2", ... (world positions), each with the
//                           handle children "back" and "fwd" (both always present); the lap's last
//                           knot repeats the first, so t = 0 and t = 1 are the start line
//     "SpecialZones"        "zone_01", ...: drift zones on the layer "SpecialZone" laid along the
//                           road; a zone's length along the racing line is its own trigger box's
//                           size z (m; that box lies deep under the road). Its children "part_01",
//                           ... are the trigger slabs the wheel probes find: about 5 m each along
//                           the lap, under the road surface, following its slope and banking
//     "TutorialPoints"      (only "cfg_tutorial" of "track_port") the tutorial's named points:
//                           trigger boxes across the road on "Ignore Raycast" with a
//                           TutorialPointHolder, named by the script's point ids
//     "PickupSpawnPoints"   "pickup_01", ...
//     "Custom"              "ArrowsForward" or "ArrowsBack": the driving direction's marker
//
// The ride's configuration component (spawn markers, checkpoint holder, spline holder, pickup
// holder, custom holder) is filled from Find below.
#include <string_view>
#include <vector>

#include "engine/math/vector3.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace game {

struct TrackConfigObjects {
  std::vector<eng::GameObject*> spawnMarkers;
  eng::GameObject* checkPointsHolder = nullptr;
  eng::GameObject* splinePointsHolder = nullptr;
  eng::GameObject* pickupItemsSpawnPointsHolder = nullptr;
  eng::GameObject* customHolder = nullptr;
  eng::GameObject* specialZonesHolder = nullptr;
};

class TrackLayout {
 public:
  TrackLayout() = delete;

  static constexpr std::string_view kTrack = "Track";
  static constexpr std::string_view kRoad = "Road";
  static constexpr std::string_view kMapPoints = "MapPoints";
  static constexpr std::string_view kConfigs = "TrackConfigs";
  static constexpr std::string_view kSpawnMarkers = "SpawnMarkers";
  static constexpr std::string_view kCheckPoints = "CheckPoints";
  static constexpr std::string_view kFinish = "finish";
  static constexpr std::string_view kSpline = "Spline";
  static constexpr std::string_view kSpecialZones = "SpecialZones";
  /// The tutorial's named points (TutorialPointHolder triggers), in the tutorial configuration.
  static constexpr std::string_view kTutorialPoints = "TutorialPoints";
  static constexpr std::string_view kPickups = "PickupSpawnPoints";
  static constexpr std::string_view kCustom = "Custom";
  static constexpr std::string_view kRoadSurfaceTag = "surface_asphalt";

  /// The configuration object of that name under the scene's "TrackConfigs" root; null when none.
  static eng::GameObject* FindConfig(std::string_view configName);
  /// The parts of a configuration object; missing parts stay null (markers: empty).
  static TrackConfigObjects Find(eng::GameObject* config);

  /// The control points of the spline under a "Spline" object, laid out as the ride's curve reads
  /// them: knot 0, its forward handle, then per later knot its back handle, the knot and (except
  /// for the last) its forward handle, in world positions. Empty when a knot lacks a handle.
  static std::vector<eng::Vector3> SplineControlPoints(const eng::Transform* spline);
  /// The point of that piecewise cubic curve at t in 0..1 (each curve takes an equal share of t).
  static eng::Vector3 SplinePoint(const std::vector<eng::Vector3>& points, float t);
};

}  // namespace game
