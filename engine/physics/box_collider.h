#pragma once
// A box collider: an oriented box in its object's local space, scaled by the object's scale.
#include "engine/physics/collider.h"

namespace eng {

class BoxCollider : public Collider {
 public:
  /// Centre of the box in the object's local space (m, before scale).
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& center) {
    center_ = center;
    MarkChanged();
  }
  /// Full edge lengths along the local axes (m, before scale); negative values count as positive.
  const Vector3& size() const { return size_; }
  void SetSize(const Vector3& size) {
    size_ = size;
    MarkChanged();
  }

 /// Scene text fields (the collider base's first).
  template <class V>
  static void Fields(V& v) {
    ReflectBase<Collider>(v);
    v("center", &BoxCollider::center_);
    v("size", &BoxCollider::size_);
  }

 private:
  Vector3 center_{0, 0, 0};
  Vector3 size_{1, 1, 1};
};

}  // namespace eng
