// The test driver (AITestScript) in a car from the vehicle factory, placed on spawn marker 0 of
// each configuration of each shipped track, drives one lap of the configuration's spline and never
// leaves the road; the same driver at full speed is held by the barriers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/layers.h"
#include "engine/physics/physics.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/vehicle_factory.h"
#include "game/ride/ai_test_script.h"
#include "game/ride/track_config_from_layout.h"
#include "game/ride/track_config_holder.h"
#include "tests/game/content/track/track_fixture.h"

namespace game::testing {
namespace {

using eng::Vector3;

constexpr float kDt = 0.02f;

struct LapResult {
  bool completed = false;
  float seconds = 0;
  int stepsOffRoad = 0;
  float worstOffset = 0;  ///< m, largest distance of the car from the racing line
  float topKmh = 0;
};

LapResult DriveLap(eng::World& world, TrackConfigHolder* config, const std::string& carName) {
  GlobalOverallSettings();
  eng::Transform* marker = config->GetSpawnMarkerById(0)->transform();
  BaseVehicle* car = VehicleFactory::CreateVehicle(marker->position(), marker->rotation(), carName);
  LapResult r;
  if (!car) return r;
  InputDataHolder input;
  car->inputData = &input;
  car->SetIsUserInputEnabled(true);
  for (int k = 0; k < 50; ++k) world.StepFrame(kDt, kDt);  // settle on the springs
  auto* driver = car->gameObject()->AddComponent<AITestScript>();
  driver->trackConfig = config;

  for (int step = 0; step < int(150 / kDt); ++step) {
    world.StepFrame(kDt, kDt);
    // The markers stand behind the start line: the first pass of the line's end is the start, the
    // second the finish.
    if (driver->lapsDriven() >= 2) {
      r.completed = true;
      r.seconds = float(step) * kDt;
      break;
    }
    const int index = driver->lineIndex();
    if (index < 0) continue;
    const Vector3 pos = car->transform()->position();
    r.worstOffset = std::max(r.worstOffset, (driver->line()[std::size_t(index)] - pos).magnitude());
    r.topKmh = std::max(r.topKmh, car->velocity().magnitude() * 3.6f);
    auto hit = eng::Physics::Raycast(pos + Vector3(0, 1, 0), Vector3::down, 10, eng::Layers::GetMask({"Default"}));
    if (!hit || hit->gameObject()->tag() != "surface_asphalt") ++r.stepsOffRoad;
  }
  world.DestroyImmediate(car->gameObject());
  return r;
}

class DriveLapTest : public TrackFixture {};

TEST_F(DriveLapTest, TheTestDriverDrivesOneLapOfEveryConfigurationWithoutLeavingTheRoad) {
  for (const ShippedTrack& track : kShippedTracks) {
    SCOPED_TRACE(track.name);
    ASSERT_TRUE(LoadTrack(track));
    for (const std::string& name : kConfigNames) {
      SCOPED_TRACE(name);
      TrackConfigHolder* config = AttachTrackConfig(TrackLayout::FindConfig(name));
      ASSERT_NE(config, nullptr);
      ASSERT_NE(config->GetSpawnMarkerById(0), nullptr);
      const LapResult lap = DriveLap(*world, config, "grip_sedan");
      EXPECT_TRUE(lap.completed);
      EXPECT_EQ(lap.stepsOffRoad, 0);
      EXPECT_LT(lap.worstOffset, 6.0f) << "m from the racing line";
      std::printf("%s %s lap=%.1f s worst offset=%.2f m top=%.0f km/h\n", track.name.c_str(), name.c_str(),
                  double(lap.seconds), double(lap.worstOffset), double(lap.topKmh));
    }
  }
}

TEST_F(DriveLapTest, TheBarriersHoldACarDrivenStraightOnAtFullThrottle) {
  for (const ShippedTrack& track : kShippedTracks) {
    SCOPED_TRACE(track.name);
    ASSERT_TRUE(LoadTrack(track));
    for (const std::string name : {"cfg_time_attack", "cfg_drift_king"}) {
      SCOPED_TRACE(name);
      const TrackConfigObjects cfg = TrackLayout::Find(TrackLayout::FindConfig(name));
      const auto spline = TrackLayout::SplineControlPoints(cfg.splinePointsHolder->transform());
      std::vector<Vector3> line;
      for (int k = 0; k <= 2000; ++k) line.push_back(TrackLayout::SplinePoint(spline, float(k) / 2000));
      eng::Transform* marker = cfg.spawnMarkers[0]->transform();
      GlobalOverallSettings();
      BaseVehicle* car = VehicleFactory::CreateVehicle(marker->position(), marker->rotation(), "grip_sedan");
      ASSERT_NE(car, nullptr);
      InputDataHolder input;
      car->inputData = &input;
      car->SetIsUserInputEnabled(true);
      car->gameObject()->AddComponent<AITestScript>();  // no spline: full throttle, straight on
      float worst = 0, lowest = 1e9f, top = 0;
      for (int step = 0; step < int(25 / kDt); ++step) {
        world->StepFrame(kDt, kDt);
        const Vector3 pos = car->transform()->position();
        float nearest = 1e30f;
        for (const Vector3& p : line) nearest = std::min(nearest, (p - pos).sqrMagnitude());
        worst = std::max(worst, std::sqrt(nearest));
        lowest = std::min(lowest, pos.y);
        top = std::max(top, car->velocity().magnitude() * 3.6f);
      }
      // Half the road, the verge and the barrier's thickness.
      EXPECT_LT(worst, 7.0f + 7.0f + 0.6f) << "m from the racing line";
      EXPECT_GT(lowest, -1.0f) << "m";
      EXPECT_GT(top, 80.0f) << "km/h";
      std::printf("%s %s straight on: furthest %.1f m from the line, top %.0f km/h\n", track.name.c_str(),
                  name.c_str(), double(worst), double(top));
      world->DestroyImmediate(car->gameObject());
    }
  }
}

}  // namespace
}  // namespace game::testing
