// Korvessa: the game executable.
//
//   korvessa [--frames N] [--realtime] [--headless | --window] [--screenshot PATH] [--quality LEVEL] [--sound]
//            [--dev-gui [--dev-content URL]] [--server HOST:PORT | --hosts URL [--host-type TYPE]] [--ca FILE]
//            [--identity desktop|android] [--ride MODE [--track ID] [--car ID] [--no-test-driver] [--ride-report S]]
//            [--no-draw] [--help]
//   korvessa --drive-demo      drives a car headless on a flat test ground and prints the run
//   korvessa --scene NAME [--config CFG] [--vehicle NAME]
//                              shows a content scene instead of starting the game: a track
//                              ("track_port", "track_canyon") with a car on spawn marker 0 of CFG
//                              (cfg_time_attack by default), or "Garage" with a car on its stand
//
// It starts the game through the start scene's StatesStarter: the start state logs in (to the game
// server at --server, or to the host chosen from the hosts file of --host-type (DEV by default) in the
// folder --hosts, trusting the CA certificates of --ca for its downloads; with neither, through the
// connection stand-in; as the player --identity decides, the desktop one by default) and changes to the garage state,
// which loads the "Garage" scene (the showroom from the built-in content bundle; the stand-in scene
// of a lit ground and a stand-in car when that bundle is missing). With a window it plays until the window is closed; off-screen it runs 120 frames; --frames N runs N frames. --headless draws off-screen (EGL, no display needed); --window opens a desktop window;
// with neither, a window is opened when a display is there and the frames are drawn off-screen
// otherwise. With --ride, once the garage is up the game rides that mode (TIME_ATTACK, DRIFT, ... or
// its number; MULTIPLAYER_DRIFT_KING queues for a league battle, which the local server's bot answers,
// GRIND asks for a private room on the track) on that dictionary track with that car, the test driver at full throttle unless
// --no-test-driver, logs its progress every 30 real seconds (every S with --ride-report S), leaves the
// result for the garage and stops there; it then runs until it stops unless --frames is given. In a
// window the player leaves the result and the game plays on in the garage until its window is closed
// (exit 0 however far the ride got; off-screen a ride that did not finish exits 1).
// --no-draw (with --headless) simulates without drawing, for rides that
// only need to run. --screenshot writes the last frame as a PNG. --quality is LOW, HIGH or ULTRA, for the whole run
// (the player's stored quality setting does not change it). Sound plays
// on the default OpenAL output with a window (or with --sound); without one the game runs silently.
// --dev-gui is the developer switch: the developers' immediate-mode pass and its corner box, and the
// switch the developer screens check (DeveloperSwitch); --dev-content (with it only) is the developers'
// HTTPS content host the tyre presets of the steering tuning panel come from. Real time (the network's and the downloads'
// time-outs, real-time delays) is the machine's clock in every mode; without --realtime each frame
// steps game time by 1/60 s however long it takes.
#include <charconv>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/audio/openal_audio_device.h"
#include "engine/core/command_line.h"
#include "engine/core/escaped_text.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/input/sdl_input.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_system.h"
#include "engine/web/web_system.h"
#include "game/app/app_setup.h"
#include "game/app/director_app.h"
#include "game/app/ride_state.h"
#include "game/core/dependency_injector.h"
#include "game/core/time_helper.h"
#include "game/core/utils_common.h"
#include "game/devtools/developer_gui.h"
#include "game/devtools/developer_tools.h"
#include "game/devtools/tuning/wheel_settings_changer.h"
#include "game/gui/framework/developer_switch.h"
#include "game/identity/user_id_helper.h"
#include <limits>

#include "game/online/protocol/protocol.h"
#include "game/physics/demo/drive_demo.h"
#include "game/progress/gd_manager.h"
#include "game/ride/ride_common_scene.h"
#include "game/ride/ride_manager.h"
#include "game/progress/local_store_catalogue.h"
#include "game/devtools/ride_demo.h"
#include "game/content/track/content_bundles.h"
#include "game/garage/home/garage_canvas.h"
#include "game/garage/showroom/showroom_car.h"
#include "game/progress/decals_manager.h"
#include "game/ride/car/car_picture_hooks.h"
#include "game/stage/content_preview.h"
#include "game/stage/stand_in_scene.h"

int main(int argc, char** argv) {
  int frames = 0, trackId = 1, carId = 0;
  long long adTicketMask = -1LL << 40;  // none
  bool realtime = false, headless = false, window = false, driveDemo = false, sound = false, devGui = false;
  bool noTestDriver = false, noDraw = false;
  double rideReport = 30;
  std::string screenshot, quality, server, hosts, hostType, caFile, identity = "desktop", rideMode, receiptKeyFile;
  std::string devContent;
  game::ContentPreviewSettings preview;
  preview.scene.clear();
  eng::CommandLine cl("korvessa", "Shows the stand-in scene for a number of frames and exits.");
  cl.Integer("--ad-ticket-mask", "N", -(1LL << 40), 0xFFFFFFFFLL, &adTicketMask,
             "the ad-ticket mask shared with the game server (without it watched videos pay nothing)");
  cl.Integer("--frames", "N", 1, 10'000'000, &frames, "frames to run (default: until the window closes, 120 off-screen; with --ride until it stops)")
      .Flag("--realtime", &realtime, "step game time on the machine's clock instead of 1/60 s per frame")
      .Flag("--headless", &headless, "draw off-screen (no display needed)")
      .Flag("--no-draw", &noDraw, "with --headless: build each frame's draw lists but draw nothing (simulation runs)")
      .Flag("--window", &window, "open a desktop window")
      .Text("--screenshot", "PATH", &screenshot, "write the last frame as a PNG")
      .Text("--quality", "LEVEL", &quality, "LOW, HIGH or ULTRA")
      .Flag("--sound", &sound, "play sound on the default audio output (on by default with a window)")
      .Flag("--dev-gui", &devGui, "developer tools: the immediate-mode pass and its corner box")
      .Text("--dev-content", "URL", &devContent,
            "with --dev-gui: the developers' content host (https://...) the tyre presets come from")
      .Text("--server", "HOST:PORT", &server, "log in to the game server there (TCP and UDP port)")
      .Text("--hosts", "URL", &hosts, "folder of the hosts files to choose the game server from")
      .Text("--host-type", "TYPE", &hostType, "hosts file to use: DEV (default), DEV_EU, RC or PROD")
      .Text("--ca", "FILE", &caFile, "PEM file of the certificate authorities the game's downloads trust")
      .Text("--store-receipt-key-file", "FILE", &receiptKeyFile,
            "the key the local store signs receipts with, shared with the game server (without it purchases give nothing)")
      .Text("--identity", "KIND", &identity,
            "desktop (the id in the protected store) or android (the cloud-save flow on the desktop games service)")
      .Text("--ride", "MODE", &rideMode, "ride this mode once the garage is up (TIME_ATTACK, DRIFT, ... or its number)")
      .Integer("--track", "ID", 0, 1'000'000, &trackId, "dictionary track of the ride (default 1)")
      .Integer("--car", "ID", 1, 1'000'000, &carId, "dictionary car of the ride (default: the selected one)")
      .Flag("--no-test-driver", &noTestDriver, "ride without the full-throttle test driver")
      .Real("--ride-report", "S", 0.1, 3600, &rideReport, "real seconds between the ride's progress lines (default 30)")
      .Flag("--drive-demo", &driveDemo, "drive a car headless on a flat test ground and print the run")
      .Text("--scene", "NAME", &preview.scene, "show a content scene (a track or Garage) instead of the game")
      .Text("--config", "CFG", &preview.config, "the track configuration of --scene (default cfg_time_attack)")
      .Text("--vehicle", "NAME", &preview.vehicle, "the car of --scene (default kestrel_s13)");
  if (!cl.Parse(argc, argv, std::cout, std::cerr)) return cl.exitCode();
  if (noDraw && (!headless || !screenshot.empty())) {
    std::cerr << "korvessa: --no-draw needs --headless and no --screenshot\n" << cl.Usage();
    return 2;
  }
  std::string receiptKey;
  if (!receiptKeyFile.empty()) {
    auto text = eng::Files::ReadText(receiptKeyFile, 1024);
    if (text) receiptKey = std::move(*text);
    while (!receiptKey.empty() && (receiptKey.back() == '\n' || receiptKey.back() == '\r')) receiptKey.pop_back();
    if (receiptKey.empty()) {
      std::cerr << "korvessa: no key in " << receiptKeyFile << " (1 to 1024 bytes)\n";
      return 2;
    }
  }
  if (headless && window) {
    std::cerr << "korvessa: --headless and --window exclude each other\n" << cl.Usage();
    return 2;
  }
  if (!quality.empty() && !eng::QualitySettings::Pin(quality)) {
    std::cerr << "korvessa: --quality '" << eng::EscapedText(quality) << "' must be LOW, HIGH or ULTRA\n" << cl.Usage();
    return 2;
  }
  if (!server.empty() && !hosts.empty()) {
    std::cerr << "korvessa: --server and --hosts exclude each other\n" << cl.Usage();
    return 2;
  }
  if (!devContent.empty() && !devGui) {
    std::cerr << "korvessa: --dev-content needs --dev-gui\n" << cl.Usage();
    return 2;
  }
  if (!devContent.empty() && !game::WheelSettingsChanger::SetContentHost(devContent)) {
    std::cerr << "korvessa: --dev-content '" << eng::EscapedText(devContent) << "' must be an https address\n"
              << cl.Usage();
    return 2;
  }
  if (!hostType.empty() && hosts.empty()) {
    std::cerr << "korvessa: --host-type needs --hosts\n" << cl.Usage();
    return 2;
  }
  if (identity == "android") {
    game::UserIDHelper::Configure({game::IdentityPlatform::Android});
  } else if (identity != "desktop") {
    std::cerr << "korvessa: --identity '" << eng::EscapedText(identity) << "' must be desktop or android\n" << cl.Usage();
    return 2;
  }
  if (adTicketMask >= std::numeric_limits<std::int32_t>::min())
    game::Protocol::SetAdvXorKey(std::int32_t(std::uint32_t(std::uint64_t(adTicketMask))));
  std::optional<game::LiveConnectionSettings> live;
  if (!server.empty()) {
    live.emplace();
    if (!game::ParseServerAddress(server, live->host)) {
      std::cerr << "korvessa: --server '" << eng::EscapedText(server) << "' must be HOST:PORT\n" << cl.Usage();
      return 2;
    }
    live->host.id = "local";
  } else if (!hosts.empty()) {
    live.emplace();
    if (!hosts.starts_with("https://") && !hosts.starts_with("http://")) {
      std::cerr << "korvessa: --hosts '" << eng::EscapedText(hosts) << "' must be an http(s) address\n" << cl.Usage();
      return 2;
    }
    live->hostsBaseAddress = hosts.ends_with('/') ? hosts : hosts + "/";
    if (!hostType.empty() && !game::ParseHostType(hostType, live->hostType)) {
      std::cerr << "korvessa: --host-type '" << eng::EscapedText(hostType) << "' must be DEV, DEV_EU, RC or PROD\n"
                << cl.Usage();
      return 2;
    }
  }
  std::optional<game::RideDemoSettings> ride;
  if (!rideMode.empty()) {
    ride.emplace();
    if (auto m = eng::EnumFromString<game::RideMode>(rideMode)) {
      ride->mode = *m;
    } else {
      int n = 0;
      auto [end, ec] = std::from_chars(rideMode.data(), rideMode.data() + rideMode.size(), n);
      if (ec != std::errc{} || end != rideMode.data() + rideMode.size() ||
          eng::EnumToString(game::RideMode(n)).empty()) {
        std::cerr << "korvessa: --ride '" << eng::EscapedText(rideMode) << "' is not a ride mode\n" << cl.Usage();
        return 2;
      }
      ride->mode = game::RideMode(n);
    }
    if (ride->mode == game::RideMode::MULTIPLAYER_FREEROAM) {
      std::cerr << "korvessa: --ride MULTIPLAYER_FREEROAM joins a room from the free-roam screen, not from the "
                   "command line\n"
                << cl.Usage();
      return 2;
    }
    ride->trackId = trackId;
    if (carId > 0) ride->carId = carId;
    ride->testDriver = !noTestDriver;
    ride->reportEverySeconds = float(rideReport);
  }
  const bool framesGiven = frames != 0;
  if (driveDemo) return game::RunDriveDemo({}, std::cout);
  const eng::RenderDeviceKind deviceKind =
      headless ? eng::RenderDeviceKind::Headless : window ? eng::RenderDeviceKind::Window : eng::RenderDeviceKind::Auto;
  // Real time is the machine's in every stepping mode: the network's and the downloads' time-outs
  // run on it, however fast the frames step game time.
  eng::WorldSettings settings;
  settings.manualRealClock = false;
  eng::World world(settings);

  eng::RenderDeviceSettings ds;
  ds.kind = deviceKind;
  std::unique_ptr<eng::RenderDevice> device;
  try {
    if (!noDraw) device = eng::CreateRenderDevice(ds);
  } catch (const eng::RenderDeviceError& e) {
    if (deviceKind != eng::RenderDeviceKind::Auto) {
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
  bool windowed = device && device->hasWindow();
  // A window plays until the player closes it; a ride runs until it stops; off-screen the demo is
  // 120 frames.
  if (!framesGiven) frames = ride ? 10'000'000 : windowed && preview.scene.empty() ? 0 : 120;
  eng::Log::Info(device ? std::string("Renderer: ") + device->description() + (windowed ? " (window)" : " (headless)")
                        : std::string("Renderer: none (--no-draw)"));
  auto* render = world.AddSystem(std::make_unique<eng::RenderSystem>(std::move(device)));
  // The devices: the one reader of SDL's event queue, run before each frame's input fold; window
  // size changes go to the renderer.
  std::unique_ptr<eng::SdlInput> devices;
  if (windowed) {
    devices = std::make_unique<eng::SdlInput>();
    devices->onResize = [render](int w, int h) { render->OnResized(w, h); };
    devices->Install(world);
  }

  if (windowed || sound) {
    std::string error;
    if (auto speakers = eng::OpenAlAudioDevice::Open({}, &error)) {
      eng::Log::Info("Audio: " + speakers->name());
      eng::AudioSystem::Of(world).SetDevice(std::move(speakers));
    } else {
      eng::Log::Warning("No audio output, running silently: " + error);
    }
  }

  if (live) {  // the dictionary's download, and the bundles' downloads kept in the versioned cache
    eng::WebServicesSettings web;
    web.http.caBundlePath = caFile;
    web.bundleCacheFolder = std::filesystem::path(eng::Files::persistentDataPath()) / "BundleCache";
    eng::WebSystem::Install(world, std::make_unique<eng::WebServices>(web));
  }

  game::RegisterStandInScene();
  game::RideDemo* rideDemo = nullptr;
  if (!preview.scene.empty()) {
    if (!game::ShowContentScene(preview)) return 1;
  } else {
    // The content scenes (the tracks built in, the showroom, the ride scene); the garage state's
    // loading screen is hidden by the garage's canvas.
    game::RequireTrackSceneTypes();
    const bool content = game::ContentBundles::LoadBuiltIn();
    if (content) game::ContentBundles::RegisterScenes(world);
    world.RegisterScene("Garage", [content](eng::Scene&) {
      if (!content || !game::ContentBundles::BuildScene("Garage")) game::BuildStandInSceneObjects();
      else game::AddShowroomToGarageScene();
      game::GarageCanvas::Spawn();
    });
    game::TimeHelper::Spawn();
    // The decal editor's touch mesh follows the car's body as the showroom's parts do.
    game::DecalsManager::linkPose = [](eng::GameObject& follower, eng::Transform& target) {
      follower.AddComponent<game::PositionAndRotationLinker>()->target = &target;
    };
    if (devGui) game::InstallDeveloperTools(world);
    game::DeveloperSwitch::SetEnabled(devGui);
    // The ride's own objects join the shared ride scene.
    world.RegisterScene(std::string(game::RideState::RIDE_COMMON_SCENE_NAME), [content](eng::Scene&) {
      if (content) game::ContentBundles::BuildScene(game::RideState::RIDE_COMMON_SCENE_NAME);
      game::BuildRideCommonObjects();
    });
    // No app store on this machine: the local store sells the in-app products.
    game::InstallLocalStore(receiptKey);
    // The car pictures show the game's car in the player's look.
    game::InstallCarPictureHooks();
    game::RegisterAppStartUp(live);
    game::RegisterDeveloperPanelTemplates(world);
    // The ride manager's part of the director's app: leaving a ride, and whether one is riding.
    game::AppDirectorStates& directorApp = game::AppDirectorStates::instance();
    directorApp.exitRideToGarage = [] {
      game::RideManager* ride = game::DI::DependencyInjector::Resolve<game::RideManager>();
      if (!ride) return false;
      ride->ExitFromRaceToGarage();
      return true;
    };
    directorApp.isRiding = [] {
      game::RideManager* ride = game::DI::DependencyInjector::Resolve<game::RideManager>();
      return ride && ride->currentRideState() == game::RideManager::RideState::riding;
    };
    world.LoadScene(game::kStartSceneName);
    if (auto* gd = eng::World::current().FindObjectOfType<game::GDManager>())
      gd->openStorePage = [] { game::UtilsCommon::OpenUpdateClientLink(); };
    if (ride && windowed) {
      // In a window the player leaves the result and plays on until he closes the window.
      ride->leaveAfterSeconds = -1;
      ride->quitInGarage = false;
    }
    if (ride) rideDemo = game::RideDemo::Spawn(*ride);
  }
  eng::Log::Info("Korvessa started");
  if (realtime) {
    world.RunRealTime(frames);
  } else {
    for (int i = 0; (frames <= 0 || i < frames) && !world.quitRequested(); ++i) {
      if (devices) devices->Pump(world);
      world.StepFrame(1.0f / 60.0f, 1.0f / 60.0f);
    }
  }
  int status = 0;
  // A ride that failed fails the run; one left unfinished too, unless the player closed its window.
  if (rideDemo && (rideDemo->failed() || (!rideDemo->done() && !windowed))) status = 1;
  if (!screenshot.empty()) {
    if (render->CaptureScreenshot(screenshot)) eng::Log::Info("Screenshot written: " + screenshot);
    else status = 1;
  }
  world.Quit();
  eng::Log::Info("Korvessa stopped after " + std::to_string(eng::Time::frameCount()) + " frames");
  return status;
}
