#pragma once
// Test scenes for the vehicle simulation: a world with its physics, a ground box (flat or tilted),
// and cars assembled from records the way the vehicle factory assembles them.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/physics/car.h"
#include "game/physics/engine.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/settings/vehicle_settings.h"
#include "game/physics/transmission.h"
#include "game/physics/wheel.h"

namespace game::testing {

/// Calls a function in every fixed step (before the physics integration of that step).
class FixedStepHook : public eng::Component {
 public:
  std::function<void()> onFixedUpdate;
  void FixedUpdate() override {
    if (onFixedUpdate) onFixedUpdate();
  }
};

/// A world with its physics system and the default global record.
struct Scene {
  eng::World world;
  Scene() {
    eng::PhysicsWorld::Of(world);
    SetGlobalOverallSettings(std::make_shared<OverallSettings>());
  }
  ~Scene() { SetGlobalOverallSettings(nullptr); }

  /// A static box whose top face passes through `top`, tilted by `rotation` about that point.
  eng::GameObject* AddGround(const std::string& tag = "surface_asphalt", eng::Vector3 top = {0, 0, 0},
                             eng::Quaternion rotation = eng::Quaternion::identity) {
    eng::GameObject* ground = eng::GameObject::Create("Ground");
    ground->SetTag(tag);
    auto* box = ground->AddComponent<eng::BoxCollider>();
    box->SetSize({400, 2, 400});
    box->SetCenter({0, -1, 0});
    ground->transform()->SetPositionAndRotation(top, rotation);
    return ground;
  }

  void Step(int steps = 1) {
    for (int k = 0; k < steps; ++k) world.StepFrame(world.clocks().fixedDeltaTime, world.clocks().fixedDeltaTime);
  }
  float dt() const { return world.clocks().fixedDeltaTime; }
};

/// A car built from a vehicle record like the factory builds it, without object templates: a body
/// box on the "Vehicle" layer, four wheel objects, the engine and the transmission.
struct TestCar {
  std::shared_ptr<VehicleSettings> settings;
  InputDataHolder input;
  eng::GameObject* body = nullptr;
  eng::Rigidbody* rigidbody = nullptr;
  Car* car = nullptr;
  Engine* engine = nullptr;
  Transmission* transmission = nullptr;
  Wheel* wheels[4] = {};  // front left, front right, rear left, rear right
  bool initialized = false;

  template <class T>
  static std::shared_ptr<T> Part(const std::shared_ptr<VehicleSettings>& v, std::optional<T>& part) {
    return part ? std::shared_ptr<T>(v, &*part) : nullptr;
  }

  TestCar(std::shared_ptr<VehicleSettings> vehicle, eng::Vector3 position,
          eng::Quaternion rotation = eng::Quaternion::identity)
      : settings(std::move(vehicle)) {
    body = eng::GameObject::Create(settings->name.empty() ? "Car" : settings->name);
    body->SetLayer(eng::Layers::NameToLayer("Vehicle"));
    body->transform()->SetPositionAndRotation(position, rotation);
    const BodySettings& b = *settings->bodySettings;
    auto* box = body->AddComponent<eng::BoxCollider>();
    box->SetSize({b.extentsX, b.extentsY * 0.5f, b.extentsZ});
    box->SetCenter({0, 0.1f, 0});
    rigidbody = body->AddComponent<eng::Rigidbody>();
    car = body->AddComponent<Car>();
    car->SetSettings(Part(settings, settings->bodySettings));
    car->inputData = &input;
    car->SetIsUserInputEnabled(true);
    for (int k = 0; k < 4; ++k) {
      eng::GameObject* w = eng::GameObject::Create(k % 2 ? "WheelRight" : "WheelLeft", body->transform());
      wheels[k] = w->AddComponent<Wheel>();
      wheels[k]->SetSettings(Part(settings, k < 2 ? settings->frontWheelsSettings : settings->rearWheelsSettings));
      wheels[k]->isRightWheel = k % 2 == 1;
    }
    engine = body->AddComponent<Engine>();
    engine->SetSettings(Part(settings, settings->engineSettings));
    transmission = body->AddComponent<Transmission>();
    transmission->SetSettings(Part(settings, settings->transmissionSettings));
    initialized = car->Initialize(engine, transmission, Part(settings, settings->frontSuspensionSettings),
                                  Part(settings, settings->rearSuspensionSettings), wheels[0], wheels[1], wheels[2],
                                  wheels[3]);
  }
};

/// A light test car with simple tyres and easy numbers.
inline std::shared_ptr<VehicleSettings> SimpleCarSettings() {
  auto v = std::make_shared<VehicleSettings>();
  v->name = "test_car";
  v->bodySettings.emplace();
  BodySettings& b = *v->bodySettings;
  b.name = "test_car";
  b.type = BodySettings::BodyType::Car;
  b.mass = 1000;
  b.overrideExtents = true;
  b.extentsX = 1.6f;
  b.extentsY = 1.2f;
  b.extentsZ = 4;
  b.overrideCoM = true;
  b.CoM = {0, 0, 0};
  b.carWheelsDownshiftMm = 200;
  b.carFrontAxleShiftMm = 1300;
  b.carRearAxleShiftMm = 1300;
  b.carFrontAxleWidthMm = 1500;
  b.carRearAxleWidthMm = 1500;
  v->engineSettings.emplace();
  v->transmissionSettings.emplace();
  v->frontSuspensionSettings.emplace();
  v->rearSuspensionSettings.emplace();
  for (auto* s : {&*v->frontSuspensionSettings, &*v->rearSuspensionSettings}) {
    s->range = 0.2f;
    s->preload = 0.02f;
    s->spring = 40000;
    s->damperCompression = 3000;
    s->damperRelaxation = 3000;
    s->damperFastCompression = 1500;
    s->damperFastRelaxation = 1500;
    s->antiRollBarStiffness = 0;
  }
  v->frontWheelsSettings.emplace();
  WheelSettings& w = *v->frontWheelsSettings;
  w.radius = 0.3f;
  w.mass = 15;
  w.simpleSettings.raceFrictionForward = FrictionCurve(FrictionPoint(0.15f, 3000), FrictionPoint(0.8f, 2500));
  w.simpleSettings.raceFrictionSideways = FrictionCurve(FrictionPoint(0.2f, 3000), FrictionPoint(0.9f, 2400));
  w.simpleSettings.driftFrictionForward = w.simpleSettings.raceFrictionForward;
  w.simpleSettings.driftFrictionSideways = w.simpleSettings.raceFrictionSideways;
  v->rearWheelsSettings = w;
  return v;
}

}  // namespace game::testing
