#pragma once
// `TrackLoadingInfoPanel`: covers the track while the ride loads and starts the countdown when the
// ride may begin: at once for offline rides, after the mission briefing for car missions
// (MissionBriefPanel), and on the server's "race_start_event" for the online duel.
//
// While enabled it listens to RideManager::onTrackLoaded and to the server's race start. StartRace
// hides the panel and sets the ride state startCountDown, and acts only while the ride is loading:
// a second start in one delivery (the track-loaded event and the race start together) is logged
// and starts no second countdown. Main thread only.
#include "engine/core/object.h"
#include "game/gui/framework/base_gui_panel.h"

namespace eng {
class GameObject;
class Text;
}  // namespace eng

namespace game {

class TrackLoadingInfoPanel : public BaseGUIPanel {
 public:
  TrackLoadingInfoPanel() { selectDefaultOnShow = false; }

  eng::Ref<eng::Text> trackNameText;
  eng::Ref<eng::GameObject> tapToContinueButton;
  eng::Ref<eng::Text> tapToContinueButtonText;

  void OnEnable() override;
  void OnDisable() override;

  /// Hides the panel and starts the countdown (only while the ride is loading).
  void StartRace();
  void OnTapToContinueButtonClick();

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("trackNameText", &TrackLoadingInfoPanel::trackNameText);
    v("tapToContinueButton", &TrackLoadingInfoPanel::tapToContinueButton);
    v("tapToContinueButtonText", &TrackLoadingInfoPanel::tapToContinueButtonText);
  }

 private:
  void OnTrackLoaded();
  std::string TrackName() const;
};

}  // namespace game
