#pragma once
// The track spline: a chain of cubic Bezier curves through control points laid along the racing
// line. A spline of n knots has 3n - 2 points: knot 0, its forward handle, then for every later
// knot its back handle, the knot and (except for the last) its forward handle. Curve i uses
// points 3i .. 3i + 3.
//
// Parameter t runs from 0 at the first knot to 1 at the last, shared evenly among the curves
// (each takes 1 / CurveCount of t whatever its length); t >= 1 is the end point.
// Units: positions in metres (world space, or the space the points were built in); t unitless.
// A plain value type; main thread. A spline with fewer than four points evaluates to the zero
// vector and every nearest-t search over it answers 0.
#include <string>
#include <vector>

#include "engine/core/enum_table.h"
#include "engine/math/vector3.h"

namespace eng {
class Transform;
}

namespace game {

enum class BezierControlPointMode { Free = 0, Aligned = 1, Mirrored = 2 };
KV_ENUM(BezierControlPointMode, Free, Aligned, Mirrored)

class BezierSplineNM {
 public:
  BezierSplineNM() = default;
  explicit BezierSplineNM(std::vector<eng::Vector3> points) : points(std::move(points)) {}
  /// Builds the points from the knot hierarchy under `parent` (its direct children, in sibling
  /// order, each with "back" and "fwd" handle children). World positions, or with
  /// `useLocalPositions` positions in the space of the parent's parent (world without one). A hierarchy that does not
  /// give 3n - 2 points (see `DescribeHierarchyFault`) gives an empty spline.
  BezierSplineNM(const eng::Transform* parent, bool useLocalPositions);

  /// Why the knot hierarchy under `parent` cannot make a spline ("" when it can): fewer than two
  /// knots, an inactive knot, or a knot without both active handles. Names the knot.
  static std::string DescribeHierarchyFault(const eng::Transform* parent);

  std::vector<eng::Vector3> points;
  /// Created by Reset only; modes change nothing.
  std::vector<BezierControlPointMode> modes;

  int ControlPointCount() const { return int(points.size()); }
  int CurveCount() const { return (int(points.size()) - 1) / 3; }
  /// At least one whole curve.
  bool CanEvaluate() const { return points.size() >= 4; }

  bool Loop() const { return m_loop; }
  /// Setting true re-applies point 0 (closing the curve onto its start).
  void SetLoop(bool value);

  eng::Vector3 GetControlPoint(int index) const;
  /// Moves a point; a knot (index divisible by 3) carries its handles along. See the loop rules
  /// in the source. An index out of range is logged and ignored.
  void SetControlPoint(int index, const eng::Vector3& point);
  BezierControlPointMode GetControlPointMode(int) const { return BezierControlPointMode::Free; }
  void SetControlPointMode(int, BezierControlPointMode) {}
  void EnforceMode(int) {}

  /// Point on the spline at t (m).
  eng::Vector3 GetPoint(float t) const;
  /// First derivative with respect to the curve's local parameter (m per unit).
  eng::Vector3 GetVelocity(float t) const;
  /// GetVelocity normalised; zero when its length is 1e-5 or less.
  eng::Vector3 GetDirection(float t) const;

  /// GetNearestT(target, 0, 1, 0.001, false).
  float GetNearestT(const eng::Vector3& target) const;
  /// The sampled t nearest to the target: t from clamp01(minT) while below clamp01(maxT), the step
  /// accumulated in single precision; ties keep the earlier t; with `useFirstMinimum` the scan
  /// stops at the first sample that is no nearer. 0 for an empty window or a step of 0 or less.
  /// `samples`, when given, receives the number of points evaluated.
  float GetNearestT(const eng::Vector3& target, float minT, float maxT, float step, bool useFirstMinimum,
                    int* samples = nullptr) const;
  /// Over 0..1; `distance` = GetSideDist at the found t.
  float GetNearestT(const eng::Vector3& target, float& distance, float step, bool useFirstMinimum) const;
  float GetNearestT(const eng::Vector3& target, float& distance, float minT, float maxT, float step,
                    bool useFirstMinimum) const;

  /// Signed distance (m) of the target from the point at t: the full 3D length, + on the right of
  /// the direction of travel (or on the tangent), - on the left.
  float GetSideDist(float t, const eng::Vector3& target) const;
  /// Length (m) of the polyline through the points at t = 0, 0.02, 0.04, ... and the end.
  float GetLength() const;
  /// The change of t that covers `distance` metres (signed) from `currentT`, walking in steps of
  /// `precision`; stops at either end of the spline. 0 for a precision of 0.
  float GetDTByDist(float currentT, float distance, float precision) const;

  /// Four points (1,0,0) .. (4,0,0) and two Free modes.
  void Reset();

 private:
  /// Start index of the curve and the local parameter for t.
  void Locate(float t, int& i, float& u) const;

  bool m_loop = false;
};

}  // namespace game
