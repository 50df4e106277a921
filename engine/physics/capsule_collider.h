#pragma once
// A capsule collider: a cylinder with hemispherical ends along one local axis. `height` is the full
// length including both ends; a height below twice the radius gives a sphere. Under scale the
// height follows the axis component and the radius the larger of the other two.
#include "engine/physics/collider.h"

namespace eng {

class CapsuleCollider : public Collider {
 public:
  /// Centre in the object's local space (m, before scale).
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& center) {
    center_ = center;
    MarkChanged();
  }
  /// m, before scale.
  float radius() const { return radius_; }
  void SetRadius(float radius) {
    radius_ = radius;
    MarkChanged();
  }
  /// Full length end to end (m, before scale).
  float height() const { return height_; }
  void SetHeight(float height) {
    height_ = height;
    MarkChanged();
  }
  CapsuleDirection direction() const { return direction_; }
  void SetDirection(CapsuleDirection direction) {
    direction_ = direction;
    MarkChanged();
  }

 /// Scene text fields (the collider base's first).
  template <class V>
  static void Fields(V& v) {
    ReflectBase<Collider>(v);
    v("center", &CapsuleCollider::center_);
    v("radius", &CapsuleCollider::radius_);
    v("height", &CapsuleCollider::height_);
    v("direction", &CapsuleCollider::direction_);
  }

 private:
  Vector3 center_{0, 0, 0};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  CapsuleDirection direction_ = CapsuleDirection::Y;
};

}  // namespace eng
