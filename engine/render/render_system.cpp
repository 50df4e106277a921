#include "engine/render/render_system.h"

#include <fstream>

#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/draw_registry.h"
#include "engine/render/particle_system.h"
#include "engine/render/quality_settings.h"
#include "engine/render/scene_collector.h"

namespace eng {

RenderSystem::RenderSystem(std::unique_ptr<RenderDevice> device)
    : WorldSystem(SystemPhase::Render), device_(std::move(device)) {
  // Sets the size before the first frame is built, since RenderFrame takes its dimensions from
  // Screen.
  if (device_) Screen::SetSize(device_->drawableWidth(), device_->drawableHeight());
}

RenderSystem::~RenderSystem() = default;

RenderSystem* RenderSystem::Current() {
  World* w = World::currentOrNull();
  return w ? w->GetSystem<RenderSystem>() : nullptr;
}

void RenderSystem::OnRender() {
  World& world = World::current();
  float dt = Time::deltaTime();
  for (ParticleSystem* ps : DrawRegistry::Of(world).particleSystems()) ps->Simulate(dt);
  RenderFrame();
}

void RenderSystem::Prepare(const std::shared_ptr<const Mesh>& mesh, const Material& material) {
  if (device_) device_->Prepare(mesh, material);
}

void RenderSystem::RenderFrame() {
  World& world = World::current();
  FrameDrawList frame = SceneCollector::BuildFrame(world, Screen::width(), Screen::height());
  frame.ui = std::move(ui_);
  // A moved-from list has no promised contents, so a fresh one makes sure that the next frame
  // starts empty.
  ui_ = UiDrawList();
  // Appended after the interface's own entries, which puts the overlay on top.
  if (!overlay_.empty()) frame.ui.Append(overlay_);
  overlay_.Clear();
  if (device_) {
    device_->Draw(frame);
    device_->Present();
  }
  // Moved only now, because the device reads the frame above. This also runs without a device.
  last_ = std::move(frame);
}

bool RenderSystem::RenderCamera(Camera& camera) {
  if (!device_ || !camera.targetTexture) return false;
  FrameDrawList frame;
  frame.width = Screen::width();
  frame.height = Screen::height();
  frame.anisotropy = QualitySettings::current().textureAnisotropy;
  frame.particleScale = QualitySettings::current().particleScale;
  frame.passes.push_back(SceneCollector::BuildPass(World::current(), camera, frame.width, frame.height));
  device_->DrawPasses(frame);
  return true;
}

bool RenderSystem::ReadPixels(const RenderTexture& texture, Texture2D& out) {
  return device_ && device_->ReadRenderTexture(texture, out);
}

std::shared_ptr<Texture2D> RenderSystem::CaptureCamera(Camera& camera) {
  if (!device_) return nullptr;
  // Measured before the target and rect are replaced below. The minimum of 1 is needed because
  // RenderTexture throws on smaller sizes.
  int w = std::max(1, camera.pixelWidth()), h = std::max(1, camera.pixelHeight());
  std::shared_ptr<RenderTexture> saved = camera.targetTexture;
  Rect savedRect = camera.rect;
  if (!saved) {
    camera.targetTexture = std::make_shared<RenderTexture>(w, h);
    // The temporary texture has just the size of the camera's view, so the view must fill it
    // whole. A camera with its own target keeps its rect.
    camera.rect = Rect(0, 0, 1, 1);
  }
  auto out = std::make_shared<Texture2D>(1, 1);
  bool ok = RenderCamera(camera) && device_->ReadRenderTexture(*camera.targetTexture, *out);
  // Restored whether or not the drawing succeeded; the temporary target is dropped here, after its
  // pixels were read.
  camera.targetTexture = saved;
  camera.rect = savedRect;
  return ok ? out : nullptr;
}

std::shared_ptr<Texture2D> RenderSystem::CaptureScreen() {
  if (!device_) return nullptr;
  auto out = std::make_shared<Texture2D>(1, 1);
  return device_->ReadScreen(*out) ? out : nullptr;
}

bool RenderSystem::CaptureScreenshot(const std::string& path) {
  std::shared_ptr<Texture2D> shot = CaptureScreen();
  if (!shot) {
    Log::Error("Screenshot not taken: no frame has been drawn");
    return false;
  }
  std::vector<std::uint8_t> png = shot->EncodeToPNG();
  // Binary mode keeps the PNG bytes from being changed by newline translation on platforms that do
  // it.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (png.empty() || !f.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()))) {
    Log::Error("Screenshot could not be written: " + path);
    return false;
  }
  return true;
}

void RenderSystem::OnResized(int width, int height) {
  if (device_) {
    device_->OnResized(width, height);
    // The device is asked for its size after the resize, as its drawable may differ from the
    // numbers passed in.
    Screen::SetSize(device_->drawableWidth(), device_->drawableHeight());
  } else {
    Screen::SetSize(width, height);
  }
}

}  // namespace eng
