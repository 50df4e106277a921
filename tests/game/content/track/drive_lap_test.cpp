// A car from the vehicle factory, placed on spawn marker 0 of each configuration of each shipped
// track, drives one lap along the configuration's spline with a simple test driver (it steers at a
// point ahead on the spline and holds a moderate speed) and never leaves the road.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/layers.h"
#include "engine/physics/physics.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/vehicle_factory.h"
#include "tests/game/content/track/track_fixture.h"

namespace game::testing {
namespace {

using eng::Vector3;

constexpr float kDt = 0.02f;
constexpr int kSamples = 2000;

struct LapResult {
  bool completed = false;
  float seconds = 0;
  int stepsOffRoad = 0;
  float worstOffset = 0;  ///< m, largest distance of the car from the racing line
};

LapResult DriveLap(eng::World& world, const std::vector<Vector3>& spline, eng::Transform* marker) {
  std::vector<Vector3> line;
  for (int k = 0; k <= kSamples; ++k) line.push_back(TrackLayout::SplinePoint(spline, float(k) / kSamples));
  GlobalOverallSettings();
  BaseVehicle* car =
      VehicleFactory::CreateVehicle(marker->position(), marker->rotation(), "grip_sedan");
  LapResult r;
  if (!car) return r;
  InputDataHolder input;
  car->inputData = &input;
  car->SetIsUserInputEnabled(true);
  for (int k = 0; k < 50; ++k) world.StepFrame(kDt, kDt);  // settle on the springs

  int index = 0;  // nearest line sample, searched forward within a window
  const float targetKmh = 55;
  for (int step = 0; step < int(240 / kDt); ++step) {
    const Vector3 pos = car->transform()->position();
    int best = index;
    float bestD = 1e30f;
    for (int k = index; k < std::min(kSamples + 1, index + 60); ++k) {
      const float d = (line[std::size_t(k)] - pos).sqrMagnitude();
      if (d < bestD) bestD = d, best = k;
    }
    index = best;
    // Markers stand behind the start line, so the offset counts once the car is on the lap.
    if (index > 20) r.worstOffset = std::max(r.worstOffset, std::sqrt(bestD));
    if (index >= kSamples - 2) {
      r.completed = true;
      r.seconds = float(step) * kDt;
      break;
    }
    // Steer at the point 14 m ahead.
    int ahead = index;
    while (ahead < kSamples && (line[std::size_t(ahead)] - pos).magnitude() < 14) ++ahead;
    Vector3 to = line[std::size_t(ahead)] - pos;
    Vector3 fwd = car->transform()->forward();
    to.y = fwd.y = 0;
    const float angle = std::atan2(fwd.z * to.x - fwd.x * to.z, fwd.x * to.x + fwd.z * to.z) * 57.29578f;
    input.SetSteer(std::clamp(angle / 25.0f, -1.0f, 1.0f));
    const float kmh = car->velocity().magnitude() * 3.6f;
    input.SetThrottle(kmh < targetKmh ? 1.0f : kmh > targetKmh + 10 ? -0.4f : 0.0f);
    world.StepFrame(kDt, kDt);

    auto hit = eng::Physics::Raycast(car->transform()->position() + Vector3(0, 1, 0), Vector3::down, 10,
                                     eng::Layers::GetMask({"Default"}));
    if (!hit || hit->gameObject()->tag() != "surface_asphalt") ++r.stepsOffRoad;
  }
  world.DestroyImmediate(car->gameObject());
  return r;
}

class DriveLapTest : public TrackFixture {};

TEST_F(DriveLapTest, ACarDrivesOneLapOfEveryConfigurationWithoutLeavingTheRoad) {
  for (const ShippedTrack& track : kShippedTracks) {
    SCOPED_TRACE(track.name);
    ASSERT_TRUE(LoadTrack(track));
    for (const std::string& name : kConfigNames) {
      SCOPED_TRACE(name);
      const TrackConfigObjects cfg = TrackLayout::Find(TrackLayout::FindConfig(name));
      ASSERT_FALSE(cfg.spawnMarkers.empty());
      const auto spline = TrackLayout::SplineControlPoints(cfg.splinePointsHolder->transform());
      const LapResult lap = DriveLap(*world, spline, cfg.spawnMarkers[0]->transform());
      EXPECT_TRUE(lap.completed);
      EXPECT_EQ(lap.stepsOffRoad, 0);
      EXPECT_LT(lap.worstOffset, 6.0f) << "m from the racing line";
      std::printf("%s %s lap=%.1f s worst offset=%.2f m\n", track.name.c_str(), name.c_str(), double(lap.seconds),
                  double(lap.worstOffset));
    }
  }
}

}  // namespace
}  // namespace game::testing
