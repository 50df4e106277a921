#pragma once
// Private to engine/render: where the OpenGL 3.3 core context comes from. Threading: the context is
// current on one thread at a time; ReleaseCurrent on one thread, then MakeCurrent on another, moves
// it. DrawableSize, hasWindow and windowId are for the thread that made the context (a window's
// belong to the thread that handles its events).
#include <cstdint>
#include <memory>

#include "engine/render/render_device.h"

namespace eng::gl {

class GlContext {
 public:
  virtual ~GlContext() = default;
  /// Makes the context current on the calling thread.
  virtual void MakeCurrent() = 0;
  /// Leaves the calling thread with no context current.
  virtual void ReleaseCurrent() = 0;
  /// Frees what the windowing library keeps for the calling thread (after ReleaseCurrent, on a
  /// thread that is about to end).
  virtual void EndThread() = 0;
  virtual void Swap() = 0;
  /// Pixels of the drawable (a window's may differ from its size in screen coordinates).
  virtual void DrawableSize(int& w, int& h) const = 0;
  /// Headless: the off-screen surface's size; a window ignores it (its size is its own).
  virtual void SetSize(int w, int h) = 0;
  virtual bool hasWindow() const = 0;
  virtual std::uint32_t windowId() const = 0;
  /// The default frame buffer to show the frame in (0 for a window), or -1 when there is none.
  virtual int presentFramebuffer() const = 0;
};

/// EGL without a window: the surfaceless platform, else the default display with a pbuffer.
std::unique_ptr<GlContext> CreateEglContext(int width, int height);
/// An SDL2 window with its GL context.
std::unique_ptr<GlContext> CreateSdlWindowContext(const RenderDeviceSettings& settings);

}  // namespace eng::gl
