#pragma once
// Stand-in of a track configuration until the track configuration component is built: an object
// named after TrackMeta::configPrefabName with its spawn markers and its checkpoint holder.
//
// BuildStandInTrack makes the objects of a flat track in the scene being built: a flat road
// (a box collider 4 km wide and 40 km long, centred on the origin, top at y 0, tagged
// "surface_asphalt": a car at full throttle stays on it for the longest ride), and per configuration name
// an object of that name holding four spawn markers ("SpawnMarker_0".."SpawnMarker_3", 4 m apart
// across the road, facing +z, 0.7 m up) and a "CheckPoints" holder with "CheckPoint_1",
// "CheckPoint_2" and "finish" along the road. Main thread only.
#include <span>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/ride/ride_neighbours.h"

namespace game {

class StandInTrackConfigHolder : public eng::Component, public IRideTrackConfig {
 public:
  std::vector<eng::Ref<eng::Transform>> markers;
  eng::Ref<eng::Transform> checkPoints;

  eng::GameObject* configObject() const override { return gameObject(); }
  std::vector<eng::Transform*> spawnMarkers() const override;
  eng::Transform* checkPointsHolder() const override { return checkPoints.get(); }
};

/// Creates the stand-in track's objects (see above) in the scene being built.
void BuildStandInTrack(std::span<const std::string> configNames);
/// Registers a scene of that name that builds the stand-in track with those configurations.
void RegisterStandInTrackScene(const std::string& sceneName, std::vector<std::string> configNames);
/// The same with the configuration of every dictionary track of that scene, read when it loads.
void RegisterStandInTrackSceneFromDictionary(const std::string& sceneName);

}  // namespace game
