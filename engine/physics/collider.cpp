/*
 * Ties a collider component to its record in a physics world. Enabling adds a record to the world
 * of its object, and disabling or destruction has it removed. While the link is set, setting
 * changes and ray casts go through it; without it a change just advances the revision and a cast
 * finds nothing.
 */
#include "engine/physics/collider.h"

#include "engine/core/game_object.h"
#include "engine/physics/detail/physics_impl.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/core/type_registry.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/sphere_collider.h"

namespace eng {

Collider::~Collider() {
  // Acts when the collider dies while still registered; RemoveCollider clears the link, so nothing
  // is left to do after OnDisable.
  if (link_.ptr) link_.ptr->world->RemoveCollider(link_.ptr);
}

void Collider::SetIsTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  MarkChanged();
}

void Collider::MarkChanged() {
  ++revision_;
  if (link_.ptr) link_.ptr->world->ColliderChanged(link_.ptr);
}

Rigidbody* Collider::attachedRigidbody() const {
  // The walk begins at the collider's own object, so a body there wins over one on a parent.
  for (Transform* t = transform(); t; t = t->parent())
    for (Rigidbody* rb : t->gameObject()->GetComponents<Rigidbody>())
      if (rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

std::optional<RaycastHit> Collider::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance) const {
  if (!link_.ptr) return std::nullopt;
  return link_.ptr->world->RaycastCollider(link_.ptr, origin, direction, maxDistance);
}

void Collider::OnEnable() {
  if (World* w = gameObject() ? gameObject()->world() : nullptr) PhysicsWorld::Of(*w).impl().AddCollider(this);
}

void Collider::OnDisable() {
  if (link_.ptr) link_.ptr->world->RemoveCollider(link_.ptr);
}

}  // namespace eng

KV_COMPONENT(eng::BoxCollider, "BoxCollider");
KV_COMPONENT(eng::SphereCollider, "SphereCollider");
KV_COMPONENT(eng::CapsuleCollider, "CapsuleCollider");
KV_COMPONENT(eng::MeshCollider, "MeshCollider");
