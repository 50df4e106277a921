#pragma once
// The Magic Formula car tyre with a switch: its pure-slip forces are either weighted by the
// combined-slip formulas (exactly as the car tyre) or, cheaper, shared out by a friction ellipse
// of the normalised slip (useSimpleForcesCombination, the default).
#include "game/physics/tyres/base_pacejka_car.h"
#include "game/physics/tyres/wheel_settings_pacejka_car_combined.h"

namespace game {

class PacejkaCarCombined final : public BasePacejkaCar<WheelSettingsPacejkaCarCombined> {
 public:
  /// The model for a wheel record, over its `pacejkaSettingsCarCombined`.
  PacejkaCarCombined(WheelSettings& settings, bool sanityCheckOn);

  Result MakeCalculation(const Inputs& inputs) override;

  /// The ellipse weights (w_x, w_y) of the slips: with u = (κ / f_Rx1, α* / f_Ry1) and e = |u|,
  /// w = (max((|u.x| / e)^f_Bx1, f_Cx1), max((|u.y| / e)^f_By1, f_Cy1)) when e > 0.01, else (1, 1).
  eng::Vector2 MakeSimpleCombinationWeights(float k, float alphaStar) const;
};

}  // namespace game
