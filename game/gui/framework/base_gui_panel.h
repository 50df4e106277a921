#pragma once
// `BaseGUIPanel`: the base of every screen. A panel is shown while its object is active: `Show`
// fills its dependencies, activates the object and raises `onShowPanel`; `Hide` deactivates it and
// raises `onHidePanel`. Hiding never destroys a panel; when its object is destroyed (its scene's
// canvas goes) the destroy hook removes it from the panel registry (`GUIManager`).
//
// Virtual operations, in this order: `Show`, `Hide`, `OnGlobalBackButtonClick` (the back-key
// action, by default `Hide`) and the destroy hook `OnDestroy`. Overrides of `Show`, `Hide` and
// `OnDestroy` call the base; an overridden back-key action replaces the hiding. A screen that fills
// dependency fields of its own overrides `InjectDependencies` with its own injector call.
//
// The back key reaches a panel only through the registry's walk (`ProcessGlobalBackButtonClick`),
// and only while `canReceiveGlobalBackButtonClick` is set.
//
// Keyboard and pad: a shown panel selects its default control (`defaultSelectable`, or else its
// first interactable navigable control in tree order), so Enter, Space and pad A press it and the
// arrows and the pad move from it. A hidden panel that held the selection hands it to the topmost
// panel still shown. Panels whose keys belong to something else (the ride's screens, where Space and
// pad A drive the car) clear `selectDefaultOnShow`.
//
// The two static events outlive scenes and join the one services reset; handlers are raised through
// the safe call (an exception is logged and the show or hide goes on). Main thread only.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/ui/selectable.h"

namespace eng {
class RectTransform;
}

namespace game {

class BaseGUIPanel : public eng::Component {
 public:
  /// Raised by every base `Show`, after the panel became active.
  static eng::Event<BaseGUIPanel*>& onShowPanel();
  /// Raised by every base `Hide`, after the panel became inactive.
  static eng::Event<BaseGUIPanel*>& onHidePanel();

  /// The panel takes the back key.
  bool canReceiveGlobalBackButtonClick = false;
  /// The control selected on show (unset: the first interactable control in tree order).
  eng::Ref<eng::Selectable> defaultSelectable;
  /// Show selects the default control.
  bool selectDefaultOnShow = true;

  virtual void Show();
  virtual void Hide();
  virtual void OnGlobalBackButtonClick();
  void OnDestroy() override;

  /// Runs the back-key action and returns true when the panel takes the back key; false otherwise.
  bool ProcessGlobalBackButtonClick();
  /// The control Show selects: `defaultSelectable` when interactable, else the first interactable
  /// navigable control under the panel (active ones, tree order); null when there is none.
  eng::Selectable* FindDefaultControl() const;
  /// Makes the default control the event system's selection; false when there is none (the
  /// selection is left alone) or `selectDefaultOnShow` is off.
  bool SelectDefaultControl();

  /// Starts the press animation on a button's rect: its scale goes 0.94, 0.946 ... 0.994 over ten
  /// frames, then exactly 1. Two animations on one rect both run; the last to end leaves 1.
  void PlayButtonPressAnimation(eng::RectTransform* rect);

  template <class V>
  static void Fields(V& v) {
    v("canReceiveGlobalBackButtonClick", &BaseGUIPanel::canReceiveGlobalBackButtonClick);
    v("defaultSelectable", &BaseGUIPanel::defaultSelectable);
    v("selectDefaultOnShow", &BaseGUIPanel::selectDefaultOnShow);
  }

  static constexpr float kPressedScale = 0.94f;
  static constexpr int kPressFrames = 10;

 protected:
  /// Fills the panel's dependency fields; each panel with fields of its own overrides it.
  virtual void InjectDependencies();
  /// When the selection is inside `hidden`, clears it and selects the default control of the
  /// topmost other shown panel that has one.
  static void HandOnSelection(BaseGUIPanel* hidden);

 private:
  eng::Routine PressAnimation(eng::RectTransform* rect);
};

}  // namespace game
