#include "engine/ui/scrollbar.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "engine/core/type_registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace eng {

int Scrollbar::axis() const {
  return direction == ScrollbarDirection::LeftToRight || direction == ScrollbarDirection::RightToLeft ? 0 : 1;
}

bool Scrollbar::reversed() const {
  return direction == ScrollbarDirection::RightToLeft || direction == ScrollbarDirection::TopToBottom;
}

void Scrollbar::Set(float v, bool notify) {
  // NaN and infinity become 0, since clamping alone would let NaN through.
  v = std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f);
  bool changed = v != value_;
  value_ = v;
  UpdateVisuals();
  if (changed && notify) onValueChanged.SafeInvoke(v);
}

void Scrollbar::SetValue(float v) { Set(v, true); }
void Scrollbar::SetValueWithoutNotify(float v) { Set(v, false); }

void Scrollbar::SetSize(float s) {
  size_ = std::clamp(std::isfinite(s) ? s : 1.0f, 0.0f, 1.0f);
  UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
  RectTransform* h = handleRect.get();
  if (!h) return;
  // The low edge travels over the part of the track the handle leaves free. Value 0.25 with size
  // 0.2 gives 0.2 to 0.4, and a reversed bar mirrors that to 0.6 to 0.8.
  float lo = value_ * (1 - size_), hi = lo + size_;
  if (reversed()) std::tie(lo, hi) = std::pair(1 - hi, 1 - lo);
  Vector2 mn = h->anchorMin(), mx = h->anchorMax();
  mn[axis()] = lo;
  mx[axis()] = hi;
  h->SetAnchors(mn, mx);
}

bool Scrollbar::Along(const PointerEventData& e, float& t) {
  auto* rt = dynamic_cast<RectTransform*>(transform());
  Canvas* canvas = GetComponentInParent<Canvas>();
  Vector2 local;
  if (!rt || !rt->ScreenPointToLocalPoint(e.position, canvas ? canvas->eventCamera() : nullptr, local)) return false;
  Rect r = rt->rect();
  float len = r.size()[axis()];
  if (len <= 0) return false;
  // Not clamped: a pointer beyond the track gives a result below 0 or above 1, which Set later
  // limits.
  t = (local[axis()] - (axis() == 0 ? r.x : r.y)) / len;
  if (reversed()) t = 1 - t;
  return true;
}

void Scrollbar::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  float t;
  if (!IsInteractable() || !Along(e, t)) return;
  float lo = value_ * (1 - size_);
  if (t >= lo && t <= lo + size_) {
    grab_ = t - lo;
    return;
  }
  grab_ = size_ / 2;  // a press on the track brings the handle's middle there
  // Inverts the mapping in UpdateVisuals: with size 0.2, a press at 0.7 gives (0.7 - 0.1) / 0.8 =
  // 0.75. A full-size handle has no travel and would divide by zero.
  if (size_ < 1) SetValue((t - grab_) / (1 - size_));
}

void Scrollbar::OnDrag(PointerEventData& e) {
  float t;
  if (!IsInteractable() || !Along(e, t) || size_ >= 1) return;
  SetValue((t - grab_) / (1 - size_));
}

}  // namespace eng

KV_COMPONENT(eng::Scrollbar, "Scrollbar");
