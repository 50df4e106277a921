#pragma once
// The interface pass of a world: the enabled canvases, placed, scaled and resolved every frame,
// the event system fed with the frame's input, and the drawing of every canvas into the
// renderer's 2D layer. Created on demand by the first canvas that is enabled in a world
// (ForWorld); it runs in the UI phase (world_system.h):
//   frame start   canvases placed, resolved and laid out (layout.h), raycast targets gathered,
//                 events dispatched (so
//                 handlers run before Update)
//   render        canvases placed, resolved and laid out again, then drawn into drawList() and appended to
//                 the render system's 2D layer when the world has one
// Order: world-space canvases first, then screen-space ones by sort order, then in the order they
// were enabled; inside a canvas depth first in sibling order (later siblings on top and hit first).
// Objects destroyed this frame still take part until the frame ends.
// What each canvas tree holds (graphics, masks, groups, selectables, layout members) is gathered
// once and kept until the scene's shape changes (core/hierarchy_version.h); each frame reads the
// kept components' values. Main thread only.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/world.h"
#include "engine/core/world_system.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/event_system.h"

namespace eng {

class Canvas;
class Selectable;
namespace detail {
class CanvasTree;
}

class UiSystem : public WorldSystem {
 public:
  UiSystem();
  ~UiSystem() override;

  /// The world's interface pass, added when missing.
  static UiSystem& ForWorld(World& world);
  /// The current world's pass, or null when it has none.
  static UiSystem* Current();

  /// Places, scales and resolves every enabled root canvas now.
  void UpdateCanvases();
  /// The enabled root canvases in drawing order (lowest first).
  std::vector<Canvas*> canvasesInOrder() const;
  /// The raycast targets, top-most first, and the navigable selectables in tree order.
  void GatherTargets(std::vector<UiHit>& hits, std::vector<Selectable*>& selectables) const;
  /// Draws every canvas into `out` (screen pixels).
  void Draw(UiDrawList& out) const;

  EventSystem& eventSystem() { return events_; }
  /// What the last render pass drew.
  const UiDrawList& drawList() const { return drawList_; }

  void OnFrameStart() override;
  void OnRender() override;
  void OnComponentDestroyed(Component& c) override;

 private:
  friend class Canvas;
  void Add(Canvas* c);
  void Remove(Canvas* c);
  /// The canvas's tree, brought up to date.
  detail::CanvasTree& TreeOf(const Canvas* c) const;

  std::vector<Canvas*> canvases_;  // enabled canvases, in the order enabled
  mutable std::unordered_map<const Canvas*, std::unique_ptr<detail::CanvasTree>> trees_;
  mutable std::vector<Canvas*> roots_;  // the enabled root canvases, in the order enabled
  mutable std::uint64_t rootsVersion_ = 0;  // the scene's shape roots_ was gathered at
  EventSystem events_;
  UiDrawList drawList_;
  std::vector<UiHit> hits_;
  std::vector<Selectable*> selectables_;
};

}  // namespace eng
