#pragma once
// A scroll view: `content` moved inside `viewport` (the scroll rect's own box when unset) by drags
// and the wheel, vertically and/or horizontally. The content is clamped so that it never leaves a
// gap inside the viewport (content smaller than the viewport stays at its start). Normalised
// positions run 0..1 along each axis: vertical 1 shows the top, 0 the bottom; horizontal 0 the
// left edge. The wheel moves `scrollSensitivity` canvas units per step.
//
// movementType Clamped stops the content at its ends at once; Elastic lets a drag pull it past an
// end (less the further it goes, never more than a viewport) and brings it back within about
// `elasticity` seconds once let go; Unrestricted never clamps. With `inertia`, a released drag
// keeps the content moving at the drag's speed, slowing by `decelerationRate` per second (0.135:
// about a tenth of the speed left after one second), stopping at the ends. Times are unscaled
// game seconds. Scrollbars named here follow the content (value and handle size) and move it when
// dragged. `ScrollToShow` moves the content the least way that puts a box inside the viewport (the
// keyboard uses it to bring a selected control back into sight). Main thread only.
#include "engine/core/reflect.h"
#include "engine/core/listener_event.h"
#include "engine/core/object.h"
#include "engine/math/vector2.h"
#include "engine/ui/event_data.h"

#include "engine/core/component.h"

namespace eng {

class RectTransform;
class Scrollbar;

enum class MovementType { Unrestricted, Elastic, Clamped };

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
  MovementType movementType = MovementType::Clamped;
  float elasticity = 0.1f;        ///< s to spring back after an elastic overshoot
  bool inertia = false;
  float decelerationRate = 0.135f;  ///< share of the speed kept per second
  Ref<Scrollbar> horizontalScrollbar;
  Ref<Scrollbar> verticalScrollbar;
  /// Content units per second the content moves by itself (inertia).
  Vector2 velocity() const { return velocity_; }
  ListenerEvent<Vector2> onValueChanged;
  template <class V>
  static void Fields(V& v) {
    v("content", &ScrollRect::content);
    v("viewport", &ScrollRect::viewport);
    v("horizontal", &ScrollRect::horizontal);
    v("vertical", &ScrollRect::vertical);
    v("scrollSensitivity", &ScrollRect::scrollSensitivity);
    v("movementType", &ScrollRect::movementType);
    v("elasticity", &ScrollRect::elasticity);
    v("inertia", &ScrollRect::inertia);
    v("decelerationRate", &ScrollRect::decelerationRate);
    v("horizontalScrollbar", &ScrollRect::horizontalScrollbar);
    v("verticalScrollbar", &ScrollRect::verticalScrollbar);
    v("onValueChanged", &ScrollRect::onValueChanged);
  }

  Vector2 normalizedPosition();
  void SetNormalizedPosition(Vector2 p);
  float verticalNormalizedPosition() { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float v);
  float horizontalNormalizedPosition() { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float v);
  /// Moves the content along its scrolling axes the least way that puts `item`'s box (a box inside
  /// the content) inside the viewport; a box larger than the viewport shows its top or left edge.
  /// Stops a movement of its own. Returns whether the content moved.
  bool ScrollToShow(RectTransform& item);

  void OnInitializePotentialDrag(PointerEventData&) override {}
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData&) override { dragging_ = false; }
  void OnScroll(PointerEventData& e) override;
  void LateUpdate() override;

 private:
  RectTransform* view() const;
  /// Content box relative to the viewport box (units of the viewport).
  void Bounds(Vector2& contentMin, Vector2& contentSize, Vector2& viewMin, Vector2& viewSize);
  void MoveBy(Vector2 delta);
  void Clamp();
  /// How far the content must move to be back within its ends (canvas units).
  Vector2 Overshoot();
  void SyncScrollbars();
  float pixelsPerUnit_ = 1;
  bool dragging_ = false, draggedThisFrame_ = false;
  Vector2 dragStartContent_, dragTotal_, velocity_;
  float barValue_[2] = {-1, -1};  // what the bars were last set to
};

}  // namespace eng
