#pragma once
// The player's graphics quality choice (stored as its number).
#include "engine/core/enum_table.h"

namespace game {

enum class GraphicsQualitySettings { LOW = 0, HIGH = 1, ULTRA = 2 };
KV_ENUM(GraphicsQualitySettings, LOW, HIGH, ULTRA)

}  // namespace game
