// The tutorial's content on the shipped harbour: the points the script names lie across the road of
// the tutorial configuration in driving order, the clipping zones lie on its racing line after the
// zones' point, and the perfect line follows that line.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/progress/tutorial_script.h"
#include "game/ride/spline_points_holder.h"
#include "game/ride/track_config_from_layout.h"
#include "game/ride/track_config_holder.h"
#include "game/ride/tutorial_point_holder.h"
#include "game/ride/tutorial_ride_templates.h"
#include "game/ride/zones/special_zone.h"
#include "engine/physics/box_collider.h"
#include "tests/game/content/track/track_fixture.h"

namespace game {
namespace {

using eng::Vector3;

class TutorialContentTest : public testing::TrackFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadTrack(testing::kShippedTracks[0]));
    config = AttachTrackConfig(TrackLayout::FindConfig("cfg_tutorial"));
    ASSERT_NE(config, nullptr);
    spline = config->splinePointsHolderScript()->GetSpline();
    ASSERT_TRUE(spline && spline->CanEvaluate());
  }
  TrackConfigHolder* config = nullptr;
  BezierSplineNM* spline = nullptr;
};

TEST_F(TutorialContentTest, TheScriptsPointsAndZonesLieOnTheTutorialLineInDrivingOrder) {
  // Every point id the shipped script names is a point of the configuration.
  std::set<std::string> named;
  for (const TutorialStep& step : LoadTutorialScript().tutorialRideDataHolder.tutorialRideSteps)
    if (step.activationCondition.activationType == ActivationConditionType::POINT_TRIGGER)
      named.insert(step.activationCondition.triggerId);
  eng::GameObject* pointsGo = nullptr;
  for (int i = 0; i < config->transform()->childCount(); ++i)
    if (config->transform()->GetChild(i)->gameObject()->name() == TrackLayout::kTutorialPoints)
      pointsGo = config->transform()->GetChild(i)->gameObject();
  ASSERT_NE(pointsGo, nullptr);
  std::map<std::string, float> pointT;
  for (int i = 0; i < pointsGo->transform()->childCount(); ++i) {
    eng::Transform* p = pointsGo->transform()->GetChild(i);
    EXPECT_NE(p->gameObject()->GetComponent<TutorialPointHolder>(), nullptr) << p->gameObject()->name();
    float side = 0;
    pointT[p->gameObject()->name()] = spline->GetNearestT(p->position(), side, 0.001f, false);
    EXPECT_LT(std::fabs(side), 3.0f) << p->gameObject()->name();  // the boxes stand 2 m up
  }
  for (const std::string& id : named) EXPECT_TRUE(pointT.count(id)) << id;
  ASSERT_TRUE(pointT.count("tutorial_point_first_bend") && pointT.count("tutorial_point_zones"));
  EXPECT_LT(pointT["tutorial_point_first_bend"], pointT["tutorial_point_zones"]);
  // The clipping zones come after the zones' point, on the line and along it.
  RegisterTutorialRideTemplates(*world);
  eng::GameObject* zones = world->GetTemplate(kTutorialClippingZonesPath);
  ASSERT_NE(zones, nullptr);
  ASSERT_EQ(zones->transform()->childCount(), int(std::size(kTutorialClippingZones)));
  float last = pointT["tutorial_point_zones"];
  for (const TutorialClippingZoneDesc& zone : kTutorialClippingZones) {
    SCOPED_TRACE(zone.name);
    float side = 0;
    const float t = spline->GetNearestT(zone.centre, side, 0.001f, false);
    EXPECT_LT(std::fabs(side), 3.0f);
    EXPECT_GT(t, last);
    last = t;
    Vector3 along = spline->GetPoint(std::min(t + 0.002f, 1.0f)) - spline->GetPoint(t);
    along.y = 0;
    EXPECT_GT(Vector3::Dot(along.normalized(), zone.forward.normalized()), 0.9f);
    // A drift zone under the road: the wheel probes cast down onto its slab, never from inside it.
    eng::GameObject* go = nullptr;
    for (int i = 0; i < zones->transform()->childCount(); ++i)
      if (zones->transform()->GetChild(i)->gameObject()->name() == zone.name)
        go = zones->transform()->GetChild(i)->gameObject();
    ASSERT_NE(go, nullptr);
    EXPECT_NE(go->GetComponent<SpecialZoneBase>(), nullptr);
    auto* box = go->GetComponent<eng::BoxCollider>();
    ASSERT_NE(box, nullptr);
    const float top = go->transform()->position().y + box->size().y / 2;
    EXPECT_LT(top, spline->GetPoint(t).y);
    EXPECT_GT(top, spline->GetPoint(t).y - 0.5f);
  }
}

TEST_F(TutorialContentTest, ThePerfectLineFollowsTheTutorialLine) {
  RegisterTutorialRideTemplates(*world);
  eng::GameObject* line = world->GetTemplate(kPortPerfectLinePath);
  ASSERT_NE(line, nullptr);
  auto* filter = line->GetComponent<eng::MeshFilter>();
  ASSERT_TRUE(filter && filter->mesh);
  ASSERT_NE(line->GetComponent<eng::MeshRenderer>(), nullptr);
  const auto& vertices = filter->mesh->vertices();
  ASSERT_GT(vertices.size(), 100u);
  for (std::size_t i = 0; i < vertices.size(); i += 37) {
    float side = 0;
    spline->GetNearestT(vertices[i], side, 0.001f, false);
    EXPECT_LT(std::fabs(side), 1.0f);
  }
}

}  // namespace
}  // namespace game
