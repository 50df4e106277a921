#pragma once
// The ride's on-screen driving controls.
//
// InputPanel holds one layout per controls type (`controlsTypePanels`, indexed by ControlsType:
// wheel and pedals, arrows and pedals, tilt and pedals) and shows the one of the stored type
// (SettingsManager::controlsType), also while hidden: it follows onControlsTypeChanged from its
// first enable until it is destroyed. IlluminateControl makes the visible controls of one kind blink
// for the tutorial. Ride screens leave the keys to the car: the panel selects nothing when shown.
//
// EditableControlItem marks each control with its kind and the key of its stored layout. Its
// tutorial blink, every frame while `isTutorialIlluminationEnabled`: the main image's colour is
// (0.5, 1, 0.5, a), a = minAlfa + alfaSinYScale × sin(game time × alfaSinXScale + alfaDeltaPhase);
// a HANDBRAKE item blinks only while the player's car is faster than 20 km/h. A press on the item
// ends the blink (a HANDBRAKE item only above 20 km/h and while the game is not paused, time scale
// above 0.5). The colour is left as it is when the blink ends.
//
// RideControlsSubpanel shows the smooth throttle pedal or the digital one after the stored setting
// "isSmoothThrottleEnabled", following its changes while enabled.
//
// Main thread only; times in game seconds.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/enum_table.h"
#include "engine/core/object.h"
#include "engine/ui/event_data.h"
#include "game/core/controls_type.h"
#include "game/gui/framework/base_gui_panel.h"

namespace eng {
class Image;
class GameObject;
}  // namespace eng

namespace game {

class SettingsManager;

class EditableControlItem : public eng::Component, public eng::IPointerDownHandler {
 public:
  enum class ControlType { STEER = 0, THROTTLE = 1, BRAKE = 2, HANDBRAKE = 3 };
  KV_ENUM_IN_CLASS(ControlType, STEER, THROTTLE, BRAKE, HANDBRAKE)

  std::string itemId;
  ControlType type = ControlType::STEER;
  bool isEditModeActive = false;
  bool isTutorialIlluminationEnabled = false;
  eng::Ref<eng::Image> mainImage;
  float minAlfa = 0.6f;
  float alfaSinYScale = 0.4f;
  float alfaSinXScale = 2.0f;
  float alfaDeltaPhase = 0.0f;

  template <class V>
  static void Fields(V& v) {
    using E = EditableControlItem;
    v("itemId", &E::itemId);
    v("type", &E::type);
    v("mainImage", &E::mainImage);
    v("minAlfa", &E::minAlfa);
    v("alfaSinYScale", &E::alfaSinYScale);
    v("alfaSinXScale", &E::alfaSinXScale);
    v("alfaDeltaPhase", &E::alfaDeltaPhase);
  }

  /// The player's car is faster than 20 km/h (false without a ride).
  static bool CouldStartDriftMode();

  void Update() override;
  void OnPointerDown(eng::PointerEventData& e) override;
};

class InputPanel : public BaseGUIPanel {
 public:
  InputPanel() { selectDefaultOnShow = false; }

  /// One layout per ControlsType value.
  std::vector<eng::Ref<eng::GameObject>> controlsTypePanels;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("controlsTypePanels", &InputPanel::controlsTypePanels);
  }

  bool isEditableModeOn() const { return isEditableModeOn_; }
  bool NeedToShowControls() const { return true; }
  /// Every control of that kind in the visible layout starts blinking.
  void IlluminateControl(EditableControlItem::ControlType type);
  /// Shows the layout of the type, hides the others.
  void ApplyControlsType(ControlsType type);

  void OnEnable() override;
  void OnDestroy() override;

 private:
  bool isEditableModeOn_ = false;
  SettingsManager* subscribed_ = nullptr;
};

class RideControlsSubpanel : public eng::Component {
 public:
  eng::Ref<eng::GameObject> smoothThrottleGroup;
  eng::Ref<eng::GameObject> digitalThrottleGroup;

  template <class V>
  static void Fields(V& v) {
    v("smoothThrottleGroup", &RideControlsSubpanel::smoothThrottleGroup);
    v("digitalThrottleGroup", &RideControlsSubpanel::digitalThrottleGroup);
  }

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Apply(bool smooth);
  SettingsManager* subscribed_ = nullptr;
};

}  // namespace game
