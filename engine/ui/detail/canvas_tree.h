#pragma once
// What the interface pass reads of one root canvas's tree every frame, gathered in one walk and
// kept while the scene's shape stays the same (core/hierarchy_version.h: a component added,
// removed, enabled or disabled, an object activated, deactivated, re-parented, re-ordered, cloned
// or destroyed). What changes without a change of shape is read live each frame from the kept
// pointers: groups' alphas and flags, masks' showMaskGraphic, graphics' colours and raycast flags,
// effects' colours and distances, layout settings, boxes and poses.
//
// Objects whose own active flag is off are left out with their subtrees, except from `rects`
// (every rect transform is resolved, as RectTransform::ResolveTree does). Depth first, an object
// before its children, siblings in order. Main thread only.
#include <cstdint>
#include <vector>

namespace eng {

class AspectRatioFitter;
class CanvasGroup;
class CanvasScaler;
class ContentSizeFitter;
class GameObject;
class Graphic;
class LayoutGroup;
class Mask;
class RectMask;
class RectTransform;
class SafeArea;
class Selectable;
class Shadow;
class Transform;

namespace detail {

struct CanvasNode {
  Transform* transform = nullptr;
  RectTransform* rect = nullptr;  ///< null for a transform of another kind
  GameObject* object = nullptr;
  std::uint32_t end = 0;          ///< index past this node's subtree in CanvasTree::nodes
  std::uint32_t groupsBegin = 0, groupsEnd = 0;          ///< CanvasTree::groups, not destroyed
  std::uint32_t graphicsBegin = 0, graphicsEnd = 0;      ///< CanvasTree::graphics, in component order
  std::uint32_t selectablesBegin = 0, selectablesEnd = 0;
  Mask* mask = nullptr;           ///< the object's first mask, if any
  RectMask* rectMask = nullptr;
};

struct CanvasGraphic {
  Graphic* graphic = nullptr;
  std::uint32_t shadowsBegin = 0, shadowsEnd = 0;  ///< CanvasTree::shadows: its object's effects
};

struct CanvasShadow {
  Shadow* shadow = nullptr;
  bool outline = false;
};

class CanvasTree {
 public:
  /// Brings the lists up to date for the tree under `root` (a walk only when the scene's shape
  /// changed since the last one, or the root is another).
  void Refresh(Transform* root);
  /// True when the lists were gathered for `root` at the current shape of the scene.
  bool current(const Transform* root) const;

  std::vector<CanvasNode> nodes;
  std::vector<CanvasGroup*> groups;
  std::vector<CanvasGraphic> graphics;
  std::vector<CanvasShadow> shadows;
  std::vector<Selectable*> selectables;

  // Layout members in the order the pass applies them.
  CanvasScaler* scaler = nullptr;  ///< on the canvas object itself
  std::vector<SafeArea*> safeAreas;
  std::vector<AspectRatioFitter*> aspectFitters;
  std::vector<ContentSizeFitter*> contentFitters;
  std::vector<LayoutGroup*> layoutGroups;
  /// Every rect transform of the tree, inactive ones too; the root's first when it is one.
  std::vector<RectTransform*> rects;

 private:
  void Gather(Transform* t, bool active);

  const Transform* root_ = nullptr;
  std::uint64_t version_ = 0;
};

}  // namespace detail
}  // namespace eng
