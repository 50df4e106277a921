#pragma once
// The render device draws frame draw lists. The OpenGL 3.3 core device gets its context either from
// a desktop window (SDL2) or, without a window, from EGL (Mesa's surfaceless or pbuffer platform; a
// software rasteriser is fine). Either way the frame is composed in an off-screen colour buffer
// of the drawable's size, which screenshots read; a window then shows it.
// Contract: called from the main thread only; one device per process at a time is what the window
// path expects. No GL, EGL or SDL type is visible outside engine/render.
// Threading: the GL work runs on the device's own render thread. Draw and DrawPasses return once
// everything the frame reads from the objects its list names (meshes, materials and their
// textures, render textures, the interface's textures) has been read, and the frame's draw calls
// then run while the caller goes on: it may change those objects again at once. Present returns
// at once too. Every other call that gives the device work waits for the draw calls under way
// first, so at most one frame's are; ReadScreen, ReadRenderTexture, WaitIdle and lastStats see
// every frame given before them.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/render/draw_list.h"
#include "engine/image/texture2d.h"

namespace eng {

enum class RenderDeviceKind {
  Headless,  ///< EGL, no window
  Window,    ///< SDL2 desktop window
  Auto,      ///< a window when a display is there (DISPLAY or WAYLAND_DISPLAY set), else headless
};

struct RenderDeviceSettings {
  RenderDeviceKind kind = RenderDeviceKind::Auto;
  int width = 1280;   ///< window size (screen coordinates) or headless surface size, pixels
  int height = 720;
  std::string title = "Korvessa";
  bool vsync = true;
  bool resizable = true;
  bool highDpi = true;
};

class RenderDeviceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;

  /// Draws the frame into the off-screen frame buffer (and render-texture targets); the draw calls
  /// go on after it returns. Throws what the frame's first half threw (a program not built).
  virtual void Draw(const FrameDrawList& frame) = 0;
  /// Draws camera passes only (into their targets), for an immediate camera render.
  virtual void DrawPasses(const FrameDrawList& frame) = 0;
  /// Shows the composed frame in the window (swaps); nothing headless.
  virtual void Present() = 0;
  /// The composed frame of the last Draw as a CPU image of the drawable's size.
  virtual bool ReadScreen(Texture2D& out) = 0;
  /// The pixels of a render texture (the texture is resized to match). False when it was never drawn.
  virtual bool ReadRenderTexture(const RenderTexture& texture, Texture2D& out) = 0;
  /// Blocks until the GPU has finished every command given so far (benchmarks, timing tools).
  virtual void WaitIdle() = 0;
  /// Size of the drawing surface in pixels.
  virtual int drawableWidth() const = 0;
  virtual int drawableHeight() const = 0;
  /// Tells the device that the window changed size (the input pump calls it on resize events);
  /// headless, it changes the surface size.
  virtual void OnResized(int width, int height) = 0;
  virtual bool hasWindow() const = 0;
  /// The SDL window id (0 headless), so the event pump can match window events.
  virtual std::uint32_t windowId() const = 0;
  /// "OpenGL <version> / <renderer>".
  virtual std::string description() const = 0;
  virtual const RenderStats& lastStats() const = 0;
  /// Makes the program a material draws with, and the device's copy of a mesh, now rather than in
  /// the first frame that draws them: for a mesh kept at one size that is out of view at first (a
  /// skidmark strip) or an emitter with no particles yet, so that the memory is taken while the
  /// scene loads. No copy of an empty or invalid mesh; a mesh changed by the time it is drawn is
  /// uploaded again then.
  virtual void Prepare(const std::shared_ptr<const Mesh>& mesh, const Material& material) = 0;
};

/// Creates the OpenGL device. Throws RenderDeviceError when no context can be made (with the reason).
std::unique_ptr<RenderDevice> CreateRenderDevice(const RenderDeviceSettings& settings = {});

}  // namespace eng
