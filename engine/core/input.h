#pragma once
// The player's input as one injectable state: named axes and buttons, keys, mouse, touches,
// accelerometer samples and the platform kind. Devices (or tests) write the held state; the world
// computes the went-down and went-up edges once per frame, in its input phase.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
enum class PlatformKind { Desktop, Phone };

struct Touch {
  int fingerId = 0;
  Vector2 position;       ///< pixels from the bottom-left corner
  Vector2 deltaPosition;  ///< pixels since the last frame
  TouchPhase phase = TouchPhase::Began;
};

struct AccelerationSample {
  Vector3 acceleration;  ///< in g
  float deltaTime = 0;   ///< s covered by the sample
};

class InputState {
 public:
  // Writers (devices, tests, tools) --------------------------------------------------------
  void SetAxis(std::string_view name, float value) { axes_[std::string(name)] = value; }
  /// Held state of a named button ("Cancel" is the back key).
  void SetButton(std::string_view name, bool held) { buttons_[std::string(name)].next = held; }
  /// Key names: "a".."z", "0".."9", "f1".."f12", "escape", "space", "return", ...
  void SetKey(std::string_view name, bool held) { keys_[std::string(name)].next = held; }
  void SetMouseButton(int button, bool held) { keys_["mouse" + std::to_string(button)].next = held; }
  void SetMousePosition(Vector2 pixels) { mousePosition_ = pixels; }
  void SetTouches(std::vector<Touch> touches) { touches_ = std::move(touches); }
  void SetAccelerationSamples(std::vector<AccelerationSample> samples) { accel_ = std::move(samples); }
  void SetPlatform(PlatformKind kind) { platform_ = kind; }
  /// Clears everything held.
  void Reset();

  /// Moves the written held states into this frame's state and computes the edges.
  void BeginFrame();

  // Readers --------------------------------------------------------------------------------
  float GetAxis(std::string_view name) const;
  bool GetButton(std::string_view name) const { return Get(buttons_, name).held; }
  bool GetButtonDown(std::string_view name) const { return Get(buttons_, name).down; }
  bool GetButtonUp(std::string_view name) const { return Get(buttons_, name).up; }
  bool GetKey(std::string_view name) const { return Get(keys_, name).held; }
  bool GetKeyDown(std::string_view name) const { return Get(keys_, name).down; }
  bool GetKeyUp(std::string_view name) const { return Get(keys_, name).up; }
  bool GetMouseButton(int b) const { return GetKey("mouse" + std::to_string(b)); }
  bool GetMouseButtonDown(int b) const { return GetKeyDown("mouse" + std::to_string(b)); }
  bool GetMouseButtonUp(int b) const { return GetKeyUp("mouse" + std::to_string(b)); }
  Vector2 mousePosition() const { return mousePosition_; }
  const std::vector<Touch>& touches() const { return touches_; }
  int touchCount() const { return int(touches_.size()); }
  const std::vector<AccelerationSample>& accelerationEvents() const { return accel_; }
  Vector3 acceleration() const { return accel_.empty() ? Vector3{0, 0, 0} : accel_.back().acceleration; }
  PlatformKind platform() const { return platform_; }

 private:
  struct Button {
    bool next = false;
    bool held = false;
    bool down = false;
    bool up = false;
  };
  static const Button& Get(const std::map<std::string, Button, std::less<>>& m, std::string_view name);
  std::map<std::string, float, std::less<>> axes_;
  std::map<std::string, Button, std::less<>> buttons_;
  std::map<std::string, Button, std::less<>> keys_;
  Vector2 mousePosition_;
  std::vector<Touch> touches_;
  std::vector<AccelerationSample> accel_;
  PlatformKind platform_ = PlatformKind::Desktop;
};

/// The current world's input state.
class Input {
 public:
  static InputState& state();
  static float GetAxis(std::string_view name) { return state().GetAxis(name); }
  static bool GetButton(std::string_view name) { return state().GetButton(name); }
  static bool GetButtonDown(std::string_view name) { return state().GetButtonDown(name); }
  static bool GetButtonUp(std::string_view name) { return state().GetButtonUp(name); }
  static bool GetKey(std::string_view name) { return state().GetKey(name); }
  static bool GetKeyDown(std::string_view name) { return state().GetKeyDown(name); }
  static bool GetKeyUp(std::string_view name) { return state().GetKeyUp(name); }
  static bool GetMouseButton(int b) { return state().GetMouseButton(b); }
  static bool GetMouseButtonDown(int b) { return state().GetMouseButtonDown(b); }
  static Vector2 mousePosition() { return state().mousePosition(); }
  static const std::vector<Touch>& touches() { return state().touches(); }
  static int touchCount() { return state().touchCount(); }
  static Vector3 acceleration() { return state().acceleration(); }
  static const std::vector<AccelerationSample>& accelerationEvents() { return state().accelerationEvents(); }
  static PlatformKind platform() { return state().platform(); }
};

}  // namespace eng
