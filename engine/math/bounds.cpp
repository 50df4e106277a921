/*
 * Box operations worked out from min() and max(), which are derived from the stored centre and
 * extents on each call. Growing by a point or a box goes through SetMinMax, which turns corners
 * back into centre and extents, while Expand changes the extents alone. The queries leave the box
 * unchanged.
 */
#include "engine/math/bounds.h"

#include <ostream>

#include "engine/math/mathf.h"

namespace eng {

// The corners are not sorted: a min above max on some axis gives a negative extent there.
void Bounds::SetMinMax(const Vector3& min, const Vector3& max) {
  extents = (max - min) * 0.5f;
  center = min + extents;
}

void Bounds::Encapsulate(const Vector3& point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }

void Bounds::Encapsulate(const Bounds& bounds) {
  // Two opposite corners are enough, because the minimum and maximum per axis also cover the other
  // six.
  Encapsulate(bounds.center - bounds.extents);
  Encapsulate(bounds.center + bounds.extents);
}

void Bounds::Expand(float amount) {
  // A negative amount shrinks the box; once an extent drops below zero, min exceeds max and
  // Contains is false for every point.
  amount *= 0.5f;
  extents += Vector3(amount, amount, amount);
}

void Bounds::Expand(const Vector3& amount) { extents += amount * 0.5f; }

bool Bounds::Contains(const Vector3& p) const {
  Vector3 lo = min(), hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
  Vector3 lo = min(), hi = max(), olo = o.min(), ohi = o.max();
  return lo.x <= ohi.x && hi.x >= olo.x && lo.y <= ohi.y && hi.y >= olo.y && lo.z <= ohi.z && hi.z >= olo.z;
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
  // Slab test: intersect the ray's parameter interval with each axis' slab.
  Vector3 lo = min(), hi = max();
  float tNear = Mathf::NegativeInfinity;
  float tFar = Mathf::Infinity;
  for (int axis = 0; axis < 3; ++axis) {
    float o = ray.origin[axis];
    float d = ray.direction[axis];
    // A ray parallel to the slab misses when its origin is outside and otherwise leaves the
    // interval as it is. Dividing would give 0 / 0 = NaN for an origin on a face.
    if (d == 0.0f) {
      if (o < lo[axis] || o > hi[axis]) {
        distance = 0.0f;
        return false;
      }
      continue;
    }
    float t1 = (lo[axis] - o) / d;
    float t2 = (hi[axis] - o) / d;
    if (t1 > t2) {
      float t = t1;
      t1 = t2;
      t2 = t;
    }
    if (t1 > tNear) tNear = t1;
    if (t2 < tFar) tFar = t2;
    if (tNear > tFar || tFar < 0.0f) {
      distance = 0.0f;
      return false;
    }
  }
  // A negative tNear means the origin is already inside. For a slab -1..1, origin -3 and direction
  // 1, the interval is 2..4 and the distance 2.
  distance = tNear > 0.0f ? tNear : 0.0f;
  return true;
}

Vector3 Bounds::ClosestPoint(const Vector3& p) const {
  Vector3 lo = min(), hi = max();
  return Vector3(Mathf::Clamp(p.x, lo.x, hi.x), Mathf::Clamp(p.y, lo.y, hi.y), Mathf::Clamp(p.z, lo.z, hi.z));
}

float Bounds::SqrDistance(const Vector3& p) const {
  Vector3 c = ClosestPoint(p);
  float dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
  return dx * dx + dy * dy + dz * dz;
}

std::string Bounds::ToString(int decimals) const {
  return "Center: " + center.ToString(decimals) + ", Extents: " + extents.ToString(decimals);
}

std::ostream& operator<<(std::ostream& os, const Bounds& b) { return os << b.ToString(); }

}  // namespace eng
