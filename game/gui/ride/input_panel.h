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
// Layout editing (EditControlsPanel): with `isEditModeActive` a press counts a pointer on the item
// (its outline shows while one is down), a drag moves the item (its pivot) to the pointer unless that
// puts its box outside the screen on an axis (that axis keeps its place), and while the item is held
// a two-finger pinch scales it by 0.015 per pixel of spread change (or the mouse wheel, 0.05 a
// step), clamped to 0.5..1.5 and snapped to a multiple of 0.05, halves to the even one. The layout
// is stored per item in the device preferences under "control_item_" + itemId + "posX", "posY" and
// "scale" (anchored position in canvas units, uniform scale) and taken again on every enable; with no
// stored keys the item keeps the template's layout.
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
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ui/effects.h"
#include "engine/ui/event_data.h"
#include "game/core/controls_type.h"
#include "game/gui/framework/base_gui_panel.h"

namespace eng {
class Image;
class GameObject;
class RectTransform;
}  // namespace eng

namespace game {

class SettingsManager;

class EditableControlItem : public eng::Component,
                            public eng::IPointerDownHandler,
                            public eng::IPointerUpHandler,
                            public eng::IDragHandler,
                            public eng::IScrollHandler {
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
  /// Shown while the item is held in edit mode; found among the children when not set.
  eng::Ref<eng::Outline> outlineEffect;

  /// Pinch: scale change per pixel of the fingers' spread change; limits and snap step.
  static constexpr float kPinchScalePerPixel = 0.015f;
  static constexpr float kMinScale = 0.5f, kMaxScale = 1.5f, kScaleStep = 0.05f;
  /// Clamps to kMinScale..kMaxScale and snaps to a multiple of kScaleStep (halves to the even one).
  static float ClampAndSnapScale(float s);

  template <class V>
  static void Fields(V& v) {
    using E = EditableControlItem;
    v("itemId", &E::itemId);
    v("outlineEffect", &E::outlineEffect);
    v("type", &E::type);
    v("mainImage", &E::mainImage);
    v("minAlfa", &E::minAlfa);
    v("alfaSinYScale", &E::alfaSinYScale);
    v("alfaSinXScale", &E::alfaSinXScale);
    v("alfaDeltaPhase", &E::alfaDeltaPhase);
  }

  /// The player's car is faster than 20 km/h (false without a ride).
  static bool CouldStartDriftMode();

  std::string GetPosXPrefsKey() const { return "control_item_" + itemId + "posX"; }
  std::string GetPosYPrefsKey() const { return "control_item_" + itemId + "posY"; }
  std::string GetScalePrefsKey() const { return "control_item_" + itemId + "scale"; }
  /// The stored anchored position when both keys exist, else the current one.
  eng::Vector2 LoadPosition() const;
  /// The stored scale when its key exists, else the current x scale.
  float LoadScale() const;
  /// Stores the anchored position and the x scale (saved at once).
  void SavePosition();
  /// The template's anchored position and scale again.
  void ResetPosition();
  /// The outline is on exactly while a pointer holds the item.
  void UpdateOutline();

  int activePointers() const { return activePointers_; }
  eng::Vector2 initialPosition() const { return initialPosition_; }
  eng::Vector3 initialScale() const { return initialScale_; }

  void OnEnable() override;
  void Update() override;
  void OnPointerDown(eng::PointerEventData& e) override;
  void OnPointerUp(eng::PointerEventData& e) override;
  void OnDrag(eng::PointerEventData& e) override;
  void OnScroll(eng::PointerEventData& e) override;

 private:
  eng::RectTransform* rect() const;
  void SetScale(float s);

  bool initialized_ = false;
  eng::Vector2 initialPosition_;
  eng::Vector3 initialScale_{1, 1, 1};
  int activePointers_ = 0;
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
  /// Edit mode on: the visible controls take drags and pinches, and every touch zone and wheel
  /// (hidden ones too) stops driving; off: they drive again (zones re-measure their boxes).
  void SetEditableMode(bool on);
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
