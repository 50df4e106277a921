/*
 * Folds the enabled groups from an object up to its root canvas into one state, starting from full
 * alpha and both flags set.
 */
#include "engine/ui/canvas_group.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace eng {

GroupState GroupStateOf(const Component& c) {
  GroupState s;
  for (Transform* t = c.transform(); t; t = t->parent()) {
    GameObject* go = t->gameObject();
    for (CanvasGroup* g : go->GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      s.alpha *= g->alpha;
      s.interactable = s.interactable && g->interactable;
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
      // Groups already folded in still count, including earlier ones on this same object.
      if (g->ignoreParentGroups) return s;
    }
    if (auto* canvas = go->GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) break;
  }
  return s;
}

}  // namespace eng
