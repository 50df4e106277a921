// The window path: an SDL2 window with its OpenGL context on a virtual X server (Xvfb) started by
// the test; the same capture as headless. Skipped, with a message, when Xvfb is not installed.
#include <gtest/gtest.h>
#include <SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/platform/sdl_video.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/procedural_mesh.h"
#include "engine/render/render_system.h"
#include "tests/engine/render_window/virtual_display.h"

// Last: the X11 headers define macros (None, Bool, ...) that clash with ordinary names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

// The session bus library that SDL's video start-up loads keeps one buffer it never frees; that is
// its own and not ours to report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace eng {
namespace {

using testing::FindXvfb;
using testing::VirtualDisplay;

TEST(WindowTest, AWindowDrawsAndCapturesLikeHeadless) {
  std::string xvfb = FindXvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it): window path not tested";
  VirtualDisplay display;
  std::string error;
  ASSERT_TRUE(display.Start(xvfb, error)) << error;
  display.UseForWindows();
  // SDL video stays started for the rest of the process: stopping it unloads the GL driver, whose
  // process-wide allocations leak-checkers would then report as lost.
  static SdlVideoRef* keepVideo = new SdlVideoRef;
  ASSERT_TRUE(keepVideo->ok()) << keepVideo->error();

  {
    World world;
    RenderDeviceSettings s;
    s.kind = RenderDeviceKind::Auto;  // a display is there: a window
    s.width = 320;
    s.height = 240;
    s.vsync = false;
    std::unique_ptr<RenderDevice> device;
    try {
      device = CreateRenderDevice(s);
    } catch (const std::exception& e) {
      FAIL() << "no window device under Xvfb: " << e.what();
    }
    ASSERT_TRUE(device->hasWindow());
    EXPECT_NE(device->windowId(), 0u);
    EXPECT_EQ(SdlVideo::references(), 2);  // the window's and ours
    auto* render = world.AddSystem(std::make_unique<RenderSystem>(std::move(device)));
    EXPECT_EQ(Screen::width(), 320);
    EXPECT_EQ(Screen::height(), 240);

    GameObject* camGo = GameObject::Create("cam");
    camGo->transform()->SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 12;  // 10 pixels per metre
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color::black;
    GameObject* q = GameObject::Create("quad");
    q->AddComponent<MeshFilter>()->mesh = ProceduralMesh::Quad(4, 2);
    auto m = std::make_shared<Material>("Unlit/Color");
    m->SetColor(Color::green);
    q->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
    render->ui().AddQuad(Rect(0, 0, 10, 10), Color::red);
    for (int i = 0; i < 3; ++i) {
      SDL_PumpEvents();
      world.StepFrame(1.0f / 60, 1.0f / 60);
    }
    render->ui().AddQuad(Rect(0, 0, 10, 10), Color::red);
    world.StepFrame(1.0f / 60, 1.0f / 60);
    auto shot = render->CaptureScreen();
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width(), 320);
    int green = 0, red = 0;
    for (int y = 0; y < shot->height(); ++y)
      for (int x = 0; x < shot->width(); ++x) {
        Color32 p = shot->GetPixel(x, y);
        green += p.g == 255 && p.r == 0;
        red += p.r == 255 && p.g == 0;
      }
    EXPECT_EQ(green, 40 * 20);
    EXPECT_EQ(red, 100);
    EXPECT_EQ(shot->GetPixel(160, 120), Color32(0, 255, 0, 255));

    // And the window on the X server shows that frame (read from the server, top row first).
    SDL_Window* window = SDL_GetWindowFromID(render->device()->windowId());
    ASSERT_NE(window, nullptr);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    XSync(info.info.x11.display, False);
    XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, 320, 240, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    auto rgb = [&](int x, int yFromBottom) {
      unsigned long p = XGetPixel(image, x, 239 - yFromBottom);
      return Color32(std::uint8_t((p >> 16) & 255), std::uint8_t((p >> 8) & 255), std::uint8_t(p & 255), 255);
    };
    EXPECT_EQ(rgb(160, 120), Color32(0, 255, 0, 255));
    EXPECT_EQ(rgb(5, 5), Color32(255, 0, 0, 255));
    EXPECT_EQ(rgb(300, 200), Color32(0, 0, 0, 255));
    XDestroyImage(image);
    // A resize report leaves the screen at the window's drawable size.
    render->OnResized(400, 300);
    EXPECT_EQ(Screen::width(), 320);
  }
  EXPECT_EQ(SdlVideo::references(), 1);  // the window gave its reference back
  Services::ResetAll();
}

}  // namespace
}  // namespace eng
