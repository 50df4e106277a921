// The render device as the engine sees it: the GL device's work on a render thread of its own.
// Draw copies the frame list, waits while the render thread gathers what the frame reads from the
// scene's objects (the frame's first half, with its uploads) and returns; the draw calls then run
// on the render thread while the caller goes on with the next frame. The next call that gives the
// device work queues behind them, so at most one frame's draw calls are under way when it is
// made. Frame copies are dropped on the caller's thread, once their draw calls are done, so the
// last reference to a mesh, material or texture never goes on the render thread.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <utility>

#include "engine/core/log.h"
#include "engine/render/gl/gl_device.h"
#include "engine/render/gl/render_thread.h"
#include "engine/render/render_device.h"

namespace eng {
namespace gl {
namespace {

class ThreadedDevice final : public RenderDevice {
 public:
  explicit ThreadedDevice(std::unique_ptr<GlContext> context)
      : gl_(std::make_unique<GlDevice>(std::move(context))) {
    GlContext& c = gl_->context();
    description_ = gl_->description();
    hasWindow_ = c.hasWindow();
    windowId_ = c.windowId();
    c.ReleaseCurrent();
    thread_ = std::make_unique<RenderThread>();
    thread_->Run([&c] { c.MakeCurrent(); });
  }

  ~ThreadedDevice() override {
    // What is queued still runs; an error it leaves is only logged now.
    auto leave = [this] {
      gl_->context().ReleaseCurrent();
      gl_->context().EndThread();
    };
    try {
      thread_->Run(leave);
    } catch (const std::exception& e) {
      Log::Error(std::string("Render thread: ") + e.what());
      thread_->Run(leave);
    }
    thread_->Stop();
    frames_.clear();
    // The GL device releases its objects with the context current here.
    gl_.reset();
  }

  void Draw(const FrameDrawList& frame) override { Queue(frame, true); }
  void DrawPasses(const FrameDrawList& frame) override { Queue(frame, false); }

  void Present() override {
    int w = 0, h = 0;
    gl_->context().DrawableSize(w, h);
    thread_->Post([this, w, h] { gl_->Present(w, h); });
    DropFinished();
  }

  bool ReadScreen(Texture2D& out) override {
    bool ok = false;
    thread_->Run([&] { ok = gl_->ReadScreen(out); });
    DropFinished();
    return ok;
  }

  bool ReadRenderTexture(const RenderTexture& texture, Texture2D& out) override {
    bool ok = false;
    thread_->Run([&] { ok = gl_->ReadRenderTexture(texture, out); });
    DropFinished();
    return ok;
  }

  void WaitIdle() override {
    thread_->Run([this] { gl_->WaitIdle(); });
    DropFinished();
  }

  int drawableWidth() const override {
    int w = 0, h = 0;
    gl_->context().DrawableSize(w, h);
    return w;
  }
  int drawableHeight() const override {
    int w = 0, h = 0;
    gl_->context().DrawableSize(w, h);
    return h;
  }

  void OnResized(int width, int height) override {
    // The headless surface's size is read by the frames under way: it changes between them.
    thread_->Run([this, width, height] { gl_->context().SetSize(std::max(1, width), std::max(1, height)); });
  }

  bool hasWindow() const override { return hasWindow_; }
  std::uint32_t windowId() const override { return windowId_; }
  std::string description() const override { return description_; }

  const RenderStats& lastStats() const override {
    thread_->Sync();
    stats_ = gl_->lastStats();
    return stats_;
  }

  void Prepare(const std::shared_ptr<const Mesh>& mesh, const Material& material) override {
    thread_->Run([&] { gl_->Prepare(mesh, material); });
    DropFinished();
  }

 private:
  void Queue(const FrameDrawList& frame, bool compose) {
    int w = 0, h = 0;
    gl_->context().DrawableSize(w, h);
    auto copy = std::make_unique<FrameDrawList>(frame);
    const FrameDrawList* f = copy.get();
    thread_->Run([&] { gl_->Gather(*f, compose, w, h); });
    const std::uint64_t job = thread_->Post([this, f] { gl_->Submit(*f); });
    frames_.emplace_back(job, std::move(copy));
    DropFinished();
  }

  // Drops the copies of frames whose draw calls are done.
  void DropFinished() {
    const std::uint64_t done = thread_->finished();
    while (!frames_.empty() && frames_.front().first <= done) frames_.pop_front();
  }

  std::unique_ptr<GlDevice> gl_;
  std::unique_ptr<RenderThread> thread_;
  /// Frames given to the render thread, with the number of the job that draws them.
  std::deque<std::pair<std::uint64_t, std::unique_ptr<FrameDrawList>>> frames_;
  std::string description_;
  bool hasWindow_ = false;
  std::uint32_t windowId_ = 0;
  mutable RenderStats stats_;
};

bool DisplayPresent() {
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wl && *wl);
}

}  // namespace
}  // namespace gl

std::unique_ptr<RenderDevice> CreateRenderDevice(const RenderDeviceSettings& settings) {
  RenderDeviceKind kind = settings.kind;
  if (kind == RenderDeviceKind::Auto) kind = gl::DisplayPresent() ? RenderDeviceKind::Window : RenderDeviceKind::Headless;
  std::unique_ptr<gl::GlContext> context;
  if (kind == RenderDeviceKind::Window) context = gl::CreateSdlWindowContext(settings);
  else context = gl::CreateEglContext(std::max(1, settings.width), std::max(1, settings.height));
  return std::make_unique<gl::ThreadedDevice>(std::move(context));
}

}  // namespace eng
