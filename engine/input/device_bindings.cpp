/*
 * The binding table is a fixed array of rows that both functions read in place: one hands out a
 * view of it, the other turns it into text. Rows belong to the same control when their names
 * compare equal, so a name spelled differently becomes a control of its own. The view is what
 * DeviceFold walks to work out named buttons and axes.
 */
#include "engine/input/device_bindings.h"

#include <SDL.h>

#include <vector>

namespace eng {

namespace {
using R = BindingRole;
using S = BindingSource;

// Row order decides ties between analog sources: DeviceFold::EndFrame replaces an axis's analog
// value only by a strictly stronger one. With both triggers fully pressed, "Vertical" sees +1,
// then -1, and keeps the right trigger's +1. The stick's y rows are inverted because SDL's stick y
// grows downwards.
constexpr Binding kBindings[] = {
    // Steering and pedals.
    {"Horizontal", R::AxisNegative, S::Key, SDLK_LEFT, "Left"},
    {"Horizontal", R::AxisNegative, S::Key, SDLK_a, "A"},
    {"Horizontal", R::AxisPositive, S::Key, SDLK_RIGHT, "Right"},
    {"Horizontal", R::AxisPositive, S::Key, SDLK_d, "D"},
    {"Horizontal", R::AxisNegative, S::PadButton, SDL_CONTROLLER_BUTTON_DPAD_LEFT, "pad D-pad left"},
    {"Horizontal", R::AxisPositive, S::PadButton, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "pad D-pad right"},
    {"Horizontal", R::AxisAnalog, S::PadAxis, SDL_CONTROLLER_AXIS_LEFTX, "pad left stick x"},
    {"Vertical", R::AxisPositive, S::Key, SDLK_UP, "Up"},
    {"Vertical", R::AxisPositive, S::Key, SDLK_w, "W"},
    {"Vertical", R::AxisNegative, S::Key, SDLK_DOWN, "Down"},
    {"Vertical", R::AxisNegative, S::Key, SDLK_s, "S"},
    {"Vertical", R::AxisPositive, S::PadButton, SDL_CONTROLLER_BUTTON_DPAD_UP, "pad D-pad up"},
    {"Vertical", R::AxisNegative, S::PadButton, SDL_CONTROLLER_BUTTON_DPAD_DOWN, "pad D-pad down"},
    {"Vertical", R::AxisAnalogInverted, S::PadAxis, SDL_CONTROLLER_AXIS_LEFTY, "pad left stick y (up is +)"},
    {"Vertical", R::AxisAnalog, S::PadAxis, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, "pad right trigger"},
    {"Vertical", R::AxisAnalogInverted, S::PadAxis, SDL_CONTROLLER_AXIS_TRIGGERLEFT, "pad left trigger"},
    // The interface's selection: the left stick alone (the arrow keys and the d-pad move it as keys).
    {"UIHorizontal", R::AxisAnalog, S::PadAxis, SDL_CONTROLLER_AXIS_LEFTX, "pad left stick x"},
    {"UIVertical", R::AxisAnalogInverted, S::PadAxis, SDL_CONTROLLER_AXIS_LEFTY, "pad left stick y (up is +)"},
    // Buttons.
    {"RearHandbrake", R::Button, S::Key, SDLK_SPACE, "Space"},
    {"RearHandbrake", R::Button, S::PadButton, SDL_CONTROLLER_BUTTON_A, "pad A"},
    {"FrontHandbrake", R::Button, S::Key, SDLK_LSHIFT, "Left Shift"},
    {"FrontHandbrake", R::Button, S::Key, SDLK_RSHIFT, "Right Shift"},
    {"FrontHandbrake", R::Button, S::PadButton, SDL_CONTROLLER_BUTTON_X, "pad X"},
    {"ChangeCamera", R::Button, S::Key, SDLK_c, "C"},
    {"ChangeCamera", R::Button, S::PadButton, SDL_CONTROLLER_BUTTON_Y, "pad Y"},
    {"Minimap", R::Button, S::Key, SDLK_m, "M"},
    {"Minimap", R::Button, S::PadButton, SDL_CONTROLLER_BUTTON_BACK, "pad Back"},
    {"Respawn", R::Button, S::Key, SDLK_r, "R"},
    {"Respawn", R::Button, S::PadButton, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "pad left shoulder"},
    {"Cancel", R::Button, S::Key, SDLK_ESCAPE, "Escape"},
    {"Cancel", R::Button, S::Key, SDLK_AC_BACK, "Back"},
    {"Cancel", R::Button, S::PadButton, SDL_CONTROLLER_BUTTON_B, "pad B"},
};
}  // namespace

// The span points at static storage, so it and the names in its rows stay valid for the whole run.
std::span<const Binding> DeviceBindings() { return kBindings; }

// Works in two passes: first the distinct control names, then one line per name with its rows.
std::string DescribeDeviceBindings() {
  std::vector<std::string_view> controls;
  for (const auto& b : kBindings) {
    bool seen = false;
    // A linear search keeps the names in table order, which a sorted set would lose.
    for (auto c : controls) seen = seen || c == b.control;
    if (!seen) controls.push_back(b.control);
  }
  std::string out;
  for (auto c : controls) {
    out += std::string(c) + ":";
    bool first = true;
    for (const auto& b : kBindings) {
      if (b.control != c) continue;
      out += first ? " " : ", ";
      first = false;
      // Button and plain analog rows get no prefix, so "Minimap" becomes "Minimap: M, pad Back".
      if (b.role == R::AxisNegative) out += "-";
      if (b.role == R::AxisPositive) out += "+";
      if (b.role == R::AxisAnalogInverted) out += "inverted ";
      out += b.label;
    }
    out += "\n";
  }
  return out;
}

}  // namespace eng
