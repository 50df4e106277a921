#pragma once
// The shared ride scene "RideCommon", loaded on top of the track scene: the ride manager with its
// start countdown object (inactive, carrying the countdown's animator), the lap checkpoints, the
// camera-rig, ride-mode and mission-object templates registered with the world, and the ride's
// main canvas "RidingCanvas" (a RidingCanvas tagged "MAIN_CANVAS", at the panels' reference
// resolution), under which the screen registry opens the ride's screens.
#include <string_view>

namespace game {

/// The name the ride state loads the shared ride scene by.
inline constexpr std::string_view kRideCommonSceneName = "RideCommon";

/// Registers "RideCommon" with the current world (only the ride's own objects).
void RegisterRideCommonScene();
/// Creates the scene's objects in the scene being built.
void BuildRideCommonObjects();

}  // namespace game
