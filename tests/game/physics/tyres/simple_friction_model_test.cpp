// The tyre-model interface (NaN guard, factory) and the simple curve model.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "game/physics/settings/wheel_settings.h"
#include "game/physics/tyres/simple_friction_model.h"

namespace game {
namespace {

constexpr float kHalfPi = 1.5707964f;

float Ease(float from, float to, float t) { return from + (to - from) * std::sin(t * kHalfPi); }

TEST(FrictionCurve, RisesToTheExtremumFallsToTheAsymptoteAndIsOddInSlip) {
  FrictionCurve curve(FrictionPoint(0.2f, 1000), FrictionPoint(0.8f, 600));
  struct Case {
    float slip;
    float expected;
  } cases[] = {
      {0, 0},
      {0.1f, Ease(0, 1000, 0.5f)},
      {0.2f, 1000},
      {0.5f, Ease(1000, 600, 0.5f)},
      {0.8f, 600},
      {5, 600},
      {-0.1f, -Ease(0, 1000, 0.5f)},
      {-0.5f, -Ease(1000, 600, 0.5f)},
      {-5, -600},
  };
  for (const Case& c : cases) EXPECT_NEAR(curve.Evaluate(c.slip), c.expected, 1e-3f) << "slip " << c.slip;
}

TEST(FrictionCurve, AnExtremumBeyondTheAsymptoteIsLoweredToItInTheRecord) {
  FrictionCurve curve(FrictionPoint(0.9f, 1000), FrictionPoint(0.5f, 600));
  EXPECT_NEAR(curve.Evaluate(0.25f), Ease(0, 1000, 0.5f), 1e-3f);
  EXPECT_EQ(curve.extremum.slip, 0.5f);
  EXPECT_EQ(curve.Evaluate(0.6f), 600.0f);
  // The explicit-value form clamps a local copy and gives the same curve.
  EXPECT_NEAR(SimpleFrictionModel::CalcFriction(0.25f, 1000, 0.9f, 600, 0.5f), Ease(0, 1000, 0.5f), 1e-3f);
  EXPECT_NEAR(SimpleFrictionModel::CalcFriction(-0.3f, 500, 0.1f, 1000, 0.2f, 600, 0.8f), -Ease(1000, 600, 1.0f / 6),
              1e-3f);
}

class SimpleModelTest : public ::testing::Test {
 protected:
  SimpleModelTest() {
    s.raceFrictionForward = FrictionCurve(FrictionPoint(0.2f, 1000), FrictionPoint(0.8f, 800));
    s.raceFrictionSideways = FrictionCurve(FrictionPoint(0.2f, 2000), FrictionPoint(0.8f, 1600));
    s.driftFrictionForward = FrictionCurve(FrictionPoint(0.2f, 3000), FrictionPoint(0.8f, 2400));
    s.driftFrictionSideways = FrictionCurve(FrictionPoint(0.2f, 4000), FrictionPoint(0.8f, 3200));
    vehicle.bodyMass = 1000;
    vehicle.gravityY = -10;
  }
  static BaseFrictionModel::Inputs In(float vcx, float vcy, float vsx, float load = 2500) {
    BaseFrictionModel::Inputs in;
    in.F_z = load;
    in.V_c = eng::Vector2(vcx, vcy);
    in.V_s = eng::Vector2(vsx, vcy);
    return in;
  }
  WheelSettingsSimple s;
  SimpleFrictionModel::VehicleState vehicle;
};

TEST_F(SimpleModelTest, WithoutCombinationTheBlendedCurveValuesAreTheForces) {
  s.forcesCombinationType = SimpleForcesCombinationType::NONE;
  // Forward 10 m/s, sliding sideways at 2 m/s, wheel slower than the ground by 1 m/s: κ = −0.1, α* = −0.2.
  auto r = SimpleFrictionModel::Compute(s, In(10, 2, 1, 99999), vehicle);
  EXPECT_FLOAT_EQ(r.slip.x, -0.1f);
  EXPECT_FLOAT_EQ(r.slip.y, -0.2f);
  EXPECT_NEAR(r.F.x, -Ease(0, 1000, 0.5f), 1e-2f);
  EXPECT_NEAR(r.F.y, -2000, 1e-2f);
  EXPECT_EQ(r.M_y, 0.0f);
  EXPECT_TRUE(r.error.empty());

  // Drift parameter 0.5: the mean of the race and drift values; 1: the drift curves alone.
  vehicle.driftCheatEnabledParam = 0.5f;
  r = SimpleFrictionModel::Compute(s, In(10, 2, 1), vehicle);
  EXPECT_NEAR(r.F.y, -(2000 + 4000) / 2.0f, 1e-2f);
  vehicle.driftCheatEnabledParam = 3;  // clamped to 1
  r = SimpleFrictionModel::Compute(s, In(10, 2, 1), vehicle);
  EXPECT_NEAR(r.F.y, -4000, 1e-2f);

  // At rest the slip denominators are 0.001 m/s: a spinning wheel gives κ = spin × radius / 0.001.
  vehicle.driftCheatEnabledParam = 0;
  r = SimpleFrictionModel::Compute(s, In(0, 0, -0.3f), vehicle);
  EXPECT_FLOAT_EQ(r.slip.x, 300.0f);
  EXPECT_EQ(r.F.x, 800.0f);
}

TEST_F(SimpleModelTest, CombinationGateAndFactors) {
  const float quarterWeight = 0.25f * 1000 * 10;
  struct Case {
    const char* what;
    float driftParam;
    float driftAngle;
    bool hasInput;
    bool rearHandbrake;
    float speedKmH;
    BaseFrictionModel::Inputs in;
    float lx, ly;  // expected direction factors; NaN = gate closed (no load scaling)
    float driftBlend;  // the drift parameter the curve values blend with
  };
  const float closed = std::numeric_limits<float>::quiet_NaN();
  // Small slips (κ = −0.1, α* = −0.1): l_x = 1 − |α*| × 0.5, l_y = 1 − |κ| × 0.3.
  const BaseFrictionModel::Inputs small = In(10, 1, 1, 2000);
  // Large lateral slip (α* = −0.5, κ = −0.1): u = (−1, −5), the ellipse factors.
  const BaseFrictionModel::Inputs large = In(10, 5, 1, 2000);
  const float m = std::sqrt(26.0f);
  const Case cases[] = {
      {"gate closed: small angle, parameter 0.2, no handbrake", 0.2f, 4, true, false, 50, small, closed, closed, 0.2f},
      {"drift angle above 5 opens it, no input record", 0, 6, false, false, 50, small, 0.95f, 0.97f, 0},
      {"drift parameter 1, small slips", 1, 0, true, false, 50, small, 0.95f, 0.97f, 1},
      {"drift parameter 0.5 blends the factors halfway to 1", 0.5f, 0, true, false, 50, small, 0.975f, 0.985f, 0.5f},
      {"rear handbrake at 30 km/h scales by 0.6 and 1, no blend", 0, 0, true, true, 30, small, 0.95f * 0.6f, 0.97f, 0},
      {"rear handbrake below 30 km/h: no scaling", 0, 0, true, true, 29, small, 0.95f, 0.97f, 0},
      {"large slips: ellipse factors with their lower bounds", 1, 0, true, false, 50, large, std::max(1 / m, 0.5f),
       5 / m, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vehicle.driftCheatEnabledParam = c.driftParam;
    vehicle.driftAngleDeg = c.driftAngle;
    vehicle.hasInputData = c.hasInput;
    vehicle.rearHandbrake = c.rearHandbrake;
    vehicle.speedKmH = c.speedKmH;
    s.forcesCombinationType = SimpleForcesCombinationType::NONE;
    const auto plain = SimpleFrictionModel::Compute(s, c.in, vehicle);
    s.forcesCombinationType = SimpleForcesCombinationType::FERZ;
    const auto combined = SimpleFrictionModel::Compute(s, c.in, vehicle);
    if (std::isnan(c.lx)) {
      EXPECT_EQ(combined.F.x, plain.F.x);
      EXPECT_EQ(combined.F.y, plain.F.y);
      continue;
    }
    const float w = c.in.F_z / quarterWeight;
    EXPECT_NEAR(combined.F.x, plain.F.x * c.lx * w, 1e-2f);
    EXPECT_NEAR(combined.F.y, plain.F.y * c.ly * w, 1e-2f);
  }
}

TEST_F(SimpleModelTest, LateralBoostByDriftAngle) {
  struct Case {
    float fy, da, start, end, delta, expected;
  } cases[] = {
      {1000, 0, 4, 25, 500, 1000},       // before the ramp
      {1000, 14.5f, 4, 25, 500, 1250},   // halfway
      {-1000, -30, 4, 25, 500, -1500},   // past its end, sign kept, |angle| used
      {1000, 10, 10, 10, 500, 1000},     // empty ramp
      {100, 30, 4, 25, -500, 0},         // never below zero magnitude
      {0, 30, 4, 25, 500, 500},          // zero counts as positive
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(SimpleFrictionModel::ApplyCheatDiapazon(c.fy, c.da, c.start, c.end, c.delta), c.expected);

  // The defaults (both boosts 0) leave Fy as it is; two boosts add up.
  s.forcesCombinationType = SimpleForcesCombinationType::FERZ;
  vehicle.driftCheatEnabledParam = 1;
  vehicle.driftAngleDeg = 40;
  const auto base = SimpleFrictionModel::Compute(s, In(10, 1, 1, 2500), vehicle);
  s.maxDeltaFy1 = 300;
  s.maxDeltaFy2 = 200;
  const auto boosted = SimpleFrictionModel::Compute(s, In(10, 1, 1, 2500), vehicle);
  EXPECT_NEAR(std::fabs(boosted.F.y) - std::fabs(base.F.y), 500 * 0.97f, 1e-2f);
}

TEST_F(SimpleModelTest, AMemoGivesTheSameResultsToTheBit) {
  // A run of calls as the searches make them: repeated and changing slips, both zeros, NaN, slips
  // past the asymptote, small slips (the cross reduction) and large (the ellipse), on both sides of
  // the curves' corners; each call with the memo against a fresh call without.
  s.forcesCombinationType = SimpleForcesCombinationType::FERZ;
  s.f_Bx1 = 1.7f;
  s.f_By1 = 0.6f;
  vehicle.driftCheatEnabledParam = 0.7f;
  vehicle.driftAngleDeg = 20;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const BaseFrictionModel::Inputs run[] = {
      In(10, 1, 0),      In(10, 1, 0),    In(10, -3, 0),   In(10, -3, 0),  In(10, 0.1f, 0), In(10, 0.1f, -0.0f),
      In(10, -0.0f, 0),  In(10, 0, 0),    In(10, 12, 0),   In(10, 1, 2),   In(10, 1, 2),    In(10, 0.5f, 2),
      In(-10, 0.5f, 2),  In(0, 0.5f, 2),  In(0, 0, 0),     In(10, nan, 0), In(10, 1, nan),  In(10, 1, 0),
      In(10, 0.01f, 1),  In(10, 0.01f, 1), In(3, 2, 0.001f), In(3, 2, 0.001f, 900)};
  SimpleFrictionModel::Memo memo;
  for (std::size_t k = 0; k < std::size(run); ++k) {
    const auto plain = SimpleFrictionModel::Compute(s, run[k], vehicle);
    const auto remembered = SimpleFrictionModel::Compute(s, run[k], vehicle, &memo);
    const float got[] = {remembered.F.x, remembered.F.y, remembered.slip.x, remembered.slip.y};
    const float want[] = {plain.F.x, plain.F.y, plain.slip.x, plain.slip.y};
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(std::bit_cast<std::uint32_t>(got[i]), std::bit_cast<std::uint32_t>(want[i]))
          << "call " << k << " value " << i;
  }
}

TEST_F(SimpleModelTest, TheLateralHalfGivesComputesLateralForceToTheBit) {
  // Every record variant, vehicle state and input against the whole computation: where the lateral
  // half answers, its force is Compute's F.y to the bit, and a number there means Compute's F.x and
  // slips hold no NaN (so the NaN guard would keep F.y); it leaves the record as Compute does. For
  // a bounded record and finite slips and load factor it always answers.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Record {
    const char* what;
    std::function<void(WheelSettingsSimple&)> change;
  };
  const Record records[] = {
      {"the fixture's curves", [](WheelSettingsSimple&) {}},
      {"powers and boosts",
       [](WheelSettingsSimple& r) {
         r.f_Bx1 = 1.7f;
         r.f_By1 = 0.6f;
         r.maxDeltaFy1 = 300;
         r.maxDeltaFy2 = -200;
       }},
      {"forward extremum past its asymptote", [](WheelSettingsSimple& r) { r.raceFrictionForward->extremum.slip = 2; }},
      {"no slip-ratio scale", [](WheelSettingsSimple& r) { r.f_Rx1 = 0; }},
      {"no combination", [](WheelSettingsSimple& r) { r.forcesCombinationType = SimpleForcesCombinationType::NONE; }},
  };
  struct Vehicle {
    const char* what;
    float driftParam, driftAngle;
    bool hasInput, rearHandbrake;
    float speedKmH, mass;
  };
  const Vehicle vehicles[] = {
      {"drifting", 0.7f, 20, true, false, 60, 1000},  {"gripping, gate closed", 0, 2, false, false, 60, 1000},
      {"drifting without the drift layer", 0, 20, true, false, 60, 1000},
      {"drift layer on, handbrake", 1, 0, true, true, 50, 1000}, {"slow handbrake", 0.3f, 8, true, true, 10, 1000},
      {"no mass", 0.7f, 20, true, false, 60, 0},      {"NaN drift parameter", nan, 20, true, false, 60, 1000},
  };
  const BaseFrictionModel::Inputs inputs[] = {
      In(10, 1, 0),     In(10, -3, 0),   In(10, 0.1f, 0),     In(10, 0.1f, -0.0f), In(10, -0.0f, 0),
      In(0, 0, 0),      In(10, 12, 0),   In(10, 1, 2),        In(-10, 0.5f, 2),    In(0, 0.5f, 2),
      In(10, nan, 0),   In(10, 1, nan),  In(10, inf, 0),      In(inf, 1, 0),       In(10, 1, -inf),
      In(10, 0.01f, 1), In(3, 2, 0.001f), In(3, 2, 0.001f, 900), In(10, 1, 2, nan),  In(10, 1, 2, inf)};
  for (const Record& r : records) {
    SCOPED_TRACE(r.what);
    for (const Vehicle& v : vehicles) {
      SCOPED_TRACE(v.what);
      vehicle.driftCheatEnabledParam = v.driftParam;
      vehicle.driftAngleDeg = v.driftAngle;
      vehicle.hasInputData = v.hasInput;
      vehicle.rearHandbrake = v.rearHandbrake;
      vehicle.speedKmH = v.speedKmH;
      vehicle.bodyMass = v.mass;
      WheelSettingsSimple whole = s, lateral = s;
      r.change(whole);
      r.change(lateral);
      const bool bounded = SimpleFrictionModel::LongitudinalIsBounded(lateral);
      SimpleFrictionModel::Memo memo;
      for (std::size_t k = 0; k < std::size(inputs); ++k) {
        SCOPED_TRACE(k);
        const auto want = SimpleFrictionModel::Compute(whole, inputs[k], vehicle);
        const std::optional<float> got = SimpleFrictionModel::ComputeLateral(lateral, inputs[k], vehicle, &memo);
        const float w = std::fabs(inputs[k].F_z) / (0.25f * vehicle.bodyMass * std::fabs(vehicle.gravityY));
        if (bounded && std::isfinite(want.slip.x) && std::isfinite(want.slip.y) && std::isfinite(w) &&
            std::string_view(r.what) != "no slip-ratio scale") {
          EXPECT_TRUE(got.has_value());
        }
        if (got) {
          EXPECT_EQ(std::bit_cast<std::uint32_t>(*got), std::bit_cast<std::uint32_t>(want.F.y));
          if (!std::isnan(*got)) {
            EXPECT_FALSE(std::isnan(want.F.x));
            EXPECT_FALSE(std::isnan(want.slip.x) || std::isnan(want.slip.y));
          }
        }
        EXPECT_EQ(lateral.raceFrictionForward->extremum.slip, whole.raceFrictionForward->extremum.slip);
      }
      if (!bounded) continue;
      // The batch form over the same entries, in runs of one load: each entry the lateral half's
      // number to the bit, NaN where it gives none or NaN; the record left as the calls leave it.
      WheelSettingsSimple batched = s;
      r.change(batched);
      SimpleFrictionModel::Memo batchMemo;
      for (std::size_t first = 0; first < std::size(inputs);) {
        std::size_t end = first;
        std::vector<float> vcx, vcy, vsx, vsy;
        while (end < std::size(inputs) &&
               std::bit_cast<std::uint32_t>(inputs[end].F_z) == std::bit_cast<std::uint32_t>(inputs[first].F_z)) {
          vcx.push_back(inputs[end].V_c.x);
          vcy.push_back(inputs[end].V_c.y);
          vsx.push_back(inputs[end].V_s.x);
          vsy.push_back(inputs[end].V_s.y);
          ++end;
        }
        std::vector<float> out(end - first);
        const BaseFrictionModel::LateralBatch batch{int(out.size()), vcx.data(), vcy.data(), vsx.data(), vsy.data(),
                                                    out.data()};
        SimpleFrictionModel::ComputeLateralBatch(batched, inputs[first], vehicle, &batchMemo, batch);
        for (std::size_t k = first; k < end; ++k) {
          SCOPED_TRACE(k);
          WheelSettingsSimple one = s;
          r.change(one);
          const std::optional<float> want = SimpleFrictionModel::ComputeLateral(one, inputs[k], vehicle);
          if (want && !std::isnan(*want)) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(out[k - first]), std::bit_cast<std::uint32_t>(*want));
          } else {
            EXPECT_TRUE(std::isnan(out[k - first]));
          }
        }
        first = end;
      }
      for (const auto& [got, want] : {std::pair{&batched.raceFrictionForward, &lateral.raceFrictionForward},
                                      std::pair{&batched.driftFrictionForward, &lateral.driftFrictionForward},
                                      std::pair{&batched.raceFrictionSideways, &lateral.raceFrictionSideways},
                                      std::pair{&batched.driftFrictionSideways, &lateral.driftFrictionSideways}})
        EXPECT_EQ((*got)->extremum.slip, (*want)->extremum.slip);
    }
  }
}

TEST_F(SimpleModelTest, ABoundedRecordHasAllCurvesAndTameLongitudinalFactors) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::function<void(WheelSettingsSimple&)> change;
    bool bounded;
  };
  const Case cases[] = {
      {"the fixture's record", [](WheelSettingsSimple&) {}, true},
      {"a missing curve", [](WheelSettingsSimple& r) { r.driftFrictionSideways.reset(); }, false},
      {"a curve value beyond 1e9", [](WheelSettingsSimple& r) { r.driftFrictionForward->asymptote.value = 2e9f; }, false},
      {"a NaN curve slip", [&](WheelSettingsSimple& r) { r.raceFrictionSideways->extremum.slip = nan; }, false},
      {"a negative exponent", [](WheelSettingsSimple& r) { r.f_Bx1 = -1; }, false},
      {"an exponent beyond 1e6", [](WheelSettingsSimple& r) { r.f_Bx1 = 2e6f; }, false},
      {"an endless small-slip coefficient",
       [](WheelSettingsSimple& r) { r.f_minKCoef = std::numeric_limits<float>::infinity(); }, false},
      {"a NaN handbrake factor", [&](WheelSettingsSimple& r) { r.rearHandbrakeFxCoef = nan; }, false},
      {"a lower bound beyond 1e9", [](WheelSettingsSimple& r) { r.f_Cx1 = -3e9f; }, false},
  };
  for (const Case& c : cases) {
    WheelSettingsSimple r = s;
    c.change(r);
    EXPECT_EQ(SimpleFrictionModel::LongitudinalIsBounded(r), c.bounded) << c.what;
  }
}

/// A model whose next answer the test chooses.
class ScriptedModel final : public BaseFrictionModel {
 public:
  explicit ScriptedModel(WheelSettings& s) : BaseFrictionModel(s, "ScriptedModel") {}
  Result MakeCalculation(const Inputs&) override { return next; }
  Result next;
};

TEST(BaseFrictionModel, NaNForcesAndSlipsBecomeZeroWithOneWarningPerEpisode) {
  WheelSettings settings;
  ScriptedModel model(settings);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  eng::LogCapture log;
  auto warnings = [&] { return log.Count("Output from ScriptedModel contains NaN", eng::LogType::Warning); };

  model.next.F = eng::Vector2(100, nan);
  model.next.slip = eng::Vector2(0.1f, 0.2f);
  model.next.M_y = 7;
  model.next.error = "check failed";
  auto r = model.Calculate({});
  EXPECT_TRUE(r.F.ExactlyEquals(eng::Vector2(0, 0)));
  EXPECT_TRUE(r.slip.ExactlyEquals(eng::Vector2(0, 0)));
  EXPECT_EQ(r.M_y, 7.0f);
  EXPECT_EQ(r.error, "check failed");
  model.next.F = eng::Vector2(100, 50);
  model.next.slip = eng::Vector2(nan, 0);
  model.Calculate({});
  EXPECT_EQ(warnings(), 1);  // still the same episode

  // One clean result ends the episode; infinities and a NaN moment are not NaN forces.
  model.next.F = eng::Vector2(std::numeric_limits<float>::infinity(), 1);
  model.next.slip = eng::Vector2(0, 0);
  model.next.M_y = nan;
  r = model.Calculate({});
  EXPECT_TRUE(std::isinf(r.F.x));
  model.next.F = eng::Vector2(nan, 0);
  model.Calculate({});
  EXPECT_EQ(warnings(), 2);
}

TEST(BaseFrictionModel, FactoryBuildsTheSimpleModelAndNothingForUnknownValues) {
  WheelSettings settings;
  auto simple = BaseFrictionModel::CreateInstance(FrictionModel::Simple, settings, nullptr);
  ASSERT_TRUE(simple);
  EXPECT_EQ(simple->className(), "SimpleFrictionModel");
  EXPECT_FALSE(BaseFrictionModel::CreateInstance(static_cast<FrictionModel>(9), settings, nullptr));
}

}  // namespace
}  // namespace game
