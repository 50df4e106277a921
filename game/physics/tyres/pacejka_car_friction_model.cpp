/*
 * Turns one set of inputs into a tyre result by chaining the shared car-tyre terms: each pure-slip
 * force is computed first and then weighted using both slips.
 */
#include "game/physics/tyres/pacejka_car_friction_model.h"

#include "game/physics/settings/wheel_settings.h"

namespace game {

PacejkaCar::PacejkaCar(WheelSettings& settings, bool sanityCheckOn)
    : BasePacejkaCar(settings, settings.pacejkaSettingsCar, sanityCheckOn, "PacejkaCar") {}

BaseFrictionModel::Result PacejkaCar::MakeCalculation(const Inputs& inputs) {
  Result result;
  const CommonTerms c = MakeCommonTerms(inputs);
  const float k = Make_k_x(inputs.V_c.x, inputs.V_s.x);
  const float alphaStar = Make_alpha_y(inputs.V_c.x, inputs.V_c.y);
  const float F_xo = MakeF_xo(inputs, c, k, result.error);
  float mu_y = 0;
  const float F_yo = MakeF_yo(inputs, c, alphaStar, mu_y, result.error);
  const float F_x = MakeF_x(F_xo, k, alphaStar, c, result.error);
  // Needs the mu_y that MakeF_yo hands back by reference, so the pure lateral force has to be
  // computed first.
  const float F_y = MakeF_y(F_yo, inputs.F_z, k, alphaStar, mu_y, c, result.error);
  result.F = eng::Vector2(F_x, F_y);
  result.slip = eng::Vector2(k, alphaStar);
  result.M_y = MakeM_y(inputs.F_z, inputs.wheelAngVel, F_x, c.F_tick_zo, inputs.Lambda_My);
  return result;
}

}  // namespace game
