#pragma once
// The older single-formula car tyre: a lateral coefficient array `a` and a longitudinal array `b`
// (loads in kN, longitudinal slip in percent, camber in degrees), with the horizontal shifts and
// the sign-dependent curvature left out. Both curves are read at the slips scaled by the length
// of the normalised slip (κ / 0.3, α* / 0.3), and each force is weighted by its share of that
// slip. The load is capped at 20 kN; the surface scalings and temperatures are not used, and the
// rolling resistance moment is a constant 1 N·m.
//
// The formulas read a0..a7, a11..a13 and b0..b8. A record with shorter arrays is not usable: the
// model then gives no force (and logs an error once) rather than reading past the arrays;
// CheckSettings names the fault so that a wheel record can be refused up front.
#include <cstddef>
#include <optional>
#include <string>

#include "game/physics/tyres/base_pacejka.h"
#include "game/physics/tyres/wheel_settings_pacejka_classic_car.h"

namespace game {

class PacejkaClassicCar final : public BasePacejka {
 public:
  static constexpr std::size_t kLateralCoefficientCount = 14;       ///< a0..a13
  static constexpr std::size_t kLongitudinalCoefficientCount = 9;   ///< b0..b8
  static constexpr float kMaxLoadKN = 20;                           ///< load cap, kN
  static constexpr float kSlipUnit = 0.3f;                          ///< slip that counts as one unit

  /// The model for a wheel record, over its `pacejkaSettingsClassicCar`.
  PacejkaClassicCar(WheelSettings& settings, bool sanityCheckOn);

  /// Why a coefficient record cannot drive this model (arrays too short), or none.
  static std::optional<std::string> CheckSettings(const WheelSettingsPacejkaClassicCar& settings);

  Result MakeCalculation(const Inputs& inputs) override;

  /// Longitudinal curve value, N, for a load in kN and a slip ratio (0 with too short an array b).
  float CalcLongitudinalForce(float Fz, float slip) const;
  /// Lateral curve value, N, shift included, for a load in kN, a slip and a camber in degrees
  /// (0 with too short an array a).
  float CalcLateralForce(float Fz, float slip, float camberDeg) const;

  /// The arctangent approximation, with 2/π formed as 2 / 3.1415927.
  static float PseudoAtan(float x);

  const WheelSettingsPacejkaClassicCar& pacejkaSettings() const { return *m_pacejkaSettings; }

 private:
  bool coefficientsUsable() const;

  WheelSettingsPacejkaClassicCar* m_pacejkaSettings;
  float m_gripMaterial = 1;  ///< friction factor of the curves' peaks; 1 at every call
  bool m_shortArraysReported = false;
};

}  // namespace game
