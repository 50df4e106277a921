#pragma once
// `RideCheatsPanel`: developer cheats inside a ride, opened from the HUD's developer subpanel
// (developer switch on): respawn on the track, respawn at the start, the instant finish (not in a
// drift-king battle, where its button is hidden), the steering assistant's control type (Analog or
// Digital, in the run's overall settings record), and the doors to the driving and steering-assist
// tuning panels and to the replay. The win and lose buttons are shown only in drift-king battles
// and car missions, and do nothing. The ride's keys still drive the car, so no control is selected
// when it shows. Main thread only.
#include <string>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_gui_panel.h"

namespace game {

class GDManager;
class GUIManager;
class RideManager;
class ServerManager;
struct OverallSettings;

class RideCheatsPanel : public BaseGUIPanel {
 public:
  RideCheatsPanel() {
    selectDefaultOnShow = false;
    canReceiveGlobalBackButtonClick = true;
  }

  eng::Ref<eng::Text> saModeButtonText;
  eng::Ref<eng::GameObject> finishSingleButtonGO;
  eng::Ref<eng::GameObject> winMultButtonGO;
  eng::Ref<eng::GameObject> loseMultButtonGO;

  void Show() override;
  /// The win and lose buttons belong to drift-king battles and car missions.
  bool CanShowWinLooseButtons() const;

  void OnSAModeButtonClick();
  void OnShowDrivingTuningPanelButtonClick();
  void OnShowSATuningPanelButtonClick();
  void OnShowReplayPanelButtonClick();
  void OnRespawnButtonClick();
  void OnResetspawnButtonClick();
  void OnCheatFinishButtonClick();
  void OnWinMultButtonClick() {}
  void OnLoseMultButtonClick() {}
  void OnCloseButtonClick() { Hide(); }

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("saModeButtonText", &RideCheatsPanel::saModeButtonText);
    v("finishSingleButtonGO", &RideCheatsPanel::finishSingleButtonGO);
    v("winMultButtonGO", &RideCheatsPanel::winMultButtonGO);
    v("loseMultButtonGO", &RideCheatsPanel::loseMultButtonGO);
    v("m_gdManager", &RideCheatsPanel::m_gdManager);
    v("m_rideManager", &RideCheatsPanel::m_rideManager);
    v("m_guiManager", &RideCheatsPanel::m_guiManager);
    v("m_serverManager", &RideCheatsPanel::m_serverManager);
  }

 protected:
  void InjectDependencies() override;

 private:
  /// The overall settings record of the player's car; null without one.
  OverallSettings* PlayerOverallSettings() const;
  void ShowControlType();

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<RideManager> m_rideManager;
  DI::Dependency<GUIManager> m_guiManager;
  DI::Dependency<ServerManager> m_serverManager;
};

/// The templates of the cheats and replay panels, and their names among the ride's screens.
void RegisterRideDevPanelTemplates(eng::World& world);

}  // namespace game
