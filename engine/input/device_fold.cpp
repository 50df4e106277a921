#include "engine/input/device_fold.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace eng {

int DeviceFold::TiltAxis() { return SDL_CONTROLLER_AXIS_RIGHTX; }

void DeviceFold::Key(int code, const std::string& name, bool down) {
  auto& k = keys_[code];
  k.first = name;
  k.second.Set(down);
}

void DeviceFold::PadButton(int pad, int button, bool down) { padButtons_[{pad, button}].Set(down); }

void DeviceFold::PadAxis(int pad, int axis, float value) { padAxes_[{pad, axis}] = std::clamp(value, -1.0f, 1.0f); }

void DeviceFold::PadRemoved(int pad) {
  std::erase_if(padButtons_, [&](const auto& e) { return e.first.first == pad; });
  std::erase_if(padAxes_, [&](const auto& e) { return e.first.first == pad; });
}

void DeviceFold::MouseButton(int button, bool down) { mouseButtons_[button].Set(down); }

void DeviceFold::MouseMoved(Vector2 position, Vector2 motion) {
  mousePosition_ = position;
  mouseMotion_ = Vector2(mouseMotion_.x + motion.x, mouseMotion_.y + motion.y);
}

DeviceFold::TouchRec* DeviceFold::FindTouch(std::int64_t id) {
  for (auto& t : touches_)
    if (t.id == id && t.touch.phase != TouchPhase::Ended && !t.endPending) return &t;
  return nullptr;
}

void DeviceFold::FingerDown(std::int64_t id, Vector2 position) {
  if (FindTouch(id)) return;
  auto taken = [&](int fingerId) {
    for (const auto& t : touches_)
      if (t.touch.fingerId == fingerId) return true;
    return false;
  };
  int fingerId = 0;
  while (taken(fingerId)) ++fingerId;
  TouchRec r{id, Touch{fingerId, position, Vector2(0, 0), TouchPhase::Began}, false};
  touches_.push_back(r);
}

void DeviceFold::FingerMoved(std::int64_t id, Vector2 position) {
  TouchRec* t = FindTouch(id);
  if (!t) return;
  t->touch.deltaPosition = Vector2(t->touch.deltaPosition.x + position.x - t->touch.position.x,
                                   t->touch.deltaPosition.y + position.y - t->touch.position.y);
  t->touch.position = position;
  if (t->touch.phase != TouchPhase::Began) t->touch.phase = TouchPhase::Moved;
}

void DeviceFold::FingerUp(std::int64_t id, Vector2 position) {
  TouchRec* t = FindTouch(id);
  if (!t) return;
  FingerMoved(id, position);
  if (t->touch.phase == TouchPhase::Began)
    t->endPending = true;  // seen as Began this frame, Ended at the next
  else
    t->touch.phase = TouchPhase::Ended;
}

void DeviceFold::ReleaseAll() {
  for (auto& [code, k] : keys_) k.second.held = false;
  for (auto& [code, h] : padButtons_) h.held = false;
  for (auto& [code, h] : mouseButtons_) h.held = false;
  for (auto& [code, v] : padAxes_) v = 0;
  for (auto& t : touches_) {
    if (t.touch.phase == TouchPhase::Began)
      t.endPending = true;
    else if (t.touch.phase != TouchPhase::Ended)
      t.touch.phase = TouchPhase::Canceled;
  }
}

bool DeviceFold::SourceHeld(BindingSource source, int code) const {
  if (source == BindingSource::Key) {
    auto it = keys_.find(code);
    return it != keys_.end() && it->second.second.reported();
  }
  for (const auto& [key, h] : padButtons_)
    if (key.second == code && h.reported()) return true;
  return false;
}

float DeviceFold::AnalogValue(int axis) const {
  float best = 0;
  for (const auto& [key, v] : padAxes_)
    if (key.second == axis && std::fabs(v) > std::fabs(best)) best = v;
  return best;
}

void DeviceFold::Write(InputState& state, float dt) {
  for (const auto& [code, k] : keys_) state.SetKey(k.first, k.second.reported());
  for (const auto& [b, h] : mouseButtons_) state.SetMouseButton(b, h.reported());
  state.SetMousePosition(mousePosition_);

  // Named controls from the one table.
  std::map<std::string_view, bool> buttons;
  struct AxisSum {
    float digital = 0;
    bool anyDigital = false;
    float analog = 0;  // the strongest
  };
  std::map<std::string_view, AxisSum> axes;
  for (const auto& b : DeviceBindings()) {
    if (b.role == BindingRole::Button) {
      buttons[b.control] = buttons[b.control] || SourceHeld(b.source, b.code);
      continue;
    }
    auto& a = axes[b.control];
    if (b.role == BindingRole::AxisNegative || b.role == BindingRole::AxisPositive) {
      if (SourceHeld(b.source, b.code)) {
        a.digital += b.role == BindingRole::AxisPositive ? 1.0f : -1.0f;
        a.anyDigital = true;
      }
    } else {
      float v = AnalogValue(b.code) * (b.role == BindingRole::AxisAnalogInverted ? -1.0f : 1.0f);
      if (std::fabs(v) > std::fabs(a.analog)) a.analog = v;
    }
  }
  for (const auto& [name, held] : buttons) state.SetButton(name, held);
  float horizontal = 0;
  for (const auto& [name, a] : axes) {
    float v = std::clamp(a.anyDigital ? a.digital : a.analog, -1.0f, 1.0f);
    state.SetAxis(name, v);
    if (name == "Horizontal") horizontal = v;
  }
  state.SetAxis("Mouse X", mouseMotion_.x * settings_.mouseAxisScale);
  state.SetAxis("Mouse Y", mouseMotion_.y * settings_.mouseAxisScale);

  float tilt = AnalogValue(TiltAxis());
  if (tilt == 0) tilt = horizontal;
  AccelerationSample sample{Vector3(tilt, 0, -std::sqrt(std::max(0.0f, 1 - tilt * tilt))), dt};
  state.SetAccelerationSamples({sample});

  std::vector<Touch> touches;
  for (const auto& t : touches_) touches.push_back(t.touch);
  state.SetTouches(std::move(touches));

  // Prepare the next frame.
  for (auto& [code, k] : keys_) k.second.tapped = false;
  for (auto& [b, h] : padButtons_) h.tapped = false;
  for (auto& [b, h] : mouseButtons_) h.tapped = false;
  mouseMotion_ = Vector2(0, 0);
  std::erase_if(touches_, [](const TouchRec& t) {
    return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
  });
  for (auto& t : touches_) {
    t.touch.deltaPosition = Vector2(0, 0);
    if (t.endPending) {
      t.endPending = false;
      t.touch.phase = TouchPhase::Ended;
    } else {
      t.touch.phase = TouchPhase::Stationary;
    }
  }
}

}  // namespace eng
