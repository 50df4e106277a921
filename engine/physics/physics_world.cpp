/*
 * Ties a World to its physics implementation: the system is found or created per world, and nearly
 * every method hands its work to the PhysicsWorldImpl it owns. Stepping arrives through
 * OnFixedStep or Simulate, while queries and settings go straight through. Component destruction
 * is handled here too, so that the implementation keeps no record of a component that has gone.
 */
#include "engine/physics/physics_world.h"

#include "engine/physics/collider.h"
#include "engine/physics/detail/physics_impl.h"
#include "engine/physics/rigidbody.h"

namespace eng {

PhysicsWorld& PhysicsWorld::Get() { return Of(World::current()); }

// The first request for a world creates its system with the default settings and gives ownership
// to that world; later requests return the same one.
PhysicsWorld& PhysicsWorld::Of(World& world) {
  if (auto* existing = world.GetSystem<PhysicsWorld>()) return *existing;
  return *world.AddSystem(std::make_unique<PhysicsWorld>(world));
}

PhysicsWorld::PhysicsWorld(World& world, PhysicsSettings settings)
    : WorldSystem(SystemPhase::Physics), world_(&world), impl_(std::make_unique<detail::PhysicsWorldImpl>(*this, settings)) {}

// Defined here, where PhysicsWorldImpl is a complete type, as deleting it through a smart pointer
// requires.
PhysicsWorld::~PhysicsWorld() = default;

Vector3 PhysicsWorld::gravity() const { return impl_->gravity(); }
void PhysicsWorld::SetGravity(const Vector3& gravity) { impl_->SetGravity(gravity); }
bool PhysicsWorld::queriesHitTriggers() const { return impl_->queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool hit) { impl_->queriesHitTriggers = hit; }

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  impl_->IgnoreLayerCollision(layer1, layer2, ignore);
}
bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
  return impl_->GetIgnoreLayerCollision(layer1, layer2);
}
std::uint32_t PhysicsWorld::CollisionMaskOf(int layer) const {
  // A layer outside 0 to 31 has no mask bit, so it gets an empty mask and never reaches the
  // implementation.
  return layer >= 0 && layer < 32 ? impl_->CollisionMaskOf(layer) : 0u;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                int layerMask, QueryTriggerInteraction triggers,
                                                RaycastDetail detail) const {
  return impl_->RaycastClosest(origin, direction, maxDistance, layerMask, triggers, detail);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 int layerMask, QueryTriggerInteraction triggers) const {
  // The final true asks for every hit; with false the same function would return the nearest one
  // at most.
  return impl_->Raycast(origin, direction, maxDistance, layerMask, triggers, true);
}

void PhysicsWorld::SyncTransforms() { impl_->SyncFull(); }

void PhysicsWorld::Simulate(float dt) { impl_->Step(dt); }

// Takes the same path as Simulate, so calling both for one interval advances the simulation twice.
void PhysicsWorld::OnFixedStep(float dt) { impl_->Step(dt); }

// Must run while the derived part of the component is still alive, because dynamic_cast would no
// longer recognise a Collider or Rigidbody once only the base remains.
void PhysicsWorld::OnComponentDestroyed(Component& component) {
  // Normally unregistered already by OnDisable; this covers components that never were disabled.
  if (auto* c = dynamic_cast<Collider*>(&component)) {
    // A null link means that no record is registered, so there is nothing to remove.
    if (c->link_.ptr) impl_->RemoveCollider(c->link_.ptr);
  } else if (auto* rb = dynamic_cast<Rigidbody*>(&component)) {
    if (rb->link_.ptr) impl_->RemoveBody(rb->link_.ptr, false);
  }
}

int PhysicsWorld::bodyCount() const { return impl_->bodyCount(); }
int PhysicsWorld::colliderCount() const { return impl_->colliderCount(); }
int PhysicsWorld::contactPairCount() const { return impl_->contactPairCount(); }

}  // namespace eng
