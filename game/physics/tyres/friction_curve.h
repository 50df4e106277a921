#pragma once
// The hand-shaped friction curve of the simple tyre model: a rise from (0, 0) to an extremum, a
// fall (or rise) to an asymptote, flat beyond; symmetric in the sign of the slip. Each segment is
// a sine ease (Utils::SinLerp).
#include <optional>

#include "engine/core/reflect.h"

namespace game {

struct FrictionPoint {
  float slip = 0;   ///< slip ratio or slip-angle tangent
  float value = 0;  ///< force, N (or a factor of the load, depending on the combination)

  FrictionPoint() = default;
  FrictionPoint(float slip_, float value_) : slip(slip_), value(value_) {}

  template <class V>
  static void Fields(V& v) {
    v("slip", &FrictionPoint::slip);
    v("value", &FrictionPoint::value);
  }
};

struct FrictionCurve {
  FrictionPoint extremum;
  FrictionPoint asymptote;

  FrictionCurve() = default;
  FrictionCurve(FrictionPoint extremum_, FrictionPoint asymptote_) : extremum(extremum_), asymptote(asymptote_) {}

  /// The curve's value at `slip`. An extremum slip beyond the asymptote slip is first lowered to it
  /// (the stored point changes, so the record keeps the corrected curve).
  float Evaluate(float slip);

  template <class V>
  static void Fields(V& v) {
    v("extremum", &FrictionCurve::extremum);
    v("asymptote", &FrictionCurve::asymptote);
  }
};

/// How the simple model combines its longitudinal and lateral forces.
enum class SimpleForcesCombinationType { NONE = 0, FERZ = 1 };

}  // namespace game
