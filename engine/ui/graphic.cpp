#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/rect_transform.h"

namespace eng {

RectTransform* Graphic::rectTransform() const {
  const Transform* t = transform();
  if (t != kindOf_) {
    kindOf_ = t;
    rect_ = dynamic_cast<RectTransform*>(const_cast<Transform*>(t));
  }
  return rect_;
}

Rect Graphic::ScreenRect(const Camera* camera) const {
  RectTransform* rt = rectTransform();
  if (!rt) return Rect();
  return ScreenRectOf(rt->GetWorldCorners(), camera);
}

Rect Graphic::ScreenRectOf(const std::array<Vector3, 4>& worldCorners, const Camera* camera) {
  auto c = worldCorners;
  if (camera)
    for (auto& v : c) v = camera->WorldToScreenPoint(v);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (auto& v : c) {
    x0 = std::min(x0, v.x);
    x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y);
    y1 = std::max(y1, v.y);
  }
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

bool Graphic::ScreenFrame(const Camera* camera, Rect& box, UiTransform& toScreen) const {
  RectTransform* rt = rectTransform();
  if (!rt) return false;
  return ScreenFrameOf(rt->GetWorldCorners(), camera, box, toScreen);
}

bool Graphic::ScreenFrameOf(const std::array<Vector3, 4>& k, const Camera* camera, Rect& box, UiTransform& toScreen) {
  Vector2 c[4];
  for (int i = 0; i < 4; ++i) {
    Vector3 v = camera ? camera->WorldToScreenPoint(k[i]) : k[i];
    c[i] = Vector2(v.x, v.y);
  }
  // Corners: bottom-left, top-left, top-right, bottom-right.
  Vector2 ex = c[3] - c[0], ey = c[1] - c[0];
  constexpr float kUpright = 1e-3f;  // pixels of lean that still count as upright
  if (std::abs(ex.y) < kUpright && std::abs(ey.x) < kUpright && ex.x > 0 && ey.y > 0) {
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vector2& v : c) x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    box = Rect::MinMaxRect(x0, y0, x1, y1);
    return false;
  }
  float w = std::hypot(ex.x, ex.y), h = std::hypot(ey.x, ey.y);
  if (w <= 0 || h <= 0) return false;
  Vector2 mid = (c[0] + c[2]) * 0.5f;
  box = Rect(mid.x - w / 2, mid.y - h / 2, w, h);
  toScreen = UiTransform::BoxTo(box, c[0], c[1], c[3]);
  return true;
}

float Graphic::PixelsPerUnit(const Camera* camera) const {
  RectTransform* rt = rectTransform();
  if (!rt) return 1.0f;
  Rect local = rt->rect();
  return PixelsPerUnitOf(rt->GetWorldCorners(), local, camera);
}

float Graphic::PixelsPerUnitOf(const std::array<Vector3, 4>& worldCorners, const Rect& local, const Camera* camera) const {
  RectTransform* rt = rectTransform();
  if (!rt) return 1.0f;
  Rect screen = ScreenRectOf(worldCorners, camera);
  if (local.height > 1e-6f && !camera && rt->rotation() == Quaternion::identity) return screen.height / local.height;
  float s = std::abs(rt->lossyScale().y);
  if (!camera) return s > 0 ? s : 1.0f;
  return local.height > 1e-6f ? screen.height / local.height : 1.0f;
}

bool Graphic::Raycast(Vector2 screenPoint, const Camera* camera) const {
  RectTransform* rt = rectTransform();
  return rt && rt->ContainsScreenPoint(screenPoint, camera);
}

Color Graphic::DrawColor(const UiDrawContext& ctx, const Color& base) const {
  Color c = ctx.colorOverride ? *ctx.colorOverride : Color(base.r * tint_.r, base.g * tint_.g, base.b * tint_.b, base.a * tint_.a);
  // The override replaces the colour but still fades with the graphic: alphas of 0.8 for the
  // override, 0.5 for the base and 0.5 for the groups, with an opaque tint, give 0.2.
  if (ctx.colorOverride) c.a *= base.a * tint_.a;
  c.a *= ctx.alpha;
  return c;
}

}  // namespace eng
