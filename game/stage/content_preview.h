#pragma once
// Shows one content scene for a look or a screenshot (korvessa --scene NAME): a track with a car
// from the vehicle factory on spawn marker 0 of a configuration and the ride scene's camera behind
// it, or the garage with a car on its stand. Built-in bundles are opened from the assets folder,
// a downloadable track from "Bundles/Remote/<name>" there.
#include <string>

#include "engine/core/component.h"

namespace game {

class BaseVehicle;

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
/// Stands in for the showroom car spawner until it exists: when it starts (after its scene has
/// loaded) it builds the showroom car on the garage's "CarStand" (PlaceCarOnStand).
class StandInShowroomCar : public eng::Component {
 public:
  /// Tuning record of the car shown when the dictionary has no record of the selected car.
  std::string vehicle = "kestrel_s13";
  void Start() override;
};

/// Builds the showroom car on the loaded garage's "CarStand" with the game's car factory, as rides
/// build theirs (sound, tyre effects, customisation, driver): the director's selected car, player
/// controlled, with the player's record of it (none when not owned). When the dictionary has no
/// record of the selected car (logged), the dictionary car of the tuning record `vehicle` stands in,
/// or, without that either, a car of that tuning record with no dictionary data. The car is parented
/// to the stand, held by both handbrakes on an input record of its own, its sound muted, and it
/// becomes the director's garage car. None (logged) without a stand or when no car can be built.
BaseVehicle* PlaceCarOnStand(const std::string& vehicle);

}  // namespace game
