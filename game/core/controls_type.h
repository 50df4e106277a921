#pragma once
// The on-screen control schemes the player can choose (stored as the number).
#include "engine/core/enum_table.h"

namespace game {

enum class ControlsType {
  CONTROLS_TYPE_1_STEERING_WHEEL_AND_PEDALS = 0,
  CONTROLS_TYPE_2_ARROW_AND_PEDALS = 1,
  CONTROLS_TYPE_3_TILT_AND_PEDALS = 2,
};
KV_ENUM(ControlsType, CONTROLS_TYPE_1_STEERING_WHEEL_AND_PEDALS, CONTROLS_TYPE_2_ARROW_AND_PEDALS,
        CONTROLS_TYPE_3_TILT_AND_PEDALS)

}  // namespace game
