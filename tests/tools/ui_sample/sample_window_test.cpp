// The sample screen in a desktop window on a virtual X server started by the test, driven by X
// pointer and key events the way a person's mouse and keyboard reach it: X server -> SDL -> the
// device pump -> the input queue -> the event system. Skipped, with a message, without Xvfb.
#include <gtest/gtest.h>
#include <SDL.h>

#include "engine/core/services.h"
#include "engine/core/world.h"
#include "engine/input/sdl_input.h"
#include "engine/platform/sdl_video.h"
#include "engine/render/render_system.h"
#include "engine/ui/event_system.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_test_driver.h"
#include "tests/engine/render_window/virtual_display.h"
#include "tools/ui_sample/ui_sample_screen.h"

// Last: the X11 headers define macros (None, Bool, ...) that clash with ordinary names.
#include "tests/engine/render_window/x_injector.h"

// The session bus library that SDL's video start-up loads keeps one buffer it never frees.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace eng {
namespace {

TEST(SampleWindowTest, MouseAndKeyboardDriveTheSampleInAWindow) {
  std::string xvfb = testing::FindXvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it): window path not tested";
  testing::VirtualDisplay display;
  std::string error;
  ASSERT_TRUE(display.Start(xvfb, error)) << error;
  display.UseForWindows();
  // SDL video stays started for the rest of the process (see the window test of the renderer).
  static SdlVideoRef* keepVideo = new SdlVideoRef;
  ASSERT_TRUE(keepVideo->ok()) << keepVideo->error();
  {
    World world;
    RenderDeviceSettings s;
    s.kind = RenderDeviceKind::Window;
    s.width = 480;
    s.height = 320;
    s.vsync = false;
    s.resizable = false;
    std::unique_ptr<RenderDevice> device;
    try {
      device = CreateRenderDevice(s);
    } catch (const std::exception& e) {
      FAIL() << "no window device under Xvfb: " << e.what();
    }
    ASSERT_TRUE(device->hasWindow());
    std::uint32_t windowId = device->windowId();
    world.AddSystem(std::make_unique<RenderSystem>(std::move(device)));
    SdlInput devices;
    ASSERT_TRUE(devices.ok());
    sample::UiSampleScreen screen = sample::UiSampleScreen::Build(world);
    auto frame = [&](int n = 1) {
      for (int i = 0; i < n; ++i) {
        SDL_Delay(5);
        devices.Pump(world);
        world.StepFrame(1.0f / 60, 1.0f / 60);
      }
    };
    frame(3);

    testing::XInjector x = testing::XInjector::ForSdlWindow(windowId, 320);
    ASSERT_TRUE(x.ok());
    UiTestDriver ui(world);
    auto click = [&](GameObject* go) {
      x.MoveTo(ui.ScreenCenter(go));
      frame(2);
      x.Button(true);
      frame(2);
      x.Button(false);
      frame(2);
    };
    auto key = [&](KeySym k) {
      x.Key(k, true);
      frame(2);
      x.Key(k, false);
      frame(2);
    };

    // The mouse: the third tab, then an item opens the popup.
    click(ui.Find("Canvas/Tabs/Paint"));
    EXPECT_EQ(*screen.shownTab, 2);
    EXPECT_TRUE(screen.tabs[2]->isOn());
    click(ui.Find("Canvas/List/Content/Item 2"));
    ASSERT_TRUE(screen.popup->activeSelf());
    EXPECT_EQ(ui.TextOf(ui.Find("Canvas/Popup/Panel/Label")), "Item 2");
    // The keyboard: Escape closes the popup; Tab selects the first tab and Enter shows it.
    key(XK_Escape);
    EXPECT_FALSE(screen.popup->activeSelf());
    key(XK_Tab);
    EXPECT_EQ(UiSystem::ForWorld(world).eventSystem().currentSelected(), ui.Find("Canvas/Tabs/Cars"));
    key(XK_Return);
    EXPECT_EQ(*screen.shownTab, 0);
    // The right arrow moves to the next tab.
    key(XK_Right);
    EXPECT_EQ(UiSystem::ForWorld(world).eventSystem().currentSelected(), ui.Find("Canvas/Tabs/Parts"));
  }
  Services::ResetAll();
}

}  // namespace
}  // namespace eng
