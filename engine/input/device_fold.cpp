/*
 * Remembers what the devices hold and turns changes into events for the input state. Key and
 * button calls push at once and ignore a state already reported, while pad axes, mouse motion and
 * wheel steps are stored until EndFrame turns them into axis values. EndFrame therefore belongs
 * once per frame, after that frame's device calls. Named buttons are recomputed from the held
 * maps, so a map must be updated before UpdateButtons runs. An ended touch's id moves from
 * fingers_ to cooling_, and EndFrame counts it down until it is free.
 */
#include "engine/input/device_fold.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace eng {

// The old state gets no release events. A key still down counts as up from here on, so its later
// release changes nothing and is dropped by Key. The state is not owned and must stay alive while
// it is the target.
void DeviceFold::Retarget(InputState& state) {
  state_ = &state;
  keysHeld_.clear();
  padHeld_.clear();
  padAxes_.clear();
  mouseHeld_.clear();
  buttons_.clear();
  fingers_.clear();
  cooling_.clear();
  mouseMotion_ = Vector2(0, 0);
}

// Every source other than Key is looked up among the pad buttons, on whichever pad holds it.
bool DeviceFold::SourceHeld(BindingSource source, int code) const {
  if (source == BindingSource::Key) return keysHeld_.count(code) > 0;
  for (const auto& [key, name] : padHeld_)
    if (key.second == code) return true;
  return false;
}

// The value furthest from zero over all pads, with its sign: -0.8 on one pad and 0.5 on another
// give -0.8. An axis not yet reported reads 0.
float DeviceFold::AnalogValue(int axis) const {
  float best = 0;
  for (const auto& [key, v] : padAxes_)
    if (key.second == axis && std::fabs(v) > std::fabs(best)) best = v;
  return best;
}

// Checks all sources of the button instead of following this one event: with Space and pad A both
// down, releasing Space leaves "RearHandbrake" held and pushes nothing.
void DeviceFold::UpdateButtons(BindingSource source, int code) {
  for (const auto& b : DeviceBindings()) {
    if (b.role != BindingRole::Button || b.source != source || b.code != code) continue;
    bool held = false;
    for (const auto& other : DeviceBindings())
      if (other.role == BindingRole::Button && other.control == b.control) held = held || SourceHeld(other.source, other.code);
    // A button seen for the first time starts as false, so its first press counts as a change.
    bool& pushed = buttons_[b.control];
    if (held != pushed) {
      pushed = held;
      state_->PushButton(b.control, held);
    }
  }
}

void DeviceFold::Key(int code, const std::string& name, bool down) {
  bool was = keysHeld_.count(code) > 0;
  if (down == was) return;
  if (down)
    keysHeld_[code] = name;
  else
    keysHeld_.erase(code);
  state_->PushKey(name, down);
  UpdateButtons(BindingSource::Key, code);
}

void DeviceFold::PadButton(int pad, int button, const std::string& name, bool down) {
  auto key = std::make_pair(pad, button);
  bool was = padHeld_.count(key) > 0;
  if (down == was) return;
  if (down)
    padHeld_[key] = name;
  else
    padHeld_.erase(key);
  // Several pads may hold the same button; its key event follows the first press and last release.
  bool anyHeld = false;
  for (const auto& [k, n] : padHeld_) anyHeld = anyHeld || k.second == button;
  if (anyHeld == down) state_->PushKey(name, down);
  UpdateButtons(BindingSource::PadButton, button);
}

// The value stays in force over later frames until the same pad and axis report another or the pad
// goes.
void DeviceFold::PadAxis(int pad, int axis, float value) { padAxes_[{pad, axis}] = std::clamp(value, -1.0f, 1.0f); }

void DeviceFold::PadRemoved(int pad) {
  // Copied first, because PadButton erases from padHeld_ and would invalidate the loop's iterator.
  // Going through PadButton also pushes the release events.
  std::vector<std::pair<int, std::string>> held;
  for (const auto& [k, n] : padHeld_)
    if (k.first == pad) held.emplace_back(k.second, n);
  for (const auto& [button, name] : held) PadButton(pad, button, name, false);
  std::erase_if(padAxes_, [&](const auto& e) { return e.first.first == pad; });
}

void DeviceFold::MouseButton(int button, bool down) {
  bool& held = mouseHeld_[button];
  if (held == down) return;
  held = down;
  state_->PushKey("mouse" + std::to_string(button), down);
}

void DeviceFold::MouseWheel(float steps) {
  // One NaN or infinite step would spoil the whole frame's sum.
  if (std::isfinite(steps)) wheel_ += steps;
}

void DeviceFold::MouseMoved(Vector2 position, Vector2 motion) {
  state_->PushPointer(InputState::kMousePointerId, PointerPhase::Move, position);
  mouseMotion_ = Vector2(mouseMotion_.x + motion.x, mouseMotion_.y + motion.y);
}

// The lowest id neither in use nor cooling: with 0 held and 1 cooling, the next touch gets 2.
int DeviceFold::FreeFingerId() const {
  auto taken = [&](int id) {
    if (cooling_.count(id)) return true;
    for (const auto& [k, v] : fingers_)
      if (v == id) return true;
    return false;
  };
  int id = 0;
  while (taken(id)) ++id;
  return id;
}

void DeviceFold::FingerDown(std::int64_t id, Vector2 position) {
  if (fingers_.count(id)) FingerUp(id, position);  // an up that never came
  int fingerId = FreeFingerId();
  fingers_[id] = fingerId;
  state_->PushPointer(fingerId, PointerPhase::Down, position);
}

void DeviceFold::FingerMoved(std::int64_t id, Vector2 position) {
  auto it = fingers_.find(id);
  if (it != fingers_.end()) state_->PushPointer(it->second, PointerPhase::Move, position);
}

void DeviceFold::FingerUp(std::int64_t id, Vector2 position) {
  auto it = fingers_.find(id);
  // A touch already cancelled by ReleaseAll can still send its up; it is ignored here.
  if (it == fingers_.end()) return;
  state_->PushPointer(it->second, PointerPhase::Up, position);
  // The fold reports an ended touch in the next frame, or the one after when it began in the
  // same frame: its id stays taken until then.
  cooling_[it->second] = 2;
  fingers_.erase(it);
}

void DeviceFold::ReleaseAll() {
  // Loops over copies, since Key and PadButton erase from the maps they are called for.
  for (const auto& [code, name] : std::map<int, std::string>(keysHeld_)) Key(code, name, false);
  for (const auto& [key, name] : std::map<std::pair<int, int>, std::string>(padHeld_))
    PadButton(key.first, key.second, name, false);
  for (const auto& [b, held] : std::map<int, bool>(mouseHeld_))
    if (held) MouseButton(b, false);
  for (auto& [k, v] : padAxes_) v = 0;
  for (const auto& [device, fingerId] : fingers_) {
    // No last position is stored for a touch, so the cancel carries (0, 0).
    state_->PushPointer(fingerId, PointerPhase::Cancel, Vector2(0, 0));
    cooling_[fingerId] = 2;
  }
  fingers_.clear();
}

void DeviceFold::EndFrame(float dt) {
  struct AxisSum {
    float digital = 0;
    bool anyDigital = false;
    float analog = 0;  // the strongest
  };
  std::map<std::string_view, AxisSum> axes;
  for (const auto& b : DeviceBindings()) {
    if (b.role == BindingRole::Button) continue;
    auto& a = axes[b.control];
    if (b.role == BindingRole::AxisNegative || b.role == BindingRole::AxisPositive) {
      // Opposite directions cancel but still count as digital: Left and D together give 0 even
      // with the stick pushed. Left and A together give -2, clamped to -1 below.
      if (SourceHeld(b.source, b.code)) {
        a.digital += b.role == BindingRole::AxisPositive ? 1.0f : -1.0f;
        a.anyDigital = true;
      }
    } else {
      float v = AnalogValue(b.code) * (b.role == BindingRole::AxisAnalogInverted ? -1.0f : 1.0f);
      if (std::fabs(v) > std::fabs(a.analog)) a.analog = v;
    }
  }
  float horizontal = 0;
  for (const auto& [name, a] : axes) {
    float v = std::clamp(a.anyDigital ? a.digital : a.analog, -1.0f, 1.0f);
    state_->PushAxis(name, v);
    if (name == "Horizontal") horizontal = v;
  }
  state_->PushAxis("Mouse X", mouseMotion_.x * settings_.mouseAxisScale);
  state_->PushAxis("Mouse Y", mouseMotion_.y * settings_.mouseAxisScale);
  // Cleared after the push so that motion is counted in one frame only.
  mouseMotion_ = Vector2(0, 0);
  state_->PushAxis("Mouse ScrollWheel", wheel_);
  wheel_ = 0;

  float tilt = AnalogValue(SDL_CONTROLLER_AXIS_RIGHTX);
  if (tilt == 0) tilt = horizontal;
  // z completes a unit vector: a tilt of 0.6 gives z = -0.8. The max keeps the root's argument
  // from going below zero.
  state_->SetAccelerationSamples({AccelerationSample{Vector3(tilt, 0, -std::sqrt(std::max(0.0f, 1 - tilt * tilt))), dt}});

  // An id set to 2 survives the first EndFrame as 1 and is erased by the second.
  for (auto it = cooling_.begin(); it != cooling_.end();) it = --it->second <= 0 ? cooling_.erase(it) : std::next(it);
}

}  // namespace eng
