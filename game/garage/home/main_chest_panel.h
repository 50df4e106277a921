#pragma once
// `MainChestPanel`: the centre of the garage home. Its four slot widgets show the player's centre
// chest slots in slot id order (assigned again at every `Show`), the play button starts an online
// battle with the selected car, the free-roam button leads to the free-roam rooms (its pointer shows
// from league 2 on until the button is first pressed, remembered in the preference
// "freeroamButtonWasPressed"), and the free-money offer shows while a rewarded video is ready
// (checked every real second while the panel is shown). The free-roam button's holder sits at
// (336, -268) on screens of width / height 1.4 and wider, else at (0, -466). The back key asks
// whether to close the application. Not exactly four centre slots or four widgets: an error line,
// and the rest of that showing is not set up. Main thread only.
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/ui/rect_transform.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/online/protocol/protocol.h"

namespace game {

class CarTextDataSubpanel;
class ChestGUIItem;
class DB;
class GDManager;
class GUIManager;

class MainChestPanel : public BaseGUIPanel {
 public:
  static constexpr int CENTER_SLOTS_COUNT = 4;
  static constexpr const char* kFreeroamPrefKey = "freeroamButtonWasPressed";
  /// Width / height below which the free-roam holder moves under the slots.
  static constexpr float kNarrowScreenRatio = 1.4f;

  /// Orders slot records: a missing record first, then by id ascending.
  struct SlotProxyComparer {
    bool operator()(const std::shared_ptr<Protocol::SlotProxy>& a, const std::shared_ptr<Protocol::SlotProxy>& b) const {
      if (!a || !b) return !a && b;
      return a->id < b->id;
    }
  };

  MainChestPanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<eng::GameObject> centralChestsParent;
  eng::Ref<eng::GameObject> freeSoftCurrencyPanelGO;
  eng::Ref<CarTextDataSubpanel> carTextDataSubpanel;
  eng::Ref<eng::RectTransform> freeroamButtonPanel;
  eng::Ref<eng::GameObject> freeroamPointerGO;

  /// The stored flag (made on first use).
  static bool freeroamButtonWasPressed();
  static void SetFreeroamButtonWasPressed(bool pressed);

  void Show() override;
  void OnGlobalBackButtonClick() override;
  const std::vector<eng::Ref<ChestGUIItem>>& GetChestGUIItems() const { return chestGUIItems; }

  void OnPlayButtonClick();
  void OnFreeroamButtonClick();
  /// Opens the ride-mode choice when the selected car is owned.
  void OnBuyButtonClick();

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("m_gdManager", &MainChestPanel::m_gdManager);
    v("m_dbManager", &MainChestPanel::m_dbManager);
    v("m_guiManager", &MainChestPanel::m_guiManager);
    v("centralChestsParent", &MainChestPanel::centralChestsParent);
    v("freeSoftCurrencyPanelGO", &MainChestPanel::freeSoftCurrencyPanelGO);
    v("carTextDataSubpanel", &MainChestPanel::carTextDataSubpanel);
    v("freeroamButtonPanel", &MainChestPanel::freeroamButtonPanel);
    v("freeroamPointerGO", &MainChestPanel::freeroamPointerGO);
  }

  std::vector<eng::Ref<ChestGUIItem>> chestGUIItems;

 protected:
  void InjectDependencies() override;

 private:
  void ShowSteps();
  eng::Routine AdCheck();

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_dbManager;
  DI::Dependency<GUIManager> m_guiManager;
};

}  // namespace game
