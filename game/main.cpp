// Korvessa: the game executable.
//
//   korvessa [--frames N] [--realtime]
//   korvessa --drive-demo      drives a car headless on a flat test ground and prints the run
//
// There is no window yet: the game runs headless, stepping its frame loop, and exits cleanly.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/physics/demo/drive_demo.h"

namespace {

struct Options {
  int frames = 120;
  bool realtime = false;
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      o.frames = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--realtime") == 0) {
      o.realtime = true;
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
  eng::WorldSettings settings;
  settings.manualRealClock = !options.realtime;
  eng::World world(settings);
  world.RegisterScene("Start", [](eng::Scene&) { eng::GameObject::Create("Start"); });
  world.LoadScene("Start");
  eng::Log::Info("Korvessa started (headless)");
  if (options.realtime) world.RunRealTime(options.frames);
  else world.StepFrames(options.frames, 1.0f / 60.0f);
  world.Quit();
  eng::Log::Info("Korvessa stopped after " + std::to_string(eng::Time::frameCount()) + " frames");
  return 0;
}
