// The Magic Formula car tyres: sign and symmetry rules, zero slip, saturation at large slips, the
// nominal-load and neutral-surface cases, the combined tyre's two weightings, the parameter
// checks and the friction interface's NaN guard.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "game/physics/settings/wheel_settings.h"
#include "game/physics/tyres/pacejka_car_combined_friction_model.h"
#include "game/physics/tyres/pacejka_car_friction_model.h"
#include "tests/game/physics/tyres/magic_formula_test_support.h"

namespace game {
namespace {

using tyre_test::Plain;
using tyre_test::SetCoefficients;

constexpr float kHalfPi = 1.5707964f;

TEST(PacejkaCar, ZeroSlipAndZeroCamberGiveNoForce) {
  WheelSettings wheel;
  PacejkaCar model(wheel, false);
  for (float load : {500.0f, 3500.0f, 8000.0f}) {
    for (float speed : {0.0f, 0.3f, 25.0f}) {
      const auto r = model.Calculate(Plain(load, speed, 0, 0));
      EXPECT_EQ(r.F.x, 0.0f) << load << " N at " << speed << " m/s";
      EXPECT_EQ(r.F.y, 0.0f) << load << " N at " << speed << " m/s";
      EXPECT_EQ(r.slip.x, 0.0f);
      EXPECT_EQ(r.slip.y, 0.0f);
    }
  }
}

TEST(PacejkaCar, PureSlipForcesAreOddAndOpposeTheSlide) {
  // Default record, no camber: every shift is zero, so mirrored slips give mirrored forces to the
  // last bit. A wheel turning faster than the ground (V_s.x < 0) drives forward; a contact point
  // sliding to +y gets a force toward −y.
  WheelSettings wheel;
  PacejkaCar model(wheel, false);
  const struct {
    float V_cx, V_cy, V_sx;
  } slips[] = {{20, 0, -0.4f}, {20, 0, -3}, {5, 0, -20}, {20, 0.3f, 0}, {12, 2.5f, 0}, {3, 9, 0}};
  for (const auto& s : slips) {
    SCOPED_TRACE(::testing::Message() << "V_c = (" << s.V_cx << ", " << s.V_cy << "), V_s.x = " << s.V_sx);
    const auto plus = model.Calculate(Plain(4000, s.V_cx, s.V_cy, s.V_sx));
    const auto minus = model.Calculate(Plain(4000, s.V_cx, -s.V_cy, -s.V_sx));
    EXPECT_EQ(minus.F.x, -plus.F.x);
    EXPECT_EQ(minus.F.y, -plus.F.y);
    EXPECT_EQ(minus.slip.x, -plus.slip.x);
    EXPECT_EQ(minus.slip.y, -plus.slip.y);
    // Pure slip in one direction gives no force in the other.
    if (s.V_sx != 0) {
      EXPECT_GT(plus.F.x, 0);
      EXPECT_EQ(plus.F.y, 0.0f);
    } else {
      EXPECT_LT(plus.F.y, 0);
      EXPECT_EQ(plus.F.x, 0.0f);
    }
  }
}

TEST(PacejkaCar, ForcesPeakAtTheLoadTimesFrictionAndSaturateAtLargeSlips) {
  // D = F_z × μ with μ = 1; the curve peaks at D (C > 1) and tends to D × sin(C × π/2), the
  // approximation's arctangent tending to π/2.
  WheelSettings wheel;
  PacejkaCar model(wheel, false);
  const float load = 4000;
  float peakX = 0, peakY = 0;
  for (int i = 1; i <= 4000; ++i) {
    const float slip = i * 0.0005f;  // up to 2
    peakX = std::max(peakX, model.Calculate(Plain(load, 10, 0, -slip * 10)).F.x);
    peakY = std::max(peakY, -model.Calculate(Plain(load, 10, slip * 10, 0)).F.y);
  }
  EXPECT_NEAR(peakX, load, load * 1e-4f);
  EXPECT_NEAR(peakY, load, load * 1e-4f);

  const float saturatedX = load * std::sin(1.65f * kHalfPi);
  const float saturatedY = load * std::sin(1.3f * kHalfPi);
  for (float slip : {50.0f, 500.0f, 5000.0f}) {
    SCOPED_TRACE(slip);
    const auto longitudinal = model.Calculate(Plain(load, 10, 0, -slip * 10));
    const auto lateral = model.Calculate(Plain(load, 10, slip * 10, 0));
    EXPECT_NEAR(longitudinal.F.x, saturatedX, saturatedX * 0.02f);
    EXPECT_NEAR(-lateral.F.y, saturatedY, saturatedY * 0.02f);
  }
  const float farX = model.Calculate(Plain(load, 10, 0, -50000)).F.x;
  EXPECT_NEAR(farX, saturatedX, saturatedX * 1e-3f);
}

TEST(PacejkaCar, AtRestTheSlipDenominatorsAreOneMillimetrePerSecond) {
  WheelSettings wheel;
  PacejkaCar model(wheel, false);
  for (float V_cx : {0.0f, 0.0004f, -0.0009f}) {
    const auto r = model.Calculate(Plain(3000, V_cx, 0.02f, -0.3f));
    EXPECT_FLOAT_EQ(r.slip.x, 300);
    EXPECT_FLOAT_EQ(r.slip.y, -20);
    EXPECT_TRUE(std::isfinite(r.F.x) && std::isfinite(r.F.y));
    EXPECT_GT(r.F.x, 0);
    EXPECT_LT(r.F.y, 0);
  }
}

TEST(PacejkaCar, AtTheNominalLoadEveryLoadChangeTermDropsOut) {
  // F_z = Lambda_Fzo × F_zo makes df_z = 0: the coefficients of df_z must not change anything.
  WheelSettings plain = tyre_test::TunedCarWheel();
  WheelSettings loadTerms = plain;
  SetCoefficients(loadTerms.pacejkaSettingsCar,
                  {{"p_Dx2", 0.7f}, {"p_Ex2", 0.3f}, {"p_Ex3", -0.4f}, {"p_Kx2", 3}, {"p_Hx2", 0.05f},
                   {"p_Vx2", 0.2f}, {"p_Dy2", 0.4f}, {"p_Ey2", 0.3f}, {"p_Hy2", 0.04f}, {"p_Vy2", 0.3f},
                   {"p_Vy4", 0.5f}, {"p_Ky7", 0.6f}, {"r_Ex2", 0.2f}, {"r_Ey2", 0.2f}, {"r_Hy2", 0.03f},
                   {"r_Vy2", 0.1f}});
  PacejkaCar a(plain, false);
  PacejkaCar b(loadTerms, false);
  const float nominal = 1.1f * 4000;
  for (const auto& in : {Plain(nominal, 15, 3, 2, 0.04f, 40), Plain(nominal, 12, -0.8f, -1.1f, -0.06f, 44),
                         Plain(nominal, 0, 0.5f, -0.2f, 0.1f, 1)}) {
    const auto ra = a.Calculate(in);
    const auto rb = b.Calculate(in);
    EXPECT_EQ(ra.F.x, rb.F.x);
    EXPECT_EQ(ra.F.y, rb.F.y);
    EXPECT_EQ(ra.M_y, rb.M_y);
  }
  // Away from the nominal load they do.
  EXPECT_NE(a.Calculate(Plain(3000, 15, 3, 2)).F.x, b.Calculate(Plain(3000, 15, 3, 2)).F.x);
}

TEST(PacejkaCar, ANeutralSurfaceAndNoCamberGiveTheUnscaledUncamberedTyre) {
  // Lambda_muV = 0 and Lambda_mu = 1 give λ* = λ' = 1; camber 0 leaves the camber coefficients out.
  EXPECT_EQ(BasePacejka::Make_Lambda_Star_mu(7.5f, 1, 0, 2.943f), 1.0f);
  for (float A_mu : {1.0f, 2.5f, 10.0f}) EXPECT_EQ(BasePacejka::Make_Lambda_Tick_mu(1, A_mu), 1.0f);

  WheelSettings plain = tyre_test::TunedCarWheel();
  WheelSettings camberTerms = plain;
  SetCoefficients(camberTerms.pacejkaSettingsCar,
                  {{"p_Ky3", 2}, {"p_Ky5", 3}, {"p_Dy3", 2}, {"p_Ey4", 0.5f}, {"p_Ey5", 0.8f}, {"p_Ky6", 9},
                   {"p_Ky7", 1}, {"p_Vy3", 0.9f}, {"p_Vy4", 0.4f}, {"r_Bx3", 3}, {"r_By4", 2}, {"r_Vy3", 0.7f},
                   {"Lambda_Kygamma", 3}});
  PacejkaCar a(plain, false);
  PacejkaCar b(camberTerms, false);
  for (const auto& in : {Plain(5000, 15, 3, 2, 0, 40), Plain(2500, 12, -0.8f, -1.1f, 0, 44)}) {
    EXPECT_EQ(a.Calculate(in).F.x, b.Calculate(in).F.x);
    EXPECT_EQ(a.Calculate(in).F.y, b.Calculate(in).F.y);
  }
  EXPECT_NE(a.Calculate(Plain(5000, 15, 3, 2, 0.05f)).F.y, b.Calculate(Plain(5000, 15, 3, 2, 0.05f)).F.y);
}

TEST(PacejkaCar, RollingResistanceOpposesTheSpin) {
  WheelSettings wheel;
  PacejkaCar model(wheel, false);
  const auto forward = model.Calculate(Plain(4000, 15, 0, 0, 0, 50));
  const auto backward = model.Calculate(Plain(4000, -15, 0, 0, 0, -50));
  EXPECT_LT(forward.M_y, 0);
  EXPECT_EQ(backward.M_y, -forward.M_y);
  // −F_z × R × q_sy1 × atan(R ω / V_o) with the defaults.
  EXPECT_NEAR(forward.M_y, -4000 * 0.3f * 0.01f * BasePacejka::Atan(0.3f * 50 / 2.943f), 1e-4f);
  EXPECT_EQ(model.Calculate(Plain(4000, 15, 0, 0, 0, 0)).M_y, 0.0f);
  // The surface scales it.
  auto in = Plain(4000, 15, 0, 0, 0, 50);
  in.Lambda_My = 2;
  EXPECT_FLOAT_EQ(model.Calculate(in).M_y, 2 * forward.M_y);
}

TEST(PacejkaCarCombined, WithTheCombinedSlipFormulasItIsTheCarTyre) {
  // Same coefficients, switch off: the same model to the last bit, checks included.
  for (bool tuned : {false, true}) {
    WheelSettings wheel = tuned ? tyre_test::TunedCarWheel() : WheelSettings{};
    wheel.pacejkaSettingsCarCombined.useSimpleForcesCombination = false;
    PacejkaCar car(wheel, true);
    PacejkaCarCombined combined(wheel, true);
    for (const auto& in : {Plain(4000, 20, -1.5f, 1.2f, 0.02f, 62), Plain(3500, 10, 2, -3, -0.05f, 43),
                           Plain(2500, 0, 0.3f, -0.4f, 0, 1.3f), Plain(4500, 8, 6, 7.5f, 0.01f, 1.6f),
                           Plain(-300, 9, 1, 1, 0.03f, 30)}) {
      const auto a = car.Calculate(in);
      const auto b = combined.Calculate(in);
      EXPECT_EQ(a.F.x, b.F.x);
      EXPECT_EQ(a.F.y, b.F.y);
      EXPECT_EQ(a.M_y, b.M_y);
      EXPECT_EQ(a.error, b.error);
    }
  }
}

TEST(PacejkaCarCombined, EllipseWeightsShareThePureForcesOutAlongTheSlip) {
  WheelSettings wheel;
  PacejkaCar car(wheel, false);  // at α* = 0 its F_x is F_xo, at κ = 0 its F_y is F_yo
  PacejkaCarCombined combined(wheel, false);
  const float camber = 0.03f;

  // Both slips 0: the weights stay 1 (the camber force passes whole).
  const auto still = combined.Calculate(Plain(4000, 15, 0, 0, camber));
  EXPECT_EQ(still.F.x, car.Calculate(Plain(4000, 15, 0, 0, camber)).F.x);
  EXPECT_EQ(still.F.y, car.Calculate(Plain(4000, 15, 0, 0, camber)).F.y);
  EXPECT_NE(still.F.y, 0.0f);

  // Pure longitudinal slip: w_x = 1 and w_y is its lower bound 0.001.
  const auto braking = combined.Calculate(Plain(4000, 15, 0, 1.5f, camber));
  EXPECT_EQ(braking.F.x, car.Calculate(Plain(4000, 15, 0, 1.5f, camber)).F.x);
  EXPECT_EQ(braking.F.y, car.Calculate(Plain(4000, 15, 0, 0, camber)).F.y * 0.001f);

  // With the exponents at 1 the weights are the components of a unit vector along the normalised
  // slip (while both stay above their bounds).
  const struct {
    float V_cy, V_sx;
  } slips[] = {{1, -1.5f}, {3, 0.6f}, {-0.4f, 2}, {-5, -0.2f}};
  for (const auto& s : slips) {
    SCOPED_TRACE(::testing::Message() << "V_c.y " << s.V_cy << ", V_s.x " << s.V_sx);
    const auto r = combined.Calculate(Plain(4000, 15, s.V_cy, s.V_sx));
    const float F_xo = car.Calculate(Plain(4000, 15, 0, s.V_sx)).F.x;
    const float F_yo = car.Calculate(Plain(4000, 15, s.V_cy, 0)).F.y;
    const float w_x = r.F.x / F_xo;
    const float w_y = r.F.y / F_yo;
    EXPECT_NEAR(w_x * w_x + w_y * w_y, 1, 1e-5f);
    EXPECT_NEAR(w_x / w_y, std::fabs(r.slip.x) / std::fabs(r.slip.y), 1e-4f);  // f_Rx1 = f_Ry1
  }
}

TEST(PacejkaCar, ParameterChecksReportTheLastFailureAndChangeNoForce) {
  const auto in = Plain(4000, 15, 2, 1.5f, 0.02f, 40);
  const struct {
    const char* what;
    tyre_test::Coefficients coefficients;
    float load;
    bool ellipse;  // combined tyre with its ellipse rule
    const char* error;
  } cases[] = {
      {"defaults pass", {}, 4000, false, ""},
      {"longitudinal curvature above 1", {{"p_Ex1", 1.5f}}, 4000, false, "E_x > 1f"},
      {"negative shape factor", {{"p_Cx1", -1}}, 4000, false, "C_x <= 0f"},
      {"a later step wins", {{"p_Cx1", -1}, {"p_Cy1", -1}}, 4000, false, "C_y <= 0f"},
      {"lateral weighting curvature", {{"r_Ey1", 2}}, 4000, false, "E_yk > 1f"},
      {"longitudinal weighting curvature", {{"r_Ex1", 2}}, 4000, false, "E_xalpha > 1f"},
      {"negative load: no longitudinal peak", {}, -100, false, "D_x <= 0f"},
      {"the ellipse rule skips the weighting checks", {{"r_Ey1", 2}, {"r_Ex1", 2}}, 4000, true, ""},
      {"the ellipse rule still checks the pure forces", {{"r_Ey1", 2}, {"p_Ey1", 3}}, 4000, true, "E_y > 1f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WheelSettings wheel;
    SetCoefficients(wheel.pacejkaSettingsCar, c.coefficients);
    SetCoefficients(wheel.pacejkaSettingsCarCombined, c.coefficients);
    wheel.pacejkaSettingsCarCombined.useSimpleForcesCombination = c.ellipse;
    auto input = in;
    input.F_z = c.load;
    std::unique_ptr<BaseFrictionModel> checked, unchecked;
    if (c.ellipse) {
      checked = std::make_unique<PacejkaCarCombined>(wheel, true);
      unchecked = std::make_unique<PacejkaCarCombined>(wheel, false);
    } else {
      checked = std::make_unique<PacejkaCar>(wheel, true);
      unchecked = std::make_unique<PacejkaCar>(wheel, false);
    }
    const auto a = checked->Calculate(input);
    const auto b = unchecked->Calculate(input);
    EXPECT_EQ(a.error, c.error);
    EXPECT_EQ(b.error, "");
    EXPECT_EQ(a.F.x, b.F.x);
    EXPECT_EQ(a.F.y, b.F.y);
  }
}

TEST(PacejkaCar, ANaNResultBecomesZeroWithOneWarningPerEpisode) {
  // A zero nominal load makes df_z = ±∞/0 and the forces NaN; the interface zeroes force and slip.
  for (bool combined : {false, true}) {
    WheelSettings wheel;
    wheel.pacejkaSettingsCar.F_zo = 0;
    wheel.pacejkaSettingsCarCombined.F_zo = 0;
    std::unique_ptr<BaseFrictionModel> model;
    if (combined)
      model = std::make_unique<PacejkaCarCombined>(wheel, false);
    else
      model = std::make_unique<PacejkaCar>(wheel, false);
    const std::string warning = "Output from " + std::string(combined ? "PacejkaCarCombined" : "PacejkaCar") +
                                " contains NaN";
    eng::LogCapture log;
    const auto in = Plain(4000, 15, 2, 1.5f);
    ASSERT_TRUE(std::isnan(model->MakeCalculation(in).F.x));
    for (int i = 0; i < 3; ++i) {
      const auto r = model->Calculate(in);
      EXPECT_EQ(r.F.x, 0.0f);
      EXPECT_EQ(r.F.y, 0.0f);
      EXPECT_EQ(r.slip.x, 0.0f);
      EXPECT_EQ(r.slip.y, 0.0f);
    }
    EXPECT_EQ(log.Count(warning, eng::LogType::Warning), 1);
    // A clean result ends the episode.
    wheel.pacejkaSettingsCar.F_zo = 3500;
    wheel.pacejkaSettingsCarCombined.F_zo = 3500;
    EXPECT_NE(model->Calculate(in).F.x, 0.0f);
    wheel.pacejkaSettingsCar.F_zo = 0;
    wheel.pacejkaSettingsCarCombined.F_zo = 0;
    model->Calculate(in);
    EXPECT_EQ(log.Count(warning, eng::LogType::Warning), 2);
  }
}

}  // namespace
}  // namespace game
