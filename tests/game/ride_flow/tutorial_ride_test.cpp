// The tutorial ride mode on the test track: its ride events at their frame rules and thresholds,
// the tutorial points, the hidden clipping zones, the tutorial result and the finish.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/progress/garage_canvas_flags.h"
#include "game/progress/tutorial_manager.h"
#include "game/progress/tutorial_script.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/settings/body_settings.h"
#include "game/physics/settings/overall_settings.h"
#include "game/ride/scoring/car_position_simulator.h"
#include "game/ride/scoring/drift_points_controller.h"
#include "game/ride/zones/special_zone.h"
#include "game/ride/zones/special_zones_checker.h"
#include "game/ride/ride_mode_tutorial_controller.h"
#include "game/ride/tutorial_point_holder.h"
#include "game/ride/tutorial_ride_templates.h"
#include "ride_flow_test_support.h"

namespace game {
namespace {

using Type = ActivationConditionType;
using RideState = RideManager::RideState;

// The ride tests' dictionary with the two tutorial tracks on the test track's configuration.
const char* kDictionary = R"({
  "vehicles": [{"id": 1, "enabled": true, "vehicleSettingsName": "drift_coupe"}],
  "tracks": [
    {"id": 1, "enabled": true, "name": "Test Sprint", "sceneName": "track_port", "configPrefabName": "cfg_a",
     "rideDurationSeconds": 0, "lapsCount": 3},
    {"id": 0, "enabled": true, "name": "Test Tutorial", "sceneName": "track_port", "configPrefabName": "cfg_a",
     "rideDurationSeconds": 120, "lapsCount": 2, "trackIdToSendFromTutorial": 1},
    {"id": 8, "enabled": true, "name": "Test Tutorial Laps", "sceneName": "track_port", "configPrefabName": "cfg_a",
     "rideDurationSeconds": 60, "lapsCount": 1, "trackIdToSendFromTutorial": 8}],
  "commonSettings": {"commonRideDurationSeconds": 20}
})";

constexpr std::string_view kTestZonesPath = "Test/TutorialZones";
// A drift zone shaped as the shipped ones: a thin slab along the road (x = 0, z 20..30) whose top
// is under the car's wheel probes.
constexpr std::string_view kTestDriftZonesPath = "Test/TutorialDriftZones";

using SampledCar = test::SampledScoredCar;

/// Counts the local car's entries into its trigger.
class ZoneProbe : public eng::Component {
 public:
  void OnTriggerEnter(eng::Collider* other) override {
    auto* ride = DI::DependencyInjector::Resolve<RideManager>();
    if (ride && ride->IsPlayersCollider(other)) ++entries;
  }
  int entries = 0;
};

struct SeenEvent {
  Type type;
  int frame;
  std::optional<float> driftPoints, speed;
  std::optional<std::string> point;
  bool completedBefore;  // the tutorial was already marked completed
  int requestsBefore;    // tutorial results sent so far
};

class TutorialRideTest : public test::RideTest {
 protected:
  void SetUp() override {
    RideTest::SetUp();
    ASSERT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(kDictionary));
    // The director's protocol (there is no connection manager here) records what is sent.
    gd->protocol().onRequestSend = {eng::HandlerKey::Of("tutorial ride test"),
                                        [this](const std::string& command, const eng::net::TypedObject& params, bool) {
                                          if (command == "tut_battle_res_req") results.push_back(params);
                                        }};
    eng::GameObject* tutorialGo = eng::GameObject::Create("TutorialManager");
    world->DontDestroyOnLoad(tutorialGo);
    tutorial = tutorialGo->AddComponent<TutorialManager>();
    world->RegisterTemplate(std::string(kTestZonesPath), [] {
      // One zone over the start: the car stands in it from the first frame.
      eng::GameObject* root = eng::GameObject::Create("TestZones");
      eng::GameObject* zone = eng::GameObject::Create("zone", root->transform());
      zone->SetLayer(eng::Layers::NameToLayer("SpecialZone"));
      auto* box = zone->AddComponent<eng::BoxCollider>();
      box->SetIsTrigger(true);
      box->SetSize({60, 6, 60});
      zone->AddComponent<ZoneProbe>();
      return root;
    });
    world->RegisterTemplate(std::string(kTestDriftZonesPath), [] {
      eng::GameObject* root = eng::GameObject::Create("TestDriftZones");
      eng::GameObject* zone = eng::GameObject::Create("clipping_zone", root->transform());
      zone->SetLayer(eng::Layers::NameToLayer("SpecialZone"));
      zone->transform()->SetPosition({0, 0.1f, 25});
      auto* box = zone->AddComponent<eng::BoxCollider>();
      box->SetIsTrigger(true);
      box->SetSize({3, 0.2f, 10});
      zone->AddComponent<SpecialZoneDriftKing>()->length = 10;
      return root;
    });
    Step();
    // No steps: the ride's events are looked at here, without the script's dialogues pausing it.
    tutorial->tutorialData().tutorialRideDataHolder.tutorialRideSteps.clear();
    tutorial->tutorialData().tutorialRideDataHolder.tutorialClippingZonePrefabPath = std::string(kTestZonesPath);
    tutorial->onRideEventReceived.Add(eng::HandlerKey::Of("seen"), [this](Type t, const TutorialEventParameters* p) {
      SeenEvent e{t, eng::Time::frameCount(), std::nullopt, std::nullopt, std::nullopt,
                  tutorial->globalTutorialStepsData().tutorialWasCompleted, int(results.size())};
      if (p) {
        e.driftPoints = p->GetFloat("driftPoints");
        e.speed = p->GetFloat("currentSpeed");
        e.point = p->GetString("pointId");
      }
      seen.push_back(e);
    });
    ReachGarage();
  }

  void TearDown() override {
    DriftPointsController::scoredCarOf = nullptr;
    test::RideTest::TearDown();
  }

  RideModeTutorialController* controller() const {
    return ride() ? dynamic_cast<RideModeTutorialController*>(ride()->rideModeController()) : nullptr;
  }
  std::vector<SeenEvent> Seen(Type t) const {
    std::vector<SeenEvent> out;
    for (const SeenEvent& e : seen)
      if (e.type == t) out.push_back(e);
    return out;
  }
  /// Steps until the engine's frame count is `frame`.
  void StepToFrame(int frame) {
    while (eng::Time::frameCount() < frame) Step();
  }

  TutorialManager* tutorial = nullptr;
  std::vector<eng::net::TypedObject> results;
  std::vector<SeenEvent> seen;
};

TEST_F(TutorialRideTest, PeriodicEventsFollowTheirFrameRulesAndTheDriftThreshold) {
  StartRiding(RideMode::TUTORIAL, 0);
  ASSERT_NE(controller(), nullptr);
  ASSERT_EQ(Seen(Type::RIDE_START).size(), 1u);
  EXPECT_EQ(controller()->dpParameters().GetFloat("driftPoints"), std::optional<float>(0.0f));
  auto* drift = ride()->driftPointsController();
  // Exactly 10 points never count.
  drift->activeDP.DP = 10.0f;
  StepToFrame((eng::Time::frameCount() / 50 + 3) * 50 + 1);
  EXPECT_TRUE(Seen(Type::ACTIVE_DRIFT_POINTS).empty());
  // 10.5 is sent on the next frame whose count is a multiple of 50.
  drift->activeDP.DP = 10.5f;
  const int next50 = (eng::Time::frameCount() / 50 + 1) * 50;
  StepToFrame(next50);
  auto drifts = Seen(Type::ACTIVE_DRIFT_POINTS);
  ASSERT_EQ(drifts.size(), 1u);
  EXPECT_EQ(drifts[0].frame, next50);
  EXPECT_EQ(drifts[0].driftPoints, std::optional<float>(10.5f));
  // The drift ends; the speed events carry its last points on.
  drift->activeDP.DP = 0.0f;
  StepToFrame(next50 + 120);
  for (const SeenEvent& e : Seen(Type::ACTIVE_MIN_SPEED)) {
    EXPECT_EQ(e.frame % 51, 0);
    ASSERT_TRUE(e.speed.has_value());
    EXPECT_GE(*e.speed, 0.0f);
    if (e.frame > next50) {
      EXPECT_EQ(e.driftPoints, std::optional<float>(10.5f));
    }
  }
  EXPECT_GE(Seen(Type::ACTIVE_MIN_SPEED).size(), 2u);
  // Frame 2550 is a multiple of both: the drift event first.
  drift->activeDP.DP = 480.0f;
  StepToFrame(2549);
  seen.clear();
  Step();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].type, Type::ACTIVE_DRIFT_POINTS);
  EXPECT_EQ(seen[1].type, Type::ACTIVE_MIN_SPEED);
  EXPECT_EQ(seen[1].driftPoints, std::optional<float>(480.0f));
  // Nothing periodic once the ride is over.
  ride()->FireFinishReachedEvent();
  seen.clear();
  Step(110);
  EXPECT_TRUE(Seen(Type::ACTIVE_MIN_SPEED).empty());
  EXPECT_TRUE(Seen(Type::ACTIVE_DRIFT_POINTS).empty());
}

TEST_F(TutorialRideTest, PointsReportTheLocalCarOnlyAndStopWithTheRide) {
  StartRiding(RideMode::TUTORIAL, 0);
  eng::GameObject* pointGo = eng::GameObject::Create("tutorial_point_first_bend");
  auto* point = pointGo->AddComponent<TutorialPointHolder>();
  eng::GameObject* stranger = eng::GameObject::Create("crate");
  auto* strangerBox = stranger->AddComponent<eng::BoxCollider>();
  eng::Collider* carCollider = ride()->playerVehicleInst()->gameObject()->GetComponentInChildren<eng::Collider>();
  ASSERT_NE(carCollider, nullptr);
  Step();
  point->OnTriggerEnter(strangerBox);
  point->OnTriggerEnter(nullptr);
  EXPECT_TRUE(Seen(Type::POINT_TRIGGER).empty());
  point->OnTriggerEnter(carCollider);
  auto points = Seen(Type::POINT_TRIGGER);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].point, std::optional<std::string>("tutorial_point_first_bend"));
  // Leaving the ride removes the controller's handler.
  ride()->ExitFromRaceToGarage();
  ASSERT_TRUE(StepUntil([&] { return InGarage(); }));
  EXPECT_EQ(TutorialPointHolder::onUserEnterPoint.count(), 0u);
}

TEST_F(TutorialRideTest, ClippingZonesCannotBeEnteredUntilShown) {
  StartRiding(RideMode::TUTORIAL, 0);
  ASSERT_TRUE(StepUntil([&] { return controller()->clippingZonesInstance() != nullptr; }));
  eng::GameObject* zones = controller()->clippingZonesInstance();
  EXPECT_FALSE(zones->activeSelf());
  auto* probe = zones->GetComponentInChildren<ZoneProbe>(true);
  ASSERT_NE(probe, nullptr);
  Step(30);
  EXPECT_EQ(probe->entries, 0);  // the car stands inside the hidden zone
  // The script's action reaches the ride through the tutorial's ride link.
  TutorialStepAction{TutorialActionType::SHOW_CLIPPING_ZONES}.Execute();
  EXPECT_TRUE(zones->activeSelf());
  Step(3);
  EXPECT_EQ(probe->entries, 1);
}

TEST_F(TutorialRideTest, ADriftThroughAClippingZoneEntersItOnlyOnceTheZonesAreShown) {
  SampledCar car;
  DriftPointsController::scoredCarOf = [&car](BaseVehicle*) {
    car.sim.Initialize(BodySettings(), OverallSettings());
    return &car;
  };
  tutorial->tutorialData().tutorialRideDataHolder.tutorialClippingZonePrefabPath = std::string(kTestDriftZonesPath);
  StartRiding(RideMode::TUTORIAL, 0);
  Step();  // one riding frame: the drift scorer has read the car's place on the spline
  ASSERT_TRUE(StepUntil([&] { return controller()->clippingZonesInstance() != nullptr; }));
  SpecialZonesChecker* checker = controller()->spZonesChecker();
  ASSERT_NE(checker, nullptr);
  ASSERT_EQ(checker->specialZones().size(), 1u);
  SpecialZoneBase* zone = checker->specialZones()[0].get();
  std::vector<SpecialZoneBase*> entered;
  checker->onEnterSpecialZone.Add(eng::HandlerKey::Of("test"), [&](SpecialZoneBase* z) { entered.push_back(z); });
  auto* drift = ride()->driftPointsController();
  // One sampled state at z on the zone's line, drifting at 45 degrees and 60 km/h.
  auto sample = [&](float z) {
    const eng::Vector3 at(0, 1.0f, z);
    ride()->playerVehicleInst()->transform()->SetPosition(at);
    CarStateData s;
    s.isNetFail = false;
    s.position = at;
    s.rotation = eng::Quaternion::identity;
    const float r = 45.0f * 3.14159265f / 180.0f;
    s.velocity = eng::Vector3(std::sin(r), 0, std::cos(r)) * (60 / 3.6f);
    car.sim.SetCarState(s);
  };
  // A drift from before the zone to past it, starting out of it.
  auto driftThrough = [&] {
    for (float z = 14; z <= 36; z += 1) sample(z);
  };
  driftThrough();
  ASSERT_EQ(drift->currentDriftState, DriftPointsController::DriftState::DRIFT);
  EXPECT_TRUE(entered.empty());  // the probes crossed the hidden zone
  EXPECT_EQ(drift->totalDriftZonesHitCounter, 0);
  EXPECT_EQ(checker->currentZone(), nullptr);

  TutorialStepAction{TutorialActionType::SHOW_CLIPPING_ZONES}.Execute();
  Step(2);
  driftThrough();
  ASSERT_EQ(entered.size(), 1u);
  EXPECT_EQ(entered[0], zone);
  EXPECT_EQ(drift->totalDriftZonesHitCounter, 1);
}

TEST_F(TutorialRideTest, TheFinishSendsTheResultCompletesTheTutorialThenReportsTheFinish) {
  StartRiding(RideMode::TUTORIAL, 0);
  controller()->currentLocalTick = [] { return 41; };
  Step(120);
  auto* drift = ride()->driftPointsController();
  drift->activeDP.DP = 123.7f;  // a pre-drift still running: closed by the finish
  drift->maxComboMult = 3.6f;
  drift->totalRideDriftTime = 4.9f;
  drift->totalDriftZonesHitCounter = 2;
  // The ride's time is read off the wall clock while the finish is handled: it lies between the
  // two readings around it, however long a loaded machine takes over the finish.
  const float before = float(ride()->GetRideDuration().count()) / 1000.0f;
  ride()->FireFinishReachedEvent();
  const float after = float(ride()->GetRideDuration().count()) / 1000.0f;
  ASSERT_EQ(results.size(), 1u);
  const ProtocolPayloads::TutorialBattleResultProxy sent(results[0]);
  EXPECT_EQ(sent.trackId, 1);
  EXPECT_EQ(sent.carId, 1);
  ASSERT_NE(sent.result, nullptr);
  EXPECT_EQ(sent.result->dp, 123);
  EXPECT_EQ(sent.result->comboPoints, 3);
  EXPECT_EQ(sent.result->lastDataId, 42);
  EXPECT_EQ(sent.result->driftTimeSec, 4);
  EXPECT_EQ(sent.result->driftZoneHits, 2);
  EXPECT_EQ(sent.result->lapsRidden, 2);  // the ride's lap count
  EXPECT_GE(sent.result->time, before);
  EXPECT_LE(sent.result->time, after);
  auto finished = Seen(Type::RIDE_FINISHED);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_TRUE(finished[0].completedBefore);
  EXPECT_EQ(finished[0].requestsBefore, 1);
  EXPECT_TRUE(Seen(Type::RIDE_FINISHED_BY_TIMEOUT).empty());
  EXPECT_FALSE(tutorial->IsTutorialModeActive());
  EXPECT_TRUE(GarageCanvasFlags::showBattlePassPanelAfterTutorial);
}

TEST_F(TutorialRideTest, ARideEndedByTheTimeLimitReportsTheTimeOut) {
  StartRiding(RideMode::TUTORIAL, 8);
  controller()->SetRideLeftTime(0.05f);
  Step(6);
  ASSERT_EQ(ride()->currentRideState(), RideState::rideFinished);
  EXPECT_EQ(Seen(Type::RIDE_FINISHED_BY_TIMEOUT).size(), 1u);
  EXPECT_TRUE(Seen(Type::RIDE_FINISHED).empty());
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(ProtocolPayloads::TutorialBattleResultProxy(results[0]).trackId, 8);
  EXPECT_EQ(ProtocolPayloads::TutorialBattleResultProxy(results[0]).result->lastDataId, 1);
}

TEST_F(TutorialRideTest, WithoutAClippingZonePathTheRideRunsWithoutZones) {
  tutorial->tutorialData().tutorialRideDataHolder.tutorialClippingZonePrefabPath.clear();
  test::LogCapture log;
  StartRiding(RideMode::TUTORIAL, 0);
  Step(10);
  EXPECT_TRUE(log.Has(eng::LogType::Error, "tutorialClippingZonePrefab is null or empty!"));
  EXPECT_EQ(controller()->clippingZonesInstance(), nullptr);
  controller()->ShowClippingZones();  // nothing to show
  // Tutorial mode on track 0: the perfect line is placed (empty off the shipped harbour).
  EXPECT_NE(world->Find("Port_perfect_line"), nullptr);
  ride()->FireFinishReachedEvent();
  EXPECT_EQ(results.size(), 1u);
}

}  // namespace
}  // namespace game
