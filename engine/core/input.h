#pragma once
// The player's input: a queue of events that devices (through the platform pump) and tests push,
// folded once per frame into the state the game reads: named axes and buttons, keys, mouse, touches,
// typed text, accelerometer samples and the platform kind.
//
// Folding (BeginFrame, in the world's input phase, before systems and components run) takes the
// queued events in order, so a press and a release within one frame still give went-down and
// went-up in that frame (and the control is not held after it); a touch that begins and ends within
// one frame is reported as began in that frame and ended in the next. The named axes and buttons
// are pushed by the device layer, which maps keys and pad controls to them through its one binding
// table (engine/input/device_bindings.h), or by tests. Main thread only; the platform pump runs on
// the main thread too.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/input_event.h"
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
  /// The pointer id of the mouse; touches use ids from 0.
  static constexpr int kMousePointerId = -1;

  // Writers (devices, tests, tools): queued until the next fold --------------------------
  void Push(InputEvent event) { queue_.push_back(std::move(event)); }
  /// A key, mouse button ("mouse0".."mouse2") or pad button pressed or released.
  void PushKey(std::string_view control, bool pressed) { Push(InputEvent::KeyEvent(std::string(control), pressed)); }
  /// A named button pressed or released directly ("Cancel" is the back key).
  void PushButton(std::string_view name, bool pressed) { Push(InputEvent::ButtonEvent(std::string(name), pressed)); }
  /// A named axis ("Horizontal"), set at the fold.
  void PushAxis(std::string_view control, float value) { Push(InputEvent::AxisEvent(std::string(control), value)); }
  /// A touch (id >= 0) or the mouse pointer (kMousePointerId).
  void PushPointer(int pointerId, PointerPhase phase, Vector2 pixels) {
    Push(InputEvent::PointerEvent(pointerId, phase, pixels));
  }
  void PushText(std::string_view utf8) { Push(InputEvent::TextEvent(std::string(utf8))); }
  std::size_t queuedEventCount() const { return queue_.size(); }

  // Held-state writers kept for tools and tests: they queue the matching event -------------
  /// Sets a named axis at once (it holds until set again).
  void SetAxis(std::string_view name, float value) { axes_[std::string(name)] = value; }
  void SetButton(std::string_view name, bool held) { PushButton(name, held); }
  void SetKey(std::string_view name, bool held) { PushKey(name, held); }
  void SetMouseButton(int button, bool held) { PushKey("mouse" + std::to_string(button), held); }
  void SetMousePosition(Vector2 pixels) { PushPointer(kMousePointerId, PointerPhase::Move, pixels); }
  /// Replaces the frame's touches at once (no pointer events are folded into them until the next
  /// pointer event).
  void SetTouches(std::vector<Touch> touches);
  void SetAccelerationSamples(std::vector<AccelerationSample> samples) { accel_ = std::move(samples); }
  void SetPlatform(PlatformKind kind) { platform_ = kind; }
  /// Releases everything held (at the next fold) and clears axes, touches and samples now.
  void Reset();

  /// Folds the queued events into this frame's state.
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
  /// The text typed this frame, UTF-8.
  const std::string& inputString() const { return text_; }
  const std::vector<AccelerationSample>& accelerationEvents() const { return accel_; }
  Vector3 acceleration() const { return accel_.empty() ? Vector3{0, 0, 0} : accel_.back().acceleration; }
  PlatformKind platform() const { return platform_; }

 private:
  struct Button {
    bool held = false;
    bool down = false;
    bool up = false;
  };
  struct Pointer {
    int id = 0;
    Vector2 position;
    Vector2 frameStart;
    TouchPhase phase = TouchPhase::Began;
    bool endNextFrame = false;
    bool canceled = false;
  };
  using ButtonMap = std::map<std::string, Button, std::less<>>;
  static const Button& Get(const ButtonMap& m, std::string_view name);
  static void Apply(Button& b, bool pressed);
  void FoldPointer(const InputEvent& e);
  void BuildTouches();

  std::vector<InputEvent> queue_;
  ButtonMap keys_;     // keys, mouse buttons, pad buttons
  ButtonMap buttons_;  // named buttons
  std::map<std::string, float, std::less<>> axes_;
  Vector2 mousePosition_;
  std::vector<Pointer> pointers_;  // in order of first touch
  bool pointersDriveTouches_ = false;
  std::vector<Touch> touches_;
  std::string text_;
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
  static bool GetMouseButtonUp(int b) { return state().GetMouseButtonUp(b); }
  static Vector2 mousePosition() { return state().mousePosition(); }
  static const std::vector<Touch>& touches() { return state().touches(); }
  static int touchCount() { return state().touchCount(); }
  static const std::string& inputString() { return state().inputString(); }
  static Vector3 acceleration() { return state().acceleration(); }
  static const std::vector<AccelerationSample>& accelerationEvents() { return state().accelerationEvents(); }
  static PlatformKind platform() { return state().platform(); }
};

}  // namespace eng
