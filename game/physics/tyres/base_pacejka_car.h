#pragma once
// The Magic Formula car tyre's terms, shared by the car tyre and the combined car tyre (their
// records carry the same coefficients under the same names): pure-slip longitudinal and lateral
// force, the combined-slip weightings, the slip-ratio-induced lateral force and the rolling
// resistance moment. Turn slip, inflation pressure, the aligning and overturning moments and the
// record's temperature terms are left out.
//
// A few terms are deliberately computed in a form of their own, differing from the textbook one:
//   - cornering stiffness K_yα is divided by (1 + p_Ky3 γ*²) instead of scaled by (1 − p_Ky3 |γ*|);
//   - lateral friction μ_y is divided by (1 + p_Dy3 γ*²) instead of scaled by (1 − p_Dy3 γ*²);
//   - the longitudinal peak μ_x uses the decayed friction scaling λ*, not the digressive λ'.
// Every arctangent is the rational approximation (Atan). Every term is single precision, in the
// order of operations written beside it.
#include <string>
#include <string_view>

#include "engine/math/vector2.h"
#include "game/physics/tyres/base_pacejka.h"

namespace game {

template <class Settings>
class BasePacejkaCar : public BasePacejka {
 public:
  /// The terms every force uses.
  struct CommonTerms {
    float gammaStar = 0;          ///< sin(camber)
    float F_tick_zo = 0;          ///< scaled nominal load, N
    float d_fz = 0;               ///< normalised load change
    eng::Vector2 lambdaStar_mu;   ///< friction scaling with its slip-speed decay (x, y)
    eng::Vector2 lambdaTick_mu;   ///< digressive friction factor (x, y)
  };

  const Settings& pacejkaSettings() const { return *m_pacejkaSettings; }

  CommonTerms MakeCommonTerms(const Inputs& inputs) const;

  // Pure longitudinal force.
  /// F_xo = S_Vx + MF(B_x, C_x, D_x, E_x, κ + S_Hx), N.
  float MakeF_xo(const Inputs& inputs, const CommonTerms& c, float k, std::string& error) const;
  /// S_Hx = Lambda_Hx × (p_Hx1 + p_Hx2 × df_z).
  float MakeS_Hx(float d_fz) const;
  /// K_xκ = Lambda_Kxk × (p_Kx1 + p_Kx2 × df_z) × F_z × exp(p_Kx3 × df_z), N per unit slip.
  float MakeK_xk(float F_z, float d_fz) const;
  /// S_Vx = Lambda_Vx × (p_Vx1 + p_Vx2 × df_z) × F_z × (|V_cx| / (|V_cx| + Epsilon_V)) × λ'_μx, N.
  float MakeS_Vx(float F_z, float d_fz, float V_cx, float lambdaTick_mux) const;
  /// μ_x = λ*_μx × (p_Dx1 + p_Dx2 × df_z).
  float Make_mu_x(float d_fz, float lambdaStar_mux) const;
  /// (1 + (wheelTemp − baseTemp) × dMuTodTx) × D_x0: offered, but the car tyre does not use it, so
  /// its force does not depend on temperature.
  float MakeD_x(float D_x0, float baseTemperature, float wheelTemperature) const;
  /// E_x = Lambda_Ex × (p_Ex1 + p_Ex2 × df_z + p_Ex3 × df_z²) × (1 − p_Ex4 × sgn(κ_x)).
  float MakeE_x(float d_fz, float k_x) const;
  /// B_x = K_xκ / (C_x × D_x + EpsilonK).
  static float MakeB_x(float K_xk, float C_x, float D_x);

  // Pure lateral force.
  /// F_yo = S_Vy + MF(B_y, C_y, D_y, E_y, α* + S_Hy), N; also gives μ_y.
  float MakeF_yo(const Inputs& inputs, const CommonTerms& c, float alphaStar, float& mu_y,
                 std::string& error) const;
  /// K_yα = Lambda_Kyalpha × p_Ky1 × F'_zo × sin(p_Ky4 × atan(F_z / ((p_Ky2 + p_Ky5 × γ*²) × F'_zo)))
  ///        / (1 + p_Ky3 × γ*²), N per unit slip-angle tangent.
  float Make_K_yalpha(float F_z, float F_tick_zo, float gammaStar) const;
  /// μ_y = λ*_μy × (p_Dy1 + p_Dy2 × df_z) / (1 + p_Dy3 × γ*²).
  float Make_mu_y(float d_fz, float gammaStar, float lambdaStar_muy) const;
  /// S_Vyγ = F_z × (p_Vy3 + p_Vy4 × df_z) × γ* × Lambda_Kygamma × λ'_μy, N.
  float Make_S_Vygamma(float F_z, float d_fz, float gammaStar, float lambdaTick_muy) const;
  /// K_yγ0 = Lambda_Kygamma × (p_Ky6 + p_Ky7 × df_z) × F_z, N per unit camber.
  float Make_K_ygammao(float F_z, float d_fz) const;
  /// S_Hy = (K_yγ0 × γ* − S_Vyγ) / (K_yα + EpsilonK) + Lambda_Hy × (p_Hy1 + p_Hy2 × df_z).
  float Make_S_Hy(float K_ygammao, float gammaStar, float S_Vygamma, float K_yalpha, float d_fz) const;
  /// E_y = Lambda_Ey × (p_Ey1 + p_Ey2 × df_z) × (1 + p_Ey5 × γ*² − (p_Ey3 + p_Ey4 × γ*) × sgn(α_y)).
  float MakeE_y(float d_fz, float gammaStar, float alpha_y) const;
  /// B_y = K_yα / (C_y × D_y + EpsilonK).
  static float MakeB_y(float K_yalpha, float C_y, float D_y);
  /// S_Vy = F_z × λ'_μy × Lambda_Vy × (p_Vy1 + p_Vy2 × df_z) + S_Vyγ, N.
  float Make_S_Vy(float F_z, float d_fz, float lambdaTick_muy, float S_Vygamma) const;

  // Combined longitudinal force.
  /// F_x = G_xα × F_xo, N.
  float MakeF_x(float F_xo, float k, float alphaStar, const CommonTerms& c, std::string& error) const;
  /// B_xα = Lambda_xalpha × (r_Bx1 + r_Bx3 × γ*²) × cos(atan(r_Bx2 × κ)).
  float MakeB_xalpha(float gammaStar, float k) const;
  /// E_xα = r_Ex1 + r_Ex2 × df_z.
  float MakeE_xalpha(float d_fz) const;
  /// G_xαo: the weighting curve at S_Hxα.
  static float MakeG_xalphao(float B_xalpha, float C_xalpha, float E_xalpha, float S_Hxalpha);
  /// G_xα: the weighting curve at α_S, divided by G_xαo (exactly 1 at α* = 0).
  static float MakeG_xalpha(float B_xalpha, float C_xalpha, float E_xalpha, float alpha_s, float G_xalphao);

  // Combined lateral force.
  /// F_y = G_yκ × F_yo + S_Vyκ, N.
  float MakeF_y(float F_yo, float F_z, float k, float alphaStar, float mu_y, const CommonTerms& c,
                std::string& error) const;
  /// B_yκ = Lambda_yk × (r_By1 + r_By4 × γ*²) × cos(atan(r_By2 × (α* − r_By3))).
  float MakeB_yk(float gammaStar, float alphaStar) const;
  /// S_Hyκ = r_Hy1 + r_Hy2 × df_z.
  float Make_S_Hyk(float d_fz) const;
  /// E_yκ = r_Ey1 + r_Ey2 × df_z.
  float Make_E_yk(float d_fz) const;
  /// G_yκo: the weighting curve at S_Hyκ.
  static float MakeG_yko(float B_yk, float C_yk, float E_yk, float S_Hyk);
  /// G_yκ: the weighting curve at κ_S, divided by G_yκo (exactly 1 at κ = 0).
  static float MakeG_yk(float B_yk, float C_yk, float E_yk, float k_S, float G_yko);
  /// D_Vyκ = μ_y × F_z × (r_Vy1 + r_Vy2 × df_z + r_Vy3 × γ*) × cos(atan(r_Vy4 × α*)), N.
  float MakeD_Vyk(float mu_y, float F_z, float d_fz, float gammaStar, float alphaStar) const;
  /// S_Vyκ = Lambda_Vyk × D_Vyκ × sin(r_Vy5 × atan(r_Vy6 × κ)), N.
  float MakeS_Vyk(float D_Vyk, float k) const;

  /// Rolling resistance moment M_y = −F_z × R × (q_sy1 × atan(R × ω / V_o) + q_sy2 × F_x / F'_zo)
  /// × Lambda_My, N·m, with R the wheel radius (m) and ω the wheel spin (rad/s).
  float MakeM_y(float F_z, float wheelAngVel, float F_x, float F_tick_zo, float Lambda_My) const;

 protected:
  BasePacejkaCar(WheelSettings& settings, Settings& pacejkaSettings, bool sanityCheckOn,
                 std::string_view className)
      : BasePacejka(settings, sanityCheckOn, className), m_pacejkaSettings(&pacejkaSettings) {}

  Settings* m_pacejkaSettings;
};

}  // namespace game
