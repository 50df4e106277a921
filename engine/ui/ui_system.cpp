#include "engine/ui/ui_system.h"

#include <algorithm>
#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/effects.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/mask.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/selectable.h"

namespace eng {
namespace {

struct WalkState {
  float alpha = 1;
  bool blocks = true;
  std::optional<Rect> clip;
  const Camera* camera = nullptr;
};

std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
  if (!a) return b;
  float x0 = std::max(a->xMin(), b.xMin()), y0 = std::max(a->yMin(), b.yMin());
  float x1 = std::min(a->xMax(), b.xMax()), y1 = std::min(a->yMax(), b.yMax());
  return Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

/// Visits the graphics of a canvas tree in drawing order with their inherited state.
template <class F>
void Walk(Transform* t, WalkState st, F& visit, std::vector<Selectable*>* selectables) {
  GameObject* go = t->gameObject();
  if (!go->activeSelf()) return;
  for (CanvasGroup* g : go->GetComponents<CanvasGroup>()) {
    if (!g->enabled()) continue;
    st.alpha = g->ignoreParentGroups ? g->alpha : st.alpha * g->alpha;
    st.blocks = g->ignoreParentGroups ? g->blocksRaycasts : st.blocks && g->blocksRaycasts;
  }
  const Mask* mask = go->GetComponent<Mask>();
  bool clips = (mask && mask->enabled()) || [&] {
    const RectMask* rm = go->GetComponent<RectMask>();
    return rm && rm->enabled();
  }();
  for (auto& c : go->components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (g && g->enabled() && !(mask && mask->enabled() && !mask->showMaskGraphic && g->gameObject() == go))
      visit(*g, st);
    if (selectables)
      if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->enabled()) selectables->push_back(s);
  }
  if (clips)
    if (auto* rt = dynamic_cast<RectTransform*>(t)) {
      auto k = rt->GetWorldCorners();
      if (st.camera)
        for (auto& v : k) v = st.camera->WorldToScreenPoint(v);
      float x0 = k[0].x, x1 = k[0].x, y0 = k[0].y, y1 = k[0].y;
      for (auto& v : k) {
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
      }
      st.clip = Intersect(st.clip, Rect::MinMaxRect(x0, y0, x1, y1));
    }
  for (Transform* child : t->children()) Walk(child, st, visit, selectables);
}

WalkState RootState(const Canvas& c) {
  WalkState st;
  st.camera = c.eventCamera();
  return st;
}

}  // namespace

UiSystem::~UiSystem() = default;

UiSystem& UiSystem::ForWorld(World& world) {
  if (auto* s = world.GetSystem<UiSystem>()) return *s;
  return *world.AddSystem(std::make_unique<UiSystem>());
}

UiSystem* UiSystem::Current() {
  World* w = World::currentOrNull();
  return w ? w->GetSystem<UiSystem>() : nullptr;
}

void UiSystem::Add(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void UiSystem::Remove(Canvas* c) { canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), c), canvases_.end()); }

void UiSystem::OnComponentDestroyed(Component& c) {
  if (auto* canvas = dynamic_cast<Canvas*>(&c)) Remove(canvas);
}

std::vector<Canvas*> UiSystem::canvasesInOrder() const {
  std::vector<Canvas*> out;
  for (Canvas* c : canvases_)
    if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    bool aw = a->renderMode == RenderMode::WorldSpace, bw = b->renderMode == RenderMode::WorldSpace;
    if (aw != bw) return aw;  // world-space canvases are drawn with the scene, before the screen ones
    return a->sortingOrder < b->sortingOrder;
  });
  return out;
}

void UiSystem::UpdateCanvases() {
  for (Canvas* c : canvasesInOrder()) {
    if (auto* scaler = c->GetComponent<CanvasScaler>(); scaler && scaler->enabled()) scaler->Apply();
    c->Place();
    for (SafeArea* s : c->GetComponentsInChildren<SafeArea>()) s->Apply();
    RectTransform::ResolveTree(c->transform());
    // Fitters size their boxes before their groups place the children inside.
    if (auto aspects = c->GetComponentsInChildren<AspectRatioFitter>(); !aspects.empty()) {
      for (AspectRatioFitter* f : aspects)
        if (f->enabled()) f->Apply();
      RectTransform::ResolveTree(c->transform());
    }
    for (ContentSizeFitter* f : c->GetComponentsInChildren<ContentSizeFitter>())
      if (f->enabled()) f->Apply();
    for (LayoutGroup* g : c->GetComponentsInChildren<LayoutGroup>())
      if (g->enabled()) g->Apply();
    RectTransform::ResolveTree(c->transform());
  }
}

void UiSystem::GatherTargets(std::vector<UiHit>& hits, std::vector<Selectable*>& selectables) const {
  hits.clear();
  selectables.clear();
  std::vector<Canvas*> order = canvasesInOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    std::vector<UiHit> inCanvas;
    auto visit = [&](Graphic& g, const WalkState& st) {
      if (!g.raycastTarget || !st.blocks) return;
      UiHit h;
      h.graphic = &g;
      h.camera = st.camera;
      if (st.clip) {
        h.clipped = true;
        h.clip = {st.clip->xMin(), st.clip->yMin(), st.clip->xMax(), st.clip->yMax()};
      }
      inCanvas.push_back(h);
    };
    std::vector<Selectable*> sel;
    Walk((*it)->transform(), RootState(**it), visit, &sel);
    hits.insert(hits.end(), inCanvas.rbegin(), inCanvas.rend());
    selectables.insert(selectables.begin(), sel.begin(), sel.end());
  }
}

void UiSystem::Draw(UiDrawList& out) const {
  for (Canvas* c : canvasesInOrder()) {
    auto visit = [&](Graphic& g, const WalkState& st) {
      UiDrawContext ctx;
      ctx.list = &out;
      ctx.camera = st.camera;
      ctx.alpha = st.alpha;
      ctx.clip = st.clip;
      if (ctx.alpha <= 0) return;
      Rect box;
      UiTransform turn;
      if (g.ScreenFrame(st.camera, box, turn)) out.SetTransform(turn);
      ctx.box = box;
      float ppu = 0;
      for (Shadow* s : g.gameObject()->GetComponents<Shadow>()) {
        if (!s->enabled()) continue;
        if (ppu == 0) ppu = g.PixelsPerUnit(st.camera);
        UiDrawContext e = ctx;
        e.colorOverride = s->effectColor;
        Vector2 d = s->effectDistance * ppu;
        if (dynamic_cast<Outline*>(s)) {
          for (Vector2 o : {Vector2(d.x, d.y), Vector2(-d.x, d.y), Vector2(d.x, -d.y), Vector2(-d.x, -d.y)}) {
            e.offset = o;
            g.Draw(e);
          }
        } else {
          e.offset = d;
          g.Draw(e);
        }
      }
      g.Draw(ctx);
      out.SetTransform(UiTransform());
    };
    Walk(c->transform(), RootState(*c), visit, nullptr);
  }
}

void UiSystem::OnFrameStart() {
  UpdateCanvases();
  if (World* w = World::currentOrNull()) {
    GatherTargets(hits_, selectables_);
    events_.Process(w->input(), hits_, selectables_);
  }
}

void UiSystem::OnRender() {
  UpdateCanvases();
  drawList_.Clear();
  Draw(drawList_);
  if (RenderSystem* r = RenderSystem::Current()) r->ui().Append(drawList_);
}

}  // namespace eng

KV_COMPONENT(eng::Canvas, "Canvas");
KV_COMPONENT(eng::CanvasScaler, "CanvasScaler");
KV_COMPONENT(eng::SafeArea, "SafeArea");
KV_COMPONENT(eng::CanvasGroup, "CanvasGroup");
KV_COMPONENT(eng::RectTransform, "RectTransform");
KV_COMPONENT(eng::Mask, "Mask");
KV_COMPONENT(eng::RectMask, "RectMask");
KV_COMPONENT(eng::Shadow, "Shadow");
KV_COMPONENT(eng::Outline, "Outline");
