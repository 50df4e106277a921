#pragma once
// Shared operations of the Magic Formula tyre models: the sign and arctangent approximation every
// model uses, the nominal-load and friction-scaling terms, the slip definitions and the optional
// parameter checks.
#include <string>
#include <string_view>

#include "game/physics/tyres/base_friction_model.h"

namespace game {

class BasePacejka : public BaseFrictionModel {
 public:
  /// Whether the parameter checks run (they write the result's error text; the factory builds
  /// every model with them off).
  bool sanityCheckOn() const { return m_sanityCheckOn; }

  /// 1, −1 or 0.
  static float Sgn(float x);
  /// The rational arctangent approximation (AtanApproximation).
  static float Atan(float x);
  static float Sin(float x);
  static float Cos(float x);

  /// Scaled nominal load F'_zo = Lambda_Fzo × F_zo, N.
  static float MakeF_Tick_zo(float Lambda_Fzo, float F_zo);
  /// Normalised load change df_z = (F_z − F'_zo) / F'_zo.
  static float Make_d_fz(float F_z, float F_tick_zo);
  /// Friction scaling with its slip-speed decay: Lambda_mu / (1 + V_s × Lambda_muV / V_o), with V_s
  /// the length of the slip velocity (m/s) and V_o the reference speed (m/s).
  static float Make_Lambda_Star_mu(float V_s, float Lambda_mu, float Lambda_muV, float V_o);
  /// Digressive friction factor A_mu × λ* / (1 + (A_mu − 1) × λ*).
  static float Make_Lambda_Tick_mu(float lambdaStar, float A_mu);

  /// Slip ratio κ = −V_sx / d, with d = |V_cx| but never below EpsilonX (m/s).
  static float Make_k_x(float V_cx, float V_sx);
  /// Slip-angle tangent α* = −V_cy / max(|V_cx|, EpsilonY).
  static float Make_alpha_y(float V_cx, float V_cy);

 protected:
  BasePacejka(WheelSettings& settings, bool sanityCheckOn, std::string_view className)
      : BaseFrictionModel(settings, className), m_sanityCheckOn(sanityCheckOn) {}

  /// The Magic Formula curve D × sin(C × atan(B·x − E × (B·x − atan(B·x)))).
  static float MagicFormula(float B, float C, float D, float E, float x);
  /// The combined-slip weighting curve cos(C × atan(B·x − E × (B·x − atan(B·x)))).
  static float WeightingCurve(float B, float C, float E, float x);

  /// With the checks on, a failed check leaves its text in `error` (a later failure replaces it).
  void Check(bool failed, const char* text, std::string& error) const {
    if (m_sanityCheckOn && failed) error = text;
  }

  bool m_sanityCheckOn;
};

}  // namespace game
