#pragma once
// Internal geometry of the primitive colliders: exact ray intersections and mass properties.
// Pure maths (no physics engine types), so that it can be tested on its own.
#include <optional>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace eng::detail {

struct ShapeRayHit {
  float distance = 0.0f;  ///< m along the (unit) direction
  Vector3 normal;         ///< unit, world
};

// Rays: `direction` is a unit vector; hits beyond maxDistance are dropped; a ray whose origin lies
// inside the shape does not hit it.
std::optional<ShapeRayHit> RaySphere(const Vector3& origin, const Vector3& direction, const Vector3& center,
                                     float radius, float maxDistance);
/// An oriented box: centre, rotation and half extents along its own axes.
std::optional<ShapeRayHit> RayBox(const Vector3& origin, const Vector3& direction, const Vector3& center,
                                  const Quaternion& rotation, const Vector3& halfExtents, float maxDistance);
/// A capsule: the segment between the centres of its end spheres, and its radius.
std::optional<ShapeRayHit> RayCapsule(const Vector3& origin, const Vector3& direction, const Vector3& end0,
                                      const Vector3& end1, float radius, float maxDistance);

/// One solid part of a compound body for mass properties, in the body's frame.
struct MassPart {
  enum class Kind { Box, Sphere, Capsule };
  Kind kind = Kind::Box;
  Vector3 halfExtents;      ///< box
  float radius = 0.0f;      ///< sphere, capsule
  float halfSegment = 0.0f; ///< capsule: half the distance between the end spheres' centres
  int axis = 1;             ///< capsule: 0 x, 1 y, 2 z of the part's own axes
  Vector3 position;         ///< centre
  Quaternion rotation;
};

struct MassProperties {
  Vector3 centerOfMass;  ///< m, body frame
  Vector3 inertia;       ///< kg·m², diagonal of the tensor about the centre of mass in body axes
  bool hasVolume = false;
};

/// Volume of a part (m³).
float PartVolume(const MassPart& part);
/// Inertia of a part per kg about its centre, along its own axes (m²).
Vector3 PartUnitInertia(const MassPart& part);
/// Uniform density over the parts, `mass` kg in all; no volume gives the origin and zero inertia.
MassProperties ComputeMassProperties(const std::vector<MassPart>& parts, float mass);

}  // namespace eng::detail
