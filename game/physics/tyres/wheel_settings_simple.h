#pragma once
// Parameters of the curve-based simple tyre model (the `simpleSettings` member of a wheel record).
// The four curves have no defaults: a wheel that selects the simple model carries all four.
#include <optional>

#include "engine/core/reflect.h"
#include "game/physics/tyres/friction_curve.h"

namespace game {

struct WheelSettingsSimple {
  std::optional<FrictionCurve> raceFrictionForward;    ///< longitudinal curve at drift parameter 0
  std::optional<FrictionCurve> raceFrictionSideways;   ///< lateral curve at drift parameter 0
  std::optional<FrictionCurve> driftFrictionForward;   ///< longitudinal curve at drift parameter 1
  std::optional<FrictionCurve> driftFrictionSideways;  ///< lateral curve at drift parameter 1
  SimpleForcesCombinationType forcesCombinationType = SimpleForcesCombinationType::FERZ;
  float f_minDAToCombine = 5;       ///< drift angle above which the combination applies, degrees
  float f_minSteerToCombine = 0.2f; ///< shown by the tuning panels; the model does not read it
  float rearHandbrakeFxCoef = 0.6f; ///< longitudinal factor with the rear handbrake above 30 km/h
  float rearHandbrakeFyCoef = 1;    ///< lateral factor with the rear handbrake above 30 km/h
  float f_minK = 0.45f;             ///< slip ratio above which the ellipse combination applies
  float f_minASlip = 0.15f;         ///< slip-angle tangent above which the ellipse combination applies
  float f_minKCoef = 0.5f;          ///< longitudinal reduction per unit of lateral slip (small slips)
  float f_minASlipCoef = 0.3f;      ///< lateral reduction per unit of slip ratio (small slips)
  float f_Cx1 = 0.5f;               ///< lower bound of the longitudinal factor
  float f_Cy1 = 0.2f;               ///< lower bound of the lateral factor
  float f_Bx1 = 1;                  ///< exponent of the longitudinal factor
  float f_By1 = 1;                  ///< exponent of the lateral factor
  float f_Rx1 = 0.1f;               ///< slip ratio scale
  float f_Ry1 = 0.1f;               ///< slip-angle scale
  float f_startDA1 = 4;             ///< start of the first lateral boost ramp, degrees of drift angle
  float f_endDA1 = 25;              ///< end of the first ramp, degrees
  float maxDeltaFy1 = 0;            ///< lateral force added at the end of the first ramp, N
  float f_startDA2 = 4;             ///< start of the second ramp, degrees
  float f_endDA2 = 25;              ///< end of the second ramp, degrees
  float maxDeltaFy2 = 0;            ///< lateral force added at the end of the second ramp, N

  template <class V>
  static void Fields(V& v) {
    using S = WheelSettingsSimple;
    v("raceFrictionForward", &S::raceFrictionForward);
    v("raceFrictionSideways", &S::raceFrictionSideways);
    v("driftFrictionForward", &S::driftFrictionForward);
    v("driftFrictionSideways", &S::driftFrictionSideways);
    v("forcesCombinationType", &S::forcesCombinationType);
    v("f_minDAToCombine", &S::f_minDAToCombine);
    v("f_minSteerToCombine", &S::f_minSteerToCombine);
    v("rearHandbrakeFxCoef", &S::rearHandbrakeFxCoef);
    v("rearHandbrakeFyCoef", &S::rearHandbrakeFyCoef);
    v("f_minK", &S::f_minK);
    v("f_minASlip", &S::f_minASlip);
    v("f_minKCoef", &S::f_minKCoef);
    v("f_minASlipCoef", &S::f_minASlipCoef);
    v("f_Cx1", &S::f_Cx1);
    v("f_Cy1", &S::f_Cy1);
    v("f_Bx1", &S::f_Bx1);
    v("f_By1", &S::f_By1);
    v("f_Rx1", &S::f_Rx1);
    v("f_Ry1", &S::f_Ry1);
    v("f_startDA1", &S::f_startDA1);
    v("f_endDA1", &S::f_endDA1);
    v("maxDeltaFy1", &S::maxDeltaFy1);
    v("f_startDA2", &S::f_startDA2);
    v("f_endDA2", &S::f_endDA2);
    v("maxDeltaFy2", &S::maxDeltaFy2);
  }
};

}  // namespace game
