#pragma once
// Builds the draw list of a frame from the world's DrawRegistry (no search of the world): enabled cameras with a target texture,
// then those drawing to the screen, each group in depth order (ties in creation order), and for each camera the renderers it sees: active and enabled, on a layer in
// its culling mask, inside its view volume and, when the camera has a cull distance for the
// renderer's layer (scaled by the quality level), no farther than that from the camera (measured
// to the centre of the renderer's bounds). Main thread only.
#include "engine/render/draw_list.h"

namespace eng {

class Camera;
class World;

class SceneCollector {
 public:
  /// Every enabled camera of the world; the screen is `screenW` × `screenH` pixels.
  static FrameDrawList BuildFrame(World& world, int screenW, int screenH);
  /// One camera's pass (into its target texture, or the screen of that size).
  static CameraPass BuildPass(World& world, Camera& camera, int screenW, int screenH);
};

}  // namespace eng
