/*
 * Computes a wheel's pure longitudinal and lateral forces and then reduces them for simultaneous
 * slip by one of two methods, chosen by a flag in the settings. Both methods start from the same
 * pure forces and slips. Rolling resistance comes last because it takes the reduced F_x. Nothing
 * is kept between calls.
 */
#include "game/physics/tyres/pacejka_car_combined_friction_model.h"

#include <cmath>

#include "engine/math/mathf.h"
#include "game/physics/settings/wheel_settings.h"

namespace game {

using eng::Mathf;

PacejkaCarCombined::PacejkaCarCombined(WheelSettings& settings, bool sanityCheckOn)
    : BasePacejkaCar(settings, settings.pacejkaSettingsCarCombined, sanityCheckOn, "PacejkaCarCombined") {}

BaseFrictionModel::Result PacejkaCarCombined::MakeCalculation(const Inputs& inputs) {
  Result result;
  const CommonTerms c = MakeCommonTerms(inputs);
  const float k = Make_k_x(inputs.V_c.x, inputs.V_s.x);
  const float alphaStar = Make_alpha_y(inputs.V_c.x, inputs.V_c.y);
  const float F_xo = MakeF_xo(inputs, c, k, result.error);
  float mu_y = 0;
  const float F_yo = MakeF_yo(inputs, c, alphaStar, mu_y, result.error);
  float F_x;
  float F_y;
  if (m_pacejkaSettings->useSimpleForcesCombination) {
    // The slip-ratio-induced lateral force is not added here.
    const eng::Vector2 w = MakeSimpleCombinationWeights(k, alphaStar);
    F_x = F_xo * w.x;
    F_y = F_yo * w.y;
  } else {
    // This branch needs the mu_y filled in by MakeF_yo above; the simple weights do without it.
    F_x = MakeF_x(F_xo, k, alphaStar, c, result.error);
    F_y = MakeF_y(F_yo, inputs.F_z, k, alphaStar, mu_y, c, result.error);
  }
  result.F = eng::Vector2(F_x, F_y);
  result.slip = eng::Vector2(k, alphaStar);
  result.M_y = MakeM_y(inputs.F_z, inputs.wheelAngVel, F_x, c.F_tick_zo, inputs.Lambda_My);
  return result;
}

eng::Vector2 PacejkaCarCombined::MakeSimpleCombinationWeights(float k, float alphaStar) const {
  const WheelSettingsPacejkaCarCombined& s = *m_pacejkaSettings;
  // Scales each slip by its own reference so the two can be compared; f_Rx1 and f_Ry1 must not be
  // zero.
  const eng::Vector2 u(k / s.f_Rx1, alphaStar / s.f_Ry1);
  const float e = u.magnitude();
  eng::Vector2 w(1, 1);
  // Near zero slip both weights stay 1, which also avoids dividing by a zero e.
  if (e > 0.01f) {
    // Each weight is that direction's share of the slip. For u = (3, 4) and exponents of 1 the
    // shares are 0.6 and 0.8; f_Cx1 and f_Cy1 are the lower limits, reached for instance when one
    // slip is zero and its exponent positive.
    w.x = Mathf::Max(Mathf::Pow(std::fabs(u.x) / e, s.f_Bx1), s.f_Cx1);
    w.y = Mathf::Max(Mathf::Pow(std::fabs(u.y) / e, s.f_By1), s.f_Cy1);
  }
  return w;
}

}  // namespace game
