#pragma once
// `RidePauseMenuPanel`: pauses the game (GDManager::SetPause) while shown and offers resume,
// restart, respawn, settings and leaving, with one button set (subpanel) per group of ride modes:
//
//   singleSubpanel               TIME_ATTACK, DRIFT, DRIFT_KING, DRIFT_KNOCKOUT, CAR_MISSION
//   tutorialSubpanel             TUTORIAL
//   multiplayerLeaguesSubpanel   MULTIPLAYER_DRIFT_KING
//   multiplayerFreeroamSubpanel  MULTIPLAYER_FREEROAM
//   grindSubpanel                GRIND
//
// Showing it cancels a resume still pending, pauses, and hides the HUD (RideTopPanel, InputPanel).
// Resuming hides the menu; while the ride counts down or rides the HUD shows again and the game
// unpauses after the delay in real seconds (1 s; 0.1 s after a respawn), else at once. Leaving an
// online ride sends the battle concede and unpauses, and the menu stays until the server ends the
// ride; leaving an offline one unpauses and goes to the garage. The settings button shows the
// settings screen over the menu, which stays shown and paused. Main thread only.
#include <memory>

#include "engine/core/object.h"
#include "game/gui/framework/base_gui_panel.h"

namespace eng {
class GameObject;
}

namespace game {

class ActionHolder;

class RidePauseMenuPanel : public BaseGUIPanel {
 public:
  RidePauseMenuPanel() {
    canReceiveGlobalBackButtonClick = true;
    selectDefaultOnShow = false;
  }
  static constexpr float kResumeDelay = 1.0f;    ///< s, real time
  static constexpr float kRespawnDelay = 0.1f;   ///< s, real time

  eng::Ref<eng::GameObject> singleSubpanel;
  eng::Ref<eng::GameObject> tutorialSubpanel;
  eng::Ref<eng::GameObject> multiplayerLeaguesSubpanel;
  eng::Ref<eng::GameObject> multiplayerFreeroamSubpanel;
  eng::Ref<eng::GameObject> grindSubpanel;

  void OnEnable() override;

  void OnResumeButtonClick() { ResumeAfterDelay(kResumeDelay); }
  void OnGlobalBackButtonClick() override { ResumeAfterDelay(kResumeDelay); }
  void OnRespawnButtonClick();
  void OnRestartButtonClick();
  void OnToGarageButtonClick();
  void OnSettingsButtonClick();
  void ResumeAfterDelay(float delay);

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("singleSubpanel", &RidePauseMenuPanel::singleSubpanel);
    v("tutorialSubpanel", &RidePauseMenuPanel::tutorialSubpanel);
    v("multiplayerLeaguesSubpanel", &RidePauseMenuPanel::multiplayerLeaguesSubpanel);
    v("multiplayerFreeroamSubpanel", &RidePauseMenuPanel::multiplayerFreeroamSubpanel);
    v("grindSubpanel", &RidePauseMenuPanel::grindSubpanel);
  }

 private:
  void UnpauseGame();
  /// The resume scheduled last; cancelled only by the next show.
  std::shared_ptr<ActionHolder> pendingUnpause_;
};

}  // namespace game
