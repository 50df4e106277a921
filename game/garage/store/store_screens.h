#pragma once
// `GarageStoreScreens`: the garage's store as the screen framework opens it (GuiNeighbours'
// IStoreScreens): the store page of the garage bottom bar, and the store popup over another screen.
// The game's start-up installs it. Main thread only.
#include "game/gui/framework/gui_neighbours.h"

namespace game {

class GarageStoreScreens final : public IStoreScreens {
 public:
  static GarageStoreScreens& instance();
  /// The bottom bar's store page at the section; "Cant find GarageBottomPanel in instances!" is
  /// logged when `gui` has no bar.
  void ShowStore(GUIManager& gui, int storeSection) override;
  /// StoreV2PopupPanel shown at the section.
  void ShowStorePopup(GUIManager& gui, int storeSection) override;
};

}  // namespace game
