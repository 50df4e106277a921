#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>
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

// State inherited down the tree. Walk takes it by value, so a change made for one object reaches
// its descendants but not its siblings.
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
  Rect box;  ///< the rect transform's box, local units
  std::array<Vector3, 4> corners;
};

/// parentToWorld × the transform's local matrix. A box that is neither turned nor scaled (most of
/// an interface) only moves: the product's columns are the parent's and its last column the
/// parent's map of the position, summed in the full product's order.
Matrix4x4 ChildToWorld(const Matrix4x4& p, const Transform& t) {
  const Quaternion& q = t.localRotation();
  const Vector3& s = t.localScale();
  const Vector3& v = t.localPosition();
  if (!(q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1 && s.x == 1 && s.y == 1 && s.z == 1))
    return p * Matrix4x4::TRS(v, q, s);
  Matrix4x4 m = p;
  m.m03 = p.m00 * v.x + p.m01 * v.y + p.m02 * v.z + p.m03;
  m.m13 = p.m10 * v.x + p.m11 * v.y + p.m12 * v.z + p.m13;
  m.m23 = p.m20 * v.x + p.m21 * v.y + p.m22 * v.z + p.m23;
  m.m33 = p.m30 * v.x + p.m31 * v.y + p.m32 * v.z + p.m33;
  return m;
}

/// Visits the graphics of a canvas tree in drawing order with their inherited state and frame.
/// `node` is an index into the tree's nodes; `parentToWorld` is null for the root.
template <class F>
void Walk(const detail::CanvasTree& tree, std::uint32_t node, WalkState st, const Matrix4x4* parentToWorld, F& visit,
          std::vector<Selectable*>* selectables) {
  const detail::CanvasNode& n = tree.nodes[node];
  NodeFrame frame;
  Rect& box = frame.box;
  if (n.rect) box = parentToWorld ? n.rect->ResolveFromParent() : n.rect->rect();
  const Transform* t = n.transform;
  frame.toWorld = parentToWorld ? ChildToWorld(*parentToWorld, *t) : t->localToWorldMatrix();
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
    auto visit = [&](const detail::CanvasGraphic& entry, const WalkState& st, const NodeFrame* frame) {
      Graphic& g = *entry.graphic;
      if (!g.raycastTarget || !st.blocks) return;
      UiHit h;
      h.graphic = &g;
      h.camera = st.camera;
      if (st.clip) {
        h.clipped = true;
        h.clip = {st.clip->xMin(), st.clip->yMin(), st.clip->xMax(), st.clip->yMax()};
      }
      // On an overlay whose box's depth axis has no screen part, a point on the box lies within
      // its corners' bounding box; outside it (by more than rounding) the box's own test is
      // skipped. Graphics only refine the box's test to fewer points.
      if (frame && !st.camera && frame->toWorld.m02 == 0 && frame->toWorld.m12 == 0) {
        const auto& k = frame->corners;
        float x0 = k[0].x, x1 = k[0].x, y0 = k[0].y, y1 = k[0].y;
        for (const Vector3& v : k) x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
        const float margin = 1.0f + 1e-4f * std::max({std::abs(x0), std::abs(x1), std::abs(y0), std::abs(y1)});
        if (std::isfinite(margin)) {
          h.bounded = true;
          h.bounds = {x0 - margin, y0 - margin, x1 + margin, y1 + margin};
        }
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
        ctx.pixelsPerUnit = g.PixelsPerUnitOf(frame->corners, frame->box, st.camera);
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
  // Repeated because code run since the frame start may have moved or resized objects.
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
