#pragma once
// A flat stand-in track for rides without shipped content (tests, the developer ride demo).
//
// BuildStandInTrack makes the objects of a flat track in the scene being built: a flat road
// (a box collider 4 km wide and 40 km long, centred on the origin, top at y 0, tagged
// "surface_asphalt": a car at full throttle stays on it for the longest ride), and per configuration
// name an object of that name with a TrackConfigHolder: four spawn markers ("SpawnMarker_0" ..
// "SpawnMarker_3" under "SpawnMarkers", 4 m apart across the road, facing +z, 0.7 m up), a
// "CheckPoints" holder with "CheckPoint_1", "CheckPoint_2" and "finish" 100 m apart along the road
// (trigger gates 40 m wide, 5 m high and 2 m deep across it),
// and a straight "Spline" of four knots from the markers to the finish (with its SplinePointsHolder).
// Main thread only.
#include <span>
#include <string>
#include <vector>

namespace game {

/// Creates the stand-in track's objects (see above) in the scene being built.
void BuildStandInTrack(std::span<const std::string> configNames);
/// Registers a scene of that name that builds the stand-in track with those configurations.
void RegisterStandInTrackScene(const std::string& sceneName, std::vector<std::string> configNames);
/// The same with the configuration of every dictionary track of that scene, read when it loads.
void RegisterStandInTrackSceneFromDictionary(const std::string& sceneName);

}  // namespace game
