#pragma once
// Folds raw device events into the engine's input state once per frame, through the device
// binding table. SDL-free: the pump (sdl_input.h) translates SDL's events into these calls, and
// tests may call them directly.
//
// Per frame (between two Write calls):
//   - a key, pad button or mouse button pressed and released within the frame is reported held for
//     this frame and released at the next, so both edges are seen;
//   - touches keep their finger id (the lowest id free when the finger went down) and their order
//     of arrival until they end; a touch that begins and ends within one frame is reported Began,
//     then Ended at the next frame; positions are pixels from the bottom-left corner;
//   - "Mouse X" / "Mouse Y" are the frame's mouse motion in pixels times `mouseAxisScale` (up is +);
//   - one accelerometer sample stands in for the tilt: x = the right stick's x while it is pushed,
//     otherwise the "Horizontal" value (keys, d-pad, left stick); z completes a 1 g vector, y = 0.
// Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/input.h"
#include "engine/input/device_bindings.h"

namespace eng {

struct DeviceFoldSettings {
  float mouseAxisScale = 0.1f;  ///< axis units per pixel
};

class DeviceFold {
 public:
  explicit DeviceFold(DeviceFoldSettings settings = {}) : settings_(settings) {}

  /// `name` is the key's name in the input state ("a", "space", "left shift", "f7", ...).
  void Key(int code, const std::string& name, bool down);
  void PadButton(int pad, int button, bool down);
  /// `value` -1..1 (triggers 0..1), after the dead zone.
  void PadAxis(int pad, int axis, float value);
  void PadRemoved(int pad);
  void MouseButton(int button, bool down);
  /// `position` in pixels from the bottom-left corner; `motion` in pixels, y up.
  void MouseMoved(Vector2 position, Vector2 motion);
  void FingerDown(std::int64_t id, Vector2 position);
  void FingerMoved(std::int64_t id, Vector2 position);
  void FingerUp(std::int64_t id, Vector2 position);
  /// Ends every touch and releases everything held (focus lost: the keys may come up elsewhere).
  void ReleaseAll();

  /// Writes the frame into the state; `dt` is the real time the frame covers, s.
  void Write(InputState& state, float dt);

  /// The right stick's axis code, which the tilt stand-in reads.
  static int TiltAxis();

 private:
  struct Hold {
    bool held = false;
    bool tapped = false;  // went down since the last Write
    bool reported() const { return held || tapped; }
    void Set(bool down) {
      if (down) tapped = true;
      held = down;
    }
  };
  struct TouchRec {
    std::int64_t id;
    Touch touch;
    bool endPending = false;
  };
  bool SourceHeld(BindingSource source, int code) const;
  float AnalogValue(int axis) const;
  TouchRec* FindTouch(std::int64_t id);

  DeviceFoldSettings settings_;
  std::map<int, std::pair<std::string, Hold>> keys_;
  std::map<std::pair<int, int>, Hold> padButtons_;
  std::map<std::pair<int, int>, float> padAxes_;
  std::map<int, Hold> mouseButtons_;
  Vector2 mousePosition_;
  Vector2 mouseMotion_;
  std::vector<TouchRec> touches_;
};

}  // namespace eng
