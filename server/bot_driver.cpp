#include "server/bot_driver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/steering_assistant.h"
#include "game/physics/transmission.h"
#include "game/physics/vehicle_factory.h"
#include "game/physics/wheel.h"
#include "game/online/battle/car_state_data.h"
#include "game/online/protocol/protocol.h"

namespace kvserver {

namespace {
constexpr float kLaneSpacing = 300;   // m
constexpr float kRadius = 40;         // m
constexpr float kTargetSpeed = 50 / 3.6f;  // m/s
constexpr float kGroundHalfSize = 2000;    // m

}  // namespace

struct BotDriver::Impl {
  struct Car {
    game::BaseVehicle* vehicle = nullptr;
    std::unique_ptr<game::InputDataHolder> input;
    eng::Vector3 centre;
    eng::Vector3 last;
    double distance = 0;
  };
  eng::World world;
  double simTime = 0;
  std::map<int, Car> cars;
  int nextId = 0;

  Impl() {
    eng::PhysicsWorld::Of(world);
    game::GlobalOverallSettings();
    eng::GameObject* ground = eng::GameObject::Create("BotGround");
    ground->SetTag("surface_asphalt");
    auto* box = ground->AddComponent<eng::BoxCollider>();
    box->SetSize({2 * kGroundHalfSize, 2, 2 * kGroundHalfSize});
    box->SetCenter({0, -1, 0});
  }
  ~Impl() { world.Quit(); }

  void Steer(Car& c) {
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
};

BotDriver::BotDriver() : impl_(std::make_unique<Impl>()) {}
BotDriver::~BotDriver() = default;

int BotDriver::AddCar(std::string_view vehicleSettingsName) {
  int id = impl_->nextId++;
  eng::Vector3 centre{kLaneSpacing * float(id % 12) - 1650, 0, kLaneSpacing * float(id / 12 % 12) - 1650};
  // Start on the circle's east point, heading north (+z), which is counter-clockwise.
  eng::Vector3 start{centre.x + kRadius, 0.7f, centre.z};
  game::BaseVehicle* v = game::VehicleFactory::CreateVehicle(start, eng::Quaternion::Euler(0, 0, 0), vehicleSettingsName);
  if (!v) return -1;
  Impl::Car c;
  c.vehicle = v;
  c.input = std::make_unique<game::InputDataHolder>();
  v->inputData = c.input.get();
  v->SetIsUserInputEnabled(true);
  v->SetIsTractionControlEnabled(false);
  v->SetIsSteeringAssistantEnabled(true);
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
      c.distance += (p - c.last).magnitude();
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

}  // namespace kvserver
