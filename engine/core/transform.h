#pragma once
// Position, rotation and scale of a scene object, and its place in the hierarchy.
// Conventions: y up, z forward, x right; Euler angles in degrees, applied about z, then x, then y;
// Euler angles read back in 0..360. Main thread only.
//
// Kinds: a transform may be of a derived kind (the interface's rect transform). An object gets its
// kind at creation (World::CreateGameObject<RectTransform>) and clones keep it. A derived kind must
// be copy-constructible; its copy keeps its settings, like the base's.
//
// Dirty state: every change of a local pose or of a parent goes through InvalidatePose, which marks
// this transform and every descendant: hasChanged() (for game code, which clears it) and
// worldPoseDirty() (for caches of derived world values, which clear it with MarkWorldPoseClean once
// they have recomputed), and calls OnPoseInvalidated() on each, so derived kinds can drop what they
// derived. The walk stops at a child whose whole subtree is still marked from an earlier walk
// (every flag set and every cache stale; nothing cleared anything there since) and holds only
// transforms that keep the base's OnPoseInvalidated: marking it again would change nothing. A
// kind that overrides OnPoseInvalidated is told on every walk that passes it. Whatever clears a
// mark (SetHasChanged(false), MarkWorldPoseClean, a world pose or matrix read, a new child) ends
// that state for the transform and its ancestors. The transform itself keeps its world position
// and rotation, and its local-to-world matrix, each computed on first read after each walk (the
// matrix from the parent's kept one: the same value to the bit as the product down the chain,
// which drawing reads for every renderer of a deep car hierarchy every frame).
//
// Change notices, delivered to the woken components of the objects concerned, once per change and
// never for a set that changes nothing (same parent, same index):
//   OnTransformParentChanged    the object whose parent changed, and each of its descendants
//   OnTransformChildrenChanged  the object that gained or lost a direct child
//   OnSiblingOrderChanged       the object whose direct children changed order
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace eng {

class Transform : public Component {
 public:
  Transform() = default;
  /// A copy keeps the local pose; it has no parent and no children until the cloner places it.
  Transform(const Transform& other);

  // Local pose -----------------------------------------------------------------------------
  const Vector3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    InvalidatePose();
  }
  const Quaternion& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q) {
    localRotation_ = q;
    InvalidatePose();
  }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s) {
    localScale_ = s;
    InvalidatePose();
  }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

  // Dirty state ----------------------------------------------------------------------------
  /// Set by every change of this transform's local pose or parent, or of an ancestor's; cleared
  /// only by SetHasChanged(false). A new transform starts changed.
  bool hasChanged() const { return hasChanged_; }
  void SetHasChanged(bool changed) {
    hasChanged_ = changed;
    if (!changed) EndMarkedSubtree();
  }
  /// True while world values derived from the hierarchy may be stale (see the header comment).
  bool worldPoseDirty() const { return worldPoseDirty_; }
  void MarkWorldPoseClean() {
    worldPoseDirty_ = false;
    EndMarkedSubtree();
  }

  // World pose -----------------------------------------------------------------------------
  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
  /// The world scale, approximated as the product of the local scales (exact without rotations).
  Vector3 lossyScale() const;
  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;

  Vector3 forward() const { return rotation() * Vector3::forward; }
  Vector3 right() const { return rotation() * Vector3::right; }
  Vector3 up() const { return rotation() * Vector3::up; }
  /// Turns the object so that its forward axis points along `direction` (up stays world up).
  void SetForward(const Vector3& direction);

  // Space conversions ----------------------------------------------------------------------
  /// Local point -> world point (position, rotation and scale).
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  /// Local direction -> world direction (rotation only, length kept).
  Vector3 TransformDirection(const Vector3& d) const;
  Vector3 InverseTransformDirection(const Vector3& d) const;
  /// Local vector -> world vector (rotation and scale, no position).
  Vector3 TransformVector(const Vector3& v) const;
  Vector3 InverseTransformVector(const Vector3& v) const;

  void Translate(const Vector3& delta, bool worldSpace = false);
  /// Rotates by Euler angles (degrees), in local space by default.
  void Rotate(const Vector3& euler, bool worldSpace = false);
  void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
  void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up);

  // Hierarchy ------------------------------------------------------------------------------
  Transform* parent() const { return parent_; }
  /// Re-parents; with worldPositionStays the world pose is kept, otherwise the local pose is.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return int(children_.size()); }
  Transform* GetChild(int index) const;
  Transform* root() const;
  bool IsChildOf(const Transform* other) const;
  /// A direct child by name, or a path of names "a/b/c"; null when absent.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  void DetachChildren();

 protected:
  /// Marks this transform and its subtree (see the header comment); every pose change calls it.
  void InvalidatePose();
  /// Called on each transform whose world pose became stale, once per InvalidatePose walk.
  virtual void OnPoseInvalidated() { baseNotice_ = true; }

 private:
  friend class World;
  friend class GameObject;
  void RemoveChild(Transform* child);
  /// The notices of the header comment, to the woken components of one object.
  static void Notify(Transform* t, void (Component::*notice)());
  void NotifyParentChangedInSubtree();
  /// Recomputes the cached world position and rotation (the parent's own cache first).
  void RefreshPoseCache() const;
  void DropPoseCache() { poseCacheValid_ = matrixCacheValid_ = false; }
  /// This transform (and so every ancestor) no longer heads a fully marked subtree.
  void EndMarkedSubtree() const {
    for (const Transform* t = this; t && t->subtreeMarked_; t = t->parent_) t->subtreeMarked_ = false;
  }

  bool hasChanged_ = true;
  bool worldPoseDirty_ = true;
  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_ = Quaternion::identity;
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  // World pose cache, valid until the next InvalidatePose walk reaches this transform.
  mutable bool poseCacheValid_ = false;
  // Set by a walk on a transform it reached when this one and all its descendants have every
  // dirty flag set and stale pose and matrix caches, and none overrides OnPoseInvalidated. Cleared (here and
  // on the way up) by whatever clears one of those or adds a child below, so a set mark always
  // means the same of the whole subtree.
  mutable bool subtreeMarked_ = false;
  bool baseNotice_ = false;  ///< the base's OnPoseInvalidated ran in this walk
  mutable Vector3 cachedPosition_;
  mutable Quaternion cachedRotation_;
  // Local-to-world matrix cache, dropped with the pose cache.
  mutable bool matrixCacheValid_ = false;
  mutable Matrix4x4 cachedMatrix_;
};

}  // namespace eng
