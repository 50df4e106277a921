#pragma once
// The one table that maps keys and pad controls to the named axes and buttons the game reads.
// Control names are those of InputEvent: keys ("a".."z", "0".."9", "f1".."f12", "escape", "space",
// "left", "right", "up", "down", "left shift", ...), mouse ("mouse0".."mouse2", "mouse_dx",
// "mouse_dy": the pointer's movement this frame in pixels) and pad ("pad_a", "pad_b", "pad_x",
// "pad_y", "pad_lb", "pad_rb", "pad_back", "pad_start", "pad_dpad_left", ..., analog "pad_left_x",
// "pad_left_y", "pad_right_x", "pad_right_y", "pad_left_trigger", "pad_right_trigger").
#include <span>
#include <string_view>

namespace eng {

enum class BindingKind {
  Button,        ///< the control held holds the named button
  AxisPositive,  ///< the control held pushes the named axis to +1
  AxisNegative,  ///< the control held pushes the named axis to -1
  AxisAnalog,    ///< the control's value × scale adds to the named axis
};

struct InputBinding {
  std::string_view control;
  std::string_view target;
  BindingKind kind;
  float scale = 1;  ///< AxisAnalog only
};

/// Digital contributions to an axis are clamped to -1..1; analog ones add unclamped ("Mouse X" is
/// the pointer's movement in pixels × 0.1).
inline constexpr InputBinding kInputBindings[] = {
    {"left", "Horizontal", BindingKind::AxisNegative},
    {"a", "Horizontal", BindingKind::AxisNegative},
    {"right", "Horizontal", BindingKind::AxisPositive},
    {"d", "Horizontal", BindingKind::AxisPositive},
    {"pad_dpad_left", "Horizontal", BindingKind::AxisNegative},
    {"pad_dpad_right", "Horizontal", BindingKind::AxisPositive},
    {"pad_left_x", "Horizontal", BindingKind::AxisAnalog, 1.0f},
    {"down", "Vertical", BindingKind::AxisNegative},
    {"s", "Vertical", BindingKind::AxisNegative},
    {"up", "Vertical", BindingKind::AxisPositive},
    {"w", "Vertical", BindingKind::AxisPositive},
    {"pad_dpad_down", "Vertical", BindingKind::AxisNegative},
    {"pad_dpad_up", "Vertical", BindingKind::AxisPositive},
    {"pad_left_y", "Vertical", BindingKind::AxisAnalog, 1.0f},
    {"pad_right_trigger", "Vertical", BindingKind::AxisAnalog, 1.0f},
    {"pad_left_trigger", "Vertical", BindingKind::AxisAnalog, -1.0f},
    {"mouse_dx", "Mouse X", BindingKind::AxisAnalog, 0.1f},
    {"mouse_dy", "Mouse Y", BindingKind::AxisAnalog, 0.1f},
    {"pad_right_x", "Mouse X", BindingKind::AxisAnalog, 1.0f},
    {"pad_right_y", "Mouse Y", BindingKind::AxisAnalog, 1.0f},
    {"escape", "Cancel", BindingKind::Button},
    {"pad_b", "Cancel", BindingKind::Button},
    {"q", "FrontHandbrake", BindingKind::Button},
    {"pad_lb", "FrontHandbrake", BindingKind::Button},
    {"space", "RearHandbrake", BindingKind::Button},
    {"pad_a", "RearHandbrake", BindingKind::Button},
    {"c", "ChangeCamera", BindingKind::Button},
    {"pad_y", "ChangeCamera", BindingKind::Button},
    {"m", "Minimap", BindingKind::Button},
    {"pad_back", "Minimap", BindingKind::Button},
};

inline constexpr std::span<const InputBinding> InputBindings() { return kInputBindings; }

}  // namespace eng
