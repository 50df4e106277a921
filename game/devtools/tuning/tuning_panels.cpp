#include "game/devtools/tuning/tuning_panels.h"

#include "game/core/panel_names.h"
#include "game/devtools/tuning/driving_tuning_panel.h"
#include "game/devtools/tuning/settings_list_template.h"
#include "game/devtools/tuning/steering_assist_tuning_panel.h"
#include "game/gui/ride/gui_ride_screens.h"

namespace game {
namespace {

KV_PANEL_NAMES(kTuningScreens, "RideTopPanel.OnCheatsTuningButtonClick", "DrivingTuningPanel");

}  // namespace

void RegisterTuningPanelTemplates(eng::World& world) {
  RegisterSettingsListTemplate<DrivingTuningPanel>(world, "Driving tuning");
  GuiRideScreens::instance().Add<DrivingTuningPanel>();
  RegisterSettingsListTemplate<SteeringAssistTuningPanel>(world, "Steering assist tuning");
  GuiRideScreens::instance().Add<SteeringAssistTuningPanel>();
}

}  // namespace game
