#include "engine/ui/ui_system.h"

#include <algorithm>
#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/hierarchy_version.h"
#include "engine/core/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/detail/canvas_tree.h"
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
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

/// Where a node is: its world matrix and, for a rect transform, its box's world corners
/// (RectTransform::GetWorldCorners, worked out from the parent's matrix instead of a walk up).
struct NodeFrame {
  Matrix4x4 toWorld;
  std::array<Vector3, 4> corners;
};

/// Visits the graphics of a canvas tree in drawing order with their inherited state and frame.
/// `node` is an index into the tree's nodes; `parentToWorld` is null for the root.
template <class F>
void Walk(const detail::CanvasTree& tree, std::uint32_t node, WalkState st, const Matrix4x4* parentToWorld, F& visit,
          std::vector<Selectable*>* selectables) {
  const detail::CanvasNode& n = tree.nodes[node];
  NodeFrame frame;
  Rect box;
  if (n.rect) box = parentToWorld ? n.rect->ResolveFromParent() : n.rect->rect();
  const Transform* t = n.transform;
  Matrix4x4 local = Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
  frame.toWorld = parentToWorld ? *parentToWorld * local : t->localToWorldMatrix();
  if (n.rect) {
    frame.corners = {Vector3(box.xMin(), box.yMin(), 0), Vector3(box.xMin(), box.yMax(), 0),
                     Vector3(box.xMax(), box.yMax(), 0), Vector3(box.xMax(), box.yMin(), 0)};
    for (auto& v : frame.corners) v = frame.toWorld.MultiplyPoint3x4(v);
  }
  for (std::uint32_t i = n.groupsBegin; i < n.groupsEnd; ++i) {
    const CanvasGroup* g = tree.groups[i];
    if (!g->enabled()) continue;
    st.alpha = g->ignoreParentGroups ? g->alpha : st.alpha * g->alpha;
    st.blocks = g->ignoreParentGroups ? g->blocksRaycasts : st.blocks && g->blocksRaycasts;
  }
  const bool masked = n.mask && n.mask->enabled();
  const bool clips = masked || (n.rectMask && n.rectMask->enabled());
  for (std::uint32_t i = n.graphicsBegin; i < n.graphicsEnd; ++i) {
    const detail::CanvasGraphic& g = tree.graphics[i];
    if (g.graphic->enabled() && !(masked && !n.mask->showMaskGraphic)) visit(g, st, n.rect ? &frame : nullptr);
  }
  if (selectables)
    for (std::uint32_t i = n.selectablesBegin; i < n.selectablesEnd; ++i)
      if (Selectable* s = tree.selectables[i]; s->enabled()) selectables->push_back(s);
  if (clips && n.rect) {
    auto k = frame.corners;
    if (st.camera)
      for (auto& v : k) v = st.camera->WorldToScreenPoint(v);
    float x0 = k[0].x, x1 = k[0].x, y0 = k[0].y, y1 = k[0].y;
    for (auto& v : k) {
      x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    st.clip = Intersect(st.clip, Rect::MinMaxRect(x0, y0, x1, y1));
  }
  for (std::uint32_t child = node + 1; child < n.end; child = tree.nodes[child].end)
    Walk(tree, child, st, &frame.toWorld, visit, selectables);
}

WalkState RootState(const Canvas& c) {
  WalkState st;
  st.camera = c.eventCamera();
  return st;
}

/// Resolves the tree's boxes from the root down (each parent before its children).
void ResolveRects(const detail::CanvasTree& tree, const Transform* root) {
  for (std::size_t i = 0; i < tree.rects.size(); ++i) {
    RectTransform* rt = tree.rects[i];
    if (i == 0 && rt == root) rt->Resolve();
    else rt->ResolveFromParent();
  }
}

}  // namespace

UiSystem::UiSystem() : WorldSystem(SystemPhase::UI) {}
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
  rootsVersion_ = 0;
}

void UiSystem::Remove(Canvas* c) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), c), canvases_.end());
  trees_.erase(c);
  rootsVersion_ = 0;
}

void UiSystem::OnComponentDestroyed(Component& c) {
  if (auto* canvas = dynamic_cast<Canvas*>(&c)) Remove(canvas);
}

detail::CanvasTree& UiSystem::TreeOf(const Canvas* c) const {
  std::unique_ptr<detail::CanvasTree>& tree = trees_[c];
  if (!tree) tree = std::make_unique<detail::CanvasTree>();
  tree->Refresh(c->transform());
  return *tree;
}

std::vector<Canvas*> UiSystem::canvasesInOrder() const {
  // Which canvases are enabled roots changes only with the scene's shape; their order is read live.
  if (rootsVersion_ != HierarchyVersion::current()) {
    roots_.clear();
    for (Canvas* c : canvases_)
      if (c->isActiveAndEnabled() && c->isRootCanvas()) roots_.push_back(c);
    rootsVersion_ = HierarchyVersion::current();
  }
  std::vector<Canvas*> out = roots_;
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    bool aw = a->renderMode == RenderMode::WorldSpace, bw = b->renderMode == RenderMode::WorldSpace;
    if (aw != bw) return aw;  // world-space canvases are drawn with the scene, before the screen ones
    return a->sortingOrder < b->sortingOrder;
  });
  return out;
}

void UiSystem::UpdateCanvases() {
  for (Canvas* c : canvasesInOrder()) {
    Transform* root = c->transform();
    // Each step re-reads the tree if the one before changed its shape.
    if (CanvasScaler* scaler = TreeOf(c).scaler; scaler && scaler->enabled()) scaler->Apply();
    c->PlaceBox();
    for (SafeArea* s : TreeOf(c).safeAreas) s->Apply();
    ResolveRects(TreeOf(c), root);
    // Fitters size their boxes before their groups place the children inside.
    if (!TreeOf(c).aspectFitters.empty()) {
      for (AspectRatioFitter* f : TreeOf(c).aspectFitters)
        if (f->enabled()) f->Apply();
      ResolveRects(TreeOf(c), root);
    }
    for (ContentSizeFitter* f : TreeOf(c).contentFitters)
      if (f->enabled()) f->Apply();
    for (LayoutGroup* g : TreeOf(c).layoutGroups)
      if (g->enabled()) g->Apply();
    ResolveRects(TreeOf(c), root);
  }
}

void UiSystem::GatherTargets(std::vector<UiHit>& hits, std::vector<Selectable*>& selectables) const {
  hits.clear();
  selectables.clear();
  std::vector<Canvas*> order = canvasesInOrder();
  std::vector<UiHit> inCanvas;
  std::vector<Selectable*> sel;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    inCanvas.clear();
    sel.clear();
    auto visit = [&](const detail::CanvasGraphic& entry, const WalkState& st, const NodeFrame*) {
      Graphic& g = *entry.graphic;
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
    const detail::CanvasTree& tree = TreeOf(*it);
    if (!tree.nodes.empty()) Walk(tree, 0, RootState(**it), nullptr, visit, &sel);
    hits.insert(hits.end(), inCanvas.rbegin(), inCanvas.rend());
    selectables.insert(selectables.begin(), sel.begin(), sel.end());
  }
}

void UiSystem::Draw(UiDrawList& out) const {
  for (Canvas* c : canvasesInOrder()) {
    const detail::CanvasTree& tree = TreeOf(c);
    auto visit = [&](const detail::CanvasGraphic& entry, const WalkState& st, const NodeFrame* frame) {
      Graphic& g = *entry.graphic;
      UiDrawContext ctx;
      ctx.list = &out;
      ctx.camera = st.camera;
      ctx.alpha = st.alpha;
      ctx.clip = st.clip;
      if (ctx.alpha <= 0) return;
      Rect box;
      UiTransform turn;
      if (frame) {
        if (Graphic::ScreenFrameOf(frame->corners, st.camera, box, turn)) out.SetTransform(turn);
        ctx.pixelsPerUnit = g.PixelsPerUnitOf(frame->corners, st.camera);
      }
      ctx.box = box;
      for (std::uint32_t i = entry.shadowsBegin; i < entry.shadowsEnd; ++i) {
        const detail::CanvasShadow& s = tree.shadows[i];
        if (!s.shadow->enabled()) continue;
        UiDrawContext e = ctx;
        e.colorOverride = s.shadow->effectColor;
        Vector2 d = s.shadow->effectDistance * (frame ? ctx.pixelsPerUnit : 1.0f);
        if (s.outline) {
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
    if (!tree.nodes.empty()) Walk(tree, 0, RootState(*c), nullptr, visit, nullptr);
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
