#pragma once
// A sphere collider. Under a non-uniform scale the radius follows the largest scale component.
#include "engine/physics/collider.h"

namespace eng {

class SphereCollider : public Collider {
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

 /// Scene text fields (the collider base's first).
  template <class V>
  static void Fields(V& v) {
    ReflectBase<Collider>(v);
    v("center", &SphereCollider::center_);
    v("radius", &SphereCollider::radius_);
  }

 private:
  Vector3 center_{0, 0, 0};
  float radius_ = 0.5f;
};

}  // namespace eng
