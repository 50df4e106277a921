// The shipped missions' objects on the shipped harbour circuit, drawn on a headless device: the
// cone line of "First Slide", and the cone field with the lava patches beyond it of "Cone Carver"
// (and the lava patches from close by),
// each with the drift car on the racing line 10 m before the first object and the camera behind it
// looking down the line. The frame shows the objects (their orange, drawn again without them to
// check they are what changed) on the road ahead of the car. Saved under $TMPDIR/kv_render/.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/image/texture2d.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/content/track/content_bundles.h"
#include "game/content/track/track_layout.h"
#include "game/content/vehicle_meta.h"
#include "game/physics/base_vehicle.h"
#include "game/ride/bezier_spline_nm.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "game/ride/missions/car_mission_special_object.h"
#include "game/ride/missions/mission_object_templates.h"
#include "tests/game/ride/ride_render_test_support.h"

namespace game {
namespace {

using eng::Vector3;

class MissionObjectsRenderTest : public test::RideRenderTest {
 protected:
  /// Pixels of the cones' orange.
  static int Orange(const eng::Texture2D& t) {
    int n = 0;
    for (int y = 0; y < t.height(); ++y)
      for (int x = 0; x < t.width(); ++x) {
        const eng::Color32 p = t.GetPixel(x, y);
        n += p.r > 150 && p.g > 40 && p.g < 0.7f * p.r && p.b < 0.35f * p.r;
      }
    return n;
  }
};

TEST_F(MissionObjectsRenderTest, EachMissionsObjectsStandOnTheRoadAheadOfTheCar) {
  struct Case {
    const char* shot;
    std::vector<std::string_view> paths;
  };
  const Case cases[] = {
      {"mission_cones_line_a", {MissionObjectTemplates::kConesLineA}},
      {"mission_cones_field_and_lava_b", {MissionObjectTemplates::kConesFieldB, MissionObjectTemplates::kLavaZonesB}},
      {"mission_lava_zones_b", {MissionObjectTemplates::kLavaZonesB}},
  };
  ASSERT_TRUE(ContentBundles::LoadBuiltIn());
  ContentBundles::RegisterScenes(*world);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    ASSERT_TRUE(world->LoadScene(std::string(MissionObjectTemplates::kTrackScene)));
    Frame();
    MissionObjectTemplates::Register(*world);
    std::vector<eng::GameObject*> objects;
    for (std::string_view path : c.paths) {
      eng::GameObject* original = world->GetTemplate(path);
      ASSERT_NE(original, nullptr) << path;
      objects.push_back(world->Instantiate(original));
    }
    eng::GameObject* config = TrackLayout::FindConfig(MissionObjectTemplates::kConfig);
    ASSERT_NE(config, nullptr);
    const BezierSplineNM line(TrackLayout::SplineControlPoints(TrackLayout::Find(config).splinePointsHolder->transform()));
    const float lap = line.GetLength();
    ASSERT_GT(lap, 100.0f);

    // The car on the racing line 10 m before the first object, facing along it.
    const float t = line.GetNearestT(objects[0]->GetComponentInChildren<CarMissionSpecialObject>()->transform()->position());
    const float carT = t - 10.0f / lap;
    GDVehicleFactory factory;
    VehicleMeta meta;
    meta.id = 1;
    meta.vehicleSettingsName = "drift_coupe";
    BaseVehicle* car = factory.CreateVehicle(meta, line.GetPoint(carT) + Vector3(0, 0.6f, 0),
                                             eng::Quaternion::LookRotation(line.GetDirection(carT), Vector3::up), true);
    ASSERT_NE(car, nullptr);
    for (int i = 0; i < 25; ++i) Frame();  // the car settles on its wheels

    // Behind and above the car, looking past it down the line.
    eng::GameObject* camGo = eng::GameObject::Create("ShotCamera");
    auto* cam = camGo->AddComponent<eng::Camera>();
    cam->depth = 10;
    const Vector3 eye = car->transform()->position() - car->transform()->forward() * 6.0f + Vector3(0, 2.2f, 0);
    camGo->transform()->SetPositionAndRotation(eye, eng::Quaternion::LookRotation(line.GetPoint(t + 15.0f / lap) - eye));
    auto with = Shot(c.shot);
    ASSERT_TRUE(with);
    for (eng::GameObject* o : objects)
      for (eng::MeshRenderer* r : o->GetComponentsInChildren<eng::MeshRenderer>()) r->SetEnabled(false);
    auto without = Shot(std::string(c.shot) + "_hidden");
    ASSERT_TRUE(without);
    EXPECT_GT(Orange(*with) - Orange(*without), 100) << "the objects are seen";
  }
}

}  // namespace
}  // namespace game
