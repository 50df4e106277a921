// The desktop context: an SDL2 window (resizable, high-DPI aware) with an OpenGL 3.3 core context.
// The window never reads events; the input pump owns the event queue and reports resizes.
#include <SDL.h>

#include <epoxy/gl.h>

#include "engine/platform/sdl_video.h"
#include "engine/render/gl/gl_context.h"

namespace eng::gl {
namespace {

class SdlWindowContext : public GlContext {
 public:
  explicit SdlWindowContext(const RenderDeviceSettings& s) {
    std::string error;
    if (!SdlVideo::Acquire(&error)) throw RenderDeviceError("no window: SDL video did not start: " + error);
    // SDL reads these attributes while creating the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (s.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width, s.height, flags);
    if (!window_) {
      // The message is copied before the clean-up, because later SDL calls may overwrite it.
      std::string why = SDL_GetError();
      SdlVideo::Release();
      throw RenderDeviceError("no window: " + why);
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      std::string why = SDL_GetError();
      SDL_DestroyWindow(window_);
      SdlVideo::Release();
      throw RenderDeviceError("no OpenGL 3.3 core context for the window: " + why);
    }
    SDL_GL_MakeCurrent(window_, context_);
    // The swap interval belongs to the current context, hence after SDL_GL_MakeCurrent.
    SDL_GL_SetSwapInterval(s.vsync ? 1 : 0);
  }
  ~SdlWindowContext() override {
    // Reverse order of creation: the context goes before its window, and video is released last.
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SdlVideo::Release();
  }

  void MakeCurrent() override { SDL_GL_MakeCurrent(window_, context_); }
  void ReleaseCurrent() override { SDL_GL_MakeCurrent(window_, nullptr); }
  // SDL keeps the current window and context per thread, and frees it at the end of threads it
  // made only.
  void EndThread() override { SDL_TLSCleanup(); }
  void Swap() override { SDL_GL_SwapWindow(window_); }
  void DrawableSize(int& w, int& h) const override { SDL_GL_GetDrawableSize(window_, &w, &h); }
  void SetSize(int, int) override {}
  bool hasWindow() const override { return true; }
  std::uint32_t windowId() const override { return SDL_GetWindowID(window_); }
  int presentFramebuffer() const override { return 0; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

}  // namespace

std::unique_ptr<GlContext> CreateSdlWindowContext(const RenderDeviceSettings& settings) {
  return std::make_unique<SdlWindowContext>(settings);
}

}  // namespace eng::gl
