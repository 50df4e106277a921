/*
 * Answers each question about a hit from two references looked up at call time, so a hit kept
 * across frames gives null, an empty tag or layer -1 once its collider has been destroyed.
 */
#include "engine/physics/raycast_hit.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace eng {

Collider* RaycastHit::collider() const { return collider_.get(); }
Rigidbody* RaycastHit::rigidbody() const { return rigidbody_.get(); }

Transform* RaycastHit::transform() const {
  // The body goes first because the collider may sit on a child object of the one the body moves.
  if (Rigidbody* rb = rigidbody_.get()) return rb->transform();
  if (Collider* c = collider_.get()) return c->transform();
  return nullptr;
}

GameObject* RaycastHit::gameObject() const {
  Collider* c = collider_.get();
  return c ? c->gameObject() : nullptr;
}

std::string RaycastHit::tag() const {
  Collider* c = collider_.get();
  return c && c->gameObject() ? c->gameObject()->tag() : std::string();
}

int RaycastHit::layer() const {
  Collider* c = collider_.get();
  return c && c->gameObject() ? c->gameObject()->layer() : -1;
}

void RaycastHit::SetColliders(Collider* collider, Rigidbody* rigidbody) {
  collider_ = collider;
  rigidbody_ = rigidbody;
}

}  // namespace eng
