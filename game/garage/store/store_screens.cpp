#include "game/garage/store/store_screens.h"

#include "engine/core/log.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/garage/store/store_panel.h"
#include "game/gui/framework/gui_manager.h"

namespace game {

GarageStoreScreens& GarageStoreScreens::instance() {
  static GarageStoreScreens screens;  // stateless
  return screens;
}

void GarageStoreScreens::ShowStore(GUIManager& gui, int storeSection) {
  GarageBottomPanel* bar = gui.GetPanelFromInstances<GarageBottomPanel>();
  if (!bar) {
    eng::Log::Error("Cant find GarageBottomPanel in instances!");
    return;
  }
  bar->ShowStorePanel(storeSection);
}

void GarageStoreScreens::ShowStorePopup(GUIManager& gui, int storeSection) {
  gui.Show<StoreV2PopupPanel>()->SetActiveSection(StoreGUISection(storeSection));
}

}  // namespace game
