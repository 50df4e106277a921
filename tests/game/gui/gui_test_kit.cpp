#include "gui_test_kit.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/input.h"
#include "engine/core/screen.h"
#include "engine/data/files.h"
#include "engine/platform/platform.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "game/gui/framework/panel_templates.h"

namespace game::test {

void PrepareCanvas(eng::GameObject* go, bool tagged) {
  go->AddComponent<eng::Canvas>();
  go->AddComponent<eng::CanvasScaler>()->referenceResolution = PanelLayout::kReferenceResolution;
  if (tagged) go->SetTag(std::string(GUIManager::MAIN_CANVAS_TAG));
}

void GuiTest::SetUp() {
  CoreTest::SetUp();
  // The shipped English table.
  eng::Files::SetDataPath(KV_SOURCE_DIR "/assets");
  eng::Screen::SetSize(1920, 1080);
  eng::Screen::SetSafeArea(eng::Rect(0, 0, 1920, 1080));
  GuiNeighbours::SetWallet(&wallet);
  GuiNeighbours::SetAds(&ads);
  GuiNeighbours::SetQuit(&quit);
  GuiNeighbours::SetChestOpenings(&chests);
  GuiNeighbours::SetConnectionEvents(&connection);
  addresses = std::make_shared<eng::RecordingAddressOpener>();
  eng::Platform::SetAddresses(addresses);  // no test starts the desktop's opener
  world = std::make_unique<eng::World>();
  RegisterFrameworkPanelTemplates(*world);
  eng::GameObject* boot = world->CreateGameObject("GUIManager");
  manager = boot->AddComponent<GUIManager>();
  world->DontDestroyOnLoad(boot);
  driver = std::make_unique<eng::UiTestDriver>(*world);
}

void GuiTest::TearDown() {
  driver.reset();
  world.reset();
  CoreTest::TearDown();
}

void GuiTest::PressBack() {
  world->input().PushButton("Cancel", true);
  world->input().PushButton("Cancel", false);
  Step();
}

void GuiTest::ClickNamed(eng::GameObject* root, const std::string& name) {
  eng::GameObject* target = eng::UiTestDriver::FindByName(root, name);
  ASSERT_NE(target, nullptr) << name;
  ui().Click(target);
}

std::string GuiTest::Capture(const std::string& file, int width, int height) {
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
  EXPECT_TRUE(ui().CapturePng(path)) << path;
  return path;
}

}  // namespace game::test
