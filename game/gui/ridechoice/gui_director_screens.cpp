/*
 * Passes the director's screen requests on to the panel registry, which is resolved anew on each
 * call, so no registry pointer is kept between calls.
 */
#include "game/gui/ridechoice/gui_director_screens.h"

#include "engine/core/log.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/shared_panels.h"
#include "game/gui/ridechoice/battle_queue_panel.h"

namespace game {
namespace {

// Logs a missing registry for the calls that show something; IsBattleQueuePanelActive resolves it
// directly, so asking does not log.
GUIManager* Registry() {
  GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
  if (!gui) eng::Log::Error("GuiDirectorScreens: no panel registry");
  return gui;
}

}  // namespace

GuiDirectorScreens& GuiDirectorScreens::instance() {
  static GuiDirectorScreens screens;
  return screens;
}

void GuiDirectorScreens::ShowBattleQueuePanel() {
  if (GUIManager* gui = Registry()) gui->Show<BattleQueuePanel>();
}

bool GuiDirectorScreens::IsBattleQueuePanelActive() const {
  GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
  return gui && gui->IsPanelActive<BattleQueuePanel>();
}

// Without a registry the popup does not open and onClose is dropped uncalled.
void GuiDirectorScreens::ShowEarnedRewardPanel(int softMoney, int hardMoney, bool isBlueprint, std::function<void()> onClose) {
  if (GUIManager* gui = Registry())
    gui->Show<EarnedRewardPanel>()->ShowRewardPanel(softMoney, hardMoney, -1, 0, isBlueprint, false, false, false, false,
                                                    std::move(onClose));
}

}  // namespace game
