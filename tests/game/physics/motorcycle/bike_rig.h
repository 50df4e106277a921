#pragma once
// Shared pieces of the motorcycle tests: a world with its physics and a large flat asphalt ground
// (top at y = 0), the shipped motorcycle built by the vehicle factory and driven from an input
// record, and a hook that runs test code in every fixed step.
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/motorcycle.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/vehicle_factory.h"

namespace game::bike_testing {

/// The shipped motorcycle record.
inline constexpr const char* kShippedBike = "sport_bike";

/// A world with its physics system, the shipped global record and a 20 km square asphalt ground.
struct Scene {
  eng::World world;
  Scene() {
    eng::PhysicsWorld::Of(world);
    SetGlobalOverallSettings(nullptr);  // the shipped "overallSettings" on first use
    eng::GameObject* ground = eng::GameObject::Create("Ground");
    ground->SetTag("surface_asphalt");
    auto* box = ground->AddComponent<eng::BoxCollider>();
    box->SetSize({20000, 2, 20000});
    box->SetCenter({0, -1, 0});
  }
  ~Scene() { SetGlobalOverallSettings(nullptr); }

  float dt() const { return world.clocks().fixedDeltaTime; }
  /// Steps whole frames of one fixed step each.
  void Step(int steps = 1) {
    for (int k = 0; k < steps; ++k) world.StepFrame(dt(), dt());
  }
  void StepSeconds(float seconds) { Step(int(seconds / dt() + 0.5f)); }
};

/// A motorcycle from the factory, steered through its own input record, with the steering
/// assistant on and traction control off (as the game builds the player's vehicle).
struct Bike {
  InputDataHolder input;
  Motorcycle* bike = nullptr;

  explicit Bike(const std::string& record = kShippedBike, eng::Vector3 at = {0, 0.7f, 0},
                eng::Quaternion facing = eng::Quaternion::identity) {
    bike = dynamic_cast<Motorcycle*>(VehicleFactory::CreateVehicle(at, facing, record));
    if (!bike) return;
    bike->inputData = &input;
    bike->SetIsUserInputEnabled(true);
    bike->SetIsTractionControlEnabled(false);
    bike->SetIsSteeringAssistantEnabled(true);
  }
  explicit operator bool() const { return bike != nullptr; }
  Motorcycle* operator->() const { return bike; }

  eng::Rigidbody* body() const { return bike->rigidbody(); }
  float speedKmH() const { return body()->velocity().magnitude() * 3.6f; }
  /// Sets the body moving along its heading at `kmh`.
  void Launch(float kmh) const { body()->SetVelocity(bike->transform()->forward() * (kmh / 3.6f)); }
};

/// Calls a function in every fixed step; added after the vehicle, so it runs after its step.
class FixedStepHook : public eng::Component {
 public:
  std::function<void()> onFixedUpdate;
  void FixedUpdate() override {
    if (onFixedUpdate) onFixedUpdate();
  }
};

}  // namespace game::bike_testing
