/*
 * Turns a knot hierarchy into a flat list of control points, then evaluates, edits and measures
 * the cubic curves through it. GetPoint and GetVelocity share Locate, which maps t to a curve's
 * first point and a local parameter; the nearest-t search, side distance and length walks build on
 * those two. Nothing is cached, so an edited point shows in the next query, and each search or
 * walk pays for its samples again.
 */
#include "game/ride/bezier_spline_nm.h"

#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"

namespace game {

using eng::Mathf;
using eng::Transform;
using eng::Vector3;

namespace {

/// The knot's descendants in depth-first order, active objects only.
void ActiveDescendants(const Transform* t, std::vector<const Transform*>& out) {
  for (const Transform* c : t->children()) {
    // An inactive object hides its whole subtree, so nothing below it can become a handle.
    if (!c->gameObject()->activeInHierarchy()) continue;
    out.push_back(c);
    ActiveDescendants(c, out);
  }
}

struct KnotHandles {
  const Transform* back = nullptr;
  const Transform* fwd = nullptr;
};

/// The first two active descendants are the handles: the first is "back" when so named, else the
/// second; likewise for "fwd".
bool FindHandles(const Transform* knot, KnotHandles& h) {
  std::vector<const Transform*> d;
  ActiveDescendants(knot, d);
  if (d.size() < 2) return false;
  // Only the first descendant's name is tested; the other role falls to the second. The order
  // "fwd", "back" gives back = d[1] and fwd = d[0]. Later descendants are ignored.
  h.back = d[0]->gameObject()->name() == "back" ? d[0] : d[1];
  h.fwd = d[0]->gameObject()->name() == "fwd" ? d[0] : d[1];
  return true;
}

// NaN becomes 0 here; otherwise Locate would cast it to int, which C++ leaves undefined. A NaN
// step also turns into 0, and GetNearestT then takes no samples.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : Mathf::Clamp01(v); }

}  // namespace

// Stops at the first fault in knot order, so one call reports one problem. Only a knot's direct
// children count as handles here.
std::string BezierSplineNM::DescribeHierarchyFault(const Transform* parent) {
  if (!parent) return "no spline object";
  const int n = parent->childCount();
  if (n < 2) return "spline '" + parent->gameObject()->name() + "' has " + std::to_string(n) + " knot(s), needs 2";
  for (const Transform* knot : parent->children()) {
    const std::string& name = knot->gameObject()->name();
    if (!knot->gameObject()->activeInHierarchy()) return "knot '" + name + "' is inactive";
    bool hasFwd = false, hasBack = false;
    int active = 0;
    for (const Transform* c : knot->children()) {
      if (!c->gameObject()->activeInHierarchy()) continue;
      ++active;
      hasFwd |= c->gameObject()->name() == "fwd";
      hasBack |= c->gameObject()->name() == "back";
    }
    if (active < 2 || !hasFwd || !hasBack) return "knot '" + name + "' lacks its active \"fwd\" and \"back\" handles";
  }
  return "";
}

BezierSplineNM::BezierSplineNM(const Transform* parent, bool useLocalPositions) {
  if (!parent) return;
  const int n = parent->childCount();
  const Transform* space = useLocalPositions && parent->parent() ? parent->parent()->parent() : nullptr;
  auto add = [&](const Transform* t) {
    const Vector3 p = t->position();
    points.push_back(space ? space->InverseTransformPoint(p) : p);
  };
  for (int k = 0; k < n; ++k) {
    const Transform* knot = parent->GetChild(k);
    KnotHandles h;
    if (!knot->gameObject()->activeInHierarchy() || !FindHandles(knot, h)) {
      // The layout would shift by the missing points; a short spline is safer than a wrong one.
      points.clear();
      return;
    }
    // The first knot has no incoming curve and the last no outgoing one, so their outer handles
    // are left out. Three knots give knot, fwd, back, knot, fwd, back, knot: seven points, two
    // curves.
    if (k > 0) add(h.back);
    add(knot);
    if (k < n - 1) add(h.fwd);
  }
}

void BezierSplineNM::SetLoop(bool value) {
  m_loop = value;
  if (value && !points.empty()) {
    if (modes.size() >= 2) modes.back() = modes.front();
    // Writing point 0 onto itself gives a zero delta, so no handle moves and just the last point
    // changes, snapping onto the first. m_loop has to be set before this call.
    SetControlPoint(0, points[0]);
  }
}

Vector3 BezierSplineNM::GetControlPoint(int index) const {
  if (index < 0 || index >= ControlPointCount()) {
    eng::Log::Error("BezierSplineNM: control point " + std::to_string(index) + " out of range");
    return Vector3::zero;
  }
  return points[size_t(index)];
}

void BezierSplineNM::SetControlPoint(int index, const Vector3& point) {
  const int count = ControlPointCount();
  if (index < 0 || index >= count) {
    eng::Log::Error("BezierSplineNM: control point " + std::to_string(index) + " out of range");
    return;
  }
  if (index % 3 == 0) {
    // Measured before the knot is overwritten at the end, because its handles shift by the same
    // offset.
    const Vector3 delta = point - points[size_t(index)];
    if (m_loop && count >= 3) {
      // In a loop the first and last points are one knot stored twice. With seven points, moving
      // point 0 shifts handles 1 and 5 and copies the position to point 6; moving point 6 shifts
      // the same handles and copies to point 0.
      if (index == 0) {
        points[1] += delta;
        points[size_t(count - 2)] += delta;
        points[size_t(count - 1)] = point;
      } else if (index == count - 1) {
        points[0] = point;
        points[1] += delta;
        points[size_t(index - 1)] += delta;
      } else {
        points[size_t(index - 1)] += delta;
        points[size_t(index + 1)] += delta;
      }
    } else {
      if (index > 0) points[size_t(index - 1)] += delta;
      if (index + 1 < count) points[size_t(index + 1)] += delta;
    }
  }
  points[size_t(index)] = point;
}

void BezierSplineNM::Locate(float t, int& i, float& u) const {
  // The end needs its own case: t = 1 would otherwise select curve CurveCount, whose points lie
  // past the list. Callers check CanEvaluate first, since fewer than four points would make i
  // negative.
  if (t >= 1.0f) {
    i = ControlPointCount() - 4;
    u = 1.0f;
    return;
  }
  u = Clamp01(t) * float(CurveCount());
  // With seven points (two curves), t = 0.75 gives u = 1.5: curve 1, start index 3, local
  // parameter 0.5.
  const int c = int(u);
  u -= float(c);
  i = c * 3;
}

Vector3 BezierSplineNM::GetPoint(float t) const {
  if (!CanEvaluate()) return Vector3::zero;
  int i;
  float u;
  Locate(t, i, u);
  u = Clamp01(u);
  const float o = 1.0f - u;
  const Vector3& p0 = points[size_t(i)];
  const Vector3& p1 = points[size_t(i + 1)];
  const Vector3& p2 = points[size_t(i + 2)];
  const Vector3& p3 = points[size_t(i + 3)];
  // The four weights sum to 1; at u = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
  return p0 * (o * o * o) + p1 * (3.0f * o * o * u) + p2 * (3.0f * o * u * u) + p3 * (u * u * u);
}

Vector3 BezierSplineNM::GetVelocity(float t) const {
  if (!CanEvaluate()) return Vector3::zero;
  int i;
  float u;
  Locate(t, i, u);
  u = Clamp01(u);
  const float o = 1.0f - u;
  const Vector3& p0 = points[size_t(i)];
  const Vector3& p1 = points[size_t(i + 1)];
  const Vector3& p2 = points[size_t(i + 2)];
  const Vector3& p3 = points[size_t(i + 3)];
  return (p1 - p0) * (3.0f * o * o) + (p2 - p1) * (6.0f * o * u) + (p3 - p2) * (3.0f * u * u);
}

Vector3 BezierSplineNM::GetDirection(float t) const { return GetVelocity(t).normalized(); }

float BezierSplineNM::GetNearestT(const Vector3& target) const { return GetNearestT(target, 0.0f, 1.0f, 0.001f, false); }

float BezierSplineNM::GetNearestT(const Vector3& target, float minT, float maxT, float step, bool useFirstMinimum,
                                  int* samples) const {
  int n = 0;
  float result = 0.0f;
  const float dt = Clamp01(step);
  if (CanEvaluate() && dt > 0.0f) {
    float best = std::numeric_limits<float>::max();
    const float end = Clamp01(maxT);
    // The upper bound is excluded: 0 to 1 in steps of 0.25 samples 0, 0.25, 0.5 and 0.75, not the
    // end point.
    for (float t = Clamp01(minT); t < end; t += dt) {
      ++n;
      const float d = (GetPoint(t) - target).sqrMagnitude();
      if (d >= best && useFirstMinimum) break;
      if (d < best) {
        result = t;
        best = d;
      }
    }
  }
  if (samples) *samples = n;
  return result;
}

float BezierSplineNM::GetNearestT(const Vector3& target, float& distance, float step, bool useFirstMinimum) const {
  return GetNearestT(target, distance, 0.0f, 1.0f, step, useFirstMinimum);
}

float BezierSplineNM::GetNearestT(const Vector3& target, float& distance, float minT, float maxT, float step,
                                  bool useFirstMinimum) const {
  const float t = GetNearestT(target, minT, maxT, step, useFirstMinimum);
  distance = GetSideDist(t, target);
  return t;
}

float BezierSplineNM::GetSideDist(float t, const Vector3& target) const {
  const Vector3 p = GetPoint(t);
  const Vector3 v = GetVelocity(t);
  const Vector3 d = target - p;
  const float len = d.magnitude();
  // The sign comes from the ground plane (x, z) alone, while height still adds to the length.
  // Travelling along +z, a target 2 m towards +x gives 1 * 2 - 0 * 0 = 2, so the result is +2.
  return v.z * d.x - v.x * d.z >= 0.0f ? len : -len;
}

float BezierSplineNM::GetLength() const {
  if (!CanEvaluate()) return 0.0f;
  float len = 0.0f;
  float t = 0.0f;
  Vector3 prev = GetPoint(t);
  while (t < 1.0f) {
    // The last step may pass 1; GetPoint then returns the end point, so the final chord still
    // closes the polyline.
    t += 0.02f;
    const Vector3 p = GetPoint(t);
    len += Vector3::Distance(prev, p);
    prev = p;
  }
  return len;
}

float BezierSplineNM::GetDTByDist(float currentT, float distance, float precision) const {
  if (!CanEvaluate() || precision == 0.0f || std::isnan(precision)) return 0.0f;
  const float step = precision > 0.0f && distance < 0.0f ? -precision : precision;
  const float goal = std::fabs(distance);
  float t = currentT;
  float sum = 0.0f;
  Vector3 prev = GetPoint(t);
  // Whole steps are taken, so the result can overshoot the distance. On the Reset points, 3 m
  // long, a distance of 1 with precision 0.25 sums 0.75, then 1.5, and returns 0.5.
  while (t >= 0.0f && t < 1.0f && sum < goal) {
    const float next = t + step;
    if (next == t) break;  // a step below t's precision would never arrive
    t = next;
    const Vector3 p = GetPoint(t);
    sum += Vector3::Distance(prev, p);
    prev = p;
  }
  return t - currentT;
}

void BezierSplineNM::Reset() {
  // One straight curve with evenly spaced points; the loop flag keeps its value.
  points = {Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0), Vector3(4, 0, 0)};
  modes = {BezierControlPointMode::Free, BezierControlPointMode::Free};
}

}  // namespace game
