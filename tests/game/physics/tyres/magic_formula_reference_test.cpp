// Each Magic Formula tyre model against outputs computed independently, step by step in single
// precision, by reference/magic_formula_reference.py (run it to regenerate the tables). The
// script rounds every operation to float32 and evaluates every elementary function in double
// precision rounded once, as the game's math library does, so the outputs agree to the last bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "game/physics/settings/wheel_settings.h"
#include "game/physics/tyres/base_pacejka.h"
#include "game/physics/tyres/pacejka_car_combined_friction_model.h"
#include "game/physics/tyres/pacejka_car_friction_model.h"
#include "game/physics/tyres/pacejka_classic_car_friction_model.h"
#include "game/physics/tyres/pacejka_moto_friction_model.h"
#include "tests/game/physics/tyres/magic_formula_test_support.h"

namespace game {
namespace {

using tyre_test::InputRow;
using tyre_test::ToInputs;

// Selects the wheel record a table row runs on: a plain WheelSettings for Defaults, coefficients
// set by the test support header for Tuned. The table tests build a new wheel and model per row,
// turn the row into model inputs with ToInputs, call Calculate and pass the result to
// ExpectResult, which compares it bit by bit through SameBits. The arctangent approximation is
// pinned separately, without a table.
enum class Record { Defaults, Tuned };

// Expected results, filled by position in the tables, so reordering these fields would silently
// swap expected values. The tables use hexadecimal literals because they name a float's exact
// bits, with no decimal rounding.
struct Output {
  float F_x, F_y, slipX, slipY, M_y;
};

// Row for the classic tyre, which has no record choice because its test runs all rows on
// ClassicWheel.
struct Case {
  const char* name;
  InputRow in;
  Output out;
};

struct RecordCase {
  const char* name;
  Record record;
  InputRow in;
  Output out;
};

/// Bit-for-bit equality (so that −0 and +0 differ, as the script's outputs do).
::testing::AssertionResult SameBits(const char* what, float expected, float actual) {
  // Comparing with == would accept −0 for +0. The classic tyre's pure cornering row expects −0 in
  // F.x and slip.x, so the sign matters.
  if (std::memcmp(&expected, &actual, sizeof(float)) == 0) return ::testing::AssertionSuccess();
  char text[160];
  // %a prints the same hexadecimal form as the tables, so a value can be compared with its row
  // directly; nine significant digits are enough to identify a float uniquely.
  std::snprintf(text, sizeof text, "%s: expected %a (%.9g), got %a (%.9g)", what, double(expected), double(expected),
                double(actual), double(actual));
  return ::testing::AssertionFailure() << text;
}

void ExpectResult(const Output& expected, const BaseFrictionModel::Result& r) {
  EXPECT_TRUE(SameBits("F.x", expected.F_x, r.F.x));
  EXPECT_TRUE(SameBits("F.y", expected.F_y, r.F.y));
  EXPECT_TRUE(SameBits("slip.x", expected.slipX, r.slip.x));
  EXPECT_TRUE(SameBits("slip.y", expected.slipY, r.slip.y));
  EXPECT_TRUE(SameBits("M_y", expected.M_y, r.M_y));
  // The models here are built with their parameter checks off (second constructor argument false),
  // so no error text may appear even for unusual coefficients.
  EXPECT_TRUE(r.error.empty());
}

WheelSettings CarWheel(Record record) { return record == Record::Tuned ? tyre_test::TunedCarWheel() : WheelSettings{}; }

TEST(AtanApproximation, ValueAtOneAndShape) {
  // 2.1 / (1 + 0.63661975 × 2.7), against π/4 = 0.7854.
  EXPECT_TRUE(SameBits("Atan(1)", 0x1.8b7538p-1f, BasePacejka::Atan(1)));
  EXPECT_NEAR(BasePacejka::Atan(1), 0.7724f, 1e-4f);
  EXPECT_EQ(BasePacejka::Atan(0), 0.0f);

  // Odd to the last bit, within 0.0145 of the arctangent (the largest gap near |x| = 1.31), and
  // tending to ±π/2. The classic tyre's form is the same function.
  float worst = 0;
  float worstAt = 0;
  // An integer counter keeps rounding from accumulating in x: 80001 points, 0.001 apart, from −40
  // to 40.
  for (int i = -40000; i <= 40000; ++i) {
    const float x = i * 0.001f;
    const float a = BasePacejka::Atan(x);
    // ASSERT stops at the first bad point; EXPECT could print a failure for each of the thousands
    // of points.
    ASSERT_EQ(BasePacejka::Atan(-x), -a) << x;
    ASSERT_EQ(PacejkaClassicCar::PseudoAtan(x), a) << x;
    const float gap = std::fabs(a - std::atan(x));
    // The largest gap may be found on either side of zero, so worstAt keeps the magnitude only.
    if (gap > worst) {
      worst = gap;
      worstAt = std::fabs(x);
    }
  }
  EXPECT_LT(worst, 0.0146f);
  // The lower bound matters as much as the upper one: a more exact arctangent would fail here,
  // since the expected forces depend on this particular approximation.
  EXPECT_GT(worst, 0.0140f);
  EXPECT_NEAR(worstAt, 1.31f, 0.02f);
  EXPECT_NEAR(BasePacejka::Atan(1e6f), 1.5707964f, 1e-5f);
  EXPECT_NEAR(BasePacejka::Atan(-1e6f), -1.5707964f, 1e-5f);
  // An infinite argument is ∞/∞.
  EXPECT_TRUE(std::isnan(BasePacejka::Atan(INFINITY)));
}

// Inputs: F_z, V_c.x, V_c.y, V_s.x, gamma, wheelAngVel, Lambda_muV, Lambda_mu.x, Lambda_mu.y, Lambda_My,
// baseTemperature, wheelTemperature (V_s.y = V_c.y). Outputs: F.x, F.y, slip.x, slip.y, M_y.

TEST(PacejkaCar, MatchesTheReferenceComputation) {
  // Slips can be checked by hand as −V_s.x / |V_c.x| and −V_c.y / |V_c.x|. In the first row −1.2 /
  // 20 = −0.06 and 1.5 / 20 = 0.075. At rest the divisor is held at 0.001 m/s, so 0.4 / 0.001 =
  // 400 and −0.3 / 0.001 = −300.
  const RecordCase cases[] = {
      {"defaults, braking in a left turn", Record::Defaults, {4000, 20, -1.5f, 1.2f, 0.02f, 62.7f, 0, 1, 1, 1, 20, 20},
       {-0x1.3627f4p+11f, 0x1.2e2748p+11f, -0x1.eb852p-5f, 0x1.333334p-4f, -0x1.10db3p+4f}},
      {"defaults, nominal load, driving, wet surface",
       Record::Defaults, {3500, 10, 2, -3, -0.05f, 43.3f, 0.02f, 0.9f, 0.8f, 1.2f, 20, 20},
       {0x1.3b08p+11f, -0x1.d9808ap+10f, 0x1.333334p-2f, -0x1.99999ap-3f, -0x1.103b06p+4f}},
      {"defaults, at rest with wheelspin", Record::Defaults, {2500, 0.0005f, 0.3f, -0.4f, 0, 1.3f, 0, 1, 1, 1, 20, 20},
       {0x1.318384p+10f, -0x1.5f8c2ap+10f, 0x1.9p+8f, -0x1.2cp+8f, -0x1.fc32f2p-1f}},
      {"defaults, large slips", Record::Defaults, {4500, 8, 6, 7.5f, 0.01f, 1.6f, 0, 1, 1, 1, 20, 20},
       {-0x1.4de8a6p+11f, -0x1.5493ap+11f, -0x1.ep-1f, -0x1.8p-1f, -0x1.188fep+1f}},
      {"every term, braking in a right turn",
       Record::Tuned, {5000, 15, 3, 2, 0.04f, 43.3f, 0.01f, 0.95f, 1.05f, 0.9f, 20, 20},
       {-0x1.eb0f6ep+11f, -0x1.e7e264p+11f, -0x1.111112p-3f, -0x1.99999ap-3f, 0x1.1a3c6cp+1f}},
      {"every term, driving with negative camber",
       Record::Tuned, {3000, 12, -0.8f, -1.1f, -0.06f, 43.7f, 0.03f, 1.1f, 0.9f, 1.1f, 20, 20},
       {0x1.44d816p+11f, 0x1.4be206p+10f, 0x1.777778p-4f, 0x1.111112p-4f, -0x1.dbd32ap+4f}},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Must stay a named local that outlives the model: the model reads the record while
    // calculating, as the tests that edit a wheel after building its model show.
    WheelSettings wheel = CarWheel(c.record);
    PacejkaCar model(wheel, false);
    ExpectResult(c.out, model.Calculate(ToInputs(c.in)));
  }
}

TEST(PacejkaCarCombined, EllipseRuleMatchesTheReferenceComputation) {
  // Same inputs as the PacejkaCar table, so the rows can be compared: the slips are identical,
  // while sharing the grip shrinks the first row's F.x from about −2481 N to −1630 N. In the tuned
  // rows M_y differs too, because the moment there depends on the combined force.
  const RecordCase cases[] = {
      {"defaults, braking in a left turn", Record::Defaults, {4000, 20, -1.5f, 1.2f, 0.02f, 62.7f, 0, 1, 1, 1, 20, 20},
       {-0x1.978d42p+10f, 0x1.e2335cp+10f, -0x1.eb852p-5f, 0x1.333334p-4f, -0x1.10db3p+4f}},
      {"defaults, nominal load, driving, wet surface",
       Record::Defaults, {3500, 10, 2, -3, -0.05f, 43.3f, 0.02f, 0.9f, 0.8f, 1.2f, 20, 20},
       {0x1.179694p+11f, -0x1.7e8272p+10f, 0x1.333334p-2f, -0x1.99999ap-3f, -0x1.103b06p+4f}},
      {"defaults, at rest with wheelspin", Record::Defaults, {2500, 0.0005f, 0.3f, -0.4f, 0, 1.3f, 0, 1, 1, 1, 20, 20},
       {0x1.0566e8p+10f, -0x1.4e2a5ap+10f, 0x1.9p+8f, -0x1.2cp+8f, -0x1.fc32f2p-1f}},
      {"defaults, large slips", Record::Defaults, {4500, 8, 6, 7.5f, 0.01f, 1.6f, 0, 1, 1, 1, 20, 20},
       {-0x1.1c7314p+11f, -0x1.4e90fp+11f, -0x1.ep-1f, -0x1.8p-1f, -0x1.188fep+1f}},
      {"every term, braking in a right turn",
       Record::Tuned, {5000, 15, 3, 2, 0.04f, 43.3f, 0.01f, 0.95f, 1.05f, 0.9f, 20, 20},
       {-0x1.520a0ap+11f, -0x1.e6ecb2p+11f, -0x1.111112p-3f, -0x1.99999ap-3f, -0x1.73b27ap+2f}},
      {"every term, driving with negative camber",
       Record::Tuned, {3000, 12, -0.8f, -1.1f, -0.06f, 43.7f, 0.03f, 1.1f, 0.9f, 1.1f, 20, 20},
       {0x1.184a88p+11f, 0x1.be488p+9f, 0x1.777778p-4f, 0x1.111112p-4f, -0x1.c07396p+4f}},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    WheelSettings wheel = CarWheel(c.record);
    // Guards the table's premise. With this switch off the model computes the same forces as
    // PacejkaCar, and the rows would fail for a reason that is hard to see.
    ASSERT_TRUE(wheel.pacejkaSettingsCarCombined.useSimpleForcesCombination);
    PacejkaCarCombined model(wheel, false);
    ExpectResult(c.out, model.Calculate(ToInputs(c.in)));
  }
}

TEST(PacejkaClassicCar, MatchesTheReferenceComputation) {
  // M_y is 1 in each row because this tyre's moment is constant. The last row repeats the first
  // one's slips at 26 kN, which is computed as 20 kN.
  const Case cases[] = {
      {"braking in a left turn", {4000, 20, -1.5f, 1.2f, 0.02f, 0, 0, 1, 1, 1, 20, 20},
       {-0x1.3aa82ep+11f, 0x1.03ba82p+6f, -0x1.eb852p-5f, 0x1.333334p-4f, 0x1p+0f}},
      {"driving, small slip", {3000, 15, 0.3f, -0.45f, -0.03f, 0, 0, 1, 1, 1, 20, 20},
       {0x1.b953fcp+9f, -0x1.d1f4d2p+1f, 0x1.eb851ep-6f, -0x1.47ae16p-6f, 0x1p+0f}},
      {"pure cornering", {5000, 25, 2.5f, 0, 0, 0, 0, 1, 1, 1, 20, 20},
       {-0.0f, -0x1.105b8cp+7f, -0.0f, -0x1.99999ap-4f, 0x1p+0f}},
      {"load above the cap", {26000, 20, -1.5f, 1.2f, 0.02f, 0, 0, 1, 1, 1, 20, 20},
       {-0x1.0c837ap+13f, 0x1.59a31ep+6f, -0x1.eb852p-5f, 0x1.333334p-4f, 0x1p+0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WheelSettings wheel = tyre_test::ClassicWheel();
    PacejkaClassicCar model(wheel, false);
    ExpectResult(c.out, model.Calculate(ToInputs(c.in)));
  }
}

TEST(PacejkaMoto, MatchesTheReferenceComputation) {
  // The second row's tread is 45 °C above its base temperature and the third's 20 °C below,
  // bringing in the wheel's temperature coefficients on both sides. In the last row slip.x is one
  // float step below 500, not a typing slip: 0.001f is slightly more than 0.001, so 0.5f / 0.001f
  // rounds to 499.99997.
  const RecordCase cases[] = {
      {"defaults, leaning 0.5 rad in a turn", Record::Defaults, {1500, 12, 0.4f, -0.3f, 0.5f, 41, 0, 1, 1, 1, 20, 20},
       {-0x1.4a3506p+8f, 0x1.56b784p+8f, 0x1.99999ap-6f, -0x1.111112p-5f, -0x1.c20002p+7f}},
      {"every term, hot tread, leaning right and braking",
       Record::Tuned, {2200, 18, -0.9f, 1.4f, -0.7f, 53.5f, 0.02f, 0.9f, 1.1f, 1.2f, 15, 60},
       {-0x1.d562f8p+10f, 0x1.4b28aap+7f, -0x1.3e93e8p-4f, 0x1.999998p-5f, -0x1.b0d37p+0f}},
      {"every term, cold tread, upright, driving",
       Record::Tuned, {1600, 9, 0.2f, -0.8f, 0.05f, 31.6f, 0, 1, 1, 1, 25, 5},
       {0x1.bcd6bp+10f, -0x1.a60078p+8f, 0x1.6c16c2p-4f, -0x1.6c16c2p-6f, -0x1.53e462p+3f}},
      {"every term, at rest with wheelspin", Record::Tuned, {1900, 0, 0.05f, -0.5f, 0.2f, 1.6f, 0, 1, 1, 1, 20, 20},
       {0x1.855548p+10f, 0x1.28f914p+6f, 0x1.f3fffep+8f, -0x1.9p+5f, -0x1.7d7b16p+3f}},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    // CarWheel can't be used here: its tuned branch fills only the car records and would leave the
    // motorcycle coefficients at their defaults.
    WheelSettings wheel = c.record == Record::Tuned ? tyre_test::TunedMotoWheel() : WheelSettings{};
    PacejkaMoto model(wheel, false);
    ExpectResult(c.out, model.Calculate(ToInputs(c.in)));
  }
}

}  // namespace
}  // namespace game
