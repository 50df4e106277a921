#pragma once
// The tyre models a wheel record can select (`BaseFrictionModel::FrictionModel`).
#include "engine/core/enum_table.h"

namespace game {

enum class FrictionModel { Simple = 0, PacejkaMoto = 1, PacejkaCar = 2, PacejkaClassicCar = 3, PacejkaCarCombined = 4 };
KV_ENUM(FrictionModel, Simple, PacejkaMoto, PacejkaCar, PacejkaClassicCar, PacejkaCarCombined)

}  // namespace game
