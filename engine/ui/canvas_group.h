#pragma once
// A canvas group: alpha, interactivity and raycast blocking for a whole subtree. Nested groups
// multiply their alphas and combine their flags (unless a group ignores its parents), so a child of
// a group with alpha 0.5 inside one of alpha 0.5 draws at 0.25. A group that does not block
// raycasts makes its subtree invisible to the event system; one that is not interactable leaves
// its subtree's controls hit (they block what is below) but inert. Main thread only.
#include "engine/core/reflect.h"
#include "engine/core/component.h"

namespace eng {

class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;  ///< 0..1
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
  template <class V>
  static void Fields(V& v) {
    v("alpha", &CanvasGroup::alpha);
    v("interactable", &CanvasGroup::interactable);
    v("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    v("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
  }
};

/// What the enabled groups above an object (itself included) add up to.
struct GroupState {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState GroupStateOf(const Component& c);

}  // namespace eng
