#pragma once
// `MissionBriefPanel`: the mission's number in its car's list and its task description, shown by
// the loading panel before a car mission starts. Its continue button and the back key call the close
// callback (the countdown's start; a throwing callback is logged) and hide the panel. Main thread
// only.
#include <functional>
#include <memory>

#include "engine/core/object.h"
#include "game/gui/framework/base_gui_panel.h"

namespace eng {
class Text;
}

namespace game {

struct CarMissionMeta;

class MissionBriefPanel : public BaseGUIPanel {
 public:
  MissionBriefPanel() {
    canReceiveGlobalBackButtonClick = true;
    selectDefaultOnShow = false;
  }

  eng::Ref<eng::Text> missionNumText;
  eng::Ref<eng::Text> missionDescriptionText;

  /// Without a mission the texts stay as they were.
  void SetupPanel(std::shared_ptr<const CarMissionMeta> mission, std::function<void()> closeCallback);
  void OnContinueButtonCLick();
  void OnGlobalBackButtonClick() override;

  const std::shared_ptr<const CarMissionMeta>& mission() const { return mission_; }

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("missionNumText", &MissionBriefPanel::missionNumText);
    v("missionDescriptionText", &MissionBriefPanel::missionDescriptionText);
  }

 private:
  std::shared_ptr<const CarMissionMeta> mission_;
  std::function<void()> closeCallback_;
};

}  // namespace game
