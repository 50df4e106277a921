#include "game/gui/ride/ride_panel_templates.h"

namespace game {

void RegisterRidePanelTemplates(eng::World&) {}

}  // namespace game
