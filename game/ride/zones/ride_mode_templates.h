#pragma once
// The built-in ride-mode templates the dictionary's tracks name ("RideModes/<mode name>", and
// "RideModes/mode_<mode number>"), one per ride mode. An instance adopts the drift zones of the
// ride's kept track configuration: when it wakes, every object under the configuration's
// "SpecialZones" holder (generated track scenes: trigger boxes on the layer "SpecialZone") moves
// under the instance, keeping its place, and a zone without a SpecialZoneBase gets a
// SpecialZoneDriftKing whose length is its box's size z (m). The ride's zone checker then finds
// them on the instance. Main thread only.
#include <string>

#include "engine/core/component.h"
#include "game/content/ride_mode.h"

namespace eng {
class World;
}

namespace game {

/// On a ride-mode template: takes the kept configuration's zones when it wakes.
class TrackSpecialZones : public eng::Component {
 public:
  void Awake() override;
};

/// "RideModes/<name>".
std::string RideModeTemplatePath(RideMode mode);
/// Registers both paths of every ride mode in the world (again: replaced).
void RegisterRideModeTemplates(eng::World& world);

}  // namespace game
