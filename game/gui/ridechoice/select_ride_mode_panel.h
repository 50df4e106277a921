#pragma once
// `SelectRideModePanel`: the garage screen choosing the kind of ride. Three sub-panels, exactly one
// active while shown: the chooser (multiplayer or single player), the multiplayer family (leagues,
// free roam) and the single-player family (training, missions, drift). Every Show refills the
// counters (league n/total, unlocked tracks n/total, owned cars "n / total"), the selected car
// (name, level, card picture) and the grind reward per 1000 drift points, and opens on the
// single-player family. The free-roam button opens the room browser (MainFreeRoamPanel); the missions
// button opens the car missions screen. The other buttons write the ride selection into the game
// director and open the next screen; nothing is sent from here. The back key returns to the garage
// home through the bottom bar when it exists. Main thread only.
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/raw_image.h"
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
class TutorialManager;

class SelectRideModePanel : public BaseGUIPanel {
 public:
  /// The unit label of the grind reward; {0} is the upper-cased "common_dp_short".
  static constexpr const char* kPerDPFormat = "x 1000 <color=#db8264>{0}</color>";

  SelectRideModePanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<eng::GameObject> multOrSinglePanel;
  eng::Ref<eng::GameObject> multiplayerPanel;
  eng::Ref<eng::GameObject> singleplayerPanel;
  std::vector<eng::Ref<eng::Text>> availableLeaguesValueTexts;
  std::vector<eng::Ref<eng::Text>> tracksUnlockedValueTexts;
  std::vector<eng::Ref<eng::Text>> carsUnlockedValueTexts;
  eng::Ref<eng::Text> selectedCarNameValueText;
  eng::Ref<eng::Text> selectedCarLevelValueText;
  eng::Ref<eng::Text> grindModeRewardPer1000DPValueText;
  eng::Ref<eng::Text> perDPText;
  eng::Ref<eng::RawImage> carIcon;

  void Show() override;
  void Hide() override { BaseGUIPanel::Hide(); }
  void OnGlobalBackButtonClick() override;

  /// Deactivates the three sub-panels and activates `panel`; the multiplayer one is told to the
  /// tutorial (SELECT_MULTIPLAYER_MODE_PANEL_SHOW).
  void SetActivePanel(eng::GameObject* panel);
  void ShowSingleplayerModes() { SetActivePanel(singleplayerPanel.get()); }
  void ShowMultiplayerModes() { SetActivePanel(multiplayerPanel.get()); }
  /// The active sub-panel; null before the first Show.
  eng::GameObject* activePanel() const;

  void OnSelectMultiplayerModesButtonClick() { SetActivePanel(multiplayerPanel.get()); }
  void OnSelectSingleplayerModesButtonClick() { SetActivePanel(singleplayerPanel.get()); }
  void OnBackButtonClick() { SetActivePanel(multOrSinglePanel.get()); }
  void OnLeaguesButtonClick();
  void OnFreeRoamButtonClick();
  void OnTrainingButtonClick();
  void OnMissionsButtonClick();
  void OnDriftButtonClick();
  void OnChangeCarButtonClick();

  void UpdateGrindModeRewardPer1000DP();
  void UpdateUnlockedTracksCount();
  void UpdateUnlockedCarsTexts();

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("multOrSinglePanel", &SelectRideModePanel::multOrSinglePanel);
    v("multiplayerPanel", &SelectRideModePanel::multiplayerPanel);
    v("singleplayerPanel", &SelectRideModePanel::singleplayerPanel);
    v("selectedCarNameValueText", &SelectRideModePanel::selectedCarNameValueText);
    v("selectedCarLevelValueText", &SelectRideModePanel::selectedCarLevelValueText);
    v("grindModeRewardPer1000DPValueText", &SelectRideModePanel::grindModeRewardPer1000DPValueText);
    v("perDPText", &SelectRideModePanel::perDPText);
    v("carIcon", &SelectRideModePanel::carIcon);
    v("m_guiManager", &SelectRideModePanel::m_guiManager);
    v("m_gdManager", &SelectRideModePanel::m_gdManager);
    v("m_dbManager", &SelectRideModePanel::m_dbManager);
    v("tutorialManager", &SelectRideModePanel::tutorialManager);
  }

 protected:
  void InjectDependencies() override;

 private:
  void UpdateLeaguesCounter();
  void UpdateSelectedCar();

  DI::Dependency<GUIManager> m_guiManager;
  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_dbManager;
  DI::Dependency<TutorialManager> tutorialManager;
};

}  // namespace game
