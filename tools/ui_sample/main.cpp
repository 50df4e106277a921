// kv_ui_sample: the sample screen of docs/ui.md in the desktop window, driven by mouse and keyboard.
//
//   kv_ui_sample [--frames N] [--headless] [--screenshot PATH]
//
// With a display it opens a 480 × 320 window and runs in real time until the window is closed (or
// N frames, when given); the mouse clicks, drags and scrolls, Tab and the arrows move the
// selection, Enter presses, Escape closes the popup. --headless draws N frames (2 by default)
// off-screen. --screenshot writes the last frame as a PNG. Exit code 0, 1 when no device opens or
// the screenshot fails, 2 on a usage error.
#include <iostream>
#include <memory>
#include <string>

#include "engine/core/command_line.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/input/sdl_input.h"
#include "engine/render/render_system.h"
#include "tools/ui_sample/ui_sample_screen.h"

int main(int argc, char** argv) {
  int frames = 0;
  bool headless = false;
  std::string screenshot;
  eng::CommandLine cl("kv_ui_sample", "Shows the interface sample screen in a window.");
  cl.Integer("--frames", "N", 1, 10'000'000, &frames, "frames to run (default: until the window closes)")
      .Flag("--headless", &headless, "draw off-screen (no display needed)")
      .Text("--screenshot", "PATH", &screenshot, "write the last frame as a PNG");
  if (!cl.Parse(argc, argv, std::cout, std::cerr)) return cl.exitCode();

  eng::WorldSettings ws;
  ws.manualRealClock = headless;
  eng::World world(ws);
  eng::RenderDeviceSettings ds;
  ds.kind = headless ? eng::RenderDeviceKind::Headless : eng::RenderDeviceKind::Auto;
  ds.width = 480;
  ds.height = 320;
  ds.title = "Korvessa UI sample";
  std::unique_ptr<eng::RenderDevice> device;
  try {
    device = eng::CreateRenderDevice(ds);
  } catch (const eng::RenderDeviceError& e) {
    eng::Log::Error(std::string("No render device: ") + e.what());
    return 1;
  }
  bool windowed = device->hasWindow();
  auto* render = world.AddSystem(std::make_unique<eng::RenderSystem>(std::move(device)));
  eng::Screen::SetSafeArea(eng::Rect(0, 0, float(eng::Screen::width()), float(eng::Screen::height())));
  std::unique_ptr<eng::SdlInput> devices;
  if (windowed) {
    devices = std::make_unique<eng::SdlInput>();
    devices->onResize = [render](int w, int h) { render->OnResized(w, h); };
    devices->Install(world);
  }
  sample::UiSampleScreen::Build(world);
  if (windowed) {
    world.RunRealTime(frames);
  } else {
    world.StepFrames(frames > 0 ? frames : 2);
  }
  int status = 0;
  if (!screenshot.empty() && !render->CaptureScreenshot(screenshot)) status = 1;
  world.Quit();
  return status;
}
