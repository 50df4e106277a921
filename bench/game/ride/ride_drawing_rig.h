#pragma once
// A drawn ride for the drawing benchmarks: the shipped port track ("track_port", configuration
// "cfg_drift") and the ride scene's camera, N cars of the shipped drift coupe built by the game's
// car factory with their tyre smoke, skidmarks and driver figure, each driving its own circle at
// part throttle with a handbrake flick every few seconds (a car that falls or rolls over is put
// back where it started). The camera rides behind car 0. Or the garage showroom with its car on
// the stand. Drawn on a headless device of the given size, or not drawn at all (size 0).
// The render phase's main-thread CPU time is read around the render system every frame
// (renderClock). Main thread only; one rig at a time (it resets the process-wide services).
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/data/preference_store.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/render_system.h"
#include "game/content/track/content_bundles.h"
#include "game/content/track/track_layout.h"
#include "game/content/vehicle_meta.h"
#include "game/core/dependency_injector.h"
#include "game/core/settings_manager.h"
#include "game/core/try_catch_prefs.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/vehicle_random.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "game/ride/driver/driver_factory.h"
#include "game/ride/ride_effects_templates.h"
#include "game/ride/ride_manager.h"
#include "game/ride/skid_smoke_controller.h"
#include "game/stage/content_preview.h"

namespace bench {

/// Resident memory of this process, MiB.
inline double ResidentMiB() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

/// CPU seconds this thread has run.
inline double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

/// CPU seconds the process's thread named `name` has run, 0 when there is none: the first field
/// of /proc/self/task/<id>/schedstat is the thread's time on a CPU, ns.
inline double NamedThreadCpuSeconds(const std::string& name) {
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream comm(task.path() / "comm");
    std::string n;
    if (!std::getline(comm, n) || n != name) continue;
    std::ifstream stat(task.path() / "schedstat");
    unsigned long long ns = 0;
    if (stat >> ns) return double(ns) * 1e-9;
  }
  return 0;
}

/// The render phase's main-thread cost: a mark system added before the render system and one after
/// it (systems of one phase run in the order they were added) read the thread's CPU clock.
struct RenderPhaseClock {
  double start = 0;      ///< CPU s at the phase's start, this frame
  double lastCpu = 0;    ///< CPU s the render system took in the last frame
  double totalCpu = 0;   ///< summed over every frame since Clear
  int frames = 0;
  void Clear() { totalCpu = 0, frames = 0; }
};

class RenderPhaseMark : public eng::WorldSystem {
 public:
  RenderPhaseMark(RenderPhaseClock& clock, bool end) : WorldSystem(eng::SystemPhase::Render), clock_(clock), end_(end) {}
  void OnRender() override {
    const double now = ThreadCpuSeconds();
    if (!end_) {
      clock_.start = now;
      return;
    }
    clock_.lastCpu = now - clock_.start;
    clock_.totalCpu += clock_.lastCpu;
    ++clock_.frames;
  }

 private:
  RenderPhaseClock& clock_;
  bool end_;
};

class RideDrawingRig {
 public:
  static constexpr float kDt = 1.0f / 60;

  /// `cars` 0 shows the garage instead of a ride.
  RideDrawingRig(int cars, int width, int height) {
    eng::Log::SetEchoToStderr(false);
    eng::Services::ResetAll();
    game::VehicleRandom::SetSeed(8);
    folder_ = std::filesystem::temp_directory_path() / ("kv-bench-ride-drawing-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    prefs_ = std::move(eng::PreferenceStore::Open((folder_ / "prefs.db").string())).value();
    game::TryCatchPrefs::SetStore(prefs_.get());
    eng::Files::SetDataPath(std::string(KV_SOURCE_DIR) + "/assets");
    world_ = std::make_unique<eng::World>();
    eng::PhysicsWorld::Of(*world_);
    std::unique_ptr<eng::RenderDevice> device;
    if (width > 0) {
      eng::RenderDeviceSettings ds;
      ds.kind = eng::RenderDeviceKind::Headless;
      ds.width = width;
      ds.height = height;
      device = eng::CreateRenderDevice(ds);
    } else {
      eng::Screen::SetSize(1280, 720);
    }
    world_->AddSystem(std::make_unique<RenderPhaseMark>(renderClock_, false));
    render_ = world_->AddSystem(std::make_unique<eng::RenderSystem>(std::move(device)));
    world_->AddSystem(std::make_unique<RenderPhaseMark>(renderClock_, true));
    ok_ = cars > 0 ? BuildRide(cars) : game::ShowContentScene({"Garage", "", "kestrel_s13"});
  }

  ~RideDrawingRig() {
    cars_.clear();
    world_.reset();
    game::TryCatchPrefs::SetStore(nullptr);
    prefs_.reset();
    eng::Files::SetDataPath("");
    game::SetGlobalOverallSettings(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    eng::Services::ResetAll();
  }

  bool ok() const { return ok_; }
  eng::World& world() { return *world_; }
  eng::RenderSystem& render() { return *render_; }
  int cars() const { return int(cars_.size()); }
  /// The render system's main-thread cost per frame (particles, the draw list, submission).
  RenderPhaseClock& renderClock() { return renderClock_; }

  /// One frame: the cars' inputs, then the world's whole frame (drawn when there is a device).
  void Step() {
    for (Car& c : cars_) Drive(c);
    world_->StepFrame(kDt, kDt);
    ++frame_;
    Follow();
  }

 private:
  struct Car {
    game::BaseVehicle* vehicle = nullptr;
    std::unique_ptr<game::InputDataHolder> input;
    eng::Vector3 start;
    eng::Quaternion rotation;
    int phase = 0;
  };

  bool BuildRide(int count) {
    game::RequireTrackSceneTypes();
    if (!game::ContentBundles::LoadBuiltIn()) return false;
    game::ContentBundles::RegisterScenes(*world_);
    if (!world_->LoadScene("track_port")) return false;
    world_->LoadScene("RideCommon", eng::LoadSceneMode::Additive);
    world_->StepFrame(kDt, kDt);
    game::GlobalOverallSettings();
    const game::TrackConfigObjects cfg = game::TrackLayout::Find(game::TrackLayout::FindConfig("cfg_drift"));
    if (cfg.spawnMarkers.empty()) return false;
    eng::Transform* marker = cfg.spawnMarkers[0]->transform();
    for (eng::Transform* t : world_->FindObjectsOfType<eng::Transform>())
      if (t->gameObject()->name() == "Main Camera") camera_ = t;

    eng::GameObject* rideGo = eng::GameObject::Create("RideManager");
    rideGo->SetActive(false);
    ride_ = rideGo->AddComponent<game::RideManager>();
    game::RideEffectsTemplates::FillRideManager(*ride_);
    game::GDVehicleFactory factory;
    game::InstallSkidSmokeHook(factory.hooks);
    game::InstallDriverHook(factory.hooks);
    game::VehicleMeta meta;
    meta.id = 1;
    meta.vehicleSettingsName = "drift_coupe";
    meta.skidAndSmokePrefabName = std::string(game::RideEffectsTemplates::kEffectsTemplate);
    auto* settings = game::DI::DependencyInjector::Resolve<game::SettingsManager>();
    const eng::Vector3 right = marker->right(), back = -marker->forward();
    for (int i = 0; i < count; ++i) {
      Car c;
      // Rows of four, 4 m apart across and 8 m back from the marker.
      c.start = marker->position() + right * (float(i % 4) * 4.0f - 6.0f) + back * (float(i / 4) * 8.0f);
      c.rotation = marker->rotation();
      c.vehicle = factory.CreateVehicle(meta, c.start, c.rotation, i == 0);
      if (!c.vehicle) return false;
      for (game::SkidSmokeController* fx : c.vehicle->GetComponentsInChildren<game::SkidSmokeController>())
        fx->SetManagers(ride_, settings);
      c.input = std::make_unique<game::InputDataHolder>();
      c.vehicle->inputData = c.input.get();
      c.vehicle->SetIsUserInputEnabled(true);
      c.phase = i * 37;
      cars_.push_back(std::move(c));
    }
    Follow();
    return true;
  }

  void Drive(Car& c) {
    // Circles at part throttle; every 4 s a half-second handbrake flick starts a drift.
    const int t = (frame_ + c.phase) % 240;
    c.input->SetThrottle(0.7f);
    c.input->SetSteer(0.55f);
    c.input->SetRearHandbrake(t < 30);
    eng::Transform* tr = c.vehicle->transform();
    if (tr->position().y < c.start.y - 10 || tr->up().y < 0.2f) {
      tr->SetPositionAndRotation(c.start + eng::Vector3(0, 0.5f, 0), c.rotation);
      if (auto* body = c.vehicle->rigidbody()) {
        body->SetVelocity(eng::Vector3::zero);
        body->SetAngularVelocity(eng::Vector3::zero);
      }
    }
  }

  void Follow() {
    if (!camera_ || cars_.empty()) return;
    eng::Transform* car = cars_[0].vehicle->transform();
    const eng::Vector3 at = car->position();
    const eng::Vector3 eye = at - car->forward() * 7.5f + eng::Vector3(0, 2.6f, 0);
    camera_->SetPositionAndRotation(eye, eng::Quaternion::LookRotation(at + car->forward() * 4.0f - eye));
  }

  std::filesystem::path folder_;
  std::unique_ptr<eng::PreferenceStore> prefs_;
  std::unique_ptr<eng::World> world_;
  eng::RenderSystem* render_ = nullptr;
  RenderPhaseClock renderClock_;
  game::RideManager* ride_ = nullptr;
  eng::Transform* camera_ = nullptr;
  std::vector<Car> cars_;
  int frame_ = 0;
  bool ok_ = false;
};

}  // namespace bench
