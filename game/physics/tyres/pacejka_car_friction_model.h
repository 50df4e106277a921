#pragma once
// The Magic Formula car tyre: pure-slip forces weighted by the combined-slip formulas, the
// slip-ratio-induced lateral force and a speed-dependent rolling resistance moment
// (the terms are in BasePacejkaCar).
#include "game/physics/tyres/base_pacejka_car.h"
#include "game/physics/tyres/wheel_settings_pacejka_car.h"

namespace game {

class PacejkaCar final : public BasePacejkaCar<WheelSettingsPacejkaCar> {
 public:
  /// The model for a wheel record, over its `pacejkaSettingsCar`.
  PacejkaCar(WheelSettings& settings, bool sanityCheckOn);

  /// F = (F_x, F_y), slip = (κ, α*), M_y, and the text of the last failed check (checks on only).
  Result MakeCalculation(const Inputs& inputs) override;
};

}  // namespace game
