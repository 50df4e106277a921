#pragma once
// The on-screen driving controls' touch parts, feeding the player's input (InputManager's targets).
//
// PointerEventsCatcher: a touch zone (a pedal or a steer button). It does not use the event
// system's pointer events: every frame it polls the frame's touches (and on the desktop the held left
// mouse button as one more) and takes the first whose screen position falls inside `screenRect`
// (xMin <= x < xMax, yMin <= y < yMax); the height of that touch in the zone is its percent.
//   - a steer zone (`changeSteer`): on the first frame of a press the steer target starts from the
//     present steer, then each frame moves toward `steer_when_pressed` by the fraction
//     clamp01(frame time × SteerButtonsCoef) of the distance left; released: target 0.
//   - a throttle zone (`changeThrottle`): the target `throttle_when_pressed` (negative brakes); a
//     smooth zone (`isSmooth`) takes that times the touch's height in the zone (above 0.97 counts as
//     1) and shows the level on its bar; released: target 0. Zones pressed in one frame combine in
//     InputManager::SetThrottleTarget (the larger wins, the smaller when either is negative).
//   - handbrake zones hold the front or rear handbrake while pressed.
// The zone's image shows `activeColor` while pressed and `baseColor` released. `screenRect` is the
// bounding box of the zone's world corners (screen pixels on the overlay canvas), taken when the
// zone starts, by UpdateScreenRect and again when the screen's size has changed (a resized window
// moves the zone). A disabled zone produces nothing.
//
// SteeringWheelGUIController: the wheel turned by dragging. A press or drag at the pointer sets the
// wheel's angle from the up direction to the pointer (0 straight above the centre, ±90 at or below
// the centre's height, negative to the left), turns the wheel image by −angle and sets the steer
// target angle ÷ 90; the release turns it back and sets the target 0.
//
// SimpleJoystick: moves its touch icon with the pointer (at most maxDelta from its centre) and keeps
// the offset in `lastInput`; nothing reads it.
//
// Units: screen pixels, degrees, steer and throttle −1..1, frame time in game seconds (a paused game
// moves no steer). Main thread only.
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/ui/event_data.h"
#include "game/core/dependency_injector.h"

namespace eng {
class Image;
class RectTransform;
}  // namespace eng

namespace game {

class GUIManager;
class InputManager;

class PointerEventsCatcher : public eng::Component {
 public:
  /// The rate at which a steer zone moves the steer target, 1/s (the driving tuning panel sets it).
  static inline float SteerButtonsCoef = 1.5f;

  bool changeSteer = false;
  float steer_when_pressed = 0;
  bool changeThrottle = false;
  float throttle_when_pressed = 0;
  bool isSmooth = false;
  bool changeFrontHandbrake = false;
  bool changeRearHandbrake = false;
  eng::Color baseColor = eng::Color::white;
  eng::Color activeColor = eng::Color::white;
  /// Coloured on press; the zone's own image when not set.
  eng::Ref<eng::Image> m_imageToChange;
  /// The smooth throttle's level bar (its height follows the level).
  eng::Ref<eng::RectTransform> m_smoothIndicatorPanelRectTransform;
  /// Logs every touch examined ("<position> sr=<rect>").
  bool logTouches = false;

  template <class V>
  static void Fields(V& v) {
    using P = PointerEventsCatcher;
    v("changeSteer", &P::changeSteer);
    v("steer_when_pressed", &P::steer_when_pressed);
    v("changeThrottle", &P::changeThrottle);
    v("throttle_when_pressed", &P::throttle_when_pressed);
    v("isSmooth", &P::isSmooth);
    v("changeFrontHandbrake", &P::changeFrontHandbrake);
    v("changeRearHandbrake", &P::changeRearHandbrake);
    v("baseColor", &P::baseColor);
    v("activeColor", &P::activeColor);
    v("m_imageToChange", &P::m_imageToChange);
    v("m_smoothIndicatorPanelRectTransform", &P::m_smoothIndicatorPanelRectTransform);
    v("logTouches", &P::logTouches);
  }

  /// The zone in screen pixels.
  const eng::Rect& screenRect() const { return screenRect_; }
  bool pressed() const { return pressed_; }
  /// Takes the zone's box on the screen again.
  void UpdateScreenRect();

  void Start() override;
  void Update() override;

  /// A press at the height `percent` (0 bottom .. 1 top); `wasPressed`: held in the previous frame.
  void OnPointerDown(float percent, bool wasPressed);
  void OnPointerUp();

 private:
  void UpdateThrottle(float percent);
  eng::Image* image() const;
  InputManager* input() const;

  eng::Rect screenRect_;
  std::pair<int, int> rectScreenSize_{0, 0};
  float m_startYSizeSmoothIndicator = 0;
  bool pressed_ = false;
  bool lastPressed_ = false;
  std::vector<eng::Vector2> pointers_;
};

class SteeringWheelGUIController : public eng::Component,
                                   public eng::IPointerDownHandler,
                                   public eng::IDragHandler,
                                   public eng::IPointerUpHandler {
 public:
  /// The turning wheel image.
  eng::Ref<eng::RectTransform> steeringWheelTransform;
  /// Coloured on press; the own image when not set.
  eng::Ref<eng::Image> imageToChange;
  eng::Color baseColor = eng::Color::white;
  eng::Color activeColor = eng::Color::white;

  template <class V>
  static void Fields(V& v) {
    using S = SteeringWheelGUIController;
    v("steeringWheelTransform", &S::steeringWheelTransform);
    v("imageToChange", &S::imageToChange);
    v("baseColor", &S::baseColor);
    v("activeColor", &S::activeColor);
  }

  /// Degrees, −90..90 (positive to the right).
  float angle() const { return angle_; }
  /// −1..1.
  float lastPointerSteer() const { return lastPointerSteer_; }

  void Start() override;
  void OnPointerDown(eng::PointerEventData& e) override;
  void OnDrag(eng::PointerEventData& e) override;
  void OnPointerUp(eng::PointerEventData& e) override;
  /// Angle, wheel turn and steer target from a pointer at `pointer` (screen pixels).
  void UpdateSteerByPointerPosition(eng::Vector2 pointer);

 private:
  InputManager* input() const;

  float angle_ = 0;
  float lastPointerSteer_ = 0;
  float canvasScale_ = 1;
};

class SimpleJoystick : public eng::Component,
                       public eng::IPointerDownHandler,
                       public eng::IDragHandler,
                       public eng::IPointerUpHandler {
 public:
  /// Pixels.
  float maxDelta = 100;
  eng::Ref<eng::RectTransform> touchIcon;

  template <class V>
  static void Fields(V& v) {
    v("maxDelta", &SimpleJoystick::maxDelta);
    v("touchIcon", &SimpleJoystick::touchIcon);
  }

  eng::Vector2 lastInput() const { return lastInput_; }

  void OnPointerDown(eng::PointerEventData& e) override { Follow(e.position); }
  void OnDrag(eng::PointerEventData& e) override { Follow(e.position); }
  void OnPointerUp(eng::PointerEventData& e) override;

 private:
  void Follow(eng::Vector2 pointer);
  eng::Vector2 lastInput_{0, 0};
};

}  // namespace game
