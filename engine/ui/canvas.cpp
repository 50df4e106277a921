#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/ui_system.h"

namespace eng {

// Zero, negative and NaN factors all fail the comparison and become 1e-6, which keeps the
// divisions in Place() finite.
void Canvas::SetScaleFactor(float factor) { scaleFactor_ = factor > 1e-6f ? factor : 1e-6f; }

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

bool Canvas::isRootCanvas() const {
  // Disabled canvases are passed over, so a canvas below a disabled one still counts as a root.
  for (Transform* t = transform() ? transform()->parent() : nullptr; t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->enabled()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  // There is no early exit: the last enabled canvas met is the highest one.
  for (Transform* t = transform() ? transform()->parent() : nullptr; t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->enabled()) root = c;
  return root;
}

const Camera* Canvas::eventCamera() const {
  const Canvas* root = rootCanvas();
  if (root->renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
  if (root->renderMode == RenderMode::ScreenSpaceCamera && !root->worldCamera) return nullptr;
  return root->worldCamera ? root->worldCamera.get() : Camera::main();
}

void Canvas::Place() { RectTransform::ResolveTree(PlaceBox()); }

RectTransform* Canvas::PlaceBox() {
  RectTransform* rt = rectTransform();
  if (!rt || !isRootCanvas()) return nullptr;
  const float w = float(Screen::width()), h = float(Screen::height());
  const float s = scaleFactor_;
  Camera* cam = worldCamera.get();
  if (renderMode == RenderMode::ScreenSpaceOverlay || (renderMode == RenderMode::ScreenSpaceCamera && !cam)) {
    rt->SetAnchors(Vector2(0, 0), Vector2(0, 0));
    rt->SetPivot(Vector2(0.5f, 0.5f));
    rt->SetSizeDelta(Vector2(w / s, h / s));
    if (!(rt->localRotation() == Quaternion::identity)) rt->SetLocalRotation(Quaternion::identity);
    if (!(rt->localScale() == Vector3(s, s, 1))) rt->SetLocalScale(Vector3(s, s, 1));
    rt->SetAnchoredPosition(Vector2(w / 2, h / 2));
    if (rt->localPosition().z != 0) rt->SetLocalPosition(Vector3(w / 2, h / 2, 0));
  } else if (renderMode == RenderMode::ScreenSpaceCamera) {
    Transform* ct = cam->transform();
    float viewHeight = cam->orthographic
                           ? 2.0f * cam->orthographicSize
                           : 2.0f * planeDistance * std::tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad);
    float unit = h > 0 ? viewHeight / h * s : 1.0f;  // metres per canvas unit
    Vector3 p = ct->position() + ct->forward() * planeDistance;
    rt->SetAnchors(Vector2(0, 0), Vector2(0, 0));
    rt->SetPivot(Vector2(0.5f, 0.5f));
    rt->SetSizeDelta(Vector2(w / s, h / s));
    if (!(rt->rotation() == ct->rotation())) rt->SetRotation(ct->rotation());
    if (!(rt->localScale() == Vector3(unit, unit, unit))) rt->SetLocalScale(Vector3(unit, unit, unit));
    rt->SetAnchoredPosition(Vector2(p.x, p.y));
    if (!(rt->localPosition() == p)) rt->SetLocalPosition(p);
  }
  return rt;
}

void Canvas::OnEnable() {
  if (World* w = World::currentOrNull(); w && gameObject() && gameObject()->world() == w)
    UiSystem::ForWorld(*w).Add(this);
  else if (gameObject() && gameObject()->world())
    UiSystem::ForWorld(*gameObject()->world()).Add(this);
}

void Canvas::OnDisable() {
  if (gameObject() && gameObject()->world())
    if (auto* s = gameObject()->world()->GetSystem<UiSystem>()) s->Remove(this);
}

float CanvasScaler::ScaleFor(int screenWidth, int screenHeight) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return constantScaleFactor;
  float sw = referenceResolution.x > 0 ? float(screenWidth) / referenceResolution.x : 1.0f;
  float sh = referenceResolution.y > 0 ? float(screenHeight) / referenceResolution.y : 1.0f;
  float m = Mathf::Clamp01(matchWidthOrHeight);
  if (m >= 1) return sh;
  if (m <= 0) return sw;
  // Blending logarithms makes opposite ratios cancel: 0.5 and 2 at m = 0.5 give 1, where a plain
  // average would give 1.25.
  return std::pow(2.0f, Mathf::Lerp(std::log2(sw), std::log2(sh), m));
}

void CanvasScaler::Apply() {
  if (auto* c = GetComponent<Canvas>()) c->SetScaleFactor(ScaleFor(Screen::width(), Screen::height()));
}

void SafeArea::Apply() {
  auto* rt = dynamic_cast<RectTransform*>(transform());
  float w = float(Screen::width()), h = float(Screen::height());
  if (!rt || w <= 0 || h <= 0) return;
  Rect a = Screen::safeArea();
  // Anchors are fractions of the screen: a safe area from y = 100 to 2300 on a 2400 pixel screen
  // gives 0.042 and 0.958.
  Vector2 mn(a.xMin() / w, a.yMin() / h), mx(a.xMax() / w, a.yMax() / h);
  if (rt->anchorMin() == mn && rt->anchorMax() == mx && rt->sizeDelta() == Vector2::zero &&
      rt->anchoredPosition() == Vector2::zero)
    return;
  rt->SetAnchors(mn, mx);
  rt->SetSizeDelta(Vector2(0, 0));
  rt->SetAnchoredPosition(Vector2(0, 0));
}

}  // namespace eng
