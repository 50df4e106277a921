/*
 * Stateless number and geometry helpers whose results depend only on their arguments. Most are
 * plain comparisons; Add limits an integration step, and the two ray functions find points on the
 * ground plane. Cases without an answer show up in the returned value, as with the NaN of parallel
 * lines, so callers have to check for it.
 */
#include "game/physics/extensions.h"

#include <cmath>
#include <limits>

#include "engine/math/mathf.h"
#include "engine/math/plane.h"
#include "engine/render/camera.h"

namespace game {

using eng::Mathf;
using eng::Vector2;
using eng::Vector3;

// The comparison is strict, so an epsilon of 0 is false even for equal values.
bool Extensions::IsAproxEqual(float thisFloat, float second, float epsilon) {
  return Mathf::Abs(thisFloat - second) < epsilon;
}

// Tests a box, not a distance: differences of 0.09 on all three axes pass with epsilon 0.1.
bool Extensions::IsAproxEqual(const Vector3& first, const Vector3& second, float epsilon) {
  return Mathf::Abs(first.x - second.x) < epsilon && Mathf::Abs(first.y - second.y) < epsilon &&
         Mathf::Abs(first.z - second.z) < epsilon;
}

bool Extensions::IsGreaterByAbsValue(float thisFloat, float second) { return Mathf::Abs(thisFloat) > Mathf::Abs(second); }

bool Extensions::IsBetween(float thisFloat, float left, float right) {
  return Mathf::Min(left, right) <= thisFloat && thisFloat <= Mathf::Max(left, right);
}

bool Extensions::IsFartherAway(float thisFloat, float fromPoint, float thanPoint) {
  return Mathf::Abs(thisFloat - fromPoint) > Mathf::Abs(thanPoint - fromPoint);
}

float Extensions::Add(float currentValue, float change, std::optional<float> dontDistanceFrom) {
  if (!dontDistanceFrom) return currentValue + change;
  float reference = *dontDistanceFrom;
  if (reference == currentValue) return currentValue;
  // Sign with +1 at 0: a zero change counts as pointing up.
  auto sign = [](float x) { return x < 0.0f ? -1.0f : 1.0f; };
  float offset = currentValue - reference;
  if (sign(change) == sign(offset)) return currentValue;  // away from the reference
  // With reference 100 and value 90, a change of 5 gives 95 and 20 stops at 100; -5 was already
  // refused above.
  return Mathf::Abs(change) <= Mathf::Abs(offset) ? currentValue + change : reference;
}

Vector2 Extensions::GetAbs(const Vector2& v) { return Vector2(Mathf::Abs(v.x), Mathf::Abs(v.y)); }

bool Extensions::IsNaN(const Vector2& v) { return std::isnan(v.x) || std::isnan(v.y); }

Vector3 Extensions::IntersectProjectionsToZeroXZPlane(const eng::Ray& firstRay, const eng::Ray& withRay) {
  // Lines p = o1 + t * d1 and q = o2 + s * d2 in the (x, z) plane; solve o1 + t d1 = o2 + s d2.
  float o1x = firstRay.origin.x, o1z = firstRay.origin.z;
  float d1x = firstRay.direction.x, d1z = firstRay.direction.z;
  float o2x = withRay.origin.x, o2z = withRay.origin.z;
  float d2x = withRay.direction.x, d2z = withRay.direction.z;
  // Zero when the projections are parallel, and also when a ray is vertical, as its projection is
  // then a single point.
  float denominator = d1x * d2z - d1z * d2x;
  if (denominator == 0.0f) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    return Vector3(nan, 0.0f, nan);
  }
  // A first ray from (0, 0) along x and a second from (3, -2) along z give t = 3 and the point (3,
  // 0, 0). A negative t lies behind the first origin.
  float t = ((o2x - o1x) * d2z - (o2z - o1z) * d2x) / denominator;
  return Vector3(o1x + d1x * t, 0.0f, o1z + d1z * t);
}

}  // namespace game

namespace game {

eng::Vector3 Extensions::GetPointInZeroPlaneFromMousePos(const eng::Camera& cam, const eng::Vector3& mousePos) {
  // Flips y from the top edge to the bottom one: 100 on a 1080 pixel high view becomes 980.
  eng::Ray ray = cam.ScreenPointToRay(eng::Vector3(mousePos.x, float(cam.pixelHeight()) - mousePos.y, 0.0f));
  eng::Plane ground(eng::Vector3::up, eng::Vector3::zero);
  float enter = 0.0f;
  ground.Raycast(ray, enter);  // a point behind the camera still lies on the ray's line
  return ray.GetPoint(enter);
}

}  // namespace game
