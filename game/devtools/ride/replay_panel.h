#pragma once
// `ReplayPanel`: the controls of the developer pose replay (replay_manager.h). Play starts a
// replay from the player car's recorder (an empty one without a recorder: the car is held still),
// pauses it, or continues it; stop, a frame back, a frame on, and a slider over the frames (0..1).
// Hiding the panel stops a replay that is not stopped. The ride's keys still drive the car, so no
// control is selected when it shows. Developer screen (developer switch on). Main thread only.
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/core/dependency_injector.h"
#include "game/devtools/ride/replay_manager.h"
#include "game/gui/framework/base_gui_panel.h"

namespace game {

class ReplayPanel : public BaseGUIPanel {
 public:
  ReplayPanel() {
    selectDefaultOnShow = false;
    canReceiveGlobalBackButtonClick = true;
  }

  eng::Ref<ReplayManager> replayManager;
  eng::Ref<eng::Text> playButtonText;

  void OnPlayButtonClick();
  void OnStopButtonClick();
  void OnNextFrameButtonClick();
  void OnPrevFrameButtonClick();
  /// `value` 0..1 over the frames.
  void OnSliderValuseChange(float value);
  void OnCloseButtonClick() { Hide(); }

  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("replayManager", &ReplayPanel::replayManager);
    v("playButtonText", &ReplayPanel::playButtonText);
    v("m_rideManager", &ReplayPanel::m_rideManager);
  }

 private:
  DI::Dependency<RideManager> m_rideManager;
};

}  // namespace game
