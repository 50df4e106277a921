// The shipped tracks through the ride's configuration component: every configuration the
// dictionary names gives a valid configuration whose spline is the builder's control points, whose
// lap closes, and on which the spawn markers (just before the start line) and the checkpoints lie
// near the line at the expected t, and whose direction marker tells the arrows' direction.
#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace
}  // namespace game
