#pragma once
// The components of a game car that other parts of the game own, plugged into the car factory's
// hooks: the one list of them, each installed by its owner's installer. The ride's factory is set up
// with these; a factory of a test may install some or none. Main thread only.

namespace game {

struct GDVehicleFactoryHooks;

/// Sets every hook the game has a component for (the car sound, tyre smoke and skidmarks, the
/// driver, the drift detector, the spline-following aid, the local player's profile) on `hooks`,
/// and the customisation through the car customiser set in RideNeighbours at that car's build (none
/// set: the car keeps its dictionary look); hooks of components not built stay unset.
void InstallGameCarHooks(GDVehicleFactoryHooks& hooks);

}  // namespace game
