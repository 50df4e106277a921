// The Magic Formula motorcycle tyre: the unusable default record, the temperature terms, camber
// and its mirror rule, zero slip and zero load, saturation, rolling resistance and the checks.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "game/physics/settings/wheel_settings.h"
#include "game/physics/tyres/pacejka_moto_friction_model.h"
#include "tests/game/physics/tyres/magic_formula_test_support.h"

namespace game {
namespace {

using tyre_test::Plain;
using tyre_test::SetCoefficients;

constexpr const char* kWarning = "Output from PacejkaMoto contains NaN";

TEST(PacejkaMoto, TheDefaultRecordUprightGivesZeroForceWithOneWarning) {
  // p_Ky3 = 0 and no camber: the cornering stiffness divides the load by 0, the arctangent of ∞ is
  // NaN, and the interface answers with zero force and slip.
  WheelSettings wheel;
  PacejkaMoto model(wheel, false);
  eng::LogCapture log;
  const auto upright = Plain(1500, 12, 0.4f, -0.3f, 0, 40);
  const auto raw = model.MakeCalculation(upright);
  EXPECT_TRUE(std::isfinite(raw.F.x));
  EXPECT_TRUE(std::isnan(raw.F.y));
  EXPECT_TRUE(std::isfinite(raw.M_y));
  for (int i = 0; i < 5; ++i) {
    const auto r = model.Calculate(upright);
    EXPECT_EQ(r.F.x, 0.0f);
    EXPECT_EQ(r.F.y, 0.0f);
    EXPECT_EQ(r.slip.x, 0.0f);
    EXPECT_EQ(r.slip.y, 0.0f);
  }
  EXPECT_EQ(log.Count(kWarning, eng::LogType::Warning), 1);

  // Leaning, the same record gives a finite force; after it the next NaN warns again.
  const auto leaning = model.Calculate(Plain(1500, 12, 0.4f, -0.3f, 0.5f, 40));
  EXPECT_GT(leaning.F.y, 0);
  model.Calculate(upright);
  EXPECT_EQ(log.Count(kWarning, eng::LogType::Warning), 2);
}

TEST(PacejkaMoto, EqualTemperaturesOrZeroSensitivitiesSwitchTheTemperatureTermsOff) {
  WheelSettings hot = tyre_test::TunedMotoWheel();
  WheelSettings insensitive = hot;
  insensitive.dMuTodTx = insensitive.dCTodTx = insensitive.dMuTodTy = insensitive.dCTodTy = 0;
  PacejkaMoto sensitive(hot, false);
  PacejkaMoto plain(insensitive, false);
  for (float gamma : {0.0f, 0.4f, -0.7f}) {
    auto in = Plain(2000, 15, 0.8f, -0.9f, gamma, 50);
    in.baseTemperature = in.wheelTemperature = 35;
    const auto equal = sensitive.Calculate(in);
    in.wheelTemperature = 90;
    const auto noTerms = plain.Calculate(in);
    EXPECT_EQ(equal.F.x, noTerms.F.x);
    EXPECT_EQ(equal.F.y, noTerms.F.y);
    EXPECT_NE(sensitive.Calculate(in).F.y, noTerms.F.y);
  }
}

TEST(PacejkaMoto, AHotterTreadWithNegativeSensitivityLowersThePeaksInProportion) {
  // Only the peak frictions depend on the temperature here, and without vertical shifts the
  // curves' maxima are D_x and D_y.
  WheelSettings wheel = tyre_test::TunedMotoWheel();
  SetCoefficients(wheel.pacejkaSettingsMoto, {{"p_Vx1", 0}, {"p_Vx2", 0}});
  wheel.dCTodTx = wheel.dCTodTy = 0;
  wheel.dMuTodTx = -0.002f;
  wheel.dMuTodTy = -0.004f;
  PacejkaMoto model(wheel, false);
  auto peaks = [&](float wheelTemperature) {
    float peakX = 0, peakY = 0;
    for (int i = 1; i <= 20000; ++i) {
      const float slip = i * 0.0001f;
      auto lateral = Plain(2000, 10, -slip * 10, 0);
      auto longitudinal = Plain(2000, 10, 0, -slip * 10);
      lateral.wheelTemperature = longitudinal.wheelTemperature = wheelTemperature;
      peakY = std::max(peakY, model.Calculate(lateral).F.y);
      peakX = std::max(peakX, model.Calculate(longitudinal).F.x);
    }
    return std::pair(peakX, peakY);
  };
  const auto [coldX, coldY] = peaks(20);  // equal to the ambient 20 °C
  const auto [hotX, hotY] = peaks(70);
  EXPECT_NEAR(hotX / coldX, 1 - 50 * 0.002f, 1e-3f);
  EXPECT_NEAR(hotY / coldY, 1 - 50 * 0.004f, 1e-3f);
}

TEST(PacejkaMoto, WithoutCamberTheCamberCoefficientsDropOut) {
  WheelSettings plain = tyre_test::TunedMotoWheel();
  WheelSettings camberTerms = plain;
  SetCoefficients(camberTerms.pacejkaSettingsMoto,
                  {{"p_Cy2", 0.9f}, {"Lambda_Cgamma", 1.4f}, {"p_Ey5", 0.5f}, {"Lambda_Egamma", 0.5f},
                   {"p_Ky6", 3}, {"p_Ky7", 1}, {"Lambda_Kygamma", 2}, {"p_Ey2", 0.9f}, {"p_Ey4", 0.7f},
                   {"p_Ky4", 3}, {"p_Ky5", 2}, {"p_Dy3", 2}, {"r_Bx3", 2}, {"r_By4", 2}, {"r_Vy3", 0.4f}});
  PacejkaMoto a(plain, false);
  PacejkaMoto b(camberTerms, false);
  for (const auto& in : {Plain(2200, 18, -0.9f, 1.4f, 0, 53), Plain(1600, 9, 0.2f, -0.8f, 0, 31)}) {
    EXPECT_EQ(a.Calculate(in).F.x, b.Calculate(in).F.x);
    EXPECT_EQ(a.Calculate(in).F.y, b.Calculate(in).F.y);
  }
  EXPECT_NE(a.Calculate(Plain(2200, 18, -0.9f, 1.4f, 0.3f)).F.y, b.Calculate(Plain(2200, 18, -0.9f, 1.4f, 0.3f)).F.y);
}

TEST(PacejkaMoto, LeaningTheOtherWayMirrorsTheLateralForce) {
  // Without the sign-dependent curvature and the horizontal shifts the lateral force is odd in
  // (slip angle, camber) together and the longitudinal force even, with the slip-speed decay the
  // same for either side.
  WheelSettings wheel = tyre_test::TunedMotoWheel();
  SetCoefficients(wheel.pacejkaSettingsMoto, {{"p_Ey3", 0}, {"p_Hy1", 0}, {"r_Hx1", 0}});
  PacejkaMoto model(wheel, false);
  const struct {
    float V_cy, gamma;
  } cases[] = {{0, 0.4f}, {0.6f, 0.4f}, {-0.6f, 0.4f}, {2.5f, 0.8f}, {0.2f, 0.05f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "V_c.y " << c.V_cy << ", camber " << c.gamma);
    auto right = Plain(1800, 14, c.V_cy, 0, c.gamma);
    auto left = Plain(1800, 14, -c.V_cy, 0, -c.gamma);
    right.Lambda_muV = left.Lambda_muV = 0.05f;
    const auto r = model.Calculate(right);
    const auto l = model.Calculate(left);
    EXPECT_EQ(l.F.y, -r.F.y);
    EXPECT_EQ(l.F.x, r.F.x);
  }
  // Camber alone gives a lateral force of its sign.
  EXPECT_GT(model.Calculate(Plain(1800, 14, 0, 0, 0.4f)).F.y, 0);
  EXPECT_LT(model.Calculate(Plain(1800, 14, 0, 0, -0.4f)).F.y, 0);
}

TEST(PacejkaMoto, ZeroLoadGivesNoForceInsteadOfNaN) {
  // Without load the longitudinal stiffness is 0 and so is the shift's numerator: the shift is
  // taken as 0, so the tyre gives no force (rather than 0/0, a NaN result and a NaN moment).
  WheelSettings wheel = tyre_test::TunedMotoWheel();
  PacejkaMoto model(wheel, false);
  eng::LogCapture log;
  for (const auto& in : {Plain(0, 12, 0.5f, -0.8f, 0.3f, 40), Plain(0, 0, 0, -0.2f, 0, 3)}) {
    const auto r = model.Calculate(in);
    EXPECT_EQ(r.F.x, 0.0f);
    EXPECT_EQ(r.F.y, 0.0f);
    EXPECT_EQ(r.M_y, 0.0f);
    EXPECT_EQ(r.slip.x, BasePacejka::Make_k_x(in.V_c.x, in.V_s.x));
  }
  EXPECT_EQ(log.Count(kWarning), 0);
}

TEST(PacejkaMoto, ZeroSlipAndSaturation) {
  WheelSettings wheel = tyre_test::TunedMotoWheel();
  SetCoefficients(wheel.pacejkaSettingsMoto, {{"p_Vx1", 0}, {"p_Vx2", 0}, {"q_sy1", 0}, {"p_Hy1", 0}});
  PacejkaMoto model(wheel, false);
  // Upright without slip: no shift is left, so no force.
  const auto still = model.Calculate(Plain(1800, 14, 0, 0, 0, 45));
  EXPECT_EQ(still.F.x, 0.0f);
  EXPECT_EQ(still.F.y, 0.0f);
  // Far out on the curves the forces level off: ten times the slip changes them by well under 1 %.
  for (float slip : {30.0f, 300.0f}) {
    const auto a = model.Calculate(Plain(1800, 10, 0, -slip * 10));
    const auto b = model.Calculate(Plain(1800, 10, 0, -slip * 100));
    EXPECT_GT(a.F.x, 0);
    EXPECT_NEAR(b.F.x, a.F.x, std::fabs(a.F.x) * 0.01f);
    const auto c = model.Calculate(Plain(1800, 10, slip * 10, 0));
    const auto d = model.Calculate(Plain(1800, 10, slip * 100, 0));
    EXPECT_LT(c.F.y, 0);
    EXPECT_NEAR(d.F.y, c.F.y, std::fabs(c.F.y) * 0.01f);
  }
}

TEST(PacejkaMoto, RollingResistanceDoesNotDependOnTheSpin) {
  WheelSettings wheel = tyre_test::TunedMotoWheel();
  PacejkaMoto model(wheel, false);
  const float expected = model.Calculate(Plain(1800, 14, 0, 0, 0, 45)).M_y;
  for (float spin : {-45.0f, 0.0f, 5.0f, 200.0f})
    EXPECT_EQ(model.Calculate(Plain(1800, 14, 0, 0, 0, spin)).M_y, expected) << spin;
  EXPECT_LT(expected, 0);
}

TEST(PacejkaMoto, ParameterChecksReportTheLastFailureAndChangeNoForce) {
  const auto in = Plain(1500, 12, 0.4f, -0.3f, 0.5f, 40);
  const struct {
    const char* what;
    tyre_test::Coefficients coefficients;
    const char* error;
  } cases[] = {
      {"defaults pass when leaning", {}, ""},
      {"shape factors add up to 2", {{"p_Cy2", 0.9f}}, "C_y + C_gamma >= 2f"},
      {"camber curvature above 1", {{"p_Ey5", 1.5f}}, "E_gamma > 1f"},
      {"the later check wins", {{"p_Cy2", 0.9f}, {"p_Ey5", 1.5f}}, "E_gamma > 1f"},
      {"no camber shape", {{"p_Cy2", 0}}, "C_gamma <= 0f"},
      {"longitudinal curvature", {{"p_Ex1", 2}}, "E_x > 1f"},
      {"the weightings are not checked", {{"r_Cx1", -1}, {"r_By1", -1}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WheelSettings wheel;
    SetCoefficients(wheel.pacejkaSettingsMoto, c.coefficients);
    PacejkaMoto checked(wheel, true);
    PacejkaMoto unchecked(wheel, false);
    const auto a = checked.Calculate(in);
    const auto b = unchecked.Calculate(in);
    EXPECT_EQ(a.error, c.error);
    EXPECT_EQ(b.error, "");
    EXPECT_EQ(a.F.x, b.F.x);
    EXPECT_EQ(a.F.y, b.F.y);
  }
}

}  // namespace
}  // namespace game
