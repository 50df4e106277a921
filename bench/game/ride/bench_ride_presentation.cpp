// Per-frame cost of the presentation of eight drifting cars at 50 frames a second: each car's
// sound (three engine layers, wind, brake, four skid sources), its tyre smoke (a pass every 0.05 s
// on both rear wheels into the asphalt smoke, filled along the trail, and the emitters' particle
// simulation) and its skidmarks (both rear wheels' strips, a section a frame, the mesh rewritten).
// The cars are the shipped drift coupe built by the vehicle factory; they drift on circles of
// 20 m at 80 km/h and 40 degrees, fed as samples so only the presentation is timed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/data/preference_store.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "game/core/prefs_saved_data.h"
#include "game/core/settings_manager.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/settings/overall_settings.h"
#include "game/physics/vehicle_factory.h"
#include "game/physics/vehicle_random.h"
#include "game/ride/car_sound.h"
#include "game/ride/ride_effects_templates.h"
#include "game/ride/ride_manager.h"
#include "game/ride/skid_smoke_controller.h"
#include "game/ride/skidmarks.h"

namespace {

using eng::Vector3;

constexpr int kCars = 8;
constexpr float kDt = 1.0f / 50;
constexpr float kRadius = 20, kSpeedKmH = 80;

struct Rig {
  eng::World world;
  std::unique_ptr<eng::PreferenceStore> prefs;
  std::filesystem::path folder;
  game::SettingsManager* settings = nullptr;
  game::RideManager* ride = nullptr;
  struct Car {
    game::BaseVehicle* vehicle = nullptr;
    game::CarSound* sound = nullptr;
    game::SkidSmokeController* effects = nullptr;
    float phase = 0;
    float lastPass = 0;  ///< game time of the last smoke pass
  };
  std::vector<Car> cars;
  float time = 1;

  Rig() {
    eng::Services::ResetAll();
    game::VehicleRandom::SetSeed(8);
    folder = std::filesystem::temp_directory_path() / ("kv-bench-presentation-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    prefs = std::move(eng::PreferenceStore::Open((folder / "prefs.db").string())).value();
    game::TryCatchPrefs::SetStore(prefs.get());
    eng::Files::SetDataPath(std::string(KV_SOURCE_DIR) + "/assets");
    eng::PhysicsWorld::Of(world);
    game::SetGlobalOverallSettings(std::make_shared<game::OverallSettings>());
    settings = game::DI::DependencyInjector::Resolve<game::SettingsManager>();
    eng::GameObject* rideGo = eng::GameObject::Create("RideManager");
    rideGo->SetActive(false);
    ride = rideGo->AddComponent<game::RideManager>();
    game::RideEffectsTemplates::FillRideManager(*ride);
    for (int i = 0; i < kCars; ++i) {
      Car c;
      c.vehicle = game::VehicleFactory::CreateVehicle({float(i) * 50, 0.7f, 0}, eng::Quaternion::identity, "drift_coupe");
      eng::GameObject* soundGo = eng::GameObject::Create("Sound", c.vehicle->transform());
      c.sound = soundGo->AddComponent<game::CarSound>();
      game::ApplyDefaultCarSoundClips(*c.sound);
      c.sound->SetManagers(settings, nullptr);
      c.sound->SetupScript(c.vehicle);
      eng::GameObject* fx = eng::GameObject::Create("Effects", c.vehicle->transform());
      c.effects = fx->AddComponent<game::SkidSmokeController>();
      game::RideEffectsTemplates::ApplyDefaults(*c.effects);
      c.effects->SetManagers(ride, settings);
      c.effects->SetupScript(c.vehicle);
      c.phase = float(i) * 0.7f;
      cars.push_back(c);
    }
  }
  ~Rig() {
    cars.clear();
    game::TryCatchPrefs::SetStore(nullptr);
    prefs.reset();
    eng::Files::SetDataPath("");
    game::SetGlobalOverallSettings(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    eng::Services::ResetAll();
  }

  /// A rear wheel's sample on car i's circle now (side -1 left, 1 right).
  game::WheelSmokeFrame Wheel(const Car& c, int index, float side) const {
    const float w = kSpeedKmH / 3.6f / kRadius;
    const float a = c.phase + time * w;
    const Vector3 centre{float(index) * 50, 0, 0};
    const float r = kRadius + side * 0.75f;
    game::WheelSmokeFrame f;
    f.grounded = f.hasSurface = true;
    f.surface = game::SkidSmokeType::ASPHALT;
    f.hitPoint = f.contactPosition = centre + Vector3{std::cos(a) * r, 0, std::sin(a) * r};
    f.forward = Vector3{-std::sin(a), 0, std::cos(a)};
    f.right = Vector3{std::cos(a), 0, std::sin(a)};
    f.smokeAmount = 1.2f;
    f.skidmarksAmount = 0.8f;
    return f;
  }

  game::CarSoundFrame SoundFrame() const {
    game::CarSoundFrame f;
    f.speedometerSpeedKmH = kSpeedKmH;
    f.throttle = 0.9f;
    f.engineRpm = 6800 + 300 * std::sin(time * 3);
    f.maxRpm = 8000;
    f.driftAngleDeg = 40;
    f.frontLeftWheelRpm = 900;
    f.wheels.assign(4, {true, true, game::SkidSmokeType::ASPHALT, 0.8f});
    return f;
  }

  void Sound() {
    const game::CarSoundFrame f = SoundFrame();
    for (Car& c : cars) c.sound->Tick(f, kDt);
  }
  void Smoke() {
    // A pass per car every 0.05 s (every second or third frame), then every emitter's particles.
    for (int i = 0; i < kCars; ++i) {
      Car& c = cars[std::size_t(i)];
      if (time < c.lastPass + 0.05f) continue;
      c.lastPass = time;
      const auto& rear = c.effects->rearWheels();
      for (std::size_t k = 0; k < rear.size(); ++k)
        c.effects->smokeOf(rear[k])->CalcSkidSmoke(Wheel(c, i, k == 0 ? -1.0f : 1.0f), kSpeedKmH, time);
    }
    for (eng::ParticleSystem* p : world.FindObjectsOfType<eng::ParticleSystem>()) p->Simulate(kDt);
  }
  void Marks() {
    for (int i = 0; i < kCars; ++i) {
      Car& c = cars[std::size_t(i)];
      const auto& rear = c.effects->rearWheels();
      for (std::size_t k = 0; k < rear.size(); ++k) {
        game::Skidmarks* strip = c.effects->skidmarksOf(rear[k]);
        c.effects->CalcSkidmarks(Wheel(c, i, k == 0 ? -1.0f : 1.0f), strip);
        strip->UpdateMesh();
      }
    }
  }
};

Rig* TheRig() {
  static Rig* rig = new Rig();  // built once; the smoke and marks reach their steady state in warm-up
  return rig;
}

void Warm(Rig& r) {
  for (int i = 0; i < 1200; ++i) {  // 24 s: full strips and particles at their steady count
    r.Sound();
    r.Smoke();
    r.Marks();
    r.time += kDt;
  }
}

void BM_EightCarsSound(benchmark::State& state) {
  Rig& r = *TheRig();
  for (auto _ : state) {
    r.Sound();
    r.time += kDt;
  }
  state.SetLabel("8 cars, per frame");
}

void BM_EightCarsSmoke(benchmark::State& state) {
  Rig& r = *TheRig();
  Warm(r);
  int particles = 0;
  for (auto _ : state) {
    r.Smoke();
    r.time += kDt;
  }
  for (eng::ParticleSystem* p : r.world.FindObjectsOfType<eng::ParticleSystem>()) particles += p->particleCount();
  state.counters["particles"] = particles;
  state.SetLabel("8 cars, per frame");
}

void BM_EightCarsSkidmarks(benchmark::State& state) {
  Rig& r = *TheRig();
  for (auto _ : state) {
    r.Marks();
    r.time += kDt;
  }
  state.SetLabel("8 cars, per frame");
}

void BM_EightCarsAll(benchmark::State& state) {
  Rig& r = *TheRig();
  for (auto _ : state) {
    r.Sound();
    r.Smoke();
    r.Marks();
    r.time += kDt;
  }
  state.SetLabel("8 cars, per frame");
}

BENCHMARK(BM_EightCarsSound)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EightCarsSmoke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EightCarsSkidmarks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EightCarsAll)->Unit(benchmark::kMicrosecond);

}  // namespace
