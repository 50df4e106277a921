#pragma once
// Shows one content scene for a look or a screenshot (korvessa --scene NAME): a track with a car
// from the vehicle factory on spawn marker 0 of a configuration and the ride scene's camera behind
// it, or the garage with a car on its stand. Built-in bundles are opened from the assets folder,
// a downloadable track from "Bundles/Remote/<name>" there.
#include <string>

#include "engine/core/component.h"

namespace game {

struct ContentPreviewSettings {
  std::string scene = "track_port";
  std::string config = "cfg_time_attack";  ///< the track configuration whose marker 0 gets the car
  std::string vehicle = "kestrel_s13";     ///< the car's tuning record ("Settings/Vehicle/<name>")
};

/// Links the ride's scene components that track scenes carry (a track scene that names a type the
/// program does not have builds nothing); programs that load track scenes call it once.
void RequireTrackSceneTypes();

/// Loads the scene into the current world and places the car and camera; false (logged) when the
/// scene, the configuration or the car cannot be had.
bool ShowContentScene(const ContentPreviewSettings& settings);
}  // namespace game
