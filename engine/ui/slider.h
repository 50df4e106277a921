#pragma once
// A slider: a value between minValue and maxValue (whole numbers when wholeNumbers), set by
// pressing or dragging along its box (left to right), by the left and right arrows while selected
// (a tenth of the range per press, at least 1 with wholeNumbers; up and down still move the
// selection) or by code. SetValue raises onValueChanged when the value changes;
// SetValueWithoutNotify never raises it. The fill rect's right anchor and
// the handle rect's anchors follow the normalised value. Main thread only.
#include "engine/core/reflect.h"
#include "engine/core/listener_event.h"
#include "engine/ui/selectable.h"

namespace eng {

class RectTransform;

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler, public IMoveHandler {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  ListenerEvent<float> onValueChanged;
  /// The range before the value, which is clamped to it.
  template <class V>
  static void Fields(V& v) {
    ReflectBase<Selectable>(v);
    v("minValue", &Slider::minValue);
    v("maxValue", &Slider::maxValue);
    v("wholeNumbers", &Slider::wholeNumbers);
    v("fillRect", &Slider::fillRect);
    v("handleRect", &Slider::handleRect);
    v("value", &Slider::value, &Slider::SetValueWithoutNotify);
    v("onValueChanged", &Slider::onValueChanged);
  }

  float value() const { return value_; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData&) override {}
  void OnMove(AxisEventData& e) override;
  /// Share of the range one arrow press moves the value.
  static constexpr float kKeyStep = 0.1f;

 private:
  float Clamp(float v) const;
  void Set(float v, bool notify);
  void FromPointer(const PointerEventData& e);
  void UpdateVisuals();
  float value_ = 0;
};

}  // namespace eng
