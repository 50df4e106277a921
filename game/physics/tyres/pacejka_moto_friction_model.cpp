/*
 * Computes the longitudinal and lateral tyre forces in two stages. MakeCalculation gathers the
 * load, camber and temperature terms once, derives each force as if the other slip were absent,
 * then scales it by a cosine weighting that depends on the other slip. The lateral friction found
 * in the first stage feeds the side force that longitudinal slip induces in the second, and the
 * final longitudinal force feeds the rolling resistance, so the order matters. The helpers are
 * const and keep no state between calls.
 */
#include "game/physics/tyres/pacejka_moto_friction_model.h"

#include <cmath>

#include "engine/math/mathf.h"
#include "game/physics/settings/wheel_settings.h"

namespace game {

using eng::Mathf;

PacejkaMoto::PacejkaMoto(WheelSettings& settings, bool sanityCheckOn)
    : BasePacejka(settings, sanityCheckOn, "PacejkaMoto"), m_pacejkaSettings(&settings.pacejkaSettingsMoto) {}

PacejkaMoto::CommonTerms PacejkaMoto::MakeCommonTerms(const Inputs& in) const {
  const WheelSettingsPacejkaMoto& s = *m_pacejkaSettings;
  CommonTerms c;
  c.F_tick_zo = MakeF_Tick_zo(s.Lambda_Fzo, s.F_zo);
  // The load change is relative to the scaled nominal load, so F_tick_zo has to be set first.
  c.d_fz = Make_d_fz(in.F_z, c.F_tick_zo);
  c.gamma = in.gamma;
  c.gamma2 = in.gamma * in.gamma;
  c.deltaT = in.wheelTemperature - in.baseTemperature;
  c.V_s = in.V_s.magnitude();
  return c;
}

BaseFrictionModel::Result PacejkaMoto::MakeCalculation(const Inputs& inputs) {
  Result result;
  const CommonTerms c = MakeCommonTerms(inputs);
  const float k = Make_k_x(inputs.V_c.x, inputs.V_s.x);
  // This two-argument overload from the base gives the raw slip-angle tangent. The one-argument
  // overload adds the horizontal shift and serves only the pure lateral force; the combined
  // weightings take the raw value.
  const float alphaStar = Make_alpha_y(inputs.V_c.x, inputs.V_c.y);
  const float F_xo = MakeF_xo(inputs, c, k, result.error);
  float mu_y = 0;
  const float F_yo = MakeF_yo(inputs, c, alphaStar, mu_y, result.error);
  const float F_x = MakeF_x(F_xo, k, alphaStar, c);
  const float F_y = MakeF_y(F_yo, inputs.F_z, k, alphaStar, mu_y, c);
  result.F = eng::Vector2(F_x, F_y);
  result.slip = eng::Vector2(k, alphaStar);
  result.M_y = MakeM_y(inputs.F_z, F_x, c.F_tick_zo, inputs.Lambda_My);
  return result;
}

// Pure longitudinal force ------------------------------------------------------------------------

float PacejkaMoto::MakeF_xo(const Inputs& in, const CommonTerms& c, float k, std::string& error) const {
  const WheelSettingsPacejkaMoto& s = *m_pacejkaSettings;
  const float K_xk = MakeK_xk(MakeK_xk0(in.F_z, c.d_fz), c.deltaT);
  const float lambdaStar_mux = Make_Lambda_Star_mu(c.V_s, in.Lambda_mu.x, in.Lambda_muV, s.V_o);
  const float lambdaTick_mux = Make_Lambda_Tick_mu(lambdaStar_mux, s.A_mu);
  const float S_Vx = MakeS_Vx(in.F_z, c.d_fz, in.V_c.x, lambdaTick_mux);
  // The shift depends on S_Vx and K_xk, so both come before it, and the curvature and the curve
  // below must use the shifted slip.
  const float k_x = k + MakeS_Hx(in.F_z, S_Vx, K_xk);
  const float mu_x = Make_mu_x(c.d_fz, lambdaStar_mux);
  const float D_x = MakeD_x(mu_x, in.F_z, c.deltaT);
  const float E_x = MakeE_x(c.d_fz, k_x);
  const float C_x = s.p_Cx1 * s.Lambda_Cx;
  const float B_x = MakeB_x(K_xk, C_x, D_x);
  Check(mu_x <= 0, "mu_x <= 0f", error);
  // Above 1 the curvature makes the argument turn back and change sign at large slip: with E = 1.2
  // and B·κ = 10 it is 10 − 1.2 × (10 − 1.471) ≈ −0.23, so the sine term would reverse.
  Check(E_x > 1, "E_x > 1f", error);
  return S_Vx + MagicFormula(B_x, C_x, D_x, E_x, k_x);
}

float PacejkaMoto::MakeK_xk0(float F_z, float d_fz) const {
  const WheelSettingsPacejkaMoto& s = *m_pacejkaSettings;
  return s.Lambda_Kxk * (s.p_Kx1 + s.p_Kx2 * d_fz) * F_z * Mathf::Exp(s.p_Kx3 * d_fz);
}

float PacejkaMoto::MakeK_xk(float K_xk0, float deltaT) const {
  // Linear and not clamped: with dCTodTx = −0.005 a tread 20 °C above ambient keeps 90 % of the
  // stiffness, 200 °C above leaves none, and beyond that the sign flips. The other three
  // temperature factors have the same form.
  return K_xk0 * (1.0f + deltaT * m_settings->dCTodTx);
}

float PacejkaMoto::MakeS_Vx(float F_z, float d_fz, float V_cx, float lambdaTick_mux) const {
  const WheelSettingsPacejkaMoto& s = *m_pacejkaSettings;
  const float v = std::fabs(V_cx);
  // The speed ratio fades the shift out towards standstill; with Epsilon_V = 0.1 it is 0.5 at 0.1
  // m/s. Epsilon_V has to be above 0, or standstill gives 0/0.
  return s.Lambda_Vx * (s.p_Vx1 + s.p_Vx2 * d_fz) * F_z * (v / (v + s.Epsilon_V)) * lambdaTick_mux;
}

float PacejkaMoto::MakeS_Hx(float F_z, float S_Vx, float K_xk) const {
  // Without load the stiffness is 0 and so is the numerator; the force is 0 whatever the shift.
  if (K_xk == 0) return 0;
  const WheelSettingsPacejkaMoto& s = *m_pacejkaSettings;
  return -(s.q_sy1 * F_z * s.Lambda_My + S_Vx) / K_xk;
}

float PacejkaMoto::Make_mu_x(float d_fz, float lambdaStar_mux) const {
  const WheelSettingsPacejkaMoto& s = *m_pacejkaSettings;
  return lambdaStar_mux * (s.p_Dx1 + s.p_Dx2 * d_fz);
}

float PacejkaMoto::MakeD_x(float mu_x, float F_z, float deltaT) const {
  return mu_x * F_z * (1.0f + deltaT * m_settings->dMuTodTx);
}

float PacejkaMoto::MakeE_x(float d_fz, float k_x) const {
  const WheelSettingsPacejkaMoto& s = *m_pacejkaSettings;
  // The sign term gives driving and braking different curvatures: p_Ex4 = 0.1 scales E_x by 0.9
  // for positive and 1.1 for negative shifted slip.
  return s.Lambda_Ex * (s.p_Ex1 + s.p_Ex2 * d_fz + s.p_Ex3 * (d_fz * d_fz)) * (1.0f - s.p_Ex4 * Sgn(k_x));
}

// Chosen so that B × C × D, the curve's slope at the origin, equals the slip stiffness; EpsilonK
// keeps the divisor from being 0 when an unloaded tyre has D_x = 0.
float PacejkaMoto::MakeB_x(float K_xk, float C_x, float D_x) { return K_xk / (C_x * D_x + EpsilonK); }

// Pure lateral force -----------------------------------------------------------------------------

float PacejkaMoto::MakeF_yo(const Inputs& in, const CommonTerms& c, float alphaStar, float& mu_y,
                            std::string& error) const {
  const WheelSettingsPacejkaMoto& s = *m_pacejkaSettings;
  const float alpha_y = Make_alpha_y(alphaStar);
  const float lambdaStar_muy = Make_Lambda_Star_mu(c.V_s, in.Lambda_mu.y, in.Lambda_muV, s.V_o);
  mu_y = Make_mu_y(c.d_fz, c.gamma2, lambdaStar_muy);
  const float D_y = MakeD_y(mu_y, in.F_z, c.deltaT);
  const float E_y = MakeE_y(c.gamma, c.gamma2, alpha_y);
  const float K_yalpha0 = MakeK_yalpha0(c.F_tick_zo, MakeK_yalphao(in.F_z, c.F_tick_zo, c.gamma2));
  const float K_yalpha = MakeK_yalpha(K_yalpha0, c.gamma2, c.deltaT);
  const float K_ygamma = MakeK_ygamma(in.F_z, c.d_fz);
  const float C_y = s.p_Cy1 * s.Lambda_Cy;
  const float C_gamma = s.p_Cy2 * s.Lambda_Cgamma;
  const float E_gamma = s.p_Ey5 * s.Lambda_Egamma;
  const float B_y = MakeB_y(K_yalpha, C_y, D_y);
  const float B_gamma = MakeB_gamma(K_ygamma, C_gamma, D_y);
  // Each arctangent stays below 90°, so a sum under 2 keeps the sine's argument under 180° and the
  // force from changing sign: 1.3 + 0.5 allows at most 162°.
  Check(C_y + C_gamma >= 2, "C_y + C_gamma >= 2f", error);
  Check(C_y <= 0, "C_y <= 0f", error);
  Check(mu_y <= 0, "mu_y <= 0f", error);
  Check(E_y > 1, "E_y > 1f", error);
  Check(C_gamma <= 0, "C_gamma <= 0f", error);
  Check(E_gamma > 1, "E_gamma > 1f", error);
  const float Ba = B_y * alpha_y;
  const float Bg = B_gamma * c.gamma;
  // Slip angle and camber each have their own stiffness and curvature but add up inside one sine,
  // so together they cannot exceed the peak D_y.
  return D_y * Sin(C_y * Atan(Ba - E_y * (Ba - Atan(Ba))) + C_gamma * Atan(Bg - E_gamma * (Bg - Atan(Bg))));
}

float PacejkaMoto::Make_alpha_y(float alphaStar) const {
  const WheelSettingsPacejkaMoto& s = *m_pacejkaSettings;
  return alphaStar + s.p_Hy1 * s.Lambda_Hy;
}

float PacejkaMoto::Make_mu_y(float d_fz, float gamma2, float lambdaStar_muy) const {
  const WheelSettingsPacejkaMoto& s = *m_pacejkaSettings;
  return lambdaStar_muy * s.p_Dy1 * Mathf::Exp(s.p_Dy2 * d_fz) / (1.0f + s.p_Dy3 * gamma2);
}

float PacejkaMoto::MakeD_y(float mu_y, float F_z, float deltaT) const {
  return mu_y * F_z * (1.0f + deltaT * m_settings->dMuTodTy);
}

float PacejkaMoto::MakeE_y(float gamma, float gamma2, float alpha_y) const {
  const WheelSettingsPacejkaMoto& s = *m_pacejkaSettings;
  return s.Lambda_Ey * (s.p_Ey1 + s.p_Ey2 * gamma2 + (s.p_Ey3 + s.p_Ey4 * gamma) * Sgn(alpha_y));
}

float PacejkaMoto::MakeK_yalphao(float F_z, float F_tick_zo, float gamma2) const {
  const WheelSettingsPacejkaMoto& s = *m_pacejkaSettings;
  // Rises with load to a peak and then falls. With p_Ky2 = 2, p_Ky3 = 1.5, no camber and F'_zo =
  // 1000 N, the value is 1 at 1500 N and sin(2 × 63.4°) = 0.8 at 3000 N.
  return Sin(s.p_Ky2 * Atan(F_z / ((s.p_Ky3 + s.p_Ky4 * gamma2) * F_tick_zo)));
}

float PacejkaMoto::MakeK_yalpha0(float F_tick_zo, float K_yalphao) const {
  const WheelSettingsPacejkaMoto& s = *m_pacejkaSettings;
  // K_yalphao, ending in the letter o, is the dimensionless load curve; K_yalpha0, ending in a
  // zero, is the stiffness built from it.
  return s.Lambda_Kyalpha * s.p_Ky1 * F_tick_zo * K_yalphao;
}

float PacejkaMoto::MakeK_yalpha(float K_yalpha0, float gamma2, float deltaT) const {
  const WheelSettingsPacejkaMoto& s = *m_pacejkaSettings;
  return K_yalpha0 / (1.0f + s.p_Ky5 * gamma2) * (1.0f + deltaT * m_settings->dCTodTy);
}

float PacejkaMoto::MakeK_ygamma(float F_z, float d_fz) const {
  const WheelSettingsPacejkaMoto& s = *m_pacejkaSettings;
  return s.Lambda_Kygamma * (s.p_Ky6 + s.p_Ky7 * d_fz) * F_z;
}

float PacejkaMoto::MakeB_y(float K_yalpha, float C_y, float D_y) { return K_yalpha / (C_y * D_y + EpsilonK); }

float PacejkaMoto::MakeB_gamma(float K_ygamma, float C_gamma, float D_y) {
  // Divides by the same D_y as the slip-angle term because both share that peak; the slope for
  // small camber then comes out as K_ygamma.
  return K_ygamma / (C_gamma * D_y + EpsilonK);
}

// Combined longitudinal force --------------------------------------------------------------------

float PacejkaMoto::MakeF_x(float F_xo, float k, float alphaStar, const CommonTerms& c) const {
  const float B_xalpha = MakeB_xalpha(c.gamma2, k);
  // Both cosines must get the same B_xalpha: at α* = 0 they are then equal and the weight is
  // exactly 1, leaving the pure force unchanged.
  return F_xo * MakeG_xalpha(B_xalpha, alphaStar, MakeG_xalphao(B_xalpha));
}

float PacejkaMoto::MakeB_xalpha(float gamma2, float k) const {
  const WheelSettingsPacejkaMoto& s = *m_pacejkaSettings;
  // cos(atan(x)) equals 1 / √(1 + x²), so r_Bx2 × κ = 0.75 scales the factor by 0.8 and more
  // longitudinal slip softens the effect of α*.
  return s.Lambda_xalpha * (s.r_Bx1 + s.r_Bx3 * gamma2) * Cos(Atan(s.r_Bx2 * k));
}

float PacejkaMoto::MakeG_xalphao(float B_xalpha) const {
  const WheelSettingsPacejkaMoto& s = *m_pacejkaSettings;
  return Cos(s.r_Cx1 * Atan(B_xalpha * s.r_Hx1));
}

float PacejkaMoto::MakeG_xalpha(float B_xalpha, float alphaStar, float G_xalphao) const {
  const WheelSettingsPacejkaMoto& s = *m_pacejkaSettings;
  // G_xalphao must not be 0, so r_Cx1 times the arctangent of B_xalpha × r_Hx1 has to stay short
  // of 90°.
  return Cos(s.r_Cx1 * Atan(B_xalpha * (alphaStar + s.r_Hx1))) / G_xalphao;
}

// Combined lateral force -------------------------------------------------------------------------

float PacejkaMoto::MakeF_y(float F_yo, float F_z, float k, float alphaStar, float mu_y, const CommonTerms& c) const {
  const float B_yk = MakeB_yk(c.gamma2, alphaStar);
  const float G_yk = MakeG_yk(B_yk, k, MakeG_yko(B_yk));
  const float S_Vyk = MakeS_Vyk(MakeD_Vyk(mu_y, F_z, c.d_fz, c.gamma, alphaStar), k);
  // S_Vyk is added after the weighting, so G_yk does not reduce it; it vanishes at κ = 0, where
  // its sine is 0.
  return G_yk * F_yo + S_Vyk;
}

float PacejkaMoto::MakeB_yk(float gamma2, float alphaStar) const {
  const WheelSettingsPacejkaMoto& s = *m_pacejkaSettings;
  return s.Lambda_yk * (s.r_By1 + s.r_By4 * gamma2) * Cos(Atan(s.r_By2 * (alphaStar - s.r_By3)));
}

float PacejkaMoto::MakeG_yko(float B_yk) const {
  const WheelSettingsPacejkaMoto& s = *m_pacejkaSettings;
  return Cos(s.r_Cy1 * Atan(B_yk * s.r_Hy1));
}

float PacejkaMoto::MakeG_yk(float B_yk, float k, float G_yko) const {
  const WheelSettingsPacejkaMoto& s = *m_pacejkaSettings;
  // The cosine peaks at κ = −r_Hy1, not at 0, so with a nonzero shift the weight can exceed 1
  // there.
  return Cos(s.r_Cy1 * Atan(B_yk * (k + s.r_Hy1))) / G_yko;
}

float PacejkaMoto::MakeD_Vyk(float mu_y, float F_z, float d_fz, float gamma, float alphaStar) const {
  const WheelSettingsPacejkaMoto& s = *m_pacejkaSettings;
  // mu_y comes without the temperature factor, so tread temperature does not alter this term.
  return mu_y * F_z * (s.r_Vy1 + s.r_Vy2 * d_fz + s.r_Vy3 * gamma) * Cos(Atan(s.r_Vy4 * alphaStar));
}

float PacejkaMoto::MakeS_Vyk(float D_Vyk, float k) const {
  const WheelSettingsPacejkaMoto& s = *m_pacejkaSettings;
  return s.Lambda_Vyk * D_Vyk * Sin(s.r_Vy5 * Atan(s.r_Vy6 * k));
}

// Rolling resistance -----------------------------------------------------------------------------

float PacejkaMoto::MakeM_y(float F_z, float F_x, float F_tick_zo, float Lambda_My) const {
  const WheelSettingsPacejkaMoto& s = *m_pacejkaSettings;
  // F_x enters with its sign, so driving and braking change the moment in opposite directions.
  // With F_z = 2000 N, R = 0.3 m, q_sy1 = 0.01, F_x = 0 and Lambda_My = 1 the result is −6 N·m.
  return -F_z * m_settings->radius * (s.q_sy1 + s.q_sy2 * F_x / F_tick_zo) * Lambda_My;
}

}  // namespace game
