/*
 * Looks up the parties of a contact through stored references at the time of the call, so a
 * destroyed one comes back as null.
 */
#include "engine/physics/collision.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace eng {

Collider* ContactPoint::thisCollider() const { return thisCollider_.get(); }
Collider* ContactPoint::otherCollider() const { return otherCollider_.get(); }

void ContactPoint::SetColliders(Collider* self, Collider* other) {
  thisCollider_ = self;
  otherCollider_ = other;
}

Collider* Collision::collider() const { return collider_.get(); }
Rigidbody* Collision::rigidbody() const { return rigidbody_.get(); }

Transform* Collision::transform() const {
  // The body comes first: for a collider on a child object this is the body's transform, while
  // gameObject below still gives the collider's own object.
  if (Rigidbody* rb = rigidbody_.get()) return rb->transform();
  if (Collider* c = collider_.get()) return c->transform();
  return nullptr;
}

GameObject* Collision::gameObject() const {
  Collider* c = collider_.get();
  return c ? c->gameObject() : nullptr;
}

void Collision::SetOther(Collider* collider, Rigidbody* rigidbody) {
  collider_ = collider;
  rigidbody_ = rigidbody;
}

}  // namespace eng
