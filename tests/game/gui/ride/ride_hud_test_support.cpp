#include "ride_hud_test_support.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/screen.h"
#include "engine/render/render_system.h"

namespace game::test {

void RideScreensTestBase::SetUp() {
  RideTest::SetUp();
  eng::Screen::SetSize(1920, 1080);
  eng::Screen::SetSafeArea(eng::Rect(0, 0, 1920, 1080));
}

eng::GameObject* RideScreensTestBase::Named(eng::GameObject* root, const std::string& name) const {
  eng::GameObject* go = nullptr;
  if (root)
    for (eng::Transform* t : root->GetComponentsInChildren<eng::Transform>(false))
      if (t->gameObject()->name() == name) {
        go = t->gameObject();
        break;
      }
  EXPECT_NE(go, nullptr) << "no active " << name;
  return go;
}

std::string RideScreensTestBase::Capture(const std::string& file, int width, int height) {
  if (!render_) {
    eng::RenderDeviceSettings s;
    s.kind = eng::RenderDeviceKind::Headless;
    s.width = width;
    s.height = height;
    std::unique_ptr<eng::RenderDevice> device;
    try {
      device = eng::CreateRenderDevice(s);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "no headless GL device: " << e.what();
      return {};
    }
    render_ = world->AddSystem(std::make_unique<eng::RenderSystem>(std::move(device)));
  }
  render_->OnResized(width, height);
  eng::Screen::SetSafeArea(eng::Rect(0, 0, float(width), float(height)));
  Step(2);
  const char* tmp = std::getenv("TMPDIR");
  std::filesystem::path dir = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / "kv_gui";
  std::filesystem::create_directories(dir);
  std::string path = (dir / file).string();
  eng::UiTestDriver ui(*world);
  EXPECT_TRUE(ui.CapturePng(path)) << path;
  return path;
}

std::vector<std::string> RideScreensTestBase::CaptureBoth(const std::string& name) {
  std::vector<std::string> paths;
  for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1024, 768}})
    paths.push_back(Capture(name + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png", w, h));
  return paths;
}

}  // namespace game::test
