#include "game/devtools/developer_tools.h"

#include "game/devtools/developer_gui.h"
#include "game/devtools/logs/debug_log_manager.h"
#include "game/devtools/logs/logs_panel.h"
#include "game/devtools/ride/ride_cheats_panel.h"
#include "game/devtools/server/server_tests_panel.h"
#include "game/devtools/tuning/tuning_panels.h"
#include "game/devtools/widgets/fps_testing.h"
#include "game/devtools/widgets/take_screenshot.h"

namespace game {

void RegisterDeveloperPanelTemplates(eng::World& world) {
  RegisterTuningPanelTemplates(world);
  RegisterLogsPanelTemplate(world);
  RegisterServerTestPanelTemplates(world);
  RegisterRideDevPanelTemplates(world);
}

void InstallDeveloperTools(eng::World& world) {
  DeveloperGui::Install(world);
  DebugLogManager::Install(world);
  TakeScreenshot::Install(world);
  FPSTesting::Install(world);
}

}  // namespace game
