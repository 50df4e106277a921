#pragma once
// The templates of the ride's result screens, registered as ride screens (RegisterRidePanel): the
// duel's RideFinishedV2Panel with its multiplier gauge and RideFinishedPanel of the offline rides.
// Main thread only.
#include "engine/core/world.h"

namespace game {

void RegisterRideResultPanelTemplates(eng::World& world);

}  // namespace game
