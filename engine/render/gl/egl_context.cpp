// The headless context: EGL on Mesa's surfaceless platform (no display server needed), falling
// back to the default display with a small pbuffer. The frame itself is always drawn into the
// device's own frame buffer objects, so the surface is only there to make the context current.
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <string>

#include "engine/render/gl/gl_context.h"

namespace eng::gl {
namespace {

std::string EglError(const char* what) {
  char buf[32];
  std::snprintf(buf, sizeof buf, " (EGL error 0x%04x)", unsigned(eglGetError()));
  return std::string(what) + buf;
}

// The display is opened once and kept for the life of the process: terminating it unloads the
// driver, and a later device would load it again (and leak-checkers would see the driver's
// process-wide allocations as lost).
struct SharedDisplay {
  EGLDisplay display = EGL_NO_DISPLAY;
  bool surfaceless = false;
  std::string why;
};

SharedDisplay& Display() {
  static SharedDisplay d = [] {
    SharedDisplay s;
    EGLint major = 0, minor = 0;
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
      s.display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      if (s.display != EGL_NO_DISPLAY && eglInitialize(s.display, &major, &minor)) {
        s.surfaceless = true;
        return s;
      }
      s.why = EglError("the surfaceless platform did not start");
    }
    s.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (s.display == EGL_NO_DISPLAY || !eglInitialize(s.display, &major, &minor)) {
      s.why += (s.why.empty() ? "" : "; ") + EglError("no default EGL display");
      s.display = EGL_NO_DISPLAY;
    }
    return s;
  }();
  return d;
}

class EglContext : public GlContext {
 public:
  EglContext(int w, int h) : width_(w), height_(h) {
    SharedDisplay& d = Display();
    if (d.display == EGL_NO_DISPLAY) throw RenderDeviceError("no headless OpenGL 3.3 core context: " + d.why);
    display_ = d.display;
    std::string why;
    // Surfaceless first; a pbuffer when the platform needs a surface to make a context current.
    if (!(d.surfaceless && TryInit(false, why)) && !TryInit(true, why))
      throw RenderDeviceError("no headless OpenGL 3.3 core context: " + why);
  }
  ~EglContext() override {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
    if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
  }

  void MakeCurrent() override { eglMakeCurrent(display_, surface_, surface_, context_); }
  void ReleaseCurrent() override { eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }
  void EndThread() override { eglReleaseThread(); }
  void Swap() override {}
  void DrawableSize(int& w, int& h) const override {
    w = width_;
    h = height_;
  }
  void SetSize(int w, int h) override {
    width_ = w;
    height_ = h;
  }
  bool hasWindow() const override { return false; }
  std::uint32_t windowId() const override { return 0; }
  int presentFramebuffer() const override { return -1; }

 private:
  bool TryInit(bool pbuffer, std::string& why) {
    if (context_ != EGL_NO_CONTEXT) {
      eglDestroyContext(display_, context_);
      context_ = EGL_NO_CONTEXT;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
      why = EglError("desktop OpenGL not offered");
      return false;
    }
    const EGLint configAttrs[] = {EGL_SURFACE_TYPE, pbuffer ? EGL_PBUFFER_BIT : 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                  EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                  EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display_, configAttrs, &config, 1, &count) || count < 1) {
      why = EglError("no matching EGL configuration");
      return false;
    }
    const EGLint contextAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                   EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttrs);
    if (context_ == EGL_NO_CONTEXT) {
      why = EglError("eglCreateContext (3.3 core) failed");
      return false;
    }
    if (pbuffer) {
      const EGLint surfAttrs[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
      surface_ = eglCreatePbufferSurface(display_, config, surfAttrs);
      if (surface_ == EGL_NO_SURFACE) {
        why = EglError("eglCreatePbufferSurface failed");
        return false;
      }
    }
    if (!eglMakeCurrent(display_, surface_, surface_, context_)) {
      why = EglError("eglMakeCurrent failed");
      return false;
    }
    return true;
  }

  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  EGLSurface surface_ = EGL_NO_SURFACE;
  int width_, height_;
};

}  // namespace

std::unique_ptr<GlContext> CreateEglContext(int width, int height) {
  return std::make_unique<EglContext>(width, height);
}

}  // namespace eng::gl
