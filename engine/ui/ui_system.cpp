#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/safe_area.h"

namespace eng {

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
  }
}

void UiSystem::OnFrameStart() { UpdateCanvases(); }

void UiSystem::OnRender() { UpdateCanvases(); }

}  // namespace eng
