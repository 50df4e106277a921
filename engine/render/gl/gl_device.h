#pragma once
// Private to engine/render: the OpenGL 3.3 core device's GL work. Threading: every call is made on
// the thread the context is current on, one at a time; the constructor and destructor make it
// current on theirs (threaded_device.cpp moves it onto a render thread and back).
// A frame is drawn in two halves. Gather reads all the frame needs from the objects it names
// (meshes, materials and the textures they name, render textures, the interface's textures),
// uploading what changed and resolving every draw's state. Submit then makes the frame's GL calls
// from the frame list and what Gather kept alone: once Gather has returned, the scene may change
// its objects again while Submit runs.
#include <memory>
#include <string>

#include "engine/render/draw_list.h"
#include "engine/render/gl/gl_context.h"
#include "engine/image/texture2d.h"

namespace eng::gl {

class GlDeviceImpl;

class GlDevice {
 public:
  /// Throws RenderDeviceError when the context cannot draw (no OpenGL 3.3, a program not built).
  explicit GlDevice(std::unique_ptr<GlContext> context);
  ~GlDevice();
  GlDevice(const GlDevice&) = delete;
  GlDevice& operator=(const GlDevice&) = delete;

  /// The first half of a frame. `compose`: the whole frame (screen passes, the interface);
  /// otherwise only the passes into render textures. `width` x `height`: the drawable, pixels.
  void Gather(const FrameDrawList& frame, bool compose, int width, int height);
  /// The second half of the frame last gathered, which must be `frame` itself, unchanged.
  void Submit(const FrameDrawList& frame);
  /// Shows the composed frame in a drawable of `width` x `height` pixels (a window; nothing
  /// headless) and closes the frame with a fence, waiting for the frame two back.
  void Present(int width, int height);
  bool ReadScreen(Texture2D& out);
  bool ReadRenderTexture(const RenderTexture& texture, Texture2D& out);
  void WaitIdle();
  void Prepare(const std::shared_ptr<const Mesh>& mesh, const Material& material);
  /// What the last submitted frame drew.
  const RenderStats& lastStats() const;
  const std::string& description() const;
  GlContext& context();

 private:
  std::unique_ptr<GlDeviceImpl> impl_;
};

}  // namespace eng::gl
