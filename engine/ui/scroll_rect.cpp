#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/render/camera.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/rect_transform.h"

namespace eng {

// Without a viewport the object's own box serves; the result is null when its transform is not a
// rect transform, so callers check it.
RectTransform* ScrollRect::view() const {
  if (RectTransform* v = viewport.get()) return v;
  return dynamic_cast<RectTransform*>(transform());
}

// Requires both a content and a view. Converting opposite corners into the view's space makes
// sizes comparable even when the content has its own scale.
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
    // With a view from 0 to 100 and content 300 tall, the range is 200: content bottom at -200
    // gives 1 (top shown), at 0 gives 0. Content that fits reports its resting place, top or left,
    // which also avoids dividing by about zero.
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
    // The inverse of normalizedPosition: for a range of 200 and view minimum 0, p = 0.25 puts the
    // content's minimum at -50. A range of -40 vertically puts it at 40, so the tops line up.
    float range = cSize[a] - vSize[a];
    // Content smaller than the viewport stays at its start: the left edge, or the top.
    float wantMin = range <= 0 ? (a == 1 ? vMin[a] - range : vMin[a]) : vMin[a] - std::clamp(p[a], 0.0f, 1.0f) * range;
    delta[a] = wantMin - cMin[a];
  }
  RectTransform* c = content.get();
  c->SetAnchoredPosition(c->anchoredPosition() + delta);
  onValueChanged.SafeInvoke(normalizedPosition());
}

void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(Vector2(normalizedPosition().x, v)); }
void ScrollRect::SetHorizontalNormalizedPosition(float h) { SetNormalizedPosition(Vector2(h, normalizedPosition().y)); }

bool ScrollRect::ScrollToShow(RectTransform& item) {
  RectTransform* v = view();
  RectTransform* c = content.get();
  if (!v || !c) return false;
  Vector2 cMin, cSize, vMin, vSize;
  Bounds(cMin, cSize, vMin, vSize);
  auto corners = item.GetWorldCorners();
  Vector3 lo = v->InverseTransformPoint(corners[0]), hi = v->InverseTransformPoint(corners[2]);
  const Vector2 iMin(std::min(lo.x, hi.x), std::min(lo.y, hi.y)), iMax(std::max(lo.x, hi.x), std::max(lo.y, hi.y));
  const Vector2 vMax = vMin + vSize;
  Vector2 delta(0, 0);
  const bool axes[2] = {horizontal, vertical};
  for (int a = 0; a < 2; ++a) {
    if (!axes[a]) continue;
    if (iMax[a] - iMin[a] > vSize[a]) delta[a] = a == 0 ? vMin[a] - iMin[a] : vMax[a] - iMax[a];  // left or top edge
    else if (iMin[a] < vMin[a]) delta[a] = vMin[a] - iMin[a];
    else if (iMax[a] > vMax[a]) delta[a] = vMax[a] - iMax[a];
  }
  if (delta.x == 0 && delta.y == 0) return false;
  velocity_ = Vector2(0, 0);
  const Vector2 before = c->anchoredPosition();
  c->SetAnchoredPosition(before + delta);
  Clamp();
  onValueChanged.SafeInvoke(normalizedPosition());
  return !(c->anchoredPosition() == before);
}

void ScrollRect::MoveBy(Vector2 delta) {
  RectTransform* c = content.get();
  if (!c) return;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  c->SetAnchoredPosition(c->anchoredPosition() + delta);
  // Clamping comes before the callback so listeners get the final position. It applies to Elastic
  // too, so only OnDrag's own elastic path shows an overshoot.
  Clamp();
  onValueChanged.SafeInvoke(normalizedPosition());
}

void ScrollRect::Clamp() {
  RectTransform* c = content.get();
  if (!c || !view() || movementType == MovementType::Unrestricted) return;
  Vector2 fix = Overshoot();
  if (fix.x != 0 || fix.y != 0) c->SetAnchoredPosition(c->anchoredPosition() + fix);
}

// Returns the move to add to the content, not the excess, and zero on an axis within its limits.
// Requires a content and a view, as Bounds does.
Vector2 ScrollRect::Overshoot() {
  Vector2 cMin, cSize, vMin, vSize;
  Bounds(cMin, cSize, vMin, vSize);
  Vector2 fix(0, 0);
  // Horizontal: content starts at the left; vertical: content starts at the top.
  if (cSize.x <= vSize.x) fix.x = vMin.x - cMin.x;
  else fix.x = std::clamp(cMin.x, vMin.x + vSize.x - cSize.x, vMin.x) - cMin.x;
  // Vertical limits are kept on the top edge. With a view from 0 to 100 and content 300 tall, the
  // top may lie between 100 and 300; a top at 80 needs a fix of 20.
  float cTop = cMin.y + cSize.y, vTop = vMin.y + vSize.y;
  if (cSize.y <= vSize.y) fix.y = vTop - cTop;
  else fix.y = std::clamp(cTop, vTop, vMin.y + cSize.y) - cTop;
  return fix;
}

namespace {
// The share of an overshoot a drag shows: grows with the pull, never past one viewport.
float Rubber(float overshoot, float viewSize) {
  if (viewSize <= 0) return 0;
  // For a view of 100, a pull of 100 shows about 35.5 and a pull of 1000 about 84.6. The sign of
  // the pull is kept.
  return (1 - 1 / (std::abs(overshoot) * 0.55f / viewSize + 1)) * viewSize * (overshoot < 0 ? -1.0f : 1.0f);
}
}  // namespace

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  if (c && view()) {
    // Unscaled time keeps the spring and the coasting running while game time is slowed or
    // stopped.
    float dt = Time::unscaledDeltaTime();
    if (dragging_) {
      // Without this, releasing after a pause would fling the content at the speed of the last
      // movement.
      if (!draggedThisFrame_) velocity_ = Vector2(0, 0);  // held still
    } else {
      Vector2 over = Overshoot();
      Vector2 move(0, 0);
      for (int a = 0; a < 2; ++a) {
        bool out = std::abs(over[a]) > 1e-4f && movementType != MovementType::Unrestricted;
        if (out && movementType == MovementType::Elastic) {
          velocity_[a] = 0;
          // The exponential makes the return independent of frame rate: with elasticity 0.1 and a
          // frame of 0.025 s, k is about 0.63. It would never quite arrive, so the last 0.01 is
          // taken in one step.
          float k = elasticity > 0 ? 1 - std::exp(-dt * 4 / elasticity) : 1.0f;
          move[a] = std::abs(over[a]) < 0.01f ? over[a] : over[a] * k;
        } else if (inertia && velocity_[a] != 0) {
          // The rate is the share of speed left after one second, whatever the frame length; 0.25
          // leaves half after half a second. Below one unit per second the motion ends.
          velocity_[a] *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
          if (std::abs(velocity_[a]) < 1) velocity_[a] = 0;
          move[a] = velocity_[a] * dt;
        } else {
          velocity_[a] = 0;
        }
      }
      if (move.x != 0 || move.y != 0) {
        c->SetAnchoredPosition(c->anchoredPosition() + move);
        if (movementType == MovementType::Clamped) {
          // The overshoot must be read before Clamp removes it, as it tells which axis hit an end
          // and must lose its speed.
          Vector2 fix = Overshoot();
          for (int a = 0; a < 2; ++a)
            if (fix[a] != 0) velocity_[a] = 0;  // stopped at an end
          Clamp();
        }
        onValueChanged.SafeInvoke(normalizedPosition());
      }
    }
    draggedThisFrame_ = false;
    // Also catches content or a viewport that changed size without any scrolling.
    if (movementType == MovementType::Clamped) Clamp();
  }
  SyncScrollbars();
}

void ScrollRect::SyncScrollbars() {
  Scrollbar* bars[2] = {horizontalScrollbar.get(), verticalScrollbar.get()};
  if (!content.get() || !view() || (!bars[0] && !bars[1])) return;
  // A bar moved since we last set it: the content follows it.
  for (int a = 0; a < 2; ++a) {
    // This runs before the bars are written below, or a user's move would be overwritten. A
    // negative stored value skips the comparison.
    if (!bars[a] || barValue_[a] < 0 || bars[a]->value() == barValue_[a]) continue;
    Vector2 p = normalizedPosition();
    p[a] = bars[a]->value();
    SetNormalizedPosition(p);
    velocity_[a] = 0;
  }
  Vector2 cMin, cSize, vMin, vSize;
  Bounds(cMin, cSize, vMin, vSize);
  Vector2 p = normalizedPosition();
  for (int a = 0; a < 2; ++a) {
    if (!bars[a]) continue;
    // The handle shows the visible share: a view of 100 over content of 400 gives 0.25.
    bars[a]->SetSize(cSize[a] > 0 ? vSize[a] / cSize[a] : 1.0f);
    bars[a]->SetValueWithoutNotify(p[a]);
    // Reading the value back, instead of storing p[a], keeps any adjustment the bar makes from
    // looking like a user's move next time.
    barValue_[a] = bars[a]->value();
  }
}

void ScrollRect::OnBeginDrag(PointerEventData&) {
  RectTransform* v = view();
  float s = v ? std::abs(v->lossyScale().y) : 1.0f;
  // Drag deltas are divided by this, so at scale 2 a delta of 10 moves the content 5 units. A zero
  // scale falls back to 1.
  pixelsPerUnit_ = s > 0 ? s : 1.0f;
  dragging_ = true;
  velocity_ = Vector2(0, 0);
  dragTotal_ = Vector2(0, 0);
  if (RectTransform* c = content.get()) dragStartContent_ = c->anchoredPosition();
}

void ScrollRect::OnDrag(PointerEventData& e) {
  RectTransform* c = content.get();
  if (!c || !view()) return;
  Vector2 delta = e.delta / pixelsPerUnit_;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  if (movementType != MovementType::Elastic) {
    Vector2 before = c->anchoredPosition();
    MoveBy(delta);
    // Measures the movement left after clamping, so pushing against an end builds up no velocity.
    delta = c->anchoredPosition() - before;
  } else {
    // The pointer's path from where the drag began, shown with the overshoot rubber-banded.
    dragTotal_ = dragTotal_ + delta;
    Vector2 before = c->anchoredPosition();
    // Each event starts again from the unbanded position, so the damping applies to the full pull
    // and does not compound.
    c->SetAnchoredPosition(dragStartContent_ + dragTotal_);
    Vector2 over = Overshoot();
    Vector2 cMin, cSize, vMin, vSize;
    Bounds(cMin, cSize, vMin, vSize);
    Vector2 shown = c->anchoredPosition();
    // Adding `over` puts the content exactly at its limit, and Rubber then moves it back out by
    // the reduced amount.
    for (int a = 0; a < 2; ++a)
      if (over[a] != 0) shown[a] += over[a] + Rubber(-over[a], vSize[a]);
    c->SetAnchoredPosition(shown);
    delta = shown - before;
    onValueChanged.SafeInvoke(normalizedPosition());
  }
  float dt = Time::unscaledDeltaTime();
  // A running average that evens out jittery events: a 0.02 s frame takes 20% of the new speed,
  // and from 0.1 s on the new speed replaces the old.
  if (dt > 0) velocity_ = velocity_ + (delta / dt - velocity_) * std::min(1.0f, dt * 10);
  draggedThisFrame_ = true;
}

void ScrollRect::OnScroll(PointerEventData& e) {
  Vector2 d = e.scrollDelta;
  // A view that scrolls only sideways is driven by the ordinary vertical wheel, whose motion
  // MoveBy would otherwise discard.
  if (!vertical && horizontal) d = Vector2(d.y, 0);
  MoveBy(Vector2(-d.x, -d.y) * scrollSensitivity);
}

}  // namespace eng

KV_COMPONENT(eng::ScrollRect, "ScrollRect");
