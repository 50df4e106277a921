#pragma once
// `GarageBottomPanel`: the garage's bottom navigation bar. Five buttons, each selecting one garage
// centre screen (0 customise, 1 cars and upgrades, 2 the home screen, 3 the store, 4 single
// player); exactly one is selected, and the camera and the background follow it (0 and 2: the 3D
// camera and no background; 1, 3, 4: the GUI camera over the MAIN background). Two badges count the
// owned cars with an upgrade available and the current special offers (plus one while the
// membership is not active), kept up to date from the controllers' events while the bar is enabled.
//
// `ShowMainPanel`, `ShowStorePanel` and `ShowCustomizePanel` are how other screens return to the
// home, open the store at a section (`GUIManager.ShowStore` goes through here) or open the
// customisation. A centre screen that does not exist in this build is asked for by name: its tab is
// selected and the request logged. A tap on the empty garage background (`CheckIfClickedOnCar`,
// from the drag catcher) opens the customisation when it hits the car while the home is shown.
// Main thread only.
#include <array>
#include <string>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/math/vector2.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_gui_panel.h"

namespace eng {
class GameObject;
}

namespace game {

class DB;
class GDManager;
class GUIManager;
class IAPManager;
class ServerManager;

class GarageBottomPanel : public BaseGUIPanel {
 public:
  static constexpr int kCustomizeButton = 0, kUpgradesButton = 1, kMainButton = 2, kStoreButton = 3,
                       kSingleplayerButton = 4, kButtonsCount = 5;
  /// Length of the car tap's ray, m.
  static constexpr float kCarTapDistance = 100.0f;

  struct BottomButton {
    eng::Ref<eng::Button> button;
    eng::Ref<eng::GameObject> activeImage;
    eng::Ref<eng::GameObject> activeLineImage;
    bool selected() const { return selected_; }
    /// Stores the flag; both images show exactly when selected.
    void SetSelect(bool selected);

   private:
    bool selected_ = false;
  };

  std::array<BottomButton, kButtonsCount> mainButtons;
  eng::Ref<eng::GameObject> upgradesBadgeGO;
  eng::Ref<eng::Text> upgradesBadgeText;
  eng::Ref<eng::GameObject> offersBadgeGO;
  eng::Ref<eng::Text> offersBadgeText;
  /// The store section last asked for (-1 before the first) and the number of store requests.
  int lastStoreSection = -1;
  int storeRequests = 0;

  /// The selected button's index; -1 before the first selection.
  int selectedButton() const;
  void SelectMainButton(int index);
  void ShowMainPanel();
  void ShowStorePanel(int storeSection);
  /// `carId` below 0: no car to select.
  void ShowCustomizePanel(int carId = -1);
  /// Only while the home button is selected: a ray from the main camera through the screen
  /// position (pixels), against the "Vehicle" layer; a hit opens the customisation.
  void CheckIfClickedOnCar(eng::Vector2 screenPosition);

  void OnGarageButtonClick();
  void OnUpgradesButtonClick();
  void OnMainScreenButtonClick();
  void OnMarketButtonClick();
  void OnSingleplayerButtonClick();

  void RefreshUpgradesBadge();
  void RefreshOffersBadge();

  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("upgradesBadgeGO", &GarageBottomPanel::upgradesBadgeGO);
    v("upgradesBadgeText", &GarageBottomPanel::upgradesBadgeText);
    v("offersBadgeGO", &GarageBottomPanel::offersBadgeGO);
    v("offersBadgeText", &GarageBottomPanel::offersBadgeText);
    v("m_gdManager", &GarageBottomPanel::m_gdManager);
    v("m_iapManager", &GarageBottomPanel::m_iapManager);
    v("m_dbManager", &GarageBottomPanel::m_dbManager);
    v("m_guiManager", &GarageBottomPanel::m_guiManager);
    v("m_serverManager", &GarageBottomPanel::m_serverManager);
  }

 protected:
  void InjectDependencies() override;

 private:
  void Subscribe(bool add);
  /// Activates the bar's object when it is inactive.
  void Activate();
  /// Hides the centre screens and shows the named one, when this build has it (else logs).
  void ShowCentrePanelByName(const std::string& name);
  bool IsCentrePanelActive(const std::string& name) const;

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<IAPManager> m_iapManager;
  DI::Dependency<DB> m_dbManager;
  DI::Dependency<GUIManager> m_guiManager;
  DI::Dependency<ServerManager> m_serverManager;
  bool subscribed_ = false;
};

}  // namespace game
