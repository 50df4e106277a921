/*
 * Offers gravity, layer filtering and ray casts as static functions, so callers need no world
 * object at hand. The default arguments define an ordinary cast: unlimited length, the default
 * layer mask, and the world's own setting for triggers. Settings changed here belong to the world
 * that is current during the call, and queries made there afterwards use them.
 */
#pragma once
// The physics facade on the current world's physics system (created on demand), and the one
// header that brings in every physics type.
#include <limits>
#include <optional>
#include <vector>

#include "engine/math/ray.h"
#include "engine/math/vector3.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace eng {

class Physics {
 public:
  /// Every layer except "Ignore Raycast" (layer 2).
  static constexpr int kDefaultRaycastLayers = ~(1 << 2);
  // All 32 bits are set, so layer 2 is included as well, unlike in the default mask.
  static constexpr int kAllLayers = -1;
  // Accepted as a ray length because the cast is cut where it leaves the bounds of the scene.
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  static Vector3 gravity();
  static void SetGravity(const Vector3& gravity);
  static bool queriesHitTriggers();
  // Affects only queries made with UseGlobal; Ignore and Collide decide for themselves.
  static void SetQueriesHitTriggers(bool hit);

  // Calling it with two layers switches their collisions off; pass false to switch them on again.
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);

  /// See PhysicsWorld::Raycast. maxDistance in m.
  static std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction,
                                           float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                                           RaycastDetail detail = RaycastDetail::Full);
  // Has no detail parameter; use the origin and direction form to ask for less than full detail.
  static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kInfinity,
                                           int layerMask = kDefaultRaycastLayers,
                                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// See PhysicsWorld::RaycastAll: one hit per collider, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                            int layerMask = kDefaultRaycastLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  static void SyncTransforms();
};

}  // namespace eng
