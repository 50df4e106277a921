#pragma once
// The on-screen controls' layout editor.
//
// Showing EditControlsPanel takes the registry's InputPanel (made, without a show, when there is
// none), makes it active, draws it above everything and puts it in edit mode: its visible controls
// follow drags and pinches (EditableControlItem) and none of them drives the car. Apply stores the
// visible controls' layout and closes; close and the back key put the template's layout back on
// them without storing (the stored one returns the next time they are enabled); reset puts the
// template's layout back and stores it, and the editor stays. Only the controls of the current
// controls type (the visible layout) are stored or reset.
//
// Any hide puts the input panel back at its place among its siblings, ends edit mode and leaves the
// input panel active exactly when it was active before the editor opened (so opened from the
// garage, it ends inactive; from a paused ride, it stays). Main thread only.
#include "game/gui/framework/base_gui_panel.h"
#include "game/gui/ride/input_panel.h"

namespace eng {
class World;
}

namespace game {

class EditControlsPanel : public BaseGUIPanel {
 public:
  EditControlsPanel() {
    canReceiveGlobalBackButtonClick = true;
    selectDefaultOnShow = false;
  }

  InputPanel* inputPanel() const { return inputPanel_.get(); }
  bool wasInputPanelActiveOnStart() const { return wasInputPanelActiveOnStart_; }

  void OnApplyButtonClick();
  void OnCloseButtonClick();
  void OnResetButtonClick();
  void OnGlobalBackButtonClick() override { OnCloseButtonClick(); }

  /// Stores / resets the layout of every control in the input panel's visible layout.
  void SaveCurrentPositions();
  void ResetPositions();

  void Show() override;
  void OnDisable() override;

 private:
  eng::Ref<InputPanel> inputPanel_;
  bool wasInputPanelActiveOnStart_ = false;
  int siblinIndexOnStart_ = -1;
  bool editing_ = false;
};

/// Registers the editor's template ("GUI/Panels/EditControlsPanel").
void RegisterEditControlsPanelTemplate(eng::World& world);

}  // namespace game
