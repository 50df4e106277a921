#pragma once
// The interface's transform kind: a box placed in its parent's box by anchors, a pivot, an anchored
// position and a size delta. All values are in the parent's local units, y up (on a screen-overlay
// canvas one unit is `scaleFactor` pixels, see canvas.h).
//
//   size            = parent size × (anchorMax − anchorMin) + sizeDelta
//   pivot point     = parent rect min + parent size × lerp(anchorMin, anchorMax, pivot) + anchoredPosition
//   rect            = the box of that size around the pivot point, relative to the pivot point
//   offsetMin       = anchoredPosition − sizeDelta × pivot
//   offsetMax       = anchoredPosition + sizeDelta × (1 − pivot)
//
// The pivot point is the transform's local position (x, y; z is kept), so local and world scale and
// the z rotation act about the pivot. A parent that is not a rect transform counts as an empty box
// at its origin.
//
// Resolution is lazy: setters mark the box dirty and the box (with the local position) is
// recomputed on the next read of any box value, of which the parent's box is resolved first; a
// child notices a parent whose box changed by its version number, so nothing walks downwards.
// Setters of this transform's own values resolve it at once, so its base pose reads are current;
// after a parent's box changes, a child's base pose reads (position(), localPosition()) are current
// once any of its box values was read or the interface pass ran (UiSystem resolves every canvas
// each frame). Main thread only.
#include <array>
#include <cstdint>

#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace eng {

class Camera;

class RectTransform : public Transform {
 public:
  RectTransform() = default;
  RectTransform(const RectTransform& other);

  // Placement -------------------------------------------------------------------------------
  Vector2 anchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vector2 v);
  Vector2 anchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vector2 v);
  /// Both anchors at once (a point anchor when equal).
  void SetAnchors(Vector2 min, Vector2 max);
  Vector2 pivot() const { return pivot_; }
  void SetPivot(Vector2 v);
  Vector2 anchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(Vector2 v);
  Vector2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 v);

  /// The placement as scene fields (set through the setters, so the box is recomputed).
  template <class V>
  static void Fields(V& v) {
    v("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin);
    v("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax);
    v("pivot", &RectTransform::pivot, &RectTransform::SetPivot);
    v("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition);
    v("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta);
  }
  Vector2 offsetMin() const { return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_); }
  /// Moves the lower-left edge, keeping the upper-right one.
  void SetOffsetMin(Vector2 v);
  Vector2 offsetMax() const { return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2::one - pivot_); }
  void SetOffsetMax(Vector2 v);
  /// Sets the size along one axis (0 x, 1 y) so that the rect has `size` units, whatever the anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);
  /// Stretches over the whole parent (anchors 0..1, no offsets).
  void Stretch();

  // Resolved values -------------------------------------------------------------------------
  /// The box relative to the pivot point, in local units.
  Rect rect();
  /// The box's size in local units.
  Vector2 size() { return rect().size(); }
  /// The corners in world space: bottom-left, top-left, top-right, bottom-right.
  std::array<Vector3, 4> GetWorldCorners();
  /// The same in local space.
  std::array<Vector3, 4> GetLocalCorners();
  /// The corners' bounding box in world x, y.
  Rect worldRect();
  /// Brings the box and the local position up to date now (what every box read does).
  void Resolve();
  /// Resolves every rect transform of the subtree (the interface pass calls it per canvas).
  static void ResolveTree(Transform* root);
  /// Resolves this box taking the parent's box as it stands (no walk upwards) and returns it: for
  /// walks from the root down, where the parent was resolved just before.
  Rect ResolveFromParent();
  /// The parent as a rect transform, or null when it is of another kind (or there is none).
  RectTransform* parentRect();

  /// True when the screen point (pixels from the bottom-left) falls inside the box. Without a
  /// camera the world space is taken to be screen pixels (screen-overlay canvases); with one, the
  /// point's ray is cut with the box's plane.
  bool ContainsScreenPoint(Vector2 screenPoint, const Camera* camera = nullptr);
  /// The screen point in this box's local space (relative to the pivot point); false when the ray
  /// misses the plane or the box is scaled to nothing.
  bool ScreenPointToLocalPoint(Vector2 screenPoint, const Camera* camera, Vector2& local);

  /// Changes every time the resolved box changes (children compare it to notice).
  std::uint64_t rectVersion() const { return rectVersion_; }

 protected:
  /// Called after the box was recomputed with a different size (layouts and graphics listen).
  virtual void OnRectResized() {}
  void OnPoseInvalidated() override;

 private:
  void MarkDirty();
  void ResolveSelf();
  void ResolveWithParentRect(RectTransform* p);

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_{0, 0};
  Vector2 sizeDelta_{100, 100};

  bool dirty_ = true;
  Rect rect_;
  std::uint64_t rectVersion_ = 1;
  const RectTransform* resolvedParent_ = nullptr;
  std::uint64_t resolvedParentVersion_ = 0;
  bool resolvedWithoutParent_ = false;
  // The parent's kind, looked up once per parent (a re-parent or a pose walk with another parent
  // drops it; copies start without it).
  const Transform* kindOfParent_ = nullptr;
  RectTransform* parentRect_ = nullptr;
  bool parentKindKnown_ = false;
};

}  // namespace eng
