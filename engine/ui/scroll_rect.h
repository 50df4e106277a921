#pragma once
// A scroll view: `content` moved inside `viewport` (the scroll rect's own box when unset) by drags
// and the wheel, vertically and/or horizontally. The content is clamped so that it never leaves a
// gap inside the viewport (content smaller than the viewport stays at its start). Normalised
// positions run 0..1 along each axis: vertical 1 shows the top, 0 the bottom; horizontal 0 the
// left edge. The wheel moves `scrollSensitivity` canvas units per step. Main thread only.
#include "engine/core/listener_event.h"
#include "engine/core/object.h"
#include "engine/math/vector2.h"
#include "engine/ui/event_data.h"

#include "engine/core/component.h"

namespace eng {

class RectTransform;

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = false;
  bool vertical = true;
  float scrollSensitivity = 20.0f;
  ListenerEvent<Vector2> onValueChanged;

  Vector2 normalizedPosition();
  void SetNormalizedPosition(Vector2 p);
  float verticalNormalizedPosition() { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float v);
  float horizontalNormalizedPosition() { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float v);

  void OnInitializePotentialDrag(PointerEventData&) override {}
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData&) override {}
  void OnScroll(PointerEventData& e) override;
  void LateUpdate() override { Clamp(); }

 private:
  RectTransform* view() const;
  /// Content box relative to the viewport box (units of the viewport).
  void Bounds(Vector2& contentMin, Vector2& contentSize, Vector2& viewMin, Vector2& viewSize);
  void MoveBy(Vector2 delta);
  void Clamp();
  float pixelsPerUnit_ = 1;
};

}  // namespace eng
