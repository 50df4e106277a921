#pragma once
// The one table from keys and pad controls to the named buttons and axes the game reads. Every
// row binds one source to one control; several rows may feed the same control (a button is held
// while any of its sources is; an axis is the sum of its held digital directions, clamped to
// -1..1, while any is held, and otherwise its strongest analog source).
//
// Codes are SDL's key codes, game-controller buttons and game-controller axes (the values, so this
// header needs no SDL). `label` is the source's name for players and documents.
#include <span>
#include <string>
#include <string_view>

namespace eng {

enum class BindingSource { Key, PadButton, PadAxis };
enum class BindingRole {
  Button,              ///< the control is a named button
  AxisNegative,        ///< held: the axis goes to -1
  AxisPositive,        ///< held: the axis goes to +1
  AxisAnalog,          ///< the pad axis's value (-1..1, triggers 0..1)
  AxisAnalogInverted,  ///< minus the pad axis's value
};

struct Binding {
  std::string_view control;
  BindingRole role;
  BindingSource source;
  int code;
  std::string_view label;
};

std::span<const Binding> DeviceBindings();

/// The table as text, one control per line: "Horizontal: -Left, -A, +Right, ..." (for documents and
/// the developer panels).
std::string DescribeDeviceBindings();

}  // namespace eng
