#include "engine/ui/detail/canvas_tree.h"

#include "engine/core/game_object.h"
#include "engine/core/hierarchy_version.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/effects.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/selectable.h"

namespace eng::detail {

bool CanvasTree::current(const Transform* root) const {
  return root == root_ && version_ == HierarchyVersion::current();
}

void CanvasTree::Refresh(Transform* root) {
  if (current(root)) return;
  nodes.clear();
  groups.clear();
  graphics.clear();
  shadows.clear();
  selectables.clear();
  safeAreas.clear();
  aspectFitters.clear();
  contentFitters.clear();
  layoutGroups.clear();
  rects.clear();
  scaler = nullptr;
  root_ = root;
  version_ = HierarchyVersion::current();
  if (!root) return;
  scaler = root->gameObject()->GetComponent<CanvasScaler>();
  Gather(root, true);
}

void CanvasTree::Gather(Transform* t, bool active) {
  GameObject* go = t->gameObject();
  auto* rt = dynamic_cast<RectTransform*>(t);
  if (rt) rects.push_back(rt);
  active = active && go->activeSelf();
  if (!active) {
    // Still resolved with the rest; nothing below an inactive object is drawn, hit or laid out.
    for (Transform* child : t->children()) Gather(child, false);
    return;
  }
  const std::size_t index = nodes.size();
  nodes.emplace_back();
  {
    CanvasNode& n = nodes[index];
    n.transform = t;
    n.rect = rt;
    n.object = go;
    n.mask = go->GetComponent<Mask>();
    n.rectMask = go->GetComponent<RectMask>();
    n.groupsBegin = std::uint32_t(groups.size());
    for (CanvasGroup* g : go->GetComponents<CanvasGroup>()) groups.push_back(g);
    n.groupsEnd = std::uint32_t(groups.size());
    n.graphicsBegin = std::uint32_t(graphics.size());
    n.selectablesBegin = std::uint32_t(selectables.size());
  }
  std::uint32_t shadowsBegin = 0, shadowsEnd = 0;
  bool shadowsGathered = false;
  // Graphics and selectables as the object lists them (one destroyed this frame still counts until
  // the frame ends); the other kinds as GetComponent finds them.
  for (auto& c : go->components()) {
    Component* comp = c.get();
    if (auto* g = dynamic_cast<Graphic*>(comp)) {
      if (!shadowsGathered) {
        shadowsBegin = std::uint32_t(shadows.size());
        for (Shadow* s : go->GetComponents<Shadow>()) shadows.push_back({s, dynamic_cast<Outline*>(s) != nullptr});
        shadowsEnd = std::uint32_t(shadows.size());
        shadowsGathered = true;
      }
      graphics.push_back({g, shadowsBegin, shadowsEnd});
    }
    if (auto* s = dynamic_cast<Selectable*>(comp)) selectables.push_back(s);
  }
  for (SafeArea* s : go->GetComponents<SafeArea>()) safeAreas.push_back(s);
  for (AspectRatioFitter* f : go->GetComponents<AspectRatioFitter>()) aspectFitters.push_back(f);
  for (ContentSizeFitter* f : go->GetComponents<ContentSizeFitter>()) contentFitters.push_back(f);
  for (LayoutGroup* g : go->GetComponents<LayoutGroup>()) layoutGroups.push_back(g);
  nodes[index].graphicsEnd = std::uint32_t(graphics.size());
  nodes[index].selectablesEnd = std::uint32_t(selectables.size());
  for (Transform* child : t->children()) Gather(child, true);
  nodes[index].end = std::uint32_t(nodes.size());
}

}  // namespace eng::detail
