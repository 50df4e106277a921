#pragma once
// A test car on the flat whose planar motion a test can hold: a hook that runs before the car in
// every fixed step sets the body's speed and drift angle (and, when asked, its yaw rate), so the
// drift layer's mode rules and the steering assistant see exactly the motion the test wants.
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/utils.h"
#include "tests/game/physics/vehicle/test_scene.h"

namespace game::drift_testing {

/// Height of the body origin at which a car of the simple test record rests on its springs.
inline float RestHeight(const VehicleSettings& v) {
  const BodySettings& b = *v.bodySettings;
  const SuspensionSettings& s = *v.frontSuspensionSettings;
  const float load = b.mass * 9.81f / 4;
  return v.frontWheelsSettings->radius + s.range - (load / s.spring - s.preload) + b.carWheelsDownshiftMm * 0.001f;
}

struct HeldMotion {
  HeldMotion(float speed_, float driftAngle_, std::optional<float> yawRate_ = std::nullopt)
      : speed(speed_), driftAngle(driftAngle_), yawRate(yawRate_) {}
  float speed;                   ///< km/h
  float driftAngle;              ///< degrees, positive sliding toward the right
  std::optional<float> yawRate;  ///< rad/s about the world up axis
};

class HeldCar {
 public:
  explicit HeldCar(std::shared_ptr<VehicleSettings> settings = testing::SimpleCarSettings()) {
    scene.AddGround();
    // Created before the car, so it runs first in every fixed step.
    hook = eng::GameObject::Create("MotionHook")->AddComponent<testing::FixedStepHook>();
    hook->onFixedUpdate = [this] {
      if (motion) Apply(*motion);
      if (beforeCar) beforeCar();
    };
    car = std::make_unique<testing::TestCar>(settings, eng::Vector3(0, RestHeight(*settings), 0));
    scene.Step(50);  // settled on its springs
  }

  /// Sets the planar velocity now (the vertical part is kept).
  void Apply(const HeldMotion& m) {
    eng::Rigidbody& rb = *car->rigidbody;
    const eng::Vector3 forward = car->body->transform()->forward();
    const eng::Vector3 dir = eng::Quaternion::Euler(0, m.driftAngle, 0) * eng::Vector3(forward.x, 0, forward.z).normalized();
    eng::Vector3 v = dir * Utils::KmPerHToMperSec(m.speed);
    v.y = rb.velocity().y;
    rb.SetVelocity(v);
    if (m.yawRate) {
      eng::Vector3 w = rb.angularVelocity();
      w.y = *m.yawRate;
      rb.SetAngularVelocity(w);
    }
  }

  /// Steps until `done` holds or `seconds` have passed; the seconds it took (or -1).
  float StepUntil(const std::function<bool()>& done, float seconds) {
    const int steps = int(std::lround(seconds / scene.dt()));
    for (int k = 1; k <= steps; ++k) {
      scene.Step();
      if (done()) return float(k) * scene.dt();
    }
    return -1;
  }

  Car& c() { return *car->car; }
  bool drifting() { return c().raceOrDriftParam() >= 1; }

  testing::Scene scene;
  testing::FixedStepHook* hook = nullptr;
  std::unique_ptr<testing::TestCar> car;
  std::optional<HeldMotion> motion;
  std::function<void()> beforeCar;
};

}  // namespace game::drift_testing
