#pragma once
// The interface pass of a world: the enabled canvases, placed, scaled and resolved every frame.
// Created on demand by the first canvas that is enabled in a world (ForWorld); it runs in the UI
// phase (world_system.h): at the frame start (after input was folded) it places the canvases and
// resolves their boxes so that the event system and Update read current rects; before drawing it
// does the same again, so the frame's changes are drawn.
//
// Canvas order: screen-space canvases by sort order, then in the order their roots were enabled;
// world-space ones keep their own place. Main thread only.
#include <vector>

#include "engine/core/world.h"
#include "engine/core/world_system.h"

namespace eng {

class Canvas;

class UiSystem : public WorldSystem {
 public:
  UiSystem() : WorldSystem(SystemPhase::UI) {}
  ~UiSystem() override;

  /// The world's interface pass, added when missing.
  static UiSystem& ForWorld(World& world);
  /// The current world's pass, or null when it has none.
  static UiSystem* Current();

  /// Places, scales and resolves every enabled root canvas now.
  void UpdateCanvases();
  /// The enabled root canvases in drawing order (lowest first).
  std::vector<Canvas*> canvasesInOrder() const;

  void OnFrameStart() override;
  void OnRender() override;
  void OnComponentDestroyed(Component& c) override;

 private:
  friend class Canvas;
  void Add(Canvas* c);
  void Remove(Canvas* c);

  std::vector<Canvas*> canvases_;  // enabled canvases, in the order enabled
};

}  // namespace eng
