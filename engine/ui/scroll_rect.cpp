#include "engine/ui/scroll_rect.h"

#include <algorithm>

#include "engine/core/type_registry.h"
#include "engine/ui/rect_transform.h"

namespace eng {

RectTransform* ScrollRect::view() const {
  if (RectTransform* v = viewport.get()) return v;
  return dynamic_cast<RectTransform*>(transform());
}

void ScrollRect::Bounds(Vector2& cMin, Vector2& cSize, Vector2& vMin, Vector2& vSize) {
  RectTransform* v = view();
  RectTransform* c = content.get();
  auto vc = v->GetWorldCorners();
  auto cc = c->GetWorldCorners();
  Vector3 vmin = v->InverseTransformPoint(vc[0]), vmax = v->InverseTransformPoint(vc[2]);
  Vector3 cmin = v->InverseTransformPoint(cc[0]), cmax = v->InverseTransformPoint(cc[2]);
  vMin = Vector2(vmin.x, vmin.y);
  vSize = Vector2(vmax.x - vmin.x, vmax.y - vmin.y);
  cMin = Vector2(cmin.x, cmin.y);
  cSize = Vector2(cmax.x - cmin.x, cmax.y - cmin.y);
}

Vector2 ScrollRect::normalizedPosition() {
  if (!content.get() || !view()) return Vector2(0, 0);
  Vector2 cMin, cSize, vMin, vSize;
  Bounds(cMin, cSize, vMin, vSize);
  Vector2 out;
  for (int a = 0; a < 2; ++a) {
    float range = cSize[a] - vSize[a];
    out[a] = range <= 1e-4f ? (a == 1 ? 1.0f : 0.0f) : (vMin[a] - cMin[a]) / range;
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
  if (!content.get() || !view()) return;
  Vector2 cMin, cSize, vMin, vSize;
  Bounds(cMin, cSize, vMin, vSize);
  Vector2 delta(0, 0);
  for (int a = 0; a < 2; ++a) {
    float range = std::max(0.0f, cSize[a] - vSize[a]);
    float wantMin = vMin[a] - std::clamp(p[a], 0.0f, 1.0f) * range;
    delta[a] = wantMin - cMin[a];
  }
  RectTransform* c = content.get();
  c->SetAnchoredPosition(c->anchoredPosition() + delta);
  onValueChanged.SafeInvoke(normalizedPosition());
}

void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(Vector2(normalizedPosition().x, v)); }
void ScrollRect::SetHorizontalNormalizedPosition(float h) { SetNormalizedPosition(Vector2(h, normalizedPosition().y)); }

void ScrollRect::MoveBy(Vector2 delta) {
  RectTransform* c = content.get();
  if (!c) return;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  c->SetAnchoredPosition(c->anchoredPosition() + delta);
  Clamp();
  onValueChanged.SafeInvoke(normalizedPosition());
}

void ScrollRect::Clamp() {
  RectTransform* c = content.get();
  if (!c || !view()) return;
  Vector2 cMin, cSize, vMin, vSize;
  Bounds(cMin, cSize, vMin, vSize);
  Vector2 fix(0, 0);
  // Horizontal: content starts at the left; vertical: content starts at the top.
  if (cSize.x <= vSize.x) fix.x = vMin.x - cMin.x;
  else fix.x = std::clamp(cMin.x, vMin.x + vSize.x - cSize.x, vMin.x) - cMin.x;
  float cTop = cMin.y + cSize.y, vTop = vMin.y + vSize.y;
  if (cSize.y <= vSize.y) fix.y = vTop - cTop;
  else fix.y = std::clamp(cTop, vTop, vMin.y + cSize.y) - cTop;
  if (fix.x != 0 || fix.y != 0) c->SetAnchoredPosition(c->anchoredPosition() + fix);
}

void ScrollRect::OnBeginDrag(PointerEventData&) {
  RectTransform* v = view();
  float s = v ? std::abs(v->lossyScale().y) : 1.0f;
  pixelsPerUnit_ = s > 0 ? s : 1.0f;
}

void ScrollRect::OnDrag(PointerEventData& e) { MoveBy(e.delta / pixelsPerUnit_); }

void ScrollRect::OnScroll(PointerEventData& e) {
  Vector2 d = e.scrollDelta;
  if (!vertical && horizontal) d = Vector2(d.y, 0);
  MoveBy(Vector2(-d.x, -d.y) * scrollSensitivity);
}

}  // namespace eng

KV_COMPONENT(eng::ScrollRect, "ScrollRect");
