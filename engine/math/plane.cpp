/*
 * Builds planes with a normalised normal and answers projection and ray queries from the signed
 * distance Dot(normal, p) + distance.
 */
#include "engine/math/plane.h"

#include "engine/math/mathf.h"

namespace eng {

// The normal member is initialised before distance, whose dot product needs the normalised vector.
Plane::Plane(const Vector3& inNormal, const Vector3& inPoint)
    : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, inPoint)) {}

Plane::Plane(const Vector3& inNormal, float d) : normal(inNormal.normalized()), distance(d) {}

Plane::Plane(const Vector3& a, const Vector3& b, const Vector3& c)
    : normal(Vector3::Cross(b - a, c - a).normalized()), distance(-Vector3::Dot(normal, a)) {}

Vector3 Plane::ClosestPointOnPlane(const Vector3& point) const {
  float d = Vector3::Dot(normal, point) + distance;
  return point - normal * d;
}

bool Plane::Raycast(const Ray& ray, float& enter) const {
  float vdot = Vector3::Dot(ray.direction, normal);
  float ndot = -Vector3::Dot(ray.origin, normal) - distance;
  if (Mathf::Approximately(vdot, 0.0f)) {
    enter = 0.0f;
    return false;
  }
  // A ray from height 5 straight down onto the plane y = 0 gives -5 / -1 = 5.
  enter = ndot / vdot;
  return enter > 0.0f;
}

}  // namespace eng
