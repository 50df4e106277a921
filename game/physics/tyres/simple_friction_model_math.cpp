// The pure computation of the simple tyre model and its curves.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "engine/math/mathf.h"
#include "game/physics/lanes.h"
#include "game/physics/tyres/simple_friction_model.h"
#include "game/physics/utils.h"

namespace game {

namespace {

/// `compute()`, or the entry's value when it was kept for the same argument and exponent (to the
/// bit). In line: the searches make this check several times per call.
template <class F>
inline float Remembered(SimpleFrictionModel::Memo::Entry* entry, float argument, float exponent, F&& compute) {
  // Without an entry nothing is stored, and the value is computed on each call.
  if (!entry) return compute();
  // Comparing bits instead of floats lets a NaN argument match its own stored copy and keeps 0.0
  // and -0.0 apart; with == a NaN would be recomputed each time.
  const std::uint32_t a = std::bit_cast<std::uint32_t>(argument), e = std::bit_cast<std::uint32_t>(exponent);
  if (entry->set && entry->argument == a && entry->exponent == e) return entry->value;
  entry->set = true;
  entry->argument = a;
  entry->exponent = e;
  entry->value = compute();
  return entry->value;
}

// Curves have no exponent, so 0 fills that half of the key. The curve itself is not part of the
// key, so an entry must serve one curve with unchanged points.
inline float CurveAt(FrictionCurve& curve, float slip, SimpleFrictionModel::Memo::Entry* entry) {
  return Remembered(entry, slip, 0.0f, [&] { return curve.Evaluate(slip); });
}

/// u.magnitude(), in line.
inline float Magnitude(const eng::Vector2& u) { return eng::Mathf::Sqrt(u.x * u.x + u.y * u.y); }

/// How LateralShare has its share: outright, as a power still to take, or none (the slip's
/// direction is not finite, so the longitudinal share could be NaN).
enum class ShareKind : std::int32_t { Known, Power, None };

/// LateralShare up to its power: the share when Known, the power's base when Power. 1 while both
/// slips are small.
inline ShareKind LateralShareStart(const WheelSettingsSimple& s, float kappa, float alpha, float& share, float& base) {
  if (std::fabs(kappa) > s.f_minK || std::fabs(alpha) > s.f_minASlip) {
    const eng::Vector2 u(kappa / s.f_Rx1, alpha / s.f_Ry1);
    const float m = Magnitude(u);
    if (!(m > 0.01f)) {
      share = 1.0f;
      return ShareKind::Known;
    }
    const float bx = std::fabs(u.x) / m, by = std::fabs(u.y) / m;
    if (!std::isfinite(bx)) return ShareKind::None;
    base = by;
    return ShareKind::Power;
  }
  const float qy = std::fabs(kappa) * s.f_minASlipCoef;
  share = qy < 0 ? 1 : 1 - std::min(qy, 1.0f);
  return ShareKind::Known;
}

/// The share from LateralShareStart's base.
inline float LateralShareOfPower(const WheelSettingsSimple& s, float base, SimpleFrictionModel::Memo* memo) {
  return std::max(Remembered(memo ? &memo->powY : nullptr, base, s.f_By1, [&] { return std::pow(base, s.f_By1); }),
                  s.f_Cy1);
}

/// The lateral share of a combined slip into `share`; false (share untouched) when the slip's
/// direction is not finite. Answers through a flag and a reference rather than an optional, which
/// came back packed in one register through the stack and stalled the load that unpacked it.
inline bool LateralShare(const WheelSettingsSimple& s, float kappa, float alpha, SimpleFrictionModel::Memo* memo,
                         float& share) {
  float base = 0;
  switch (LateralShareStart(s, kappa, alpha, share, base)) {
    case ShareKind::Known: return true;
    case ShareKind::None: return false;
    case ShareKind::Power: break;
  }
  share = LateralShareOfPower(s, base, memo);
  return true;
}

/// The slips of four batch entries (ComputeLateral's kappa and alpha) and LateralShareStart of
/// each, side by side: the same arithmetic in every lane, so each lane's numbers are the scalar
/// ones to the bit. Lanes whose entry takes another branch compute values nobody reads.
struct LaneSlips {
  Lanes kappa, alpha, share, base;
  LaneIndices finite, kind;  ///< finite: a mask; kind: ShareKind per lane

  LaneSlips(const WheelSettingsSimple& s, Lanes V_cx, Lanes V_sx, Lanes V_cy) {
    const Lanes absX = LaneAbs(V_cx);
    const Lanes minK = absX < BaseFrictionModel::EpsilonK ? Lanes{} + BaseFrictionModel::EpsilonK : absX;  // std::max
    const Lanes minY = absX < BaseFrictionModel::EpsilonY ? Lanes{} + BaseFrictionModel::EpsilonY : absX;
    kappa = -V_sx / minK;
    alpha = -V_cy / minY;
    finite = LaneIsFinite(kappa) && LaneIsFinite(alpha);
    const LaneIndices large = LaneAbs(kappa) > s.f_minK || LaneAbs(alpha) > s.f_minASlip;
    const Lanes ux = kappa / s.f_Rx1, uy = alpha / s.f_Ry1;
    const Lanes m = LaneSqrt(ux * ux + uy * uy);
    const LaneIndices spread = m > 0.01f;
    const Lanes bx = LaneAbs(ux) / m;
    base = LaneAbs(uy) / m;
    const Lanes qy = LaneAbs(kappa) * s.f_minASlipCoef;
    const Lanes ones = Lanes{} + 1.0f;
    const Lanes small = qy < 0 ? ones : ones - (ones < qy ? ones : qy);  // 1 - std::min(qy, 1)
    share = large ? (spread ? base : ones) : small;
    const LaneIndices known = LaneIndices{} + std::int32_t(ShareKind::Known);
    const LaneIndices power = LaneIndices{} + std::int32_t(ShareKind::Power);
    const LaneIndices none = LaneIndices{} + std::int32_t(ShareKind::None);
    kind = large && spread ? (LaneIsFinite(bx) ? power : none) : known;
  }
};

/// The extremum slip lowered to the asymptote slip, as Evaluate leaves the curve.
inline void CorrectCurve(FrictionCurve& c) {
  if (c.extremum.slip > c.asymptote.slip) c.extremum.slip = c.asymptote.slip;
}

/// Evaluate's value on a curve already corrected.
inline float CorrectedCurveAt(const FrictionCurve& c, float slip) {
  const float a = std::fabs(slip);
  float v;
  if (a < c.extremum.slip) {
    v = Utils::SinLerp(0.0f, c.extremum.value, a / c.extremum.slip);
  } else if (a < c.asymptote.slip) {
    v = Utils::SinLerp(c.extremum.value, c.asymptote.value, (a - c.extremum.slip) / (c.asymptote.slip - c.extremum.slip));
  } else {
    v = c.asymptote.value;
  }
  return slip >= 0 ? v : -v;
}

/// ApplyCheatDiapazon's growth t × maxDeltaFY, which depends on the drift angle alone.
inline float CheatBoost(float curDA, float startDa, float endDA, float maxDeltaFY) {
  const float t = startDa == endDA ? 0.0f : eng::Mathf::Clamp01((std::fabs(curDA) - startDa) / (endDA - startDa));
  return t * maxDeltaFY;
}

/// ApplyCheatDiapazon with its growth known.
inline float ApplyCheatBoost(float fyo, float boost) {
  const float magnitude = std::max(std::fabs(fyo) + boost, 0.0f);
  return fyo < 0 ? -magnitude : magnitude;
}

}  // namespace

float FrictionCurve::Evaluate(float slip) {
  CorrectCurve(*this);
  return CorrectedCurveAt(*this, slip);
}

// The floor on |V_cx| keeps the ratio finite at standstill; Compute() applies the same formula in
// line.
float SimpleFrictionModel::Make_k_x(float V_cx, float V_sx) { return -V_sx / std::max(std::fabs(V_cx), EpsilonK); }

float SimpleFrictionModel::Make_alpha_y(float V_cx, float V_cy) {
  return -V_cy / std::max(std::fabs(V_cx), EpsilonY);
}

float SimpleFrictionModel::ApplyCheatDiapazon(float fyo, float curDA, float startDa, float endDA, float maxDeltaFY) {
  return ApplyCheatBoost(fyo, CheatBoost(curDA, startDa, endDA, maxDeltaFY));
}

float SimpleFrictionModel::CalcFriction(float slip, float extrValue, float extrSlip, float asympValue,
                                        float asympSlip) {
  // The points take slip first, while the parameters come value first. The curve is a temporary,
  // so lowering its extremum slip touches no caller's data.
  FrictionCurve curve(FrictionPoint(extrSlip, extrValue), FrictionPoint(asympSlip, asympValue));
  return curve.Evaluate(slip);
}

float SimpleFrictionModel::CalcFriction(float slip, float be1Value, float be1Slip, float extrValue, float extrSlip,
                                        float asympValue, float asympSlip) {
  if (extrSlip > asympSlip) extrSlip = asympSlip;
  const float a = std::fabs(slip);
  float v;
  // be1Slip is not limited: at or beyond extrSlip, the second piece is skipped, because a has
  // already passed its end.
  if (a < be1Slip) {
    v = Utils::SinLerp(0.0f, be1Value, a / be1Slip);
  } else if (a < extrSlip) {
    v = Utils::SinLerp(be1Value, extrValue, (a - be1Slip) / (extrSlip - be1Slip));
  } else if (a < asympSlip) {
    v = Utils::SinLerp(extrValue, asympValue, (a - extrSlip) / (asympSlip - extrSlip));
  } else {
    v = asympValue;
  }
  return slip >= 0 ? v : -v;
}

// Blends race and drift curves into pure forces, then under FERZ reduces, boosts and load-scales
// them. All four curves must be set, as they are dereferenced unchecked. Early returns leave F at
// the blended curve values, without the load factor.
BaseFrictionModel::Result SimpleFrictionModel::Compute(WheelSettingsSimple& s, const Inputs& in,
                                                       const VehicleState& vehicle, Memo* memo) {
  const float kappa = -in.V_s.x / std::max(std::fabs(in.V_c.x), EpsilonK);
  const float fxRace = CurveAt(*s.raceFrictionForward, kappa, memo ? &memo->fxRace : nullptr);
  const float fxDrift = CurveAt(*s.driftFrictionForward, kappa, memo ? &memo->fxDrift : nullptr);
  const float p = eng::Mathf::Clamp01(vehicle.driftCheatEnabledParam);
  const float alpha = -in.V_c.y / std::max(std::fabs(in.V_c.x), EpsilonY);
  const float fyRace = CurveAt(*s.raceFrictionSideways, alpha, memo ? &memo->fyRace : nullptr);
  const float fyDrift = CurveAt(*s.driftFrictionSideways, alpha, memo ? &memo->fyDrift : nullptr);
  const float fx = fxRace + (fxDrift - fxRace) * p;
  const float fy = fyRace + (fyDrift - fyRace) * p;

  Result result;
  result.slip = eng::Vector2(kappa, alpha);
  result.F = eng::Vector2(fx, fy);
  if (s.forcesCombinationType != SimpleForcesCombinationType::FERZ) return result;

  const float da = std::fabs(vehicle.driftAngleDeg);
  // The drift parameter is compared unclamped here, and the handbrake counts only with input data
  // present.
  const bool combine = da > s.f_minDAToCombine || vehicle.driftCheatEnabledParam > 0.2f ||
                       (vehicle.hasInputData && vehicle.rearHandbrake);
  if (!combine) return result;

  // Direction factors: an ellipse of the two normalised slips, or a cross reduction for small slips.
  float lx = 1, ly = 1;
  if (std::fabs(kappa) > s.f_minK || std::fabs(alpha) > s.f_minASlip) {
    // For kappa 0.3 and alpha 0.4 with the default scales of 0.1, u = (3, 4) and m = 5, so bx =
    // 0.6 and by = 0.8; exponents of 1 keep these as the factors.
    const eng::Vector2 u(kappa / s.f_Rx1, alpha / s.f_Ry1);
    const float m = Magnitude(u);
    // Guards the divisions by m; below the limit both factors stay 1.
    if (m > 0.01f) {
      const float bx = std::fabs(u.x) / m, by = std::fabs(u.y) / m;
      // The lower bound is applied outside the memo, so a changed bound takes effect even when the
      // power is reused.
      lx = std::max(Remembered(memo ? &memo->powX : nullptr, bx, s.f_Bx1, [&] { return std::pow(bx, s.f_Bx1); }),
                    s.f_Cx1);
      ly = std::max(Remembered(memo ? &memo->powY : nullptr, by, s.f_By1, [&] { return std::pow(by, s.f_By1); }),
                    s.f_Cy1);
    }
  } else {
    // Each slip weakens the other direction: alpha 0.1 with coefficient 0.5 gives lx = 0.95.
    const float qx = std::fabs(alpha) * s.f_minKCoef;
    const float qy = std::fabs(kappa) * s.f_minASlipCoef;
    lx = qx < 0 ? 1 : 1 - std::min(qx, 1.0f);
    ly = qy < 0 ? 1 : 1 - std::min(qy, 1.0f);
  }
  // The wheel's load relative to a quarter of the vehicle's weight.
  const float w = std::fabs(in.F_z) / (0.25f * vehicle.bodyMass * std::fabs(vehicle.gravityY));
  if (vehicle.hasInputData) {
    if (vehicle.rearHandbrake && vehicle.speedKmH >= 30) {
      lx *= s.rearHandbrakeFxCoef;
      ly *= s.rearHandbrakeFyCoef;
    }
    // Without the handbrake the reduction fades as the drift parameter falls: lx = 0.6 becomes 0.9
    // at 0.25 and 1 at 0.
    if (!vehicle.rearHandbrake) {
      const float o = eng::Mathf::Clamp01(1 - vehicle.driftCheatEnabledParam);
      lx = lx + (1 - lx) * o;
      ly = ly + (1 - ly) * o;
    }
  }
  // The second ramp starts from the first one's result, so positive boosts add up; both come
  // before the direction and load factors.
  const float fyBoosted = ApplyCheatDiapazon(ApplyCheatDiapazon(fy, da, s.f_startDA1, s.f_endDA1, s.maxDeltaFy1), da,
                                             s.f_startDA2, s.f_endDA2, s.maxDeltaFy2);
  result.F = eng::Vector2(fx * lx * w, fyBoosted * ly * w);
  return result;
}

bool SimpleFrictionModel::LongitudinalIsBounded(const WheelSettingsSimple& s) {
  constexpr float kLimit = 1e9f;
  const auto within = [](float v, float limit) { return std::fabs(v) <= limit; };  // false for NaN
  for (const std::optional<FrictionCurve>* c :
       {&s.raceFrictionForward, &s.raceFrictionSideways, &s.driftFrictionForward, &s.driftFrictionSideways}) {
    if (!*c) return false;
    for (const FrictionPoint& p : {(*c)->extremum, (*c)->asymptote})
      if (!within(p.slip, kLimit) || !within(p.value, kLimit)) return false;
  }
  return within(s.f_Cx1, kLimit) && within(s.rearHandbrakeFxCoef, kLimit) && std::isfinite(s.f_minKCoef) &&
         s.f_Bx1 >= 0 && s.f_Bx1 <= 1e6f;
}

// Compute's lateral half, line for line. Why F.x cannot be NaN when this gives a number: with the
// record bounded and the slips finite, each forward curve gives a value of magnitude at most 1e9
// (a sine ease between finite points) and fx at most 3e9; the direction factor lx is a power of a
// finite bx in [0, 1] to an exponent in [0, 1e6] or a bounded lower limit (or 1, or a finite
// small-slip reduction), at most 1e9 in magnitude, scaled by a bounded handbrake factor and eased
// toward 1 by the same o that scales ly (a NaN o makes F.y NaN too): so fx * lx is finite and
// times a finite w never NaN.
std::optional<float> SimpleFrictionModel::ComputeLateral(WheelSettingsSimple& s, const Inputs& in,
                                                         const VehicleState& vehicle, Memo* memo) {
  const float kappa = -in.V_s.x / std::max(std::fabs(in.V_c.x), EpsilonK);
  const float alpha = -in.V_c.y / std::max(std::fabs(in.V_c.x), EpsilonY);
  if (!std::isfinite(kappa) || !std::isfinite(alpha)) return std::nullopt;
  // What evaluating the forward curves would leave in the record.
  for (FrictionCurve* c : {&*s.raceFrictionForward, &*s.driftFrictionForward})
    if (c->extremum.slip > c->asymptote.slip) c->extremum.slip = c->asymptote.slip;
  const float p = eng::Mathf::Clamp01(vehicle.driftCheatEnabledParam);
  const float fyRace = CurveAt(*s.raceFrictionSideways, alpha, memo ? &memo->fyRace : nullptr);
  const float fyDrift = CurveAt(*s.driftFrictionSideways, alpha, memo ? &memo->fyDrift : nullptr);
  const float fy = fyRace + (fyDrift - fyRace) * p;
  if (s.forcesCombinationType != SimpleForcesCombinationType::FERZ) return fy;

  const float da = std::fabs(vehicle.driftAngleDeg);
  const bool combine = da > s.f_minDAToCombine || vehicle.driftCheatEnabledParam > 0.2f ||
                       (vehicle.hasInputData && vehicle.rearHandbrake);
  if (!combine) return fy;

  float ly;
  if (!LateralShare(s, kappa, alpha, memo, ly)) return std::nullopt;
  const float w = std::fabs(in.F_z) / (0.25f * vehicle.bodyMass * std::fabs(vehicle.gravityY));
  if (!std::isfinite(w)) return std::nullopt;
  if (vehicle.hasInputData) {
    if (vehicle.rearHandbrake && vehicle.speedKmH >= 30) ly *= s.rearHandbrakeFyCoef;
    if (!vehicle.rearHandbrake) {
      const float o = eng::Mathf::Clamp01(1 - vehicle.driftCheatEnabledParam);
      ly = ly + (1 - ly) * o;
    }
  }
  const float fyBoosted = ApplyCheatDiapazon(ApplyCheatDiapazon(fy, da, s.f_startDA1, s.f_endDA1, s.maxDeltaFy1), da,
                                             s.f_startDA2, s.f_endDA2, s.maxDeltaFy2);
  return fyBoosted * ly * w;
}

// ComputeLateral for each entry of a batch, with what depends on the record and the vehicle alone
// worked out once: the blend, the combination switch, the load factor, the handbrake and easing
// factors and the drift-angle boosts are the same numbers in every call. An entry ComputeLateral
// would give none for is NaN here.
//
// One shortcut: with the blend p exactly 0 and a race value fyRace other than 0, fy is fyRace
// without the drift curve. The record is bounded, so the drift curve's value (a sine ease between
// finite points) and its difference from fyRace are finite; that difference times +0 is a zero,
// and fyRace plus a zero is fyRace when fyRace is not zero. A zero fyRace takes the whole formula,
// since then the sign of the sum's zero depends on the drift value.
void SimpleFrictionModel::ComputeLateralBatch(WheelSettingsSimple& s, const Inputs& in, const VehicleState& vehicle,
                                              Memo* memo, const LateralBatch& batch) {
  const float p = eng::Mathf::Clamp01(vehicle.driftCheatEnabledParam);
  const bool raceOnly = p == 0.0f;
  const bool ferz = s.forcesCombinationType == SimpleForcesCombinationType::FERZ;
  const float da = std::fabs(vehicle.driftAngleDeg);
  const bool combine = ferz && (da > s.f_minDAToCombine || vehicle.driftCheatEnabledParam > 0.2f ||
                                (vehicle.hasInputData && vehicle.rearHandbrake));
  const float w = std::fabs(in.F_z) / (0.25f * vehicle.bodyMass * std::fabs(vehicle.gravityY));
  const bool wFinite = std::isfinite(w);
  const bool handbrakeScale = vehicle.hasInputData && vehicle.rearHandbrake && vehicle.speedKmH >= 30;
  const bool ease = vehicle.hasInputData && !vehicle.rearHandbrake;
  const float o = ease ? eng::Mathf::Clamp01(1 - vehicle.driftCheatEnabledParam) : 0.0f;
  const float boost1 = CheatBoost(da, s.f_startDA1, s.f_endDA1, s.maxDeltaFy1);
  const float boost2 = CheatBoost(da, s.f_startDA2, s.f_endDA2, s.maxDeltaFy2);
  FrictionCurve& race = *s.raceFrictionSideways;
  FrictionCurve& drift = *s.driftFrictionSideways;
  bool corrected = false;
  constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

  // Four entries' slips and lateral-share arguments side by side first (divisions and a square
  // root each, whose latencies then overlap), the rest entry by entry.
  for (int first = 0; first < batch.count; first += kLanes) {
    const int n = std::min(kLanes, batch.count - first);
    Lanes V_cx, V_sx, V_cy;
    if (n == kLanes) {  // loaded whole, as the probes store them
      std::memcpy(&V_cx, &batch.V_cx[first], sizeof V_cx);
      std::memcpy(&V_sx, &batch.V_sx[first], sizeof V_sx);
      std::memcpy(&V_cy, &batch.V_cy[first], sizeof V_cy);
    } else {
      for (int l = 0; l < kLanes; ++l) {  // past the end the last entry again
        const int k = first + std::min(l, n - 1);
        V_cx[l] = batch.V_cx[k];
        V_sx[l] = batch.V_sx[k];
        V_cy[l] = batch.V_cy[k];
      }
    }
    const LaneSlips slips(s, V_cx, V_sx, V_cy);
    for (int l = 0; l < n; ++l) {
      float& lateral = batch.lateral[first + l];
      const float alpha = slips.alpha[l];
      if (!slips.finite[l]) {
        lateral = kNone;
        continue;
      }
      if (!corrected) {  // what the first call's curve evaluations leave in the record
        for (FrictionCurve* c : {&*s.raceFrictionForward, &*s.driftFrictionForward, &race, &drift}) CorrectCurve(*c);
        corrected = true;
      }
      const float fyRace = CorrectedCurveAt(race, alpha);
      const float fy = raceOnly && fyRace != 0 ? fyRace : fyRace + (CorrectedCurveAt(drift, alpha) - fyRace) * p;
      if (!combine) {
        lateral = fy;
        continue;
      }
      const ShareKind kind = ShareKind(slips.kind[l]);
      if (kind == ShareKind::None || !wFinite) {
        lateral = kNone;
        continue;
      }
      float ly = kind == ShareKind::Power ? LateralShareOfPower(s, slips.base[l], memo) : slips.share[l];
      if (handbrakeScale) ly *= s.rearHandbrakeFyCoef;
      if (ease) ly = ly + (1 - ly) * o;
      const float fyBoosted = ApplyCheatBoost(ApplyCheatBoost(fy, boost1), boost2);
      lateral = fyBoosted * ly * w;
    }
  }
}

}  // namespace game
