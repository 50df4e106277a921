#pragma once
// The Magic Formula tyre for two-wheelers. Large camber angles enter directly (radians, not their
// sine); the lateral force carries a camber term of its own inside the sine beside the slip-angle
// term; the combined-slip weightings have no curvature factor; and the slip stiffnesses and peak
// frictions follow the tread temperature through the wheel record's dMuTodTx, dCTodTx, dMuTodTy
// and dCTodTy (ΔT = tread − ambient temperature, °C).
//
// As the record defaults stand (p_Ky3 = 0) an upright tyre's cornering-stiffness load divisor is 0:
// the lateral force is NaN and the friction interface answers with zero force and one warning.
// Tuning records supply a usable p_Ky3.
#include <string>

#include "game/physics/tyres/base_pacejka.h"
#include "game/physics/tyres/wheel_settings_pacejka_moto.h"

namespace game {

class PacejkaMoto final : public BasePacejka {
 public:
  /// The terms every force uses.
  struct CommonTerms {
    float F_tick_zo = 0;     ///< scaled nominal load, N
    float d_fz = 0;          ///< normalised load change
    float gamma = 0;         ///< camber, rad
    float gamma2 = 0;        ///< camber squared
    float deltaT = 0;        ///< tread minus ambient temperature, °C
    float V_s = 0;           ///< length of the slip velocity, m/s
  };

  /// The model for a wheel record, over its `pacejkaSettingsMoto`.
  PacejkaMoto(WheelSettings& settings, bool sanityCheckOn);

  Result MakeCalculation(const Inputs& inputs) override;

  const WheelSettingsPacejkaMoto& pacejkaSettings() const { return *m_pacejkaSettings; }
  CommonTerms MakeCommonTerms(const Inputs& inputs) const;

  // Pure longitudinal force.
  /// F_xo = S_Vx + D_x × sin(C_x × atan(B_x·κ_x − E_x × (B_x·κ_x − atan(B_x·κ_x)))), N.
  float MakeF_xo(const Inputs& inputs, const CommonTerms& c, float k, std::string& error) const;
  /// K_xκ0 = Lambda_Kxk × (p_Kx1 + p_Kx2 × df_z) × F_z × exp(p_Kx3 × df_z), N per unit slip.
  float MakeK_xk0(float F_z, float d_fz) const;
  /// K_xκ = K_xκ0 × (1 + ΔT × dCTodTx).
  float MakeK_xk(float K_xk0, float deltaT) const;
  /// S_Vx = Lambda_Vx × (p_Vx1 + p_Vx2 × df_z) × F_z × (|V_cx| / (|V_cx| + Epsilon_V)) × λ'_μx, N.
  float MakeS_Vx(float F_z, float d_fz, float V_cx, float lambdaTick_mux) const;
  /// S_Hx = −(q_sy1 × F_z × Lambda_My + S_Vx) / K_xκ with the record's Lambda_My; 0 when K_xκ is 0
  /// (a tyre without load or stiffness has no shift, rather than 0/0).
  float MakeS_Hx(float F_z, float S_Vx, float K_xk) const;
  /// μ_x = λ*_μx × (p_Dx1 + p_Dx2 × df_z).
  float Make_mu_x(float d_fz, float lambdaStar_mux) const;
  /// D_x = μ_x × F_z × (1 + ΔT × dMuTodTx), N.
  float MakeD_x(float mu_x, float F_z, float deltaT) const;
  /// E_x = Lambda_Ex × (p_Ex1 + p_Ex2 × df_z + p_Ex3 × df_z²) × (1 − p_Ex4 × sgn(κ_x)).
  float MakeE_x(float d_fz, float k_x) const;
  /// B_x = K_xκ / (C_x × D_x + EpsilonK).
  static float MakeB_x(float K_xk, float C_x, float D_x);

  // Pure lateral force.
  /// F_yo = D_y × sin(C_y × atan(slip-angle term) + C_γ × atan(camber term)), N; also gives μ_y
  /// (without the temperature factor). There is no vertical shift.
  float MakeF_yo(const Inputs& inputs, const CommonTerms& c, float alphaStar, float& mu_y,
                 std::string& error) const;
  /// α_y = α* + p_Hy1 × Lambda_Hy, the only horizontal shift.
  float Make_alpha_y(float alphaStar) const;
  using BasePacejka::Make_alpha_y;
  /// μ_y = λ*_μy × p_Dy1 × exp(p_Dy2 × df_z) / (1 + p_Dy3 × γ²).
  float Make_mu_y(float d_fz, float gamma2, float lambdaStar_muy) const;
  /// D_y = μ_y × F_z × (1 + ΔT × dMuTodTy), N.
  float MakeD_y(float mu_y, float F_z, float deltaT) const;
  /// E_y = Lambda_Ey × (p_Ey1 + p_Ey2 × γ² + (p_Ey3 + p_Ey4 × γ) × sgn(α_y)).
  float MakeE_y(float gamma, float gamma2, float alpha_y) const;
  /// The load curve of the cornering stiffness, sin(p_Ky2 × atan(F_z / ((p_Ky3 + p_Ky4 × γ²) × F'_zo))).
  float MakeK_yalphao(float F_z, float F_tick_zo, float gamma2) const;
  /// K_yα0 = Lambda_Kyalpha × p_Ky1 × F'_zo × (the load curve), N per unit slip-angle tangent.
  float MakeK_yalpha0(float F_tick_zo, float K_yalphao) const;
  /// K_yα = K_yα0 / (1 + p_Ky5 × γ²) × (1 + ΔT × dCTodTy).
  float MakeK_yalpha(float K_yalpha0, float gamma2, float deltaT) const;
  /// K_yγ = Lambda_Kygamma × (p_Ky6 + p_Ky7 × df_z) × F_z, N per rad.
  float MakeK_ygamma(float F_z, float d_fz) const;
  /// B_y = K_yα / (C_y × D_y + EpsilonK).
  static float MakeB_y(float K_yalpha, float C_y, float D_y);
  /// B_γ = K_yγ / (C_γ × D_y + EpsilonK).
  static float MakeB_gamma(float K_ygamma, float C_gamma, float D_y);

  // Combined longitudinal force.
  /// F_x = F_xo × G_xα, N.
  float MakeF_x(float F_xo, float k, float alphaStar, const CommonTerms& c) const;
  /// B_xα = Lambda_xalpha × (r_Bx1 + r_Bx3 × γ²) × cos(atan(r_Bx2 × κ)).
  float MakeB_xalpha(float gamma2, float k) const;
  /// G_xαo = cos(r_Cx1 × atan(B_xα × r_Hx1)).
  float MakeG_xalphao(float B_xalpha) const;
  /// G_xα = cos(r_Cx1 × atan(B_xα × (α* + r_Hx1))) / G_xαo.
  float MakeG_xalpha(float B_xalpha, float alphaStar, float G_xalphao) const;

  // Combined lateral force.
  /// F_y = G_yκ × F_yo + S_Vyκ, N.
  float MakeF_y(float F_yo, float F_z, float k, float alphaStar, float mu_y, const CommonTerms& c) const;
  /// B_yκ = Lambda_yk × (r_By1 + r_By4 × γ²) × cos(atan(r_By2 × (α* − r_By3))).
  float MakeB_yk(float gamma2, float alphaStar) const;
  /// G_yκo = cos(r_Cy1 × atan(B_yκ × r_Hy1)).
  float MakeG_yko(float B_yk) const;
  /// G_yκ = cos(r_Cy1 × atan(B_yκ × (κ + r_Hy1))) / G_yκo.
  float MakeG_yk(float B_yk, float k, float G_yko) const;
  /// D_Vyκ = μ_y × F_z × (r_Vy1 + r_Vy2 × df_z + r_Vy3 × γ) × cos(atan(r_Vy4 × α*)), N.
  float MakeD_Vyk(float mu_y, float F_z, float d_fz, float gamma, float alphaStar) const;
  /// S_Vyκ = Lambda_Vyk × D_Vyκ × sin(r_Vy5 × atan(r_Vy6 × κ)), N.
  float MakeS_Vyk(float D_Vyk, float k) const;

  /// Rolling resistance moment M_y = −F_z × R × (q_sy1 + q_sy2 × F_x / F'_zo) × Lambda_My, N·m,
  /// with R the wheel radius (m) and the surface's Lambda_My; it does not depend on the spin.
  float MakeM_y(float F_z, float F_x, float F_tick_zo, float Lambda_My) const;

 private:
  WheelSettingsPacejkaMoto* m_pacejkaSettings;
};

}  // namespace game
