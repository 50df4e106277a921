#include "engine/ui/graphic.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"

namespace eng {

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Rect Graphic::ScreenRect(const Camera* camera) const {
  RectTransform* rt = rectTransform();
  if (!rt) return Rect();
  auto c = rt->GetWorldCorners();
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

float Graphic::PixelsPerUnit(const Camera* camera) const {
  RectTransform* rt = rectTransform();
  if (!rt) return 1.0f;
  Rect local = rt->rect();
  Rect screen = ScreenRect(camera);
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
  if (ctx.colorOverride) c.a *= base.a * tint_.a;
  c.a *= ctx.alpha;
  return c;
}

}  // namespace eng
