#pragma once
// The track spline's root object in a track scene. Its direct children are the knots, in sibling
// order; each knot has two child handle objects named "back" and "fwd" (the first knot's "back"
// and the last knot's "fwd" are needed although unused). Every knot and handle must be active.
//
// The curve is built from world positions on the first GetSpline and then kept for the scene's
// life: later changes to the knot objects are not seen until ReinitSpline.
// Main thread.
//
// Scene text: component "SplinePointsHolder" with field "reinitEveryFrame" (bool, editor only).
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "game/ride/bezier_spline_nm.h"

namespace game {

class SplinePointsHolder : public eng::Component {
 public:
  /// Editor: rebuild the curve on every gizmo pass.
  bool reinitEveryFrame = false;

  template <class V>
  static void Fields(V& v) {
    v("reinitEveryFrame", &SplinePointsHolder::reinitEveryFrame);
  }

  /// The curve, built first when there is none.
  BezierSplineNM* GetSpline();
  /// Rebuilds the curve from this object's knot hierarchy (world positions).
  void ReinitSpline();
  /// Why the knot hierarchy makes no usable spline; "" when it does (BezierSplineNM's rules).
  std::string DescribeFault() const;

  /// Authoring: every knot onto the ground hit of a ray straight down from 500 m above it (2000 m
  /// long, default layers) when there is one; every handle's local height to 0.
  void DropKnotsToGround();

  /// One knot and its handles, for ReverseSpline.
  struct SplinePointHolder {
    eng::Ref<eng::Transform> point;
    eng::Ref<eng::Transform> fwd;
    eng::Ref<eng::Transform> back;
    std::optional<int> newSiblingIndexToApply;
    /// Finds the "fwd" and "back" children; a missing one logs "Cant find <name>".
    void Find();
    /// Moves the knot to its pending sibling index, renames it "p<index + 1>", swaps its handles'
    /// names and finds them again; without a pending index logs "newSiblingIndexToApply == null!".
    void Apply();
  };
  /// Authoring: reverses the driving direction (knot order and handle names); logs
  /// "ReverseSpline done!".
  void ReverseSpline();

 private:
  /// Built from the scene; a clone builds its own.
  struct Cache {
    Cache() = default;
    Cache(const Cache&) {}
    Cache& operator=(const Cache&) { spline.reset(); return *this; }
    std::optional<BezierSplineNM> spline;
  };
  Cache m_bSpline;
};

}  // namespace game
