// The classic car tyre: zero slip, the load cap, the constant rolling resistance moment, signs,
// non-finite curve values, and records whose coefficient arrays are too short.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "game/physics/settings/wheel_settings.h"
#include "game/physics/tyres/pacejka_classic_car_friction_model.h"
#include "tests/game/physics/tyres/magic_formula_test_support.h"

namespace game {
namespace {

using tyre_test::Plain;

// Checks the classic tyre's rules on the ClassicWheel coefficients, mostly by comparing two runs
// of Calculate rather than against stored numbers. Some tests also call the two curve functions
// directly, with the load in kN, to tell what a curve returns from what the whole model returns.
// Several change the wheel after building the model and expect the next Calculate to follow, so
// the wheel must outlive the model. A last test covers the factory that builds a model from its
// kind.
TEST(PacejkaClassicCar, ZeroSlipGivesNoForceDespiteTheLateralShift) {
  // The lateral curve value at zero slip is its shift S_V (a13 + a11 Fz γ + a12 Fz ≠ 0 here), but
  // it is weighted by |u.y| / p = 0.
  WheelSettings wheel = tyre_test::ClassicWheel();
  PacejkaClassicCar model(wheel, false);
  // With 4 kN and camber 1.5 the shift is 0.08 − 0.005 × 4 × 1.5 − 0.03 × 4 = −0.07, so the zero
  // forces below are not just the result of a zero curve.
  EXPECT_NE(model.CalcLateralForce(4, 0, 1.5f), 0.0f);
  for (float camber : {0.0f, 0.03f, -0.05f}) {
    for (float speed : {0.0f, 12.0f}) {
      const auto r = model.Calculate(Plain(4000, speed, 0, 0, camber));
      EXPECT_EQ(r.F.x, 0.0f);
      EXPECT_EQ(r.F.y, 0.0f);
      EXPECT_EQ(r.slip.x, 0.0f);
      EXPECT_EQ(r.slip.y, 0.0f);
    }
  }
}

TEST(PacejkaClassicCar, LoadsAbove20kNComputeAsAt20kN) {
  WheelSettings wheel = tyre_test::ClassicWheel();
  PacejkaClassicCar model(wheel, false);
  for (const auto& [V_cy, V_sx] : {std::pair(-1.5f, 1.2f), std::pair(2.0f, -0.5f), std::pair(0.4f, 0.0f)}) {
    const auto capped = model.Calculate(Plain(20000, 20, V_cy, V_sx, 0.02f));
    // 20001 N sits just past the cap, so a gradual transition would show up. Equality is exact
    // because capped loads go through identical arithmetic.
    for (float load : {20001.0f, 26000.0f, 1e7f}) {
      const auto r = model.Calculate(Plain(load, 20, V_cy, V_sx, 0.02f));
      EXPECT_EQ(r.F.x, capped.F.x) << load;
      EXPECT_EQ(r.F.y, capped.F.y) << load;
    }
    // Without this, a cap set below 19 kN, or a force that ignores load, would pass too.
    EXPECT_NE(model.Calculate(Plain(19000, 20, V_cy, V_sx, 0.02f)).F.y, capped.F.y);
  }
}

TEST(PacejkaClassicCar, RollingResistanceIsAlwaysOneNewtonMetre) {
  WheelSettings wheel = tyre_test::ClassicWheel();
  PacejkaClassicCar model(wheel, false);
  // Spin in both directions, no load and negative load: the moment follows neither, unlike the car
  // tyre's, which changes sign with the spin.
  for (const auto& in : {Plain(4000, 20, -1.5f, 1.2f, 0, 60), Plain(4000, 20, 0, 0, 0, -60), Plain(0, 0, 0, 0),
                         Plain(-500, 3, 1, 1)})
    EXPECT_EQ(model.Calculate(in).M_y, 1.0f);
}

TEST(PacejkaClassicCar, ForcesFollowTheSlipsAndLongitudinalMirrors) {
  WheelSettings wheel = tyre_test::ClassicWheel();
  PacejkaClassicCar model(wheel, false);
  const struct {
    float V_cy, V_sx;
  } slips[] = {{0, -0.5f}, {0, 1}, {0.5f, -0.4f}, {-1.2f, 0.8f}};
  for (const auto& s : slips) {
    SCOPED_TRACE(::testing::Message() << "V_c.y " << s.V_cy << ", V_s.x " << s.V_sx);
    const auto plus = model.Calculate(Plain(4000, 15, s.V_cy, s.V_sx));
    // Only V_s.x is mirrored. The lateral curve has a shift, so F.y is not compared until the
    // shift coefficients are cleared below.
    const auto minus = model.Calculate(Plain(4000, 15, s.V_cy, -s.V_sx));
    EXPECT_EQ(minus.F.x, -plus.F.x);
    EXPECT_EQ(plus.F.x > 0, plus.slip.x > 0);
  }
  // Without the shift coefficients and camber the lateral curve is odd too.
  wheel.pacejkaSettingsClassicCar.a[11] = wheel.pacejkaSettingsClassicCar.a[12] =
      wheel.pacejkaSettingsClassicCar.a[13] = 0;
  for (float V_cy : {0.3f, 1.5f, 6.0f}) {
    const auto right = model.Calculate(Plain(4000, 15, V_cy, 0.2f));
    const auto left = model.Calculate(Plain(4000, 15, -V_cy, 0.2f));
    EXPECT_EQ(left.F.y, -right.F.y);
    // A contact point sliding to +y is pushed back toward −y.
    EXPECT_LT(right.F.y, 0);
  }
}

TEST(PacejkaClassicCar, NonFiniteCurveValuesBecomeZero) {
  // No load: the curves divide 0 by C × D = 0. A zero a4 divides the load by 0 in the lateral
  // stiffness. Neither reaches the interface's NaN guard.
  WheelSettings wheel = tyre_test::ClassicWheel();
  PacejkaClassicCar model(wheel, false);
  eng::LogCapture log;
  auto r = model.Calculate(Plain(0, 15, 1, -1));
  EXPECT_EQ(r.F.x, 0.0f);
  EXPECT_EQ(r.F.y, 0.0f);
  // a[4] enters only the lateral curve, so F.x must stay positive while F.y drops to 0.
  wheel.pacejkaSettingsClassicCar.a[4] = 0;
  r = model.Calculate(Plain(4000, 15, 1, -1));
  EXPECT_EQ(r.F.y, 0.0f);
  EXPECT_GT(r.F.x, 0);
  // The NaN guard would clear both force components and log a warning; a silent log shows that the
  // bad value was replaced inside the curve.
  EXPECT_EQ(log.Count("contains NaN"), 0);
}

TEST(PacejkaClassicCar, CoefficientArraysTooShortAreRefusedAndGiveNoForce) {
  const struct {
    std::size_t a, b;
    bool usable;
  } sizes[] = {{14, 9, true}, {20, 12, true}, {13, 9, false}, {14, 8, false}, {0, 0, false}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(::testing::Message() << s.a << " and " << s.b << " coefficients");
    WheelSettings wheel = tyre_test::ClassicWheel();
    wheel.pacejkaSettingsClassicCar.a.resize(s.a, 0.01f);
    wheel.pacejkaSettingsClassicCar.b.resize(s.b, 0.01f);
    const auto problem = PacejkaClassicCar::CheckSettings(wheel.pacejkaSettingsClassicCar);
    EXPECT_EQ(problem.has_value(), !s.usable);

    PacejkaClassicCar model(wheel, false);
    // Capturing starts after construction, so the single entry expected below has to come from the
    // Calculate calls.
    eng::LogCapture log;
    for (int i = 0; i < 3; ++i) {
      const auto r = model.Calculate(Plain(4000, 20, -1.5f, 1.2f));
      EXPECT_EQ(r.F.x == 0 && r.F.y == 0, !s.usable);
      // Refusing the coefficients removes only the force: the slips are still −1.2 / 20 = −0.06
      // and 1.5 / 20 = 0.075, and the moment stays 1.
      EXPECT_FLOAT_EQ(r.slip.x, -0.06f);
      EXPECT_FLOAT_EQ(r.slip.y, 0.075f);
      EXPECT_EQ(r.M_y, 1.0f);
    }
    if (s.usable) {
      EXPECT_TRUE(log.entries().empty());
      // Leaves before the lines below dereference problem, which is empty for usable sizes.
      continue;
    }
    EXPECT_EQ(*problem, "pacejkaSettingsClassicCar needs at least 14 coefficients in a and 9 in b, has " +
                            std::to_string(s.a) + " and " + std::to_string(s.b));
    ASSERT_EQ(log.entries().size(), 1u);  // once per model, not once per step
    EXPECT_EQ(log.Count(*problem + "; the tyre gives no force", eng::LogType::Error), 1);
    // Each curve depends on its own array only: with 13 and 9 coefficients the longitudinal curve
    // still works and the lateral one gives 0; with 14 and 8 it is the other way round.
    EXPECT_EQ(model.CalcLongitudinalForce(4, 0.1f) == 0, s.b < 9);
    EXPECT_EQ(model.CalcLateralForce(4, 0.1f, 0) == 0, s.a < 14);
  }
}

}  // namespace
}  // namespace game

namespace game {
namespace {

TEST(FrictionModelFactoryTest, EveryModelKindBuildsItsModel) {
  WheelSettings settings;
  // The list is written by hand, so a new model kind has to be added here to be covered.
  for (FrictionModel kind : {FrictionModel::Simple, FrictionModel::PacejkaMoto, FrictionModel::PacejkaCar,
                             FrictionModel::PacejkaClassicCar, FrictionModel::PacejkaCarCombined}) {
    SCOPED_TRACE(std::string(eng::EnumToString(kind)));
    EXPECT_NE(BaseFrictionModel::CreateInstance(kind, settings, nullptr), nullptr);
  }
  // A value outside the enumerators must give null, not fall back to some default model.
  EXPECT_EQ(BaseFrictionModel::CreateInstance(FrictionModel(99), settings, nullptr), nullptr);
}

}  // namespace
}  // namespace game
