#include "game/gui/ride/ride_panel_templates.h"

#include "game/gui/ride/edit_controls_panel.h"

namespace game {

void RegisterInputPanelTemplate(eng::World& world);
void RegisterRideTopPanelTemplate(eng::World& world);
void RegisterMiniMapPanelTemplate(eng::World& world);

void RegisterRidePanelTemplates(eng::World& world) {
  RegisterInputPanelTemplate(world);
  RegisterRideTopPanelTemplate(world);
  RegisterMiniMapPanelTemplate(world);
  RegisterEditControlsPanelTemplate(world);
}

}  // namespace game
