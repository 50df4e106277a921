#pragma once
// The ride's configuration component on a configuration object of a generated track scene
// (game/content/track/track_layout.h: "SpawnMarkers", "CheckPoints", "Spline", "PickupSpawnPoints",
// "Custom" below the configuration object): the TrackConfigHolder is added and filled from those
// children, the spline object gets its SplinePointsHolder, and the direction marker "ArrowsForward"
// or "ArrowsBack" under "Custom" its ArrowsParamHolder (Forward or Back). An object that already carries a
// TrackConfigHolder keeps it as it is. Main thread.
namespace eng {
class GameObject;
}

namespace game {

class TrackConfigHolder;

/// The configuration object's TrackConfigHolder, added from its children when missing; none for
/// no object.
TrackConfigHolder* AttachTrackConfig(eng::GameObject* config);

}  // namespace game
