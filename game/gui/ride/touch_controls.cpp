/*
 * Turns touches into steer, throttle and handbrake values on the InputManager. The zones poll the
 * touches each frame and compare with the previous frame to tell a hold from a release, while the
 * wheel and the joystick react to pointer events from the UI. The zones and the wheel look the
 * InputManager up at each use and tolerate its absence. Both write the same steer target, so the
 * latest write stands until the next one.
 */
#include "game/gui/ride/touch_controls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/math/quaternion.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/gui/framework/gui_manager.h"
#include "game/ride/input_manager.h"

namespace game {
namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

InputManager* FindInput() { return DI::DependencyInjector::Resolve<InputManager>(); }

}  // namespace

// --- PointerEventsCatcher -------------------------------------------------------------------------

eng::Image* PointerEventsCatcher::image() const {
  // The zone's own image is looked up at each call and may be absent, so callers test the result.
  return m_imageToChange ? m_imageToChange.get() : gameObject()->GetComponent<eng::Image>();
}

InputManager* PointerEventsCatcher::input() const { return FindInput(); }

void PointerEventsCatcher::UpdateScreenRect() {
  auto* rt = dynamic_cast<eng::RectTransform*>(transform());
  if (!rt) return;
  const auto corners = rt->GetWorldCorners();
  // The box grows from the first corner over the others, so it is right whatever order the corners
  // come in and also encloses a rotated zone.
  float xMin = corners[0].x, xMax = corners[0].x, yMin = corners[0].y, yMax = corners[0].y;
  for (const eng::Vector3& c : corners) {
    xMin = std::min(xMin, c.x);
    xMax = std::max(xMax, c.x);
    yMin = std::min(yMin, c.y);
    yMax = std::max(yMax, c.y);
  }
  screenRect_ = eng::Rect(xMin, yMin, xMax - xMin, yMax - yMin);
  // The size is recorded only once a box has been taken. Without a RectTransform the method
  // returns earlier, so Update sees a mismatch and tries again on the next frame.
  rectScreenSize_ = {eng::Screen::width(), eng::Screen::height()};
}

void PointerEventsCatcher::Start() {
  if (eng::Image* img = image()) img->SetColor(baseColor);
  UpdateScreenRect();
  if (eng::RectTransform* bar = m_smoothIndicatorPanelRectTransform.get()) {
    // The full height must be read before the bar is collapsed on the next line, since
    // UpdateThrottle later scales this stored value by the level.
    m_startYSizeSmoothIndicator = bar->sizeDelta().y;
    bar->SetSizeDelta({bar->sizeDelta().x, 0});
  }
}

void PointerEventsCatcher::Update() {
  // A window resized since the box was taken has moved the zone on the screen.
  if (rectScreenSize_ != std::pair{eng::Screen::width(), eng::Screen::height()}) UpdateScreenRect();
  pointers_.clear();
  for (const eng::Touch& t : eng::Input::touches()) pointers_.push_back(t.position);
  // On the desktop the held left mouse button is one more touch.
  if (eng::Input::GetMouseButton(0)) pointers_.push_back(eng::Input::mousePosition());
  pressed_ = false;
  float percent = 0;
  for (const eng::Vector2& p : pointers_) {
    if (logTouches) eng::Log::Info(p.ToString() + " sr=" + screenRect_.ToString());
    if (screenRect_.Contains(p)) {
      pressed_ = true;
      // A touch at y = 150 in a zone from 100 to 300 gives 0.25. The height test avoids a division
      // by zero.
      percent = screenRect_.height == 0 ? 0.0f : (p.y - screenRect_.yMin()) / screenRect_.height;
      break;
    }
  }
  // The press handler runs on every frame the zone is held, which is what lets the steer move
  // gradually, while the release handler runs once, on the first frame without a touch.
  if (pressed_) OnPointerDown(percent, lastPressed_);
  else if (lastPressed_) OnPointerUp();
  // Stored only after the handlers have run, because they need the previous frame's state.
  lastPressed_ = pressed_;
}

void PointerEventsCatcher::OnPointerDown(float percent, bool wasPressed) {
  if (!enabled()) return;
  if (InputManager* in = input()) {
    if (changeSteer) {
      // While held, the motion continues from the last target and not from the actual steer, which
      // need not have caught up with it.
      const float target = wasPressed ? in->SteerTarget() : in->steer();
      // With a target of 0, a goal of 1, a 0.02 s frame and a coefficient of 1.5, the fraction is
      // 0.03: the target becomes 0.03, then 0.0591 on the next frame. The clamp keeps a long frame
      // from overshooting the goal.
      in->SetSteerTarget(target + (steer_when_pressed - target) * Clamp01(eng::Time::deltaTime() * SteerButtonsCoef));
    }
    if (changeThrottle) UpdateThrottle(percent);
    if (changeFrontHandbrake) in->SetFrontHandbrake(true);
    if (changeRearHandbrake) in->SetRearHandbrake(true);
  }
  if (eng::Image* img = image()) img->SetColor(activeColor);
}

void PointerEventsCatcher::UpdateThrottle(float percent) {
  InputManager* in = input();
  if (!in) return;
  if (!isSmooth) {
    in->SetThrottleTarget(throttle_when_pressed);
    return;
  }
  float p = Clamp01(percent);
  // A touch inside the zone stays below its top edge, so without this snap the full value could
  // not quite be reached. A percent of 0.98 gives the whole throttle_when_pressed, 0.5 gives half
  // of it.
  if (p > 0.97f) p = 1;
  in->SetThrottleTarget(p * throttle_when_pressed);
  if (eng::RectTransform* bar = m_smoothIndicatorPanelRectTransform.get())
    bar->SetSizeDelta({bar->sizeDelta().x, m_startYSizeSmoothIndicator * p});
}

void PointerEventsCatcher::OnPointerUp() {
  if (!enabled()) return;
  InputManager* in = input();
  // Only the inputs this zone is set to change are reset, so letting go of a pedal leaves the
  // steer target alone.
  if (changeSteer && in) in->SetSteerTarget(0);
  if (changeThrottle) {
    if (isSmooth)
      if (eng::RectTransform* bar = m_smoothIndicatorPanelRectTransform.get())
        bar->SetSizeDelta({bar->sizeDelta().x, 0});
    if (in) in->SetThrottleTarget(0);
  }
  if (changeFrontHandbrake && in) in->SetFrontHandbrake(false);
  if (changeRearHandbrake && in) in->SetRearHandbrake(false);
  if (eng::Image* img = image()) img->SetColor(baseColor);
}

// --- SteeringWheelGUIController -------------------------------------------------------------------

InputManager* SteeringWheelGUIController::input() const { return FindInput(); }

void SteeringWheelGUIController::Start() {
  GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
  canvasScale_ = gui ? gui->GetCanvasScale() : 1.0f;
  eng::Log::Info("scale=" + std::to_string(canvasScale_));
  if (!imageToChange) imageToChange = gameObject()->GetComponent<eng::Image>();
  if (imageToChange) imageToChange->SetColor(baseColor);
}

void SteeringWheelGUIController::OnPointerDown(eng::PointerEventData& e) {
  // Without an InputManager the wheel neither turns nor changes colour, so it does not show a
  // steer that nothing receives.
  if (!input() || !enabled()) return;
  UpdateSteerByPointerPosition(e.position);
  if (imageToChange) imageToChange->SetColor(activeColor);
}

void SteeringWheelGUIController::OnDrag(eng::PointerEventData& e) {
  if (!input() || !enabled()) return;
  UpdateSteerByPointerPosition(e.position);
}

void SteeringWheelGUIController::OnPointerUp(eng::PointerEventData&) {
  if (InputManager* in = input(); in && enabled()) {
    if (steeringWheelTransform) steeringWheelTransform->SetLocalRotation(eng::Quaternion::identity);
    in->SetSteerTarget(0);
    angle_ = 0;
    lastPointerSteer_ = 0;
  }
  // This stands outside the condition so that the pressed colour is cleared even if the wheel was
  // disabled or the input disappeared during the drag.
  if (imageToChange) imageToChange->SetColor(baseColor);
}

void SteeringWheelGUIController::UpdateSteerByPointerPosition(eng::Vector2 pointer) {
  const eng::Vector3 centre3 = transform()->position();
  const eng::Vector2 d = pointer - eng::Vector2(centre3.x, centre3.y);
  const eng::Vector2 up(0, 1);
  float degrees = 0;
  const float lengths = d.sqrMagnitude() * up.sqrMagnitude();
  // A pointer exactly on the centre has no direction. It keeps 0 degrees, which avoids dividing by
  // zero.
  if (lengths >= 1e-30f) {
    const float cosine = std::clamp(eng::Vector2::Dot(d, up) / std::sqrt(lengths), -1.0f, 1.0f);
    degrees = std::acos(cosine) * 57.29578f;
  }
  // The arccosine gives 0 to 180 without a side, so the limit is applied first and the sign of d.x
  // added after. A pointer 100 right and 100 up gives 45 degrees and a steer of 0.5. One straight
  // below gives 180, cut to 90, and counts as right because d.x is not negative.
  degrees = std::clamp(degrees, 0.0f, 90.0f);
  if (d.x < 0) degrees = -degrees;
  angle_ = degrees;
  if (steeringWheelTransform) steeringWheelTransform->SetLocalRotation(eng::Quaternion::Euler(0, 0, -angle_));
  lastPointerSteer_ = angle_ / 90.0f;
  if (InputManager* in = input()) in->SetSteerTarget(lastPointerSteer_);
}

// --- SimpleJoystick -------------------------------------------------------------------------------

void SimpleJoystick::Follow(eng::Vector2 pointer) {
  const eng::Vector3 c = transform()->position();
  eng::Vector2 d = pointer - eng::Vector2(c.x, c.y);
  // Shortening keeps the direction: with maxDelta 100, an offset of (300, 400) has length 500 and
  // becomes (60, 80).
  if (d.magnitude() > maxDelta) d = d.normalized() * maxDelta;
  lastInput_ = d;
  if (touchIcon) touchIcon->SetAnchoredPosition(lastInput_);
}

void SimpleJoystick::OnPointerUp(eng::PointerEventData&) {
  lastInput_ = {0, 0};
  if (touchIcon) touchIcon->SetAnchoredPosition({0, 0});
}

}  // namespace game

KV_COMPONENT(game::PointerEventsCatcher, "PointerEventsCatcher");
KV_COMPONENT(game::SteeringWheelGUIController, "SteeringWheelGUIController");
KV_COMPONENT(game::SimpleJoystick, "SimpleJoystick");
