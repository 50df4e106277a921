// The shipped tracks through the ride's configuration component: every configuration the
// dictionary names gives a valid configuration whose spline is the builder's control points, whose
// lap closes, and on which the spawn markers (just before the start line) and the checkpoints lie
// near the line at the expected t, and whose direction marker tells the arrows' direction.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/layers.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "game/physics/settings/body_settings.h"
#include "game/physics/settings/overall_settings.h"
#include "game/ride/scoring/car_position_simulator.h"
#include "game/ride/spline_points_holder.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/ride/track_config_dependent.h"
#include "game/ride/track_config_from_layout.h"
#include "game/ride/track_config_holder.h"
#include "tests/game/content/track/track_fixture.h"

namespace game {
namespace {

using eng::Vector3;

class ShippedTrackTest : public testing::TrackFixture {};

TEST_F(ShippedTrackTest, EveryConfigurationIsAValidRideConfiguration) {
  for (const testing::ShippedTrack& track : testing::kShippedTracks) {
    SCOPED_TRACE(track.name);
    ASSERT_TRUE(LoadTrack(track));
    for (const std::string& name : testing::kConfigNames) {
      SCOPED_TRACE(name);
      eng::GameObject* object = TrackLayout::FindConfig(name);
      TrackConfigHolder* config = AttachTrackConfig(object);
      ASSERT_NE(config, nullptr);
      EXPECT_EQ(AttachTrackConfig(object), config);  // once
      ASSERT_TRUE(config->IsValid());
      ASSERT_GE(config->spawnMarkers.size(), 1u);
      BezierSplineNM* spline = config->splinePointsHolderScript()->GetSpline();
      EXPECT_EQ(spline->points, TrackLayout::SplineControlPoints(config->splinePointsHolder->transform()));
      EXPECT_LT((spline->GetPoint(0) - spline->GetPoint(1)).magnitude(), 0.01f);
      EXPECT_GT(spline->GetLength(), 200.0f);
      // Marker 0 stands a little before the start line, near the line.
      float side = 0;
      const Vector3 marker = config->GetSpawnMarkerById(0)->transform()->position();
      const float t = spline->GetNearestT(marker, side, 0.001f, false);
      EXPECT_GT(t, 0.9f);
      EXPECT_LT(std::fabs(side), 6.0f);  // the grid stands beside the line, within the road
      // The checkpoints follow the line in driving order.
      const eng::Transform* cps = config->checkPointsHolder->transform();
      float last = 0;
      for (int i = 0; i + 1 < cps->childCount(); ++i) {
        const float ct = spline->GetNearestT(cps->GetChild(i)->position());
        EXPECT_GT(ct, last) << cps->GetChild(i)->gameObject()->name();
        last = ct;
      }
      // The direction marker under "Custom" carries the arrows' direction of the configuration.
      auto* arrows = config->customHolder ? config->customHolder->GetComponentInChildren<ArrowsParamHolder>() : nullptr;
      ASSERT_NE(arrows, nullptr);
      EXPECT_EQ(arrows->gameObject()->name(),
                arrows->trackArrowsDirection == ArrowsParamHolder::TrackArrowsDirection::Back ? "ArrowsBack"
                                                                                               : "ArrowsForward");
    }
  }
}

TEST_F(ShippedTrackTest, TheWheelProbesOfACarOnTheRoadFindEveryDriftZone) {
  const int zoneLayer = eng::Layers::NameToLayer("SpecialZone");
  for (const testing::ShippedTrack& track : testing::kShippedTracks) {
    SCOPED_TRACE(track.name);
    ASSERT_TRUE(LoadTrack(track));
    auto sim = std::make_unique<CarPositionSimulator>();
    sim->Initialize(BodySettings(), OverallSettings());
    int zonesSeen = 0;
    for (const std::string& name : testing::kConfigNames) {
      SCOPED_TRACE(name);
      // A ride keeps only its own configuration.
      for (const std::string& other : testing::kConfigNames) TrackLayout::FindConfig(other)->SetActive(other == name);
      world->StepFrame(0.02f, 0.02f);
      eng::GameObject* object = TrackLayout::FindConfig(name);
      const TrackConfigObjects parts = TrackLayout::Find(object);
      TrackConfigHolder* config = AttachTrackConfig(object);
      BezierSplineNM* spline = config->splinePointsHolderScript()->GetSpline();
      if (!parts.specialZonesHolder) continue;
      for (eng::Transform* zone : parts.specialZonesHolder->transform()->children()) {
        SCOPED_TRACE(zone->gameObject()->name());
        EXPECT_EQ(zone->gameObject()->layer(), zoneLayer);
        const auto* box = zone->gameObject()->GetComponent<eng::BoxCollider>();
        // A car on the racing line at the zone's start, middle and end, facing along the line,
        // its body origin 0.7 m above the road.
        for (float along : {-0.4f, 0.0f, 0.4f}) {
          const float t = spline->GetNearestT(zone->position() + zone->forward() * (along * box->size().z));
          const Vector3 line = spline->GetPoint(t);
          auto road = eng::Physics::RaycastAll(line + Vector3(0, 5, 0), Vector3::down, 20.0f,
                                               OverallSettings().layerMaskToWheelCollide());
          ASSERT_FALSE(road.empty());
          CarStateData state;
          state.isNetFail = false;
          state.position = road.front().point + Vector3(0, 0.7f, 0);
          state.rotation = eng::Quaternion::LookRotation(spline->GetPoint(t + 0.002f) - line, Vector3::up);
          state.velocity = state.rotation * Vector3(0, 0, 20);
          sim->SetCarState(state);
          int onZone = 0;
          bool asphalt = false;
          for (const auto* w : sim->allWheels) {
            const eng::Collider* hit = w->isOnClippingZone ? w->clippingZoneCollider.get() : nullptr;
            onZone += hit && (hit->transform() == zone || hit->transform()->parent() == zone);
            asphalt = asphalt || w->isOnAsphalt;
          }
          EXPECT_EQ(onZone, 4) << "at " << along;
          EXPECT_TRUE(asphalt);
        }
        ++zonesSeen;
      }
    }
    EXPECT_GT(zonesSeen, 0);
    sim.reset();
  }
}

}  // namespace
}  // namespace game
