#pragma once
// The templates of the screens that frame the driving: the track-loading cover, the mission
// briefing and the pause menu, registered as ride screens (RegisterRidePanel). Main thread only.
#include "engine/core/world.h"

namespace game {

void RegisterRideFlowPanelTemplates(eng::World& world);

}  // namespace game
