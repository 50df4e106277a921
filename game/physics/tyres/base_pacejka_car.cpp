/*
 * Computes the car tyre's forces and rolling moment from load, slip, camber and a coefficient
 * record. MakeCommonTerms has to run first, because the force methods take its load change, camber
 * sine and friction scalings. MakeF_xo and MakeF_yo then give the pure-slip forces, and MakeF_x
 * and MakeF_y weight those for combined slip. MakeF_y also needs the mu_y that MakeF_yo hands
 * back, and MakeM_y needs a finished longitudinal force. The methods are const and pass everything
 * on through arguments, so evaluations leave nothing behind except the text in error.
 */
#include "game/physics/tyres/base_pacejka_car.h"

#include <cmath>

#include "engine/math/mathf.h"
#include "game/physics/settings/wheel_settings.h"
#include "game/physics/tyres/wheel_settings_pacejka_car.h"
#include "game/physics/tyres/wheel_settings_pacejka_car_combined.h"

namespace game {

template <class S>
typename BasePacejkaCar<S>::CommonTerms BasePacejkaCar<S>::MakeCommonTerms(const Inputs& in) const {
  const S& s = *m_pacejkaSettings;
  CommonTerms c;
  c.gammaStar = Sin(in.gamma);
  c.F_tick_zo = MakeF_Tick_zo(s.Lambda_Fzo, s.F_zo);
  c.d_fz = Make_d_fz(in.F_z, c.F_tick_zo);
  // The length of the whole slip vector enters both axes, so with a positive Lambda_muV and V_o
  // sideways sliding lowers the longitudinal scaling too. Slip of 3 m/s forward and 4 m/s sideways
  // counts as 5 m/s for each.
  const float V_s = in.V_s.magnitude();
  c.lambdaStar_mu.x = Make_Lambda_Star_mu(V_s, in.Lambda_mu.x, in.Lambda_muV, s.V_o);
  c.lambdaStar_mu.y = Make_Lambda_Star_mu(V_s, in.Lambda_mu.y, in.Lambda_muV, s.V_o);
  c.lambdaTick_mu.x = Make_Lambda_Tick_mu(c.lambdaStar_mu.x, s.A_mu);
  c.lambdaTick_mu.y = Make_Lambda_Tick_mu(c.lambdaStar_mu.y, s.A_mu);
  return c;
}

// Pure longitudinal force ------------------------------------------------------------------------

template <class S>
float BasePacejkaCar<S>::MakeF_xo(const Inputs& in, const CommonTerms& c, float k, std::string& error) const {
  const S& s = *m_pacejkaSettings;
  // The shifted slip k_x, not k, must go into both MakeE_x and the curve, so that the sign switch
  // in E_x falls where the curve crosses zero.
  const float k_x = k + MakeS_Hx(c.d_fz);
  const float K_xk = MakeK_xk(in.F_z, c.d_fz);
  const float S_Vx = MakeS_Vx(in.F_z, c.d_fz, in.V_c.x, c.lambdaTick_mu.x);
  const float C_x = s.p_Cx1 * s.Lambda_Cx;
  const float mu_x = Make_mu_x(c.d_fz, c.lambdaStar_mu.x);
  const float D_x = in.F_z * mu_x;
  const float E_x = MakeE_x(c.d_fz, k_x);
  const float B_x = MakeB_x(K_xk, C_x, D_x);
  // A failed check neither stops nor clamps the computation. At zero load D_x is 0 and its check
  // fails alone if the friction is positive; under load a non-positive mu_x fails both, and the
  // mu_x text remains because it is checked later.
  Check(C_x <= 0, "C_x <= 0f", error);
  Check(D_x <= 0, "D_x <= 0f", error);
  Check(mu_x <= 0, "mu_x <= 0f", error);
  Check(E_x > 1, "E_x > 1f", error);
  return S_Vx + MagicFormula(B_x, C_x, D_x, E_x, k_x);
}

template <class S>
float BasePacejkaCar<S>::MakeS_Hx(float d_fz) const {
  const S& s = *m_pacejkaSettings;
  return s.Lambda_Hx * (s.p_Hx1 + s.p_Hx2 * d_fz);
}

template <class S>
float BasePacejkaCar<S>::MakeK_xk(float F_z, float d_fz) const {
  const S& s = *m_pacejkaSettings;
  // At nominal load d_fz is 0, so the exponential is 1 and the stiffness is Lambda_Kxk × p_Kx1 ×
  // F_z. The factor F_z takes it to zero with the load.
  return s.Lambda_Kxk * (s.p_Kx1 + s.p_Kx2 * d_fz) * F_z * eng::Mathf::Exp(s.p_Kx3 * d_fz);
}

template <class S>
float BasePacejkaCar<S>::MakeS_Vx(float F_z, float d_fz, float V_cx, float lambdaTick_mux) const {
  const S& s = *m_pacejkaSettings;
  const float v = std::fabs(V_cx);
  // The speed fraction fades the shift out towards standstill, where it would otherwise push a
  // resting wheel. With Epsilon_V = 0.1 it is 0 at rest, 0.5 at 0.1 m/s and 0.99 at 9.9 m/s.
  // Epsilon_V must be positive, or rest gives 0/0.
  return s.Lambda_Vx * (s.p_Vx1 + s.p_Vx2 * d_fz) * F_z * (v / (v + s.Epsilon_V)) * lambdaTick_mux;
}

template <class S>
float BasePacejkaCar<S>::Make_mu_x(float d_fz, float lambdaStar_mux) const {
  const S& s = *m_pacejkaSettings;
  return lambdaStar_mux * (s.p_Dx1 + s.p_Dx2 * d_fz);
}

template <class S>
float BasePacejkaCar<S>::MakeD_x(float D_x0, float baseTemperature, float wheelTemperature) const {
  return (1.0f + (wheelTemperature - baseTemperature) * m_settings->dMuTodTx) * D_x0;
}

template <class S>
float BasePacejkaCar<S>::MakeE_x(float d_fz, float k_x) const {
  const S& s = *m_pacejkaSettings;
  // The sign term gives the two slip directions different curvature: p_Ex4 = 0.1 makes the last
  // factor 0.9 for positive k_x and 1.1 for negative.
  return s.Lambda_Ex * (s.p_Ex1 + s.p_Ex2 * d_fz + s.p_Ex3 * (d_fz * d_fz)) * (1.0f - s.p_Ex4 * Sgn(k_x));
}

template <class S>
float BasePacejkaCar<S>::MakeB_x(float K_xk, float C_x, float D_x) {
  // The curve's slope at zero shifted slip is B × C × D, so this division makes that slope come
  // out as K_xk. For example 80000 / (1.6 × 4000) gives 12.5. EpsilonK keeps the divisor from
  // being zero when D_x is 0 at zero load.
  return K_xk / (C_x * D_x + EpsilonK);
}

// Pure lateral force -----------------------------------------------------------------------------

template <class S>
float BasePacejkaCar<S>::MakeF_yo(const Inputs& in, const CommonTerms& c, float alphaStar, float& mu_y,
                                  std::string& error) const {
  const S& s = *m_pacejkaSettings;
  const float K_yalpha = Make_K_yalpha(in.F_z, c.F_tick_zo, c.gammaStar);
  // Written to the caller's variable because MakeF_y later scales the slip-ratio-induced force
  // with the same friction.
  mu_y = Make_mu_y(c.d_fz, c.gammaStar, c.lambdaStar_mu.y);
  const float S_Vygamma = Make_S_Vygamma(in.F_z, c.d_fz, c.gammaStar, c.lambdaTick_mu.y);
  const float K_ygammao = Make_K_ygammao(in.F_z, c.d_fz);
  // Needs the camber terms and K_yalpha from above, and must itself precede alpha_y, which E_y and
  // the curve both use.
  const float S_Hy = Make_S_Hy(K_ygammao, c.gammaStar, S_Vygamma, K_yalpha, c.d_fz);
  const float alpha_y = alphaStar + S_Hy;
  const float E_y = MakeE_y(c.d_fz, c.gammaStar, alpha_y);
  const float C_y = s.p_Cy1 * s.Lambda_Cy;
  const float D_y = in.F_z * mu_y;
  const float B_y = MakeB_y(K_yalpha, C_y, D_y);
  const float S_Vy = Make_S_Vy(in.F_z, c.d_fz, c.lambdaTick_mu.y, S_Vygamma);
  Check(C_y <= 0, "C_y <= 0f", error);
  Check(mu_y <= 0, "mu_y <= 0f", error);
  Check(E_y > 1, "E_y > 1f", error);
  return S_Vy + MagicFormula(B_y, C_y, D_y, E_y, alpha_y);
}

template <class S>
float BasePacejkaCar<S>::Make_K_yalpha(float F_z, float F_tick_zo, float gammaStar) const {
  const S& s = *m_pacejkaSettings;
  const float g2 = gammaStar * gammaStar;
  // The sine of an arctangent makes stiffness level off with load instead of growing in
  // proportion. With p_Ky4 = 2, p_Ky2 = 1, no camber and nominal load, the sine is sin(2 × 0.772),
  // already about 1. The bracket with p_Ky2 must not reach zero.
  return s.Lambda_Kyalpha * s.p_Ky1 * F_tick_zo * Sin(s.p_Ky4 * Atan(F_z / ((s.p_Ky2 + s.p_Ky5 * g2) * F_tick_zo))) /
         (1.0f + s.p_Ky3 * g2);
}

template <class S>
float BasePacejkaCar<S>::Make_mu_y(float d_fz, float gammaStar, float lambdaStar_muy) const {
  const S& s = *m_pacejkaSettings;
  // Camber enters squared, so leaning either way has the same effect: p_Dy3 = 2 and gammaStar =
  // ±0.1 both divide by 1.02.
  return lambdaStar_muy * (s.p_Dy1 + s.p_Dy2 * d_fz) / (1.0f + s.p_Dy3 * (gammaStar * gammaStar));
}

template <class S>
float BasePacejkaCar<S>::Make_S_Vygamma(float F_z, float d_fz, float gammaStar, float lambdaTick_muy) const {
  const S& s = *m_pacejkaSettings;
  return F_z * (s.p_Vy3 + s.p_Vy4 * d_fz) * gammaStar * s.Lambda_Kygamma * lambdaTick_muy;
}

template <class S>
float BasePacejkaCar<S>::Make_K_ygammao(float F_z, float d_fz) const {
  const S& s = *m_pacejkaSettings;
  return s.Lambda_Kygamma * (s.p_Ky6 + s.p_Ky7 * d_fz) * F_z;
}

template <class S>
float BasePacejkaCar<S>::Make_S_Hy(float K_ygammao, float gammaStar, float S_Vygamma, float K_yalpha,
                                   float d_fz) const {
  const S& s = *m_pacejkaSettings;
  // S_Vygamma is subtracted here and added back in Make_S_Vy. For small shifts the two cancel,
  // leaving a camber force of about K_ygammao × gammaStar at zero slip angle, so change them
  // together. At zero load the numerator and K_yalpha are both 0, and EpsilonK makes the quotient
  // 0 instead of NaN.
  return (K_ygammao * gammaStar - S_Vygamma) / (K_yalpha + EpsilonK) + s.Lambda_Hy * (s.p_Hy1 + s.p_Hy2 * d_fz);
}

template <class S>
float BasePacejkaCar<S>::MakeE_y(float d_fz, float gammaStar, float alpha_y) const {
  const S& s = *m_pacejkaSettings;
  // The p_Ey4 part changes sign with camber as well as with slip, so it depends on whether the
  // tyre leans with or against the slip.
  return s.Lambda_Ey * (s.p_Ey1 + s.p_Ey2 * d_fz) *
         (1.0f + s.p_Ey5 * (gammaStar * gammaStar) - (s.p_Ey3 + s.p_Ey4 * gammaStar) * Sgn(alpha_y));
}

template <class S>
float BasePacejkaCar<S>::MakeB_y(float K_yalpha, float C_y, float D_y) {
  return K_yalpha / (C_y * D_y + EpsilonK);
}

template <class S>
float BasePacejkaCar<S>::Make_S_Vy(float F_z, float d_fz, float lambdaTick_muy, float S_Vygamma) const {
  const S& s = *m_pacejkaSettings;
  // S_Vygamma stays outside the product because it already carries the load, lambdaTick_muy and
  // its own scaling; moving it inside would apply them twice.
  return F_z * lambdaTick_muy * s.Lambda_Vy * (s.p_Vy1 + s.p_Vy2 * d_fz) + S_Vygamma;
}

// Combined longitudinal force --------------------------------------------------------------------

template <class S>
float BasePacejkaCar<S>::MakeF_x(float F_xo, float k, float alphaStar, const CommonTerms& c,
                                 std::string& error) const {
  const S& s = *m_pacejkaSettings;
  const float B_xalpha = MakeB_xalpha(c.gammaStar, k);
  const float C_xalpha = s.r_Cx1;
  const float E_xalpha = MakeE_xalpha(c.d_fz);
  const float S_Hxalpha = s.r_Hx1;
  // The same S_Hxalpha must feed alpha_s and G_xalphao. Their weights then match at zero slip
  // angle and F_xo passes through unreduced.
  const float alpha_s = alphaStar + S_Hxalpha;
  const float G_xalphao = MakeG_xalphao(B_xalpha, C_xalpha, E_xalpha, S_Hxalpha);
  const float G_xalpha = MakeG_xalpha(B_xalpha, C_xalpha, E_xalpha, alpha_s, G_xalphao);
  Check(G_xalpha <= 0, "G_xalpha <= 0f", error);
  Check(B_xalpha <= 0, "B_xalpha <= 0f", error);
  Check(E_xalpha > 1, "E_xalpha > 1f", error);
  return G_xalpha * F_xo;
}

template <class S>
float BasePacejkaCar<S>::MakeB_xalpha(float gammaStar, float k) const {
  const S& s = *m_pacejkaSettings;
  // Cos(Atan(x)) falls from 1 towards 0 as |x| grows, about 0.72 at 1. A larger slip ratio thus
  // flattens the weighting, and slip angle takes less from the longitudinal force.
  return s.Lambda_xalpha * (s.r_Bx1 + s.r_Bx3 * (gammaStar * gammaStar)) * Cos(Atan(s.r_Bx2 * k));
}

template <class S>
float BasePacejkaCar<S>::MakeE_xalpha(float d_fz) const {
  const S& s = *m_pacejkaSettings;
  return s.r_Ex1 + s.r_Ex2 * d_fz;
}

template <class S>
float BasePacejkaCar<S>::MakeG_xalphao(float B_xalpha, float C_xalpha, float E_xalpha, float S_Hxalpha) {
  return WeightingCurve(B_xalpha, C_xalpha, E_xalpha, S_Hxalpha);
}

template <class S>
float BasePacejkaCar<S>::MakeG_xalpha(float B_xalpha, float C_xalpha, float E_xalpha, float alpha_s,
                                      float G_xalphao) {
  // G_xalphao must not be zero; it rescales the curve and leaves its shape alone.
  return WeightingCurve(B_xalpha, C_xalpha, E_xalpha, alpha_s) / G_xalphao;
}

// Combined lateral force -------------------------------------------------------------------------

template <class S>
float BasePacejkaCar<S>::MakeF_y(float F_yo, float F_z, float k, float alphaStar, float mu_y, const CommonTerms& c,
                                 std::string& error) const {
  const S& s = *m_pacejkaSettings;
  const float B_yk = MakeB_yk(c.gammaStar, alphaStar);
  const float C_yk = s.r_Cy1;
  const float E_yk = Make_E_yk(c.d_fz);
  const float S_Hyk = Make_S_Hyk(c.d_fz);
  const float k_S = k + S_Hyk;
  const float G_yko = MakeG_yko(B_yk, C_yk, E_yk, S_Hyk);
  const float G_yk = MakeG_yk(B_yk, C_yk, E_yk, k_S, G_yko);
  const float D_Vyk = MakeD_Vyk(mu_y, F_z, c.d_fz, c.gammaStar, alphaStar);
  const float S_Vyk = MakeS_Vyk(D_Vyk, k);
  Check(G_yk <= 0, "G_yk <= 0f", error);
  Check(B_yk <= 0, "B_yk <= 0f", error);
  Check(E_yk > 1, "E_yk > 1f", error);
  // S_Vyk is added after the weighting, so G_yk does not reduce it. At k = 0 the weight is 1 and
  // S_Vyk is 0, which returns F_yo itself.
  return G_yk * F_yo + S_Vyk;
}

template <class S>
float BasePacejkaCar<S>::MakeB_yk(float gammaStar, float alphaStar) const {
  const S& s = *m_pacejkaSettings;
  // r_By3 moves the slip angle at which the cosine reaches 1, so the weighting need not be
  // symmetric in alphaStar.
  return s.Lambda_yk * (s.r_By1 + s.r_By4 * (gammaStar * gammaStar)) * Cos(Atan(s.r_By2 * (alphaStar - s.r_By3)));
}

template <class S>
float BasePacejkaCar<S>::Make_S_Hyk(float d_fz) const {
  const S& s = *m_pacejkaSettings;
  return s.r_Hy1 + s.r_Hy2 * d_fz;
}

template <class S>
float BasePacejkaCar<S>::Make_E_yk(float d_fz) const {
  const S& s = *m_pacejkaSettings;
  return s.r_Ey1 + s.r_Ey2 * d_fz;
}

template <class S>
float BasePacejkaCar<S>::MakeG_yko(float B_yk, float C_yk, float E_yk, float S_Hyk) {
  return WeightingCurve(B_yk, C_yk, E_yk, S_Hyk);
}

template <class S>
float BasePacejkaCar<S>::MakeG_yk(float B_yk, float C_yk, float E_yk, float k_S, float G_yko) {
  return WeightingCurve(B_yk, C_yk, E_yk, k_S) / G_yko;
}

template <class S>
float BasePacejkaCar<S>::MakeD_Vyk(float mu_y, float F_z, float d_fz, float gammaStar, float alphaStar) const {
  const S& s = *m_pacejkaSettings;
  // mu_y × F_z is the pure lateral peak, so the remaining factors set the induced force as a share
  // of that peak.
  return mu_y * F_z * (s.r_Vy1 + s.r_Vy2 * d_fz + s.r_Vy3 * gammaStar) * Cos(Atan(s.r_Vy4 * alphaStar));
}

template <class S>
float BasePacejkaCar<S>::MakeS_Vyk(float D_Vyk, float k) const {
  const S& s = *m_pacejkaSettings;
  // Odd in k: driving and braking slip of equal size push sideways equally in opposite directions.
  return s.Lambda_Vyk * D_Vyk * Sin(s.r_Vy5 * Atan(s.r_Vy6 * k));
}

// Rolling resistance -----------------------------------------------------------------------------

template <class S>
float BasePacejkaCar<S>::MakeM_y(float F_z, float wheelAngVel, float F_x, float F_tick_zo, float Lambda_My) const {
  const S& s = *m_pacejkaSettings;
  const float R = m_settings->radius;
  // With positive load and q_sy1 the first term opposes the spin. R = 0.3 m at 50 rad/s is 15 m/s,
  // and with V_o = 15 its arctangent is 0.772. The F_x term follows the force and does not flip
  // with the spin. V_o and F_tick_zo must not be zero.
  return -F_z * R * (s.q_sy1 * Atan(R * wheelAngVel / s.V_o) + s.q_sy2 * F_x / F_tick_zo) * Lambda_My;
}

// The member templates are defined in this source file, so other sources link against these
// instantiations. A further settings type needs its own line here and the same coefficient names.
template class BasePacejkaCar<WheelSettingsPacejkaCar>;
template class BasePacejkaCar<WheelSettingsPacejkaCarCombined>;

}  // namespace game
