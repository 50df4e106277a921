#pragma once
// The base of the collider components (box, sphere, capsule, triangle mesh).
//
// A collider takes part in physics while it is enabled and its object is active in the hierarchy.
// It moves with the nearest active and enabled Rigidbody on its object or a parent (several
// colliders under one body form one compound body); without one it is static geometry that
// follows its transform between steps. Its object's layer selects the layer-pair collision rules
// and the query masks; its object's tag is its surface tag.
//
// A trigger collider never pushes anything: overlaps with it are reported through
// OnTriggerEnter/Stay/Exit instead of collisions. Trigger and mesh colliders on a rigid body move
// with the body but add no mass to it.
#include <cstdint>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/vector3.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/raycast_hit.h"

namespace eng {

class PhysicsWorld;
class Rigidbody;

namespace detail {
struct ColliderRec;
class PhysicsWorldImpl;
}  // namespace detail

class Collider : public Component {
 public:
  Collider() = default;
  Collider(const Collider& other) = default;
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);

  /// The rigid body this collider moves with: the nearest active and enabled Rigidbody on this
  /// object or a parent; null for static geometry.
  Rigidbody* attachedRigidbody() const;

  /// Casts a ray against this collider alone (layers and the trigger flag do not matter). Sees the
  /// collider where the last physics step or query left it; nothing while it is not in physics.
  std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance) const;

  /// Counts every change of the shape settings (size, radius, mesh, trigger flag, ...).
  std::uint32_t revision() const { return revision_; }

  void OnEnable() override;
  void OnDisable() override;

  /// Scene text fields; they are read before the collider enters physics.
  template <class V>
  static void Fields(V& v) { v("isTrigger", &Collider::isTrigger_); }

 protected:
  /// Concrete colliders call this from every setter that changes the shape.
  void MarkChanged();

 private:
  friend class detail::PhysicsWorldImpl;
  friend class PhysicsWorld;
  bool isTrigger_ = false;
  std::uint32_t revision_ = 0;
  detail::RuntimeLink<detail::ColliderRec> link_;
};

}  // namespace eng
