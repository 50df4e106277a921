/*
 * Evaluates two separate force curves, one per slip direction, and joins them by how much each
 * direction contributes to the total slip. MakeCalculation derives the slips, stops at short
 * coefficient arrays, converts the load to kN, reads both curves at rescaled slips and weights the
 * outcomes. The curves share one shape but differ in coefficients, slip units and the shift added
 * to the lateral one.
 */
#include "game/physics/tyres/pacejka_classic_car_friction_model.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "game/physics/settings/wheel_settings.h"
#include "game/physics/tyres/atan_approximation.h"

namespace game {

using eng::Mathf;

namespace {
constexpr float kRadToDeg = 57.29578f;
}  // namespace

PacejkaClassicCar::PacejkaClassicCar(WheelSettings& settings, bool sanityCheckOn)
    : BasePacejka(settings, sanityCheckOn, "PacejkaClassicCar"),
      m_pacejkaSettings(&settings.pacejkaSettingsClassicCar) {}

std::optional<std::string> PacejkaClassicCar::CheckSettings(const WheelSettingsPacejkaClassicCar& s) {
  if (s.a.size() >= kLateralCoefficientCount && s.b.size() >= kLongitudinalCoefficientCount) return std::nullopt;
  return "pacejkaSettingsClassicCar needs at least " + std::to_string(kLateralCoefficientCount) +
         " coefficients in a and " + std::to_string(kLongitudinalCoefficientCount) + " in b, has " +
         std::to_string(s.a.size()) + " and " + std::to_string(s.b.size());
}

bool PacejkaClassicCar::coefficientsUsable() const {
  return m_pacejkaSettings->a.size() >= kLateralCoefficientCount &&
         m_pacejkaSettings->b.size() >= kLongitudinalCoefficientCount;
}

BaseFrictionModel::Result PacejkaClassicCar::MakeCalculation(const Inputs& inputs) {
  Result result;
  result.M_y = 1;
  m_gripMaterial = 1;

  const float k = Make_k_x(inputs.V_c.x, inputs.V_s.x);
  const float alphaStar = Make_alpha_y(inputs.V_c.x, inputs.V_c.y);
  result.slip = eng::Vector2(k, alphaStar);

  if (!coefficientsUsable()) {
    if (!m_shortArraysReported) {
      // CheckSettings tests the same two limits as coefficientsUsable, so there is a text to
      // dereference here; the two must change together.
      eng::Log::Error(*CheckSettings(*m_pacejkaSettings) + "; the tyre gives no force");
      m_shortArraysReported = true;
    }
    return result;
  }

  const float Fz = Mathf::Min(inputs.F_z * 0.001f, kMaxLoadKN);
  const eng::Vector2 u(k / kSlipUnit, alphaStar / kSlipUnit);
  // The floor keeps the shares below from becoming 0/0 at zero slip. For κ = 0.09 and α* = 0.12, u
  // is (0.3, 0.4) and p is 0.5, so the curves are read at 0.15 and 0.2 and weighted by 0.6 and
  // 0.8.
  const float p = Mathf::Max(u.magnitude(), 0.0001f);
  float F_long = CalcLongitudinalForce(Fz, p * u.x);
  float F_lat = CalcLateralForce(Fz, p * u.y, inputs.gamma * kRadToDeg);
  // At zero load D is 0 and the curve divides by it; the resulting NaN becomes no force.
  if (!std::isfinite(F_long)) F_long = 0;
  if (!std::isfinite(F_lat)) F_lat = 0;
  // The curves carry the sign of the slip themselves, so the shares are magnitudes. With α* = 0
  // even the lateral shift S_V adds nothing.
  result.F = eng::Vector2(std::fabs(u.x) / p * F_long, std::fabs(u.y) / p * F_lat);
  return result;
}

float PacejkaClassicCar::CalcLongitudinalForce(float Fz, float slip) const {
  const std::vector<float>& b = m_pacejkaSettings->b;
  if (b.size() < kLongitudinalCoefficientCount) return 0;
  const float Fz2 = Fz * Fz;
  const float C = b[0];
  const float D = m_gripMaterial * (b[1] * Fz2 + b[2] * Fz);
  const float BCD = (b[3] * Fz2 + b[4] * Fz) * Mathf::Exp(-b[5] * Fz);
  const float x = slip * 100.0f;
  // BCD is the slope at the origin, so dividing by C × D leaves the stiffness factor B.
  const float Bx = x * BCD / (C * D);
  const float E = b[8] + b[6] * Fz2 + b[7] * Fz;
  return D * Sin(C * PseudoAtan(Bx - E * (Bx - PseudoAtan(Bx))));
}

float PacejkaClassicCar::CalcLateralForce(float Fz, float slip, float camberDeg) const {
  const std::vector<float>& a = m_pacejkaSettings->a;
  if (a.size() < kLateralCoefficientCount) return 0;
  const float Fz2 = Fz * Fz;
  const float C = a[0];
  const float D = m_gripMaterial * (a[1] * Fz2 + a[2] * Fz);
  const float BCD = a[3] * Sin(2.0f * PseudoAtan(Fz / a[4])) * (1.0f - a[5] * std::fabs(camberDeg));
  const float x = slip;
  const float Bx = x * BCD / (C * D);
  const float E = a[6] * Fz + a[7];
  const float S_V = a[13] + a[11] * Fz * camberDeg + a[12] * Fz;
  return D * Sin(C * PseudoAtan(Bx - E * (Bx - PseudoAtan(Bx)))) + S_V;
}

// 2 / 3.1415927 rounds to the very float the shared approximation uses.
static_assert(2.0f / 3.1415927f == kAtanApproximationTwoOverPi);

float PacejkaClassicCar::PseudoAtan(float x) { return AtanApproximation(x); }

}  // namespace game
