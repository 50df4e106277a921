#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/hierarchy_version.h"
#include "engine/core/world.h"

namespace eng {

// Takes the local pose but not the parent and child links, since the children's parent_ would
// still point to the original.
Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

void Transform::InvalidatePose() {
  // Depth first, the last child's subtree first; nothing allocated (poses change many times a step).
  // This transform is always marked and told; a child subtree still fully marked is left as it is.
  hasChanged_ = true;
  worldPoseDirty_ = true;
  poseCacheValid_ = false;
  matrixCacheValid_ = false;
  subtreeMarked_ = false;
  baseNotice_ = false;
  OnPoseInvalidated();
  bool marked = baseNotice_;
  for (auto c = children_.rbegin(); c != children_.rend(); ++c) {
    if (!(*c)->subtreeMarked_) (*c)->InvalidatePose();
    marked = marked && (*c)->subtreeMarked_;
  }
  subtreeMarked_ = marked && hasChanged_ && worldPoseDirty_ && !poseCacheValid_ && !matrixCacheValid_;
}

// Calls one notice on the awoken components of an object; a null transform, one without an object,
// or a template is skipped.
void Transform::Notify(Transform* t, void (Component::*notice)()) {
  GameObject* go = t ? t->gameObject() : nullptr;
  if (!go || go->isTemplate_) return;
  // The life records are collected first because a notice may add or destroy components, which
  // would invalidate a loop over components_. Each record outlives its object and tells whether
  // the object still exists.
  std::vector<std::shared_ptr<ObjectLife>> lives;
  for (auto& c : go->components_)
    if (c->awoken_ && !c->destroyed_) lives.push_back(c->life());
  for (auto& life : lives) {
    if (!life->alive) continue;
    Component* c = static_cast<Component*>(life->object);
    if (c->destroyed_) continue;
    try {
      (c->*notice)();
    } catch (const std::exception& e) {
      // A failing notice is logged here so that the remaining components still get theirs.
      Log::Exception(e);
    }
  }
}

void Transform::NotifyParentChangedInSubtree() {
  std::vector<Transform*> order;
  std::vector<Transform*> stack{this};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    order.push_back(t);
    // Children are pushed in reverse so that they pop in sibling order: with children A (holding
    // A1) and B, the order is this, A, A1, B.
    for (auto it = t->children_.rbegin(); it != t->children_.rend(); ++it) stack.push_back(*it);
  }
  std::vector<std::shared_ptr<ObjectLife>> lives;
  for (Transform* t : order) lives.push_back(t->life());
  for (auto& life : lives)
    if (life->alive) Notify(static_cast<Transform*>(life->object), &Component::OnTransformParentChanged);
}

Matrix4x4 Transform::localToWorldMatrix() const {
  if (!matrixCacheValid_) {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    cachedMatrix_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    matrixCacheValid_ = true;
    EndMarkedSubtree();
  }
  return cachedMatrix_;
}

Matrix4x4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

void Transform::RefreshPoseCache() const {
  cachedRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
  cachedPosition_ = parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
  poseCacheValid_ = true;
  EndMarkedSubtree();
}

Vector3 Transform::position() const {
  if (!poseCacheValid_) RefreshPoseCache();
  return cachedPosition_;
}

void Transform::SetPosition(const Vector3& p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

Quaternion Transform::rotation() const {
  if (!poseCacheValid_) RefreshPoseCache();
  return cachedRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
  // World rotation is parent times local, so the parent's inverse has to be applied from the left.
  SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  // The local values SetPosition then SetRotation would give (both read only the parent), with
  // one walk of the subtree instead of two.
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  localRotation_ = parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q;
  InvalidatePose();
}

Vector3 Transform::lossyScale() const {
  // Multiplies the scales axis by axis and ignores rotation, so skew from a rotated child under an
  // unevenly scaled parent is not represented.
  Vector3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
  return s;
}

void Transform::SetForward(const Vector3& direction) { SetRotation(Quaternion::LookRotation(direction, Vector3::up)); }

Vector3 Transform::TransformPoint(const Vector3& p) const {
  // Scale, then rotate, then move. With scale 2, no rotation and local position (10, 0, 0), the
  // point (1, 0, 0) becomes (12, 0, 0) in the parent's space.
  Vector3 r = localRotation_ * Vector3::Scale(p, localScale_) + localPosition_;
  return parent_ ? parent_->TransformPoint(r) : r;
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  Vector3 local = parent_ ? parent_->InverseTransformPoint(p) : p;
  Vector3 v = Quaternion::Inverse(localRotation_) * (local - localPosition_);
  // Undoes TransformPoint() in reverse order: 12 - 10 = 2, then 2 / 2 = 1. An axis with scale 0
  // cannot be inverted and gives 0 instead of a division by zero.
  return Vector3(localScale_.x != 0 ? v.x / localScale_.x : 0, localScale_.y != 0 ? v.y / localScale_.y : 0,
                 localScale_.z != 0 ? v.z / localScale_.z : 0);
}

// Applies rotation only, so the length is kept; TransformVector() applies scale as well, and
// neither adds a position.
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }

Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }

Vector3 Transform::TransformVector(const Vector3& v) const {
  Vector3 r = localRotation_ * Vector3::Scale(v, localScale_);
  return parent_ ? parent_->TransformVector(r) : r;
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  Vector3 local = parent_ ? parent_->InverseTransformVector(v) : v;
  Vector3 r = Quaternion::Inverse(localRotation_) * local;
  return Vector3(localScale_.x != 0 ? r.x / localScale_.x : 0, localScale_.y != 0 ? r.y / localScale_.y : 0,
                 localScale_.z != 0 ? r.z / localScale_.z : 0);
}

void Transform::Translate(const Vector3& delta, bool worldSpace) {
  if (worldSpace) SetPosition(position() + delta);
  else SetPosition(position() + TransformDirection(delta));
}

void Transform::Rotate(const Vector3& euler, bool worldSpace) {
  Quaternion q = Quaternion::Euler(euler);
  // Multiplying from the left turns about the world axes, from the right about the object's own
  // axes.
  if (worldSpace) SetRotation(q * rotation());
  else SetLocalRotation(localRotation_ * q);
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  Quaternion q = Quaternion::AngleAxis(degrees, axis);
  // A new position leaves the world rotation as it was, so both come from the pose before.
  SetPositionAndRotation(point + q * (position() - point), q * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
  Vector3 dir = worldPosition - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
  if (dir.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  for (Transform* p = newParent; p; p = p->parent_)
    if (p == this) {
      Log::Error("Can't set a transform's parent to itself or to one of its children.");
      return;
    }
  GameObject* go = gameObject();
  bool wasActive = go ? go->activeInHierarchy() : false;
  Vector3 wp;
  Quaternion wr;
  Vector3 ws;
  if (worldPositionStays) {
    wp = position();
    wr = rotation();
    ws = lossyScale();
  }
  Transform* oldParent = parent_;
  if (parent_) parent_->RemoveChild(this);
  parent_ = newParent;
  if (newParent) {
    newParent->children_.push_back(this);
    newParent->EndMarkedSubtree();  // the new child's subtree is not known to be marked
  }
  HierarchyVersion::Bump();
  InvalidatePose();
  if (go && newParent && newParent->gameObject() && !go->isTemplate_) {
    // A root that joins another tree moves into that tree's scene.
    std::vector<Transform*> stack{this};
    Scene* scene = newParent->gameObject()->scene();
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      if (t->gameObject()) t->gameObject()->scene_ = scene;
      for (Transform* c : t->children_) stack.push_back(c);
    }
  }
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vector3 parentScale = newParent ? newParent->lossyScale() : Vector3(1, 1, 1);
    SetLocalScale(Vector3(parentScale.x != 0 ? ws.x / parentScale.x : ws.x, parentScale.y != 0 ? ws.y / parentScale.y : ws.y,
                          parentScale.z != 0 ? ws.z / parentScale.z : ws.z));
  }
  if (go && go->world_) {
    bool nowActive = go->activeInHierarchy();
    if (nowActive != wasActive) go->world_->OnActiveChanged(go, nowActive);
  }
  // Notices after the move is complete; any of them may change the hierarchy again.
  auto oldLife = oldParent ? oldParent->life() : nullptr;
  auto newLife = newParent ? newParent->life() : nullptr;
  NotifyParentChangedInSubtree();
  if (oldLife && oldLife->alive) Notify(oldParent, &Component::OnTransformChildrenChanged);
  if (newLife && newLife->alive) Notify(newParent, &Component::OnTransformChildrenChanged);
}

void Transform::RemoveChild(Transform* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) {
    children_.erase(it);
    HierarchyVersion::Bump();
  }
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= int(children_.size())) return nullptr;
  return children_[index];
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* other) const {
  // The walk starts at this transform, so it counts as a child of itself; null gives false.
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    // The first child with a matching name is taken without trying later namesakes: if the first
    // "a" has no "b", "a/b" gives null. An empty path returns this transform, and "a/" the same as
    // "a".
    for (Transform* c : cur->children_)
      if (c->gameObject() && c->gameObject()->name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) {
    // Roots: their order among the roots of their scene.
    GameObject* go = gameObject();
    if (!go || !go->scene()) return 0;
    auto roots = go->scene()->GetRootGameObjects();
    for (int i = 0; i < int(roots.size()); ++i)
      if (roots[i] == go) return i;
    return 0;
  }
  auto& sib = parent_->children_;
  return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  auto it = std::find(sib.begin(), sib.end(), this);
  if (it == sib.end()) return;
  const int from = int(it - sib.begin());
  index = std::clamp(index, 0, int(sib.size()) - 1);
  if (index == from) return;
  sib.erase(it);
  sib.insert(sib.begin() + index, this);
  HierarchyVersion::Bump();
  Notify(parent_, &Component::OnSiblingOrderChanged);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(int(parent_->children_.size()) - 1);
}

void Transform::DetachChildren() {
  // Iterates over a copy because SetParent() removes each child from children_.
  auto kids = children_;
  for (Transform* c : kids) c->SetParent(nullptr, true);
}

}  // namespace eng
