#include "game/devtools/widgets/take_screenshot.h"

#include <filesystem>
#include <fstream>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/core/type_registry.h"
#include "engine/core/input.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "game/gui/framework/developer_switch.h"

namespace game {

TakeScreenshot* TakeScreenshot::Install(eng::World& world) {
  if (auto* existing = world.FindObjectOfType<TakeScreenshot>()) return existing;
  eng::GameObject* go = eng::GameObject::Create("TakeScreenshot");
  world.DontDestroyOnLoad(go);
  return go->AddComponent<TakeScreenshot>();
}

std::string TakeScreenshot::Capture() {
  std::filesystem::path path;
  do {
    ++m_screenshotCount;
    path = std::filesystem::path(folder) / ("screenshot" + std::to_string(m_screenshotCount) + ".png");
  } while (std::filesystem::exists(path));
  std::shared_ptr<eng::Texture2D> frame;
  if (captureScreen) frame = captureScreen();
  else if (eng::RenderSystem* render = eng::RenderSystem::Current()) frame = render->CaptureScreen();
  if (!frame || frame->width() <= 0 || frame->height() <= 0) {
    eng::Log::Error("TakeScreenshot: no frame to capture");
    return {};
  }
  eng::Texture2D big(frame->width() * kSuperSize, frame->height() * kSuperSize);
  for (int y = 0; y < big.height(); ++y)
    for (int x = 0; x < big.width(); ++x) big.SetPixel(x, y, frame->GetPixel(x / kSuperSize, y / kSuperSize));
  const std::vector<std::uint8_t> png = big.EncodeToPNG();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  if (!out) {
    eng::Log::Error("TakeScreenshot: cannot write " + path.string());
    return {};
  }
  eng::Log::Info("Screenshot written: " + path.string());
  return path.string();
}

void TakeScreenshot::ToggleUICamera() {
  eng::GameObject* go = eng::World::current().Find("UI Camera");
  eng::Camera* camera = go ? go->GetComponent<eng::Camera>() : nullptr;
  if (!camera) {
    eng::Log::Error("Camera is null");
    return;
  }
  camera->SetEnabled(!camera->enabled());
}

void TakeScreenshot::Update() {
  if (!DeveloperSwitch::enabled()) return;
  if (eng::Input::GetKeyDown("k")) Capture();
  if (eng::Input::GetKeyDown("j")) ToggleUICamera();
}

}  // namespace game

KV_COMPONENT(game::TakeScreenshot, "TakeScreenshot");
