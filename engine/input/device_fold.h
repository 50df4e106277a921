#pragma once
// Turns raw device events into the engine's input events (engine/core/input.h), through the
// device binding table. SDL-free: the pump (sdl_input.h) translates SDL's events into these calls,
// and tests may call them directly.
//
// Every call pushes its events into the state's queue at once, in order, so the fold sees a press
// and a release within one frame as both edges:
//   - a key pushes its key event ("a", "space", "left shift", ...), then, when a named button it
//     feeds changes, that button's event; mouse and pad buttons alike ("mouse0", "pad_a", ...);
//   - touches get the lowest finger id that is free (an ended touch's id stays taken while the fold
//     may still report it) and keep it until they end; positions are pixels from the bottom-left;
//   - the mouse position is the mouse pointer.
// EndFrame pushes the named axes (a held digital direction wins over the pads, whose strongest
// value counts otherwise; "Mouse X" / "Mouse Y" are the frame's mouse motion × `mouseAxisScale`,
// up +) and one accelerometer sample standing in for the tilt: x = the right stick's x while it is
// pushed, otherwise the "Horizontal" value; z makes it a 1 g vector.
// Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "engine/core/input.h"
#include "engine/input/device_bindings.h"

namespace eng {

struct DeviceFoldSettings {
  float mouseAxisScale = 0.1f;  ///< axis units per pixel
};

class DeviceFold {
 public:
  explicit DeviceFold(InputState& state, DeviceFoldSettings settings = {}) : state_(&state), settings_(settings) {}
  /// Pushes into another state from now on (what is held is forgotten).
  void Retarget(InputState& state);
  InputState* target() const { return state_; }

  /// `name` is the key's name in the input state ("a", "space", "left shift", "f7", ...).
  void Key(int code, const std::string& name, bool down);
  void PadButton(int pad, int button, const std::string& name, bool down);
  /// `value` -1..1 (triggers 0..1), after the dead zone.
  void PadAxis(int pad, int axis, float value);
  void PadRemoved(int pad);
  void MouseButton(int button, bool down);
  /// `position` in pixels from the bottom-left corner; `motion` in pixels, y up.
  void MouseMoved(Vector2 position, Vector2 motion);
  /// Wheel steps this frame (y up); the frame's sum is the axis "Mouse ScrollWheel".
  void MouseWheel(float steps);
  void FingerDown(std::int64_t id, Vector2 position);
  void FingerMoved(std::int64_t id, Vector2 position);
  void FingerUp(std::int64_t id, Vector2 position);
  /// Releases everything held and cancels every touch (focus lost: the keys may come up elsewhere).
  void ReleaseAll();

  /// Pushes the frame's axes and tilt sample; `dt` is the real time the frame covers, s.
  void EndFrame(float dt);

 private:
  bool SourceHeld(BindingSource source, int code) const;
  float AnalogValue(int axis) const;
  void UpdateButtons(BindingSource source, int code);
  int FreeFingerId() const;

  InputState* state_;
  DeviceFoldSettings settings_;
  std::map<int, std::string> keysHeld_;               // code -> name
  std::map<std::pair<int, int>, std::string> padHeld_;  // (pad, button) -> name
  std::map<std::pair<int, int>, float> padAxes_;
  std::map<int, bool> mouseHeld_;
  std::map<std::string_view, bool> buttons_;  // named buttons as pushed
  Vector2 mouseMotion_;
  float wheel_ = 0;
  std::map<std::int64_t, int> fingers_;  // device finger -> finger id
  std::map<int, int> cooling_;           // ended finger id -> frames before it is free
};

}  // namespace eng
