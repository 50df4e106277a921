/*
 * Supplies the scalar building blocks of the Magic Formula models as functions that keep no state.
 * Their order matters to the caller: Make_d_fz divides by the output of MakeF_Tick_zo, and
 * Make_Lambda_Tick_mu takes the output of Make_Lambda_Star_mu. The slip results are then the x of
 * the two curve functions.
 */
#include "game/physics/tyres/base_pacejka.h"

#include <cmath>

#include "engine/math/mathf.h"
#include "game/physics/tyres/atan_approximation.h"

namespace game {

using eng::Mathf;

float BasePacejka::Sgn(float x) { return x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f); }
float BasePacejka::Atan(float x) { return AtanApproximation(x); }
float BasePacejka::Sin(float x) { return Mathf::Sin(x); }
float BasePacejka::Cos(float x) { return Mathf::Cos(x); }

float BasePacejka::MakeF_Tick_zo(float Lambda_Fzo, float F_zo) { return Lambda_Fzo * F_zo; }
// F_tick_zo must not be zero. With 4000 N, a load of 5000 N gives 0.25 and an unloaded wheel gives
// −1.
float BasePacejka::Make_d_fz(float F_z, float F_tick_zo) { return (F_z - F_tick_zo) / F_tick_zo; }

float BasePacejka::Make_Lambda_Star_mu(float V_s, float Lambda_mu, float Lambda_muV, float V_o) {
  return Lambda_mu / (1.0f + V_s * Lambda_muV / V_o);
}

float BasePacejka::Make_Lambda_Tick_mu(float lambdaStar, float A_mu) {
  // A_mu = 1 returns lambdaStar unchanged; A_mu = 10 lifts 0.5 to 5 / 5.5, about 0.91.
  return A_mu * lambdaStar / (1.0f + (A_mu - 1.0f) * lambdaStar);
}

float BasePacejka::Make_k_x(float V_cx, float V_sx) {
  float d = std::fabs(V_cx);
  // The floor keeps slip finite at standstill: V_sx = −0.5 with V_cx = 0 gives 500.
  if (d < EpsilonX) d = EpsilonX;
  return -V_sx / d;
}

float BasePacejka::Make_alpha_y(float V_cx, float V_cy) {
  return -V_cy / Mathf::Max(std::fabs(V_cx), EpsilonY);
}

float BasePacejka::MagicFormula(float B, float C, float D, float E, float x) {
  const float Bx = B * x;
  return D * Sin(C * Atan(Bx - E * (Bx - Atan(Bx))));
}

float BasePacejka::WeightingCurve(float B, float C, float E, float x) {
  const float Bx = B * x;
  return Cos(C * Atan(Bx - E * (Bx - Atan(Bx))));
}

}  // namespace game
