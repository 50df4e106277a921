#pragma once
// The templates of the ride's screens ("GUI/Panels/<Panel>"), registered at start-up beside the
// framework's (game/app/app_setup.cpp). A ride screen is registered with RegisterRidePanel, which
// registers its template and lets the ride's screens (GuiRideScreens, RideNeighbours::screens)
// answer for its name:
//
//   RegisterRidePanel<RidePauseMenuPanel>(world, [&world] { ...build...; return panel->gameObject(); });
//
// Ride screens leave the keys to the car (`selectDefaultOnShow = false`). Main thread only.
#include "engine/core/world.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/ride/gui_ride_screens.h"

namespace game {

/// Registers panel T's template on the world and adds T to the ride's screens.
template <class T, class Builder>
void RegisterRidePanel(eng::World& world, Builder builder) {
  RegisterPanelTemplate<T>(world, std::move(builder));
  GuiRideScreens::instance().Add<T>();
}

/// Registers the templates of the ride's head-up display, controls and minimap.
void RegisterRidePanelTemplates(eng::World& world);

}  // namespace game
