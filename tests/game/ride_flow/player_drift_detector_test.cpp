// The physical car's drift detector: added to every game car through the factory's hook, it
// repeats the drift test in the physics steps from the car's position change, permitted on
// asphalt only.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/physics/base_vehicle.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "game/ride/scoring/player_drift_detector.h"
#include "ride_flow_test_support.h"

namespace game {
namespace {

class PlayerDriftDetectorTest : public test::RideTest {
 protected:
  /// A car on a flat ground of that surface tag, pushed at `kmh` with `angleDeg` between its
  /// heading and its velocity, after a few physics steps.
  PlayerDriftDetector* Slide(const char* tag, float kmh, float angleDeg) {
    eng::GameObject* ground = eng::GameObject::Create("Ground");
    ground->SetTag(tag);
    auto* box = ground->AddComponent<eng::BoxCollider>();
    box->SetSize({400, 2, 400});
    box->SetCenter({0, -1, 0});
    GDVehicleFactory factory;
    InstallPlayerDriftDetectorHook(factory.hooks);
    const VehicleMeta meta = *DI::DependencyInjector::Resolve<DB>()->GetVehicleById(1);
    BaseVehicle* car = factory.CreateVehicle(meta, {0, 0.6f, 0}, eng::Quaternion::identity, false);
    EXPECT_NE(car, nullptr);
    if (!car) return nullptr;
    StepSeconds(1.0f);  // settled on its wheels
    const float r = angleDeg * 3.14159265f / 180.0f;
    for (int i = 0; i < 3; ++i) {
      car->rigidbody()->SetVelocity(eng::Vector3(std::sin(r), 0, std::cos(r)) * (kmh / 3.6f));
      car->rigidbody()->SetAngularVelocity(eng::Vector3::zero);
      Step();
    }
    return car->gameObject()->GetComponent<PlayerDriftDetector>();
  }
};

TEST_F(PlayerDriftDetectorTest, DriftsAboveThirtyWithinTheAngleAndScoresOnAsphaltOnly) {
  struct Case {
    const char* tag;
    float kmh, angle;
    bool drifting, permitted;
  };
  const Case cases[] = {
      {"surface_asphalt", 70, 35, true, true},
      {"surface_grass", 70, 35, true, false},
      {"surface_asphalt", 20, 35, false, false},
      {"surface_asphalt", 70, 3, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.kmh) + " km/h " + std::to_string(c.angle) + " deg");
    TearDown();
    SetUp();
    PlayerDriftDetector* d = Slide(c.tag, c.kmh, c.angle);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->isDrifting(), c.drifting) << d->velocity().magnitude() * 3.6f << " km/h " << d->driftAngle() << " deg";
    EXPECT_EQ(d->isDriftPointsPermitted(), c.permitted);
    // The velocity comes from the position change over the step.
    EXPECT_NEAR(d->velocity().magnitude() * 3.6f, c.kmh, c.kmh * 0.15f);
  }
}

}  // namespace
}  // namespace game
