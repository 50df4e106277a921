#pragma once
// The physics system of one world: it holds the rigid-body simulation, integrates it once per
// fixed step with exactly the fixed step length, and then calls the trigger and collision
// callbacks. Created on demand (the first collider or rigid body, or the first query).
//
// One fixed step (OnFixedStep, after the fixed callbacks of the components):
//   1. sync: colliders and bodies that appeared, changed or moved since the last step are brought
//      into the simulation (static and kinematic poses, teleported bodies, layers, hierarchy);
//      forces, impulses and velocity changes added since the last step are applied
//   2. one integration of dt
//   3. the dynamic bodies' poses are written back into their transforms
//   4. trigger callbacks, then collision callbacks: pairs in the order of the two colliders'
//      instance ids (lower first), enter/stay/exit as the pair's state changed, each pair to the
//      lower side first; each side's callbacks go to every active and enabled component of the
//      collider's object and, when different, of its rigid body's object
//
// Touching means overlapping for triggers, and for collisions closer than 1 cm or pushed apart by
// the step's solver. Bullet keeps at most four contact points per pair of simulated objects; the
// colliders of a compound body share them, so a compound touching one object with many of its
// colliders at once reports the pairs of those four points.
//
// Queries between steps see the simulation as the last step left it, plus colliders and bodies
// added or changed since (their structure is synced on demand); a static collider moved between
// steps is seen from the next step on, or at once after SyncTransforms().
//
// Identical inputs give identical results: everything is processed in registration order and
// Bullet is stepped with a fixed step and no randomisation.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/vector3.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/raycast_hit.h"

namespace eng {

namespace detail {
class PhysicsWorldImpl;
}

struct PhysicsSettings {
  Vector3 gravity{0.0f, -9.81f, 0.0f};  ///< m/s²
  int solverIterations = 10;
  /// Whether queries with QueryTriggerInteraction::UseGlobal report triggers.
  bool queriesHitTriggers = true;
};

class PhysicsWorld final : public WorldSystem {
 public:
  /// The physics system of the current world, added to it on first use.
  static PhysicsWorld& Get();
  /// The physics system of `world`, added to it on first use.
  static PhysicsWorld& Of(World& world);

  explicit PhysicsWorld(World& world, PhysicsSettings settings = {});
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  World& world() const { return *world_; }

  // Settings -------------------------------------------------------------------------------
  Vector3 gravity() const;
  void SetGravity(const Vector3& gravity);
  bool queriesHitTriggers() const;
  void SetQueriesHitTriggers(bool hit);

  /// The layer-pair collision matrix (all pairs collide at first). Layers outside 0..31 are
  /// refused with an error. Takes effect from the next step, contacts in progress included.
  void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  bool GetIgnoreLayerCollision(int layer1, int layer2) const;
  /// Bits of the layers that collide with `layer`.
  std::uint32_t CollisionMaskOf(int layer) const;

  // Queries --------------------------------------------------------------------------------
  /// The nearest hit along the ray within maxDistance (m) on the layers of layerMask. A collider
  /// that contains the origin is not hit (a mesh has no inside). Nothing for a zero direction or
  /// a maxDistance that is not positive. `detail` may leave out the texture coordinates.
  std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                    int layerMask, QueryTriggerInteraction triggers,
                                    RaycastDetail detail = RaycastDetail::Full) const;
  /// Every collider on the ray, one hit (its nearest) per collider, sorted by distance (then by
  /// the colliders' instance ids).
  std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                     int layerMask, QueryTriggerInteraction triggers) const;
  /// Pushes every transform change (static colliders, kinematic and teleported bodies) into the
  /// simulation now instead of at the next step.
  void SyncTransforms();

  // Stepping -------------------------------------------------------------------------------
  /// One step: sync, integrate dt seconds, write poses back, raise callbacks. The world calls it
  /// through OnFixedStep; tools and benchmarks may call it directly.
  void Simulate(float dt);

  void OnFixedStep(float dt) override;
  void OnComponentDestroyed(Component& component) override;

  // Introspection (tests, tools) -----------------------------------------------------------
  int bodyCount() const;
  int colliderCount() const;
  /// Touching collider pairs after the last step (triggers included).
  int contactPairCount() const;

  detail::PhysicsWorldImpl& impl() const { return *impl_; }

 private:
  World* world_;
  std::unique_ptr<detail::PhysicsWorldImpl> impl_;
};

}  // namespace eng
