#include "engine/ui/rect_transform.h"

#include <cmath>

#include "engine/math/ray.h"
#include "engine/render/camera.h"

namespace eng {

// Only the placement values are copied. The resolution state keeps its defaults, so the copy
// starts dirty and is resolved against its own parent, not the source's.
RectTransform::RectTransform(const RectTransform& other)
    : Transform(other),
      anchorMin_(other.anchorMin_),
      anchorMax_(other.anchorMax_),
      pivot_(other.pivot_),
      anchoredPosition_(other.anchoredPosition_),
      sizeDelta_(other.sizeDelta_) {}

void RectTransform::MarkDirty() {
  dirty_ = true;
  ResolveSelf();
}

void RectTransform::SetAnchorMin(Vector2 v) {
  if (anchorMin_ == v) return;
  anchorMin_ = v;
  MarkDirty();
}
void RectTransform::SetAnchorMax(Vector2 v) {
  if (anchorMax_ == v) return;
  anchorMax_ = v;
  MarkDirty();
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  if (anchorMin_ == min && anchorMax_ == max) return;
  anchorMin_ = min;
  anchorMax_ = max;
  MarkDirty();
}
void RectTransform::SetPivot(Vector2 v) {
  if (pivot_ == v) return;
  pivot_ = v;
  MarkDirty();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
  if (anchoredPosition_ == v) return;
  anchoredPosition_ = v;
  MarkDirty();
}
void RectTransform::SetSizeDelta(Vector2 v) {
  if (sizeDelta_ == v) return;
  sizeDelta_ = v;
  MarkDirty();
}

// The size shrinks by what the lower-left edge moves in, and the position shifts by the share that
// holds the opposite edge still. With pivot 0.5, position 0 and size delta 100, moving offsetMin
// from -50 to -30 gives size delta 80 and position 10, so offsetMax stays 50.
void RectTransform::SetOffsetMin(Vector2 v) {
  Vector2 offset = v - offsetMin();
  sizeDelta_ -= offset;
  anchoredPosition_ += Vector2::Scale(offset, Vector2::one - pivot_);
  MarkDirty();
}

void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 offset = v - offsetMax();
  sizeDelta_ += offset;
  anchoredPosition_ += Vector2::Scale(offset, pivot_);
  MarkDirty();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  RectTransform* p = parentRect();
  float parentSize = p ? p->rect().size()[axis] : 0.0f;
  sizeDelta_[axis] = size - parentSize * (anchorMax_[axis] - anchorMin_[axis]);
  MarkDirty();
}

void RectTransform::Stretch() {
  anchorMin_ = Vector2(0, 0);
  anchorMax_ = Vector2(1, 1);
  anchoredPosition_ = Vector2(0, 0);
  sizeDelta_ = Vector2(0, 0);
  MarkDirty();
}

void RectTransform::Resolve() { ResolveSelf(); }

void RectTransform::OnPoseInvalidated() {
  // A new parent means a new parent box (the local position set by ResolveSelf keeps the parent).
  if (parent() != resolvedParent_) dirty_ = true;
  if (parent() != kindOfParent_) parentKindKnown_ = false;
}

RectTransform* RectTransform::parentRect() {
  Transform* p = parent();
  if (!parentKindKnown_ || p != kindOfParent_) {
    kindOfParent_ = p;
    parentRect_ = dynamic_cast<RectTransform*>(p);
    parentKindKnown_ = true;
  }
  return parentRect_;
}

void RectTransform::ResolveSelf() {
  RectTransform* p = parentRect();
  if (p) p->ResolveSelf();
  ResolveWithParentRect(p);
}

Rect RectTransform::ResolveFromParent() {
  ResolveWithParentRect(parentRect());
  return rect_;
}

void RectTransform::ResolveWithParentRect(RectTransform* p) {
  Rect parentRect;
  if (p) parentRect = p->rect_;
  bool parentMoved = p ? (p != resolvedParent_ || p->rectVersion_ != resolvedParentVersion_ || resolvedWithoutParent_)
                       : !resolvedWithoutParent_;
  if (!dirty_ && !parentMoved) return;
  dirty_ = false;
  resolvedParent_ = p;
  resolvedParentVersion_ = p ? p->rectVersion_ : 0;
  resolvedWithoutParent_ = !p;

  Vector2 parentSize = parentRect.size();
  Vector2 size = Vector2::Scale(parentSize, anchorMax_ - anchorMin_) + sizeDelta_;
  Vector2 anchorAtPivot = anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_);
  Vector2 pivotPoint = parentRect.min() + Vector2::Scale(parentSize, anchorAtPivot) + anchoredPosition_;
  Rect r(-size.x * pivot_.x, -size.y * pivot_.y, size.x, size.y);
  bool resized = r.width != rect_.width || r.height != rect_.height;
  if (!(r == rect_)) {
    rect_ = r;
    ++rectVersion_;
  }
  Vector3 lp = localPosition();
  if (lp.x != pivotPoint.x || lp.y != pivotPoint.y) {
    resolvedParent_ = p;  // SetLocalPosition below must not re-dirty this box
    SetLocalPosition(Vector3(pivotPoint.x, pivotPoint.y, lp.z));
  }
  if (resized) OnRectResized();
}

namespace {
void ResolveBelow(Transform* t) {
  for (Transform* c : t->children()) {
    if (auto* rt = dynamic_cast<RectTransform*>(c)) rt->ResolveFromParent();
    ResolveBelow(c);
  }
}
}  // namespace

void RectTransform::ResolveTree(Transform* root) {
  if (!root) return;
  if (auto* rt = dynamic_cast<RectTransform*>(root)) rt->ResolveSelf();
  ResolveBelow(root);
}

Rect RectTransform::rect() {
  ResolveSelf();
  return rect_;
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() {
  Rect r = rect();
  return {Vector3(r.xMin(), r.yMin(), 0), Vector3(r.xMin(), r.yMax(), 0), Vector3(r.xMax(), r.yMax(), 0),
          Vector3(r.xMax(), r.yMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() {
  auto c = GetLocalCorners();
  Matrix4x4 m = localToWorldMatrix();
  for (auto& v : c) v = m.MultiplyPoint3x4(v);
  return c;
}

Rect RectTransform::worldRect() {
  auto c = GetWorldCorners();
  // A rotated box can have its extremes at any corner, so all four are compared rather than two
  // opposite ones.
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (auto& v : c) {
    x0 = std::min(x0, v.x);
    x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y);
    y1 = std::max(y1, v.y);
  }
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

bool RectTransform::ScreenPointToLocalPoint(Vector2 screenPoint, const Camera* camera, Vector2& local) {
  ResolveSelf();
  Matrix4x4 toLocal = worldToLocalMatrix();
  // A box scaled to nothing has no inverse (the zero matrix, which would put every point at the
  // pivot): no point is on it.
  if (toLocal == Matrix4x4::zero) return false;
  if (!camera) {
    Vector3 l = toLocal.MultiplyPoint3x4(Vector3(screenPoint.x, screenPoint.y, position().z));
    local = Vector2(l.x, l.y);
    return true;
  }
  Ray ray = camera->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0));
  Vector3 o = toLocal.MultiplyPoint3x4(ray.origin);
  Vector3 d = toLocal.MultiplyVector(ray.direction);
  if (std::fabs(d.z) < 1e-9f) return false;
  float t = -o.z / d.z;
  if (t < 0) return false;
  local = Vector2(o.x + d.x * t, o.y + d.y * t);
  return true;
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint, const Camera* camera) {
  Vector2 local;
  if (!ScreenPointToLocalPoint(screenPoint, camera, local)) return false;
  return rect_.Contains(local, true);
}

}  // namespace eng
