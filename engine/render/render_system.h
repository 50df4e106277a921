#pragma once
// The render system: the world's drawing service. Every frame, in the render phase, it simulates
// the particle emitters by the frame's game delta, builds the frame's draw list from the world
// (cameras, renderers, the 2D layer gathered in ui()), hands it to the device and shows it. Without a
// device (tests of what would be drawn) it still builds the lists.
// Contract: main thread only; screen pixels are Screen::width() × Screen::height(), which follows
// the device's drawable size (set on creation and on OnResized).
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/render/draw_list.h"
#include "engine/render/render_device.h"
#include "engine/render/ui_draw_list.h"
#include "engine/image/texture2d.h"

namespace eng {

class Camera;

class RenderSystem : public WorldSystem {
 public:
  /// `device` may be null: lists are built but nothing is drawn.
  explicit RenderSystem(std::unique_ptr<RenderDevice> device = nullptr);
  ~RenderSystem() override;

  /// The render system of the current world, or null.
  static RenderSystem* Current();

  void OnRender() override;

  /// Builds, draws and shows one frame now (what OnRender does, without simulating particles).
  void RenderFrame();
  /// The 2D layer of the frame being built; drawn after the scene and emptied after each frame.
  UiDrawList& ui() { return ui_; }
  /// The layer drawn after ui(), on top of everything (the developers' immediate-mode pass);
  /// emptied after each frame too.
  UiDrawList& overlay() { return overlay_; }
  /// What the last frame drew.
  const FrameDrawList& lastFrame() const { return last_; }
  RenderDevice* device() const { return device_.get(); }

  /// Draws one camera into its target texture now; false without a device or without a target.
  bool RenderCamera(Camera& camera);
  /// A render texture's pixels into a CPU texture (resized to match).
  bool ReadPixels(const RenderTexture& texture, Texture2D& out);
  /// What the camera shows, as a CPU image of its pixel size (drawn now, off-screen); null without
  /// a device.
  std::shared_ptr<Texture2D> CaptureCamera(Camera& camera);
  /// The last composed frame (scene and interface) as a CPU image; null without a device or frame.
  std::shared_ptr<Texture2D> CaptureScreen();
  /// The last composed frame into a PNG file; false (logged) when it cannot be read or written.
  bool CaptureScreenshot(const std::string& path);
  /// The device's copy of a mesh and its material's program made now (RenderDevice::Prepare);
  /// nothing without a device.
  void Prepare(const std::shared_ptr<const Mesh>& mesh, const Material& material);
  /// The window's new drawable size in pixels (called by the input pump on resize events).
  void OnResized(int width, int height);

 private:
  std::unique_ptr<RenderDevice> device_;
  UiDrawList ui_;
  UiDrawList overlay_;
  FrameDrawList last_;
};

}  // namespace eng
