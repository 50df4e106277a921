#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace eng {

float Slider::Clamp(float v) const {
  // std::clamp needs ordered limits, so they are sorted first and minValue may lie above maxValue.
  // A non-finite value becomes the lower limit.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(std::isfinite(v) ? v : lo, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
  v = Clamp(v);
  bool changed = v != value_;
  value_ = v;
  UpdateVisuals();
  if (changed && notify) onValueChanged.SafeInvoke(v);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
  // Equal limits would divide by zero. Swapped limits still run from minValue's end: from 10 to 0,
  // the value 2 gives -8 / -10 = 0.8.
  return maxValue == minValue ? 0.0f : (value_ - minValue) / (maxValue - minValue);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  if (RectTransform* f = fillRect.get()) {
    f->SetAnchorMin(Vector2(0, f->anchorMin().y));
    f->SetAnchorMax(Vector2(t, f->anchorMax().y));
  }
  if (RectTransform* h = handleRect.get()) h->SetAnchors(Vector2(t, h->anchorMin().y), Vector2(t, h->anchorMax().y));
}

void Slider::FromPointer(const PointerEventData& e) {
  auto* rt = dynamic_cast<RectTransform*>(transform());
  Canvas* canvas = GetComponentInParent<Canvas>();
  if (!rt || !IsInteractable()) return;
  Vector2 local;
  if (!rt->ScreenPointToLocalPoint(e.position, canvas ? canvas->eventCamera() : nullptr, local)) return;
  Rect r = rt->rect();
  if (r.width <= 0) return;
  // Clamping holds the value at an end while a drag continues outside the box.
  SetNormalizedValue(std::clamp((local.x - r.x) / r.width, 0.0f, 1.0f));
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  FromPointer(e);
}

void Slider::OnDrag(PointerEventData& e) { FromPointer(e); }

void Slider::OnMove(AxisEventData& e) {
  if (!IsInteractable() || (e.moveDir != MoveDirection::Left && e.moveDir != MoveDirection::Right)) return;
  e.used = true;  // left and right move the value, not the selection
  float step = std::abs(maxValue - minValue) * kKeyStep;
  // A range of 4 gives a step of 0.4, which rounds to 0; without the minimum of 1 the arrows would
  // not move the value.
  if (wholeNumbers) step = std::max(1.0f, std::round(step));
  SetValue(value_ + (e.moveDir == MoveDirection::Left ? -step : step));
}

}  // namespace eng

KV_COMPONENT(eng::Slider, "Slider");
