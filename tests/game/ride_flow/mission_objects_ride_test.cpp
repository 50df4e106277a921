// The shipped mission "Cone Carver" (cones to hit, lava to avoid) ridden on the shipped harbour
// circuit with its built-in mission objects: the car, driven down the quay straight on the racing
// line, knocks cones of the field (each counted once by the cone task) and then runs onto a lava
// patch, which fails the mission and ends the ride without a mission-complete request.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/net/typed_object.h"
#include "engine/physics/rigidbody.h"
#include "game/content/db.h"
#include "game/content/json_data_holder.h"
#include "game/content/track/content_bundles.h"
#include "game/core/dependency_injector.h"
#include "game/online/connection/server_manager.h"
#include "game/physics/base_vehicle.h"
#include "game/ride/missions/car_mission_special_object.h"
#include "game/ride/missions/car_mission_tasks.h"
#include "game/ride/missions/mission_object_templates.h"
#include "game/ride/missions/ride_mode_car_mission_controller.h"
#include "game/ride/spline_points_holder.h"
#include "game/ride/track_config_holder.h"
#include "ride_flow_test_support.h"

namespace game {
namespace {

using RideState = RideManager::RideState;
using State = CarMissionTaskState;
using ObjType = CarMissionSpecialObject::CarMissionSpecialObjectType;

// The test car and the shipped mission track (track 4 of the shipped dictionary).
const char* kDictionary = R"({
  "vehicles": [{"id": 1, "enabled": true, "vehicleSettingsName": "drift_coupe"}],
  "tracks": [{"id": 4, "enabled": true, "name": "Harbour Missions", "sceneName": "track_port",
              "configPrefabName": "cfg_mission", "rideMode": "CAR_MISSION", "rideModePrefabPath": "RideModes/CAR_MISSION"}],
  "commonSettings": {"commonRideDurationSeconds": 20}
})";

/// The shipped mission of that id.
std::shared_ptr<CarMissionMeta> ShippedMission(int id) {
  auto text = eng::Files::ReadText(std::string(KV_SOURCE_DIR) + "/assets/Dictionary/dictionaries_korvessa.json");
  if (!text.ok()) return nullptr;
  auto holder = JSONDataHolder::ReadDocument(text.value());
  if (!holder.ok()) return nullptr;
  for (const CarMissionsListMeta& list : holder.value().carMissions)
    for (const CarMissionMeta& m : list.missions)
      if (m.id == id) return std::make_shared<CarMissionMeta>(m);
  return nullptr;
}

class MissionObjectsRideTest : public test::RideTest {
 protected:
  void SetUp() override {
    test::RideTest::SetUp();
    // The shipped track in place of the test track of the same name.
    ASSERT_TRUE(ContentBundles::LoadBuiltIn());
    world->RegisterScene(std::string(MissionObjectTemplates::kTrackScene),
                         [](eng::Scene&) { ContentBundles::BuildScene(MissionObjectTemplates::kTrackScene); });
    ASSERT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(kDictionary));
    ReachGarage();
    eng::GameObject* go = eng::GameObject::Create("ServerManager");
    world->DontDestroyOnLoad(go);
    auto* server = go->AddComponent<ServerManager>();
    DI::DependencyInjector::UpdateRegisteredObject(server);
    server->protocol().onRequestSend = {eng::HandlerKey::Of("sent"),
                                        [this](const std::string& command, const eng::net::TypedObject&, bool) {
                                          sent.push_back(command);
                                        }};
  }

  std::vector<std::string> sent;
};

TEST_F(MissionObjectsRideTest, TheCarKnocksConesThatCountOnceAndALavaPatchFailsTheMission) {
  std::shared_ptr<CarMissionMeta> mission = ShippedMission(12);
  ASSERT_NE(mission, nullptr);
  ASSERT_EQ(mission->tasks.size(), 2u);
  ASSERT_EQ(mission->tasks[0].type, MissionTaskType::HitConuses);
  ASSERT_EQ(mission->tasks[1].type, MissionTaskType::AvoidLavaZones);
  gd->lastSelectedMission = mission;
  gd->SetLastSelectedCarId(1);
  test::LogCapture log;
  EnterRide(RideMode::CAR_MISSION, mission->trackId);
  auto* controller = dynamic_cast<RideModeCarMissionController*>(ride()->rideModeController());
  ASSERT_NE(controller, nullptr);
  ASSERT_TRUE(StepUntil([&] { return ride()->trackIsLoaded(); }));
  CloseMissionBrief();
  ASSERT_TRUE(StepUntil([&] { return ride()->currentRideState() == RideState::riding; }));
  for (const std::string& path : mission->missionPrefabs)
    EXPECT_EQ(log.Count(eng::LogType::Error, "Mission object at " + path + " is null!"), 0) << path;
  ASSERT_EQ(controller->missionTemplateInstances().size(), 2u);

  auto& cones = static_cast<CMTHitConusesInstance&>(*controller->carMissionTasksChecker()->GetTaskInstances()[0]);
  const auto& lava = *controller->carMissionTasksChecker()->GetTaskInstances()[1];
  std::set<const CarMissionSpecialObject*> touched;
  CarMissionSpecialObject::onPlayerEnterCollision.Add(eng::HandlerKey::Of("touched"), [&](CarMissionSpecialObject* o) {
    touched.insert(o);
  });

  // Down the quay straight on the racing line at 54 km/h: through the cone field (40 m to 64 m
  // after the start line), then onto the first lava patch (105 m to 115 m, across the line).
  BaseVehicle* car = ride()->playerVehicleInst();
  ASSERT_NE(car, nullptr);
  const float startZ = car->transform()->position().z;
  int hitsBeforeLava = -1;
  BezierSplineNM* line = ride()->trackConfigHolder()->splinePointsHolderScript()->GetSpline();
  for (int frame = 0; frame < 900 && !(ride()->currentRideState() == RideState::rideFinished); ++frame) {
    // Steered onto the racing line: heading for its point about 5 m ahead.
    const eng::Vector3 at = car->transform()->position();
    eng::Vector3 ahead = line->GetPoint(line->GetNearestT(at) + 0.006f) - at;
    ahead.y = 0;
    ahead = ahead.normalized();
    car->transform()->SetRotation(eng::Quaternion::LookRotation(ahead, eng::Vector3::up));
    car->rigidbody()->SetVelocity(ahead * 15.0f + eng::Vector3(0, car->rigidbody()->velocity().y, 0));
    car->rigidbody()->SetAngularVelocity(eng::Vector3::zero);
    Step();
    if (hitsBeforeLava < 0 && car->transform()->position().z - startZ > 90) {
      hitsBeforeLava = int(cones.hittedSpecialObjects().size());
      EXPECT_EQ(lava.state(), State::IN_PROGRESS);
      EXPECT_EQ(cones.state(), State::IN_PROGRESS);
    }
  }
  CarMissionSpecialObject::onPlayerEnterCollision.Remove(eng::HandlerKey::Of("touched"));
  // The car knocked cones; each cone it touched counts once, and only cones count.
  EXPECT_GE(hitsBeforeLava, 3);
  EXPECT_FLOAT_EQ(cones.GetTaskProgress(), float(cones.hittedSpecialObjects().size()) / 12.0f);
  EXPECT_EQ(std::size_t(hitsBeforeLava), touched.size());
  for (const auto& cone : cones.hittedSpecialObjects()) {
    ASSERT_TRUE(cone);
    EXPECT_EQ(cone->type, ObjType::CONE);
  }
  // The lava patch ended the mission: failed, the ride finished, nothing sent.
  EXPECT_EQ(lava.state(), State::FAILED);
  EXPECT_EQ(controller->missionState(), State::FAILED);
  EXPECT_EQ(ride()->currentRideState(), RideState::rideFinished);
  EXPECT_LT(car->transform()->position().z - startZ, 140.0f) << "the ride ended at the first patch";
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "mission_complete_request"), 0);
}

}  // namespace
}  // namespace game
