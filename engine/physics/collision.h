#pragma once
// What collision callbacks receive: the other party of a touching collider pair and the contact.
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vector3.h"

namespace eng {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

/// One contact point of a collider pair, seen from the receiving side.
struct ContactPoint {
  Vector3 point;           ///< world point (midway between the two surfaces)
  Vector3 normal;          ///< unit normal pointing from the other collider towards this one
  float separation = 0.0f; ///< m; negative while the surfaces overlap

  /// The receiving side's collider and the other one; null once destroyed.
  Collider* thisCollider() const;
  Collider* otherCollider() const;
  void SetColliders(Collider* self, Collider* other);

 private:
  Ref<Collider> thisCollider_;
  Ref<Collider> otherCollider_;
};

/// A collision as one side sees it (OnCollisionEnter/Stay/Exit).
struct Collision {
  /// The other object's velocity relative to this one (v_other − v_this, m/s) as the step began,
  /// before the contact was resolved: the impact speed on enter.
  Vector3 relativeVelocity;
  /// Total impulse the step's contact resolution applied to this side (N·s); zero on exit.
  Vector3 impulse;
  /// The pair's contact points in this step (empty on exit).
  std::vector<ContactPoint> contacts;

  /// The other collider; null once it has been destroyed.
  Collider* collider() const;
  /// The rigid body the other collider moves with, or null for a static collider.
  Rigidbody* rigidbody() const;
  /// The other rigid body's transform, or the other collider's when it is static.
  Transform* transform() const;
  /// The other collider's object.
  GameObject* gameObject() const;
  int contactCount() const { return int(contacts.size()); }

  /// Set by the physics world.
  void SetOther(Collider* collider, Rigidbody* rigidbody);

 private:
  Ref<Collider> collider_;
  Ref<Rigidbody> rigidbody_;
};

}  // namespace eng
