#pragma once
// The developer tuning screens of a ride: their templates, and their names among the ride's
// screens (GuiRideScreens), so the HUD's tuning button (developer switch on) opens them.
#include "engine/core/world.h"

namespace game {

void RegisterTuningPanelTemplates(eng::World& world);

}  // namespace game
