#include "server/bot_driver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/web/asset_bundle.h"
#include "engine/data/files.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "game/physics/base_vehicle.h"
#include "game/ride/spline_points_holder.h"
#include "game/ride/track_config_holder.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/steering_assistant.h"
#include "game/physics/transmission.h"
#include "game/physics/vehicle_factory.h"
#include "game/physics/wheel.h"
#include "game/online/battle/car_state_data.h"
#include "game/online/protocol/protocol.h"
#include "game/content/track/content_bundles.h"
#include "game/content/track/track_layout.h"
#include "server/server_log.h"

namespace kvserver {

namespace {
constexpr float kLaneSpacing = 300;   // m
constexpr float kRadius = 40;         // m
constexpr float kTargetSpeed = 50 / 3.6f;  // m/s
constexpr float kGroundHalfSize = 2000;    // m
constexpr int kLineSamples = 2000;         // points of the racing line per lap
constexpr int kSearchWindow = 60;          // line points searched ahead for the nearest
constexpr float kLookAhead = 14;           // m
constexpr float kTrackKmh = 45;

}  // namespace

struct BotDriver::Impl {
  struct Car {
    game::BaseVehicle* vehicle = nullptr;
    std::unique_ptr<game::InputDataHolder> input;
    eng::Vector3 centre;
    eng::Vector3 last;
    double distance = 0;
    int index = 0;  ///< nearest racing-line point
    int laps = 0;
  };
  eng::World world;
  double simTime = 0;
  std::map<int, Car> cars;
  int nextId = 0;
  std::string trackScene;
  std::shared_ptr<eng::AssetBundle> remote;
  std::vector<eng::Vector3> line;    ///< the racing line, kLineSamples + 1 points (empty: circle)
  std::vector<double> along;         ///< m from line[0] to each point
  std::vector<eng::Transform*> markers;

  Impl() {
    eng::PhysicsWorld::Of(world);
    game::GlobalOverallSettings();
  }
  ~Impl() {
    world.Quit();
    if (remote) remote->Unload(true);
  }

  void BuildFlatGround() {
    eng::GameObject* ground = eng::GameObject::Create("BotGround");
    ground->SetTag("surface_asphalt");
    auto* box = ground->AddComponent<eng::BoxCollider>();
    box->SetSize({2 * kGroundHalfSize, 2, 2 * kGroundHalfSize});
    box->SetCenter({0, -1, 0});
  }

  // The track's scene as the only scene and the configuration's markers and racing line; an error
  // text when any of it is missing.
  std::string LoadTrack(const std::string& scene, std::string_view configName) {
    // The scene text names the ride's holder components: their registrations must be linked in.
    [[maybe_unused]] volatile auto config = &game::TrackConfigHolder::IsValid;
    [[maybe_unused]] volatile auto holder = &game::SplinePointsHolder::GetSpline;
    if (!game::ContentBundles::LoadBuiltIn()) return "built-in bundles missing";
    game::ContentBundles::RegisterScenes(world);
    const auto& builtIn = game::ContentBundles::builtInBundleNames();
    if (std::find(builtIn.begin(), builtIn.end(), scene) == builtIn.end()) {
      // Downloadable tracks are plain names; never a path out of the bundle folder.
      if (scene.empty() || scene.find_first_of("/\\") != std::string::npos || scene[0] == '.') return "bad track name";
      std::string error;
      remote = eng::AssetBundle::LoadFromFile(eng::Files::Join(game::ContentBundles::remoteBundleFolder(), scene), &error);
      if (!remote) return error;
      world.RegisterScene(scene, [scene](eng::Scene&) { game::ContentBundles::BuildScene(scene); });
    }
    if (!world.LoadScene(scene)) return "scene did not load";
    world.StepFrame(0.02f, 0.02f);  // colliders into physics
    const game::TrackConfigObjects cfg = game::TrackLayout::Find(game::TrackLayout::FindConfig(configName));
    if (cfg.spawnMarkers.empty() || !cfg.splinePointsHolder) return "configuration without markers or spline";
    if (!RacingLine(cfg, line, along)) return "configuration without a spline";
    for (eng::GameObject* m : cfg.spawnMarkers) markers.push_back(m->transform());
    return {};
  }

  /// The configuration's racing line, kLineSamples + 1 points, and the distance along it to each;
  /// false when it has no spline.
  static bool RacingLine(const game::TrackConfigObjects& cfg, std::vector<eng::Vector3>& points, std::vector<double>& at) {
    if (!cfg.splinePointsHolder) return false;
    const auto spline = game::TrackLayout::SplineControlPoints(cfg.splinePointsHolder->transform());
    if (spline.size() < 4) return false;
    for (int k = 0; k <= kLineSamples; ++k) points.push_back(game::TrackLayout::SplinePoint(spline, float(k) / kLineSamples));
    at.push_back(0);
    for (int k = 1; k <= kLineSamples; ++k)
      at.push_back(at.back() + (points[std::size_t(k)] - points[std::size_t(k - 1)]).magnitude());
    return true;
  }

  void SteerOnCircle(Car& c) {
    eng::Transform* t = c.vehicle->transform();
    eng::Vector3 p = t->position();
    float angle = std::atan2(p.z - c.centre.z, p.x - c.centre.x);
    // A point 0.6 rad ahead on the circle (counter-clockwise seen from above).
    float ahead = angle + 0.6f;
    eng::Vector3 target{c.centre.x + kRadius * std::cos(ahead), p.y, c.centre.z + kRadius * std::sin(ahead)};
    eng::Vector3 forward = t->forward();
    float want = std::atan2(target.x - p.x, target.z - p.z);
    float have = std::atan2(forward.x, forward.z);
    float error = want - have;
    while (error > float(M_PI)) error -= float(2 * M_PI);
    while (error < -float(M_PI)) error += float(2 * M_PI);
    c.input->SetSteer(std::clamp(error * 2.0f, -1.0f, 1.0f));
    float speed = c.vehicle->velocity().magnitude();
    // Gentle on the throttle: full throttle in a turn breaks the rear loose on a drift car.
    c.input->SetThrottle(std::clamp((kTargetSpeed - speed) * 0.25f, 0.1f, 0.6f));
    c.input->SetRearHandbrake(false);
  }

  void SteerOnTrack(Car& c) {
    const eng::Vector3 pos = c.vehicle->transform()->position();
    // The nearest line point, searched forward within a window; past the end the next lap starts.
    int best = c.index;
    float bestD = 1e30f;
    for (int k = c.index; k < std::min(kLineSamples + 1, c.index + kSearchWindow); ++k) {
      const float d = (line[std::size_t(k)] - pos).sqrMagnitude();
      if (d < bestD) bestD = d, best = k;
    }
    c.index = best;
    if (c.index >= kLineSamples - 2) {
      c.index = 0;
      ++c.laps;
    }
    int ahead = c.index;
    while (ahead < kLineSamples && (line[std::size_t(ahead)] - pos).magnitude() < kLookAhead) ++ahead;
    eng::Vector3 to = line[std::size_t(ahead)] - pos;
    eng::Vector3 fwd = c.vehicle->transform()->forward();
    to.y = fwd.y = 0;
    const float degrees = std::atan2(fwd.z * to.x - fwd.x * to.z, fwd.x * to.x + fwd.z * to.z) * 57.29578f;
    c.input->SetSteer(std::clamp(degrees / 25.0f, -1.0f, 1.0f));
    const float kmh = c.vehicle->velocity().magnitude() * 3.6f;
    // Gentle on the throttle, as on the circle: a drift car's rear breaks loose under full throttle.
    c.input->SetThrottle(std::clamp((kTrackKmh - kmh) * 0.05f, -0.4f, 0.6f));
    c.input->SetRearHandbrake(false);
  }

  void Steer(Car& c) { line.empty() ? SteerOnCircle(c) : SteerOnTrack(c); }
};

BotDriver::BotDriver() : impl_(std::make_unique<Impl>()) { impl_->BuildFlatGround(); }

BotDriver::BotDriver(std::string_view trackScene, std::string_view configName) : impl_(std::make_unique<Impl>()) {
  impl_->trackScene = std::string(trackScene);
  std::string error = impl_->LoadTrack(impl_->trackScene, configName);
  if (error.empty()) {
    Log(LogLevel::Info, "bot_track", {{"track", impl_->trackScene}, {"config", std::string(configName)}});
    return;
  }
  Log(LogLevel::Warn, "bot_track_fallback", {{"track", impl_->trackScene}, {"config", std::string(configName)}, {"error", error}});
  impl_->line.clear();
  impl_->along.clear();
  impl_->markers.clear();
  // Whatever part of the track did load goes: the ground stands alone in a scene of its own.
  impl_->world.RegisterScene("BotFlatGround", [](eng::Scene&) {});
  impl_->world.LoadScene("BotFlatGround");
  impl_->BuildFlatGround();
}
BotDriver::~BotDriver() = default;

int BotDriver::AddCar(std::string_view vehicleSettingsName) {
  int id = impl_->nextId++;
  eng::Vector3 centre{kLaneSpacing * float(id % 12) - 1650, 0, kLaneSpacing * float(id / 12 % 12) - 1650};
  // Start on the circle's east point, heading north (+z), which is counter-clockwise.
  eng::Vector3 start{centre.x + kRadius, 0.7f, centre.z};
  eng::Quaternion rotation = eng::Quaternion::Euler(0, 0, 0);
  if (!impl_->line.empty()) {
    const eng::Transform* marker = impl_->markers[std::size_t(id) % impl_->markers.size()];
    start = marker->position();
    rotation = marker->rotation();
  }
  game::BaseVehicle* v = game::VehicleFactory::CreateVehicle(start, rotation, vehicleSettingsName);
  if (!v) return -1;
  Impl::Car c;
  c.vehicle = v;
  c.input = std::make_unique<game::InputDataHolder>();
  v->inputData = c.input.get();
  v->SetIsUserInputEnabled(true);
  if (impl_->line.empty()) {
    v->SetIsTractionControlEnabled(false);
    v->SetIsSteeringAssistantEnabled(true);
  }
  c.centre = centre;
  c.last = start;
  impl_->cars.emplace(id, std::move(c));
  return id;
}

void BotDriver::RemoveCar(int id) {
  auto it = impl_->cars.find(id);
  if (it == impl_->cars.end()) return;
  it->second.vehicle->inputData = nullptr;
  impl_->world.Destroy(it->second.vehicle->gameObject());
  impl_->cars.erase(it);
}

void BotDriver::AdvanceTo(double seconds) {
  const float dt = impl_->world.clocks().fixedDeltaTime;
  double limit = impl_->simTime + 0.5;
  while (impl_->simTime + dt <= std::min(seconds, limit)) {
    for (auto& [id, c] : impl_->cars) impl_->Steer(c);
    impl_->world.StepFrame(dt, dt);
    impl_->simTime += dt;
    for (auto& [id, c] : impl_->cars) {
      eng::Vector3 p = c.vehicle->transform()->position();
      if (impl_->line.empty()) c.distance += (p - c.last).magnitude();
      else c.distance = c.laps * impl_->along.back() + impl_->along[std::size_t(c.index)];
      c.last = p;
    }
  }
}

eng::net::Bytes BotDriver::State(int id, std::int32_t driftPoints) const {
  auto it = impl_->cars.find(id);
  if (it == impl_->cars.end()) return {};
  const game::BaseVehicle& v = *it->second.vehicle;
  if (!v.rigidbody()) return {};
  return game::CarStateData(v, *v.rigidbody(), driftPoints).Serialize();
}

double BotDriver::Distance(int id) const {
  auto it = impl_->cars.find(id);
  return it == impl_->cars.end() ? 0 : it->second.distance;
}

std::size_t BotDriver::carCount() const { return impl_->cars.size(); }

bool BotDriver::onTrack() const { return !impl_->line.empty(); }

double BotDriver::LapMeters(std::string_view configName) const {
  if (!onTrack()) return 0;
  std::vector<eng::Vector3> points;
  std::vector<double> at;
  const game::TrackConfigObjects cfg = game::TrackLayout::Find(game::TrackLayout::FindConfig(configName));
  return Impl::RacingLine(cfg, points, at) ? at.back() : 0;
}

const std::string& BotDriver::trackScene() const { return impl_->trackScene; }

}  // namespace kvserver
