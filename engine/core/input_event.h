#pragma once
// One input event as devices (the platform pump) and tests push it into the world's input queue.
// The queue is folded once per frame, in the world's input phase (input_state.h).
#include <string>

#include "engine/math/vector2.h"

namespace eng {

enum class InputEventKind {
  Key,      ///< a key, mouse button or pad button: `control` pressed (`pressed`) or released
  Button,   ///< a named button ("Cancel", "ChangeCamera", ...) pressed or released directly
  Axis,     ///< a named axis set to `value`
  Pointer,  ///< a touch or the mouse pointer: `pointerId`, `phase`, `position`
  Text,     ///< typed text, UTF-8 in `text`
};

enum class PointerPhase { Down, Move, Up, Cancel };

struct InputEvent {
  InputEventKind kind = InputEventKind::Key;
  /// Key, mouse or pad button, named button or named axis ("a", "f7", "escape", "left shift",
  /// "mouse0", "Cancel", "Horizontal", ...).
  std::string control;
  bool pressed = false;
  float value = 0;  ///< axis value
  int pointerId = 0;
  PointerPhase phase = PointerPhase::Down;
  Vector2 position;  ///< pixels from the bottom-left corner
  std::string text;

  static InputEvent KeyEvent(std::string control, bool pressed) {
    InputEvent e;
    e.kind = InputEventKind::Key;
    e.control = std::move(control);
    e.pressed = pressed;
    return e;
  }
  static InputEvent ButtonEvent(std::string name, bool pressed) {
    InputEvent e = KeyEvent(std::move(name), pressed);
    e.kind = InputEventKind::Button;
    return e;
  }
  static InputEvent AxisEvent(std::string control, float value) {
    InputEvent e;
    e.kind = InputEventKind::Axis;
    e.control = std::move(control);
    e.value = value;
    return e;
  }
  static InputEvent PointerEvent(int pointerId, PointerPhase phase, Vector2 position) {
    InputEvent e;
    e.kind = InputEventKind::Pointer;
    e.pointerId = pointerId;
    e.phase = phase;
    e.position = position;
    return e;
  }
  static InputEvent TextEvent(std::string utf8) {
    InputEvent e;
    e.kind = InputEventKind::Text;
    e.text = std::move(utf8);
    return e;
  }
};

}  // namespace eng
