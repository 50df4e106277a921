// Korvessa: the game executable.
//
//   korvessa [--frames N] [--realtime] [--headless | --window] [--screenshot PATH] [--quality LEVEL]
//   korvessa --drive-demo      drives a car headless on a flat test ground and prints the run
//
// It shows the stand-in scene (a lit ground, a stand-in car and the sky) for N frames (120 by
// default). --headless draws off-screen (EGL, no display needed); --window opens a desktop window;
// with neither, a window is opened when a display is there and the frames are drawn off-screen
// otherwise. --screenshot writes the last frame as a PNG. --quality is LOW, HIGH or ULTRA.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/sdl_input.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_system.h"
#include "game/physics/demo/drive_demo.h"
#include "game/stage/stand_in_scene.h"

namespace {

struct Options {
  int frames = 120;
  bool realtime = false;
  eng::RenderDeviceKind device = eng::RenderDeviceKind::Auto;
  std::string screenshot;
  std::string quality;
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      o.frames = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--realtime") == 0) {
      o.realtime = true;
    } else if (std::strcmp(argv[i], "--headless") == 0) {
      o.device = eng::RenderDeviceKind::Headless;
    } else if (std::strcmp(argv[i], "--window") == 0) {
      o.device = eng::RenderDeviceKind::Window;
    } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
      o.screenshot = argv[++i];
    } else if (std::strcmp(argv[i], "--quality") == 0 && i + 1 < argc) {
      o.quality = argv[++i];
    } else {
      eng::Log::Warning(std::string("Unknown argument ignored: ") + argv[i]);
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--drive-demo") return game::RunDriveDemo({}, std::cout);
  Options options = Parse(argc, argv);
  if (!options.quality.empty() && !eng::QualitySettings::SetLevel(options.quality))
    eng::Log::Warning("Unknown quality level ignored: " + options.quality);
  eng::WorldSettings settings;
  settings.manualRealClock = !options.realtime;
  eng::World world(settings);

  eng::RenderDeviceSettings ds;
  ds.kind = options.device;
  std::unique_ptr<eng::RenderDevice> device;
  try {
    device = eng::CreateRenderDevice(ds);
  } catch (const eng::RenderDeviceError& e) {
    if (options.device != eng::RenderDeviceKind::Auto) {
      eng::Log::Error(std::string("No render device: ") + e.what());
      return 1;
    }
    eng::Log::Warning(std::string("No window, drawing off-screen: ") + e.what());
    ds.kind = eng::RenderDeviceKind::Headless;
    try {
      device = eng::CreateRenderDevice(ds);
    } catch (const eng::RenderDeviceError& e2) {
      eng::Log::Error(std::string("No render device: ") + e2.what());
      return 1;
    }
  }
  bool windowed = device->hasWindow();
  eng::Log::Info(std::string("Renderer: ") + device->description() + (windowed ? " (window)" : " (headless)"));
  auto* render = world.AddSystem(std::make_unique<eng::RenderSystem>(std::move(device)));
  if (windowed) {
    // The devices: the one reader of SDL's event queue; window size changes go to the renderer.
    auto* devices = world.AddSystem(std::make_unique<eng::SdlInputSystem>());
    devices->input().onResize = [render](int w, int h) { render->OnResized(w, h); };
  }

  game::RegisterStandInScene();
  world.LoadScene(game::kStandInSceneName);
  eng::Log::Info("Korvessa started");
  if (options.realtime) world.RunRealTime(options.frames);
  else world.StepFrames(options.frames, 1.0f / 60.0f);
  int status = 0;
  if (!options.screenshot.empty()) {
    if (render->CaptureScreenshot(options.screenshot)) eng::Log::Info("Screenshot written: " + options.screenshot);
    else status = 1;
  }
  world.Quit();
  eng::Log::Info("Korvessa stopped after " + std::to_string(eng::Time::frameCount()) + " frames");
  return status;
}
