#pragma once
// A scrollbar: a handle of `size` (0..1 of the track) at `value` (0..1) along its box, moved by
// dragging the handle, or by pressing the track (the handle centres on the pointer and follows the
// drag). SetValue raises onValueChanged when the value changes; SetValueWithoutNotify never does.
// The handle rect's anchors follow value and size along the direction. A ScrollRect that names the
// bar keeps it in step with the content both ways. Main thread only.
#include "engine/core/reflect.h"
#include "engine/core/listener_event.h"
#include "engine/ui/selectable.h"

namespace eng {

class RectTransform;

enum class ScrollbarDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Scrollbar : public Selectable, public IDragHandler, public IInitializePotentialDragHandler, public IBeginDragHandler {
 public:
  Ref<RectTransform> handleRect;
  ScrollbarDirection direction = ScrollbarDirection::BottomToTop;
  ListenerEvent<float> onValueChanged;
  template <class V>
  static void Fields(V& v) {
    ReflectBase<Selectable>(v);
    v("handleRect", &Scrollbar::handleRect);
    v("direction", &Scrollbar::direction);
    v("size", &Scrollbar::size, &Scrollbar::SetSize);
    v("value", &Scrollbar::value, &Scrollbar::SetValueWithoutNotify);
    v("onValueChanged", &Scrollbar::onValueChanged);
  }

  float value() const { return value_; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float size() const { return size_; }
  /// The handle's share of the track, clamped to 0..1.
  void SetSize(float s);

  void OnPointerDown(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData&) override {}
  void OnBeginDrag(PointerEventData&) override {}
  void OnDrag(PointerEventData& e) override;

 private:
  int axis() const;
  bool reversed() const;
  /// Position of the pointer along the track, 0..1 from the direction's start; false off-plane.
  bool Along(const PointerEventData& e, float& t);
  void Set(float v, bool notify);
  void UpdateVisuals();
  float value_ = 0;
  float size_ = 0.2f;
  float grab_ = 0;  // where along the handle (0..1 of the track) the pointer holds it
};

}  // namespace eng
