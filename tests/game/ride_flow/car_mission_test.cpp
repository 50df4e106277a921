// Car-mission rides on the flat test track: the mission decided during the ride ends it once, the
// tasks' rules (combo, finish against the time limit, the speed rule's edges, lava only while
// riding, cones once, drift points with the running drift, the undecidable kinds), the mission
// objects, and the mission-complete request only for a completed mission.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/net/typed_object.h"
#include "game/core/dependency_injector.h"
#include "game/core/localization_manager.h"
#include "game/online/connection/server_manager.h"
#include "game/physics/base_vehicle.h"
#include "game/ride/missions/car_mission_special_object.h"
#include "game/ride/missions/car_mission_tasks.h"
#include "game/ride/missions/ride_mode_car_mission_controller.h"
#include "ride_flow_test_support.h"

namespace game {
namespace {

using RideState = RideManager::RideState;
using State = CarMissionTaskState;
using ObjType = CarMissionSpecialObject::CarMissionSpecialObjectType;

// Sets the type alone and leaves the other fields at their defaults, so a test fills in just the
// threshold its task reads, such as minConesToHit.
MissionTask Task(MissionTaskType type) {
  MissionTask t;
  t.type = type;
  return t;
}

// Each test builds its mission through Ride, which leaves the running controller in `controller`,
// then drives the ride by stepping frames, touching objects or passing laps. Outcomes are read
// from the task states, the controller's mission state and the commands collected in `sent`.
class CarMissionTest : public test::RideTest {
 protected:
  // Also called by the tests themselves, after TearDown, to get a fresh ride for each case of a
  // loop. The fixture object survives that, so the recorded commands and the old controller
  // pointer are cleared by hand.
  void SetUp() override {
    test::RideTest::SetUp();
    sent.clear();
    controller = nullptr;
    ReachGarage();
    // The connection manager, its send hook recording what the ride sends.
    eng::GameObject* go = eng::GameObject::Create("ServerManager");
    // The ride is entered by a scene change after this point; the manager and its hook must
    // outlive it to see what the ride sends at its end.
    world->DontDestroyOnLoad(go);
    server = go->AddComponent<ServerManager>();
    DI::DependencyInjector::UpdateRegisteredObject(server);  // an earlier look-up found none
    server->protocol().onRequestSend = {eng::HandlerKey::Of("sent"),
                                        [this](const std::string& command, const eng::net::TypedObject&, bool) {
                                          sent.push_back(command);
                                        }};
  }
  /// Enters the mission's ride on the test track (track 2: 1 lap unless the mission says more),
  /// on a wall clock of the test's; waits until riding unless `waitRiding` is false.
  void Ride(std::vector<MissionTask> tasks, float timeLimit = 60, int laps = 1, std::vector<std::string> objects = {},
            bool waitRiding = true) {
    auto mission = std::make_shared<CarMissionMeta>();
    mission->id = 42;
    mission->timeLimit = timeLimit;
    mission->lapsCount = laps;
    mission->tasks = std::move(tasks);
    mission->missionPrefabs = std::move(objects);
    // Mission and car are selected before EnterRide, which is passed only the mode and the track
    // number.
    gd->lastSelectedMission = mission;
    gd->SetLastSelectedCarId(1);
    EnterRide(RideMode::CAR_MISSION, 2);
    // The clock is swapped in before the brief is closed, so the riding time runs on the test's
    // clock from the start.
    ride()->SetWallClock(wall);
    // Yields null for any other mode controller. The assertion below returns from Ride alone, not
    // from the calling test, and needs a void function; that is why the controller is handed over
    // through a member.
    controller = dynamic_cast<RideModeCarMissionController*>(ride()->rideModeController());
    ASSERT_NE(controller, nullptr);
    // The mission's brief is shown once the track is loaded; closing it starts the countdown.
    ASSERT_TRUE(StepUntil([&] { return ride()->trackIsLoaded(); }));
    if (waitRiding) CloseBriefAndRide();
  }
  // Tests that pass waitRiding = false act before riding first and then call this themselves.
  void CloseBriefAndRide() {
    CloseMissionBrief();
    // A mission decided at the first riding frame is finished in that frame.
    ASSERT_TRUE(StepUntil([&] { return ride()->currentRideState() >= RideState::riding; }));
  }
  // The index follows the order of the tasks given to Ride. A task of an unknown type still takes
  // its place, so the ones after it keep their index.
  BaseCarMissionTaskInstance& TaskAt(std::size_t i) { return *controller->carMissionTasksChecker()->GetTaskInstances()[i]; }
  bool Finished() const { return ride()->currentRideState() == RideState::rideFinished; }
  int Sent(const std::string& command) const { return int(std::count(sent.begin(), sent.end(), command)); }
  /// The local car moving forward at that speed.
  void Speed(float kmh) {
    // Converts km/h to m/s: 36 km/h gives 10 m/s along z. This sets the velocity once and does not
    // hold it, so a test that needs a steady speed calls it before every step.
    ride()->playerVehicleInst()->rigidbody()->SetVelocity({0, 0, kmh / 3.6f});
  }
  eng::GameObject* SpecialObject(ObjType type) {
    eng::GameObject* go = eng::GameObject::Create(type == ObjType::CONE ? "cone" : "lava");
    go->AddComponent<eng::BoxCollider>()->SetIsTrigger(true);
    go->AddComponent<CarMissionSpecialObject>()->type = type;
    return go;
  }
  // Calls the trigger handler directly with a collider of the car, so the contact happens at this
  // very moment and needs no physics step. Tasks note it at once, but a task's state changes only
  // at a later check, hence the Step that usually follows.
  void Touch(eng::GameObject* object) {
    auto* car = ride()->playerVehicleInst()->gameObject()->GetComponentInChildren<eng::Collider>();
    object->GetComponent<CarMissionSpecialObject>()->OnTriggerEnter(car);
  }

  ServerManager* server = nullptr;
  std::vector<std::string> sent;
  // Advanced in milliseconds, and only by the tests. SetUp does not reset it, so later cases of a
  // loop start from a later time.
  std::shared_ptr<eng::ManualUtcClock> wall = std::make_shared<eng::ManualUtcClock>(1'000'000);
  RideModeCarMissionController* controller = nullptr;
};

TEST_F(CarMissionTest, AMissionDecidedAtTheFirstRidingFrameEndsTheRideOnceAndReportsIt) {
  struct Case {
    const char* name;
    std::vector<MissionTask> tasks;
  };
  MissionTask combo1 = Task(MissionTaskType::ReachComboMultiplayer);
  combo1.minComboMultiplier = 1;  // the multiplier between drifts
  const Case cases[] = {{"no tasks", {}}, {"combo 1", {combo1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first pass takes down the ride world that the test framework's own SetUp made; later
    // passes take down that of the previous case.
    TearDown();
    SetUp();
    test::RideEventLog events;
    Ride(c.tasks);
    Step();
    EXPECT_TRUE(Finished());
    EXPECT_EQ(controller->missionState(), State::COMPLETED);
    EXPECT_EQ(std::count(events.lines.begin(), events.lines.end(), "finishReached"), 1);
    EXPECT_EQ(Sent("mission_complete_request"), 1);
    EXPECT_EQ(Count("GUIManager.Show SingleplayerFinishedPanel"), 1);
    // The finished ride keeps being stepped, which would show a report sent on every frame instead
    // of once.
    Step(10);
    EXPECT_EQ(Sent("mission_complete_request"), 1);
  }
}

TEST_F(CarMissionTest, TheFinishCompletesAndTheTimeLimitFailsReachFinish) {
  for (bool timeout : {false, true}) {
    SCOPED_TRACE(timeout ? "time out" : "finish");
    TearDown();
    SetUp();
    Ride({Task(MissionTaskType::ReachFinish)}, 2.0f);
    EXPECT_FALSE(TaskAt(0).NeedToShowProgressBarInRide());
    // Half a second at 60 frames per second, well inside the limit of 2 s. The further 2 s of the
    // time-out case bring it to 2.5 s, past the limit. The wall clock stands still here, so the
    // limit runs on stepped time.
    Step(30);
    EXPECT_EQ(TaskAt(0).state(), State::IN_PROGRESS);
    if (timeout) StepSeconds(2);
    else PassLap();
    EXPECT_TRUE(Finished());
    EXPECT_EQ(controller->rideFinishedByTimeout(), timeout);
    EXPECT_EQ(controller->missionState(), timeout ? State::FAILED : State::COMPLETED);
    EXPECT_EQ(Sent("mission_complete_request"), timeout ? 0 : 1);
  }
}

TEST_F(CarMissionTest, AMissionWithoutATimeLimitIsNotTimed) {
  // A limit of 0 means none; taken as a real limit it would already have run out at the start.
  Ride({Task(MissionTaskType::ReachFinish)}, 0.0f);
  StepSeconds(5);
  EXPECT_FALSE(Finished());
  PassLap();
  EXPECT_EQ(controller->missionState(), State::COMPLETED);
}

TEST_F(CarMissionTest, KeepSpeedFailsAfterMoreThanThreeSecondsBelowOutsideTheFirstTen) {
  struct Case {
    const char* name;
    float rideSeconds;  // wall-clock ride time when the slow stretch starts
    float slowSeconds;  // game time below the speed
    bool thenFast;      // one check above the speed afterwards
    State expected;
  };
  // At 60 frames per second the 3 s limit is 180 frames: 2.9 s gives 174 and 3.1 s gives 186. The
  // third case is slow for 5.8 s in total and survives because a single fast check restarts the
  // count. In the last, 570 frames of 16 ms move the wall clock by 9.12 s, still within the first
  // ten seconds.
  const Case cases[] = {
      {"2.9 s below", 12, 2.9f, false, State::IN_PROGRESS},
      {"3.1 s below", 12, 3.1f, false, State::FAILED},
      {"2.9 s, above, 2.9 s", 12, 2.9f, true, State::IN_PROGRESS},
      {"the first ten seconds", 0, 9.5f, false, State::IN_PROGRESS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    MissionTask speed = Task(MissionTaskType::KeepSpeedMoreThan);
    speed.minSpeedKmPH = 50;
    // Untimed, so nothing but the speed rule can end the ride before the finish, and the finish
    // task keeps the mission open until the lap is passed.
    Ride({speed, Task(MissionTaskType::ReachFinish)}, 0.0f);
    auto& task = static_cast<CMTKeepSpeedMoreThanInstance&>(TaskAt(0));
    // Jumps the clock without stepping a frame: 12 s become 12000 ms, past the first ten seconds,
    // while no slow time has been counted yet.
    wall->Advance(long(c.rideSeconds * 1000));
    // Below the speed every frame (the controller checks each frame) for the slow stretch.
    auto slow = [&](float seconds) {
      // Adding 0.5 before the cast rounds to the nearest frame, so a product just under a whole
      // number does not lose one.
      for (int i = 0; i < int(seconds * 60 + 0.5f); ++i) {
        Speed(20);
        wall->Advance(16);
        Step();
      }
    };
    slow(c.slowSeconds);
    if (c.thenFast) {
      Speed(80);
      Step();
      slow(c.slowSeconds);
    }
    EXPECT_EQ(task.state(), c.expected) << task.failTime;
  }
  // Undecided at the end: completed.
  PassLap();
  EXPECT_EQ(controller->missionState(), State::COMPLETED);
}

TEST_F(CarMissionTest, LavaFailsTheMissionOnlyWhileRiding) {
  MissionTask combo1 = Task(MissionTaskType::ReachComboMultiplayer);
  combo1.minComboMultiplier = 1;
  // The combo task completes at once and the finish task stays open, so the lava task alone
  // decides the outcome. The ride is left before its countdown to allow a touch that must not
  // count.
  Ride({combo1, Task(MissionTaskType::AvoidLavaZones), Task(MissionTaskType::ReachFinish)}, 60, 1, {}, false);
  eng::GameObject* lava = SpecialObject(ObjType::LAVA);
  Touch(lava);  // before riding
  CloseBriefAndRide();
  Step();
  EXPECT_EQ(TaskAt(0).state(), State::COMPLETED);
  EXPECT_EQ(TaskAt(1).state(), State::IN_PROGRESS);
  // Colours follow the state: white in progress, red failed, green completed.
  EXPECT_EQ(TaskAt(1).GetDescriptionColor(), eng::Color(1, 1, 1, 1));
  Touch(lava);
  Step();
  EXPECT_EQ(TaskAt(1).state(), State::FAILED);
  EXPECT_EQ(TaskAt(1).GetDescriptionColor(), eng::Color(1, 0, 0, 1));
  EXPECT_EQ(TaskAt(0).GetDescriptionColor(), eng::Color(0, 1, 0, 1));
  // One failed task ends the ride at once, although another is completed and the finish was not
  // reached.
  EXPECT_TRUE(Finished());
  EXPECT_EQ(controller->missionState(), State::FAILED);
  EXPECT_EQ(Sent("mission_complete_request"), 0);
}

TEST_F(CarMissionTest, ACheckDoesNotFailLavaTouchedAfterTheFinishAndTasksLeaveTheEventsWithTheirRide) {
  Ride({Task(MissionTaskType::AvoidLavaZones), Task(MissionTaskType::ReachFinish)});
  eng::GameObject* lava = SpecialObject(ObjType::LAVA);
  PassLap();
  ASSERT_TRUE(Finished());
  EXPECT_EQ(controller->missionState(), State::COMPLETED);
  Touch(lava);
  EXPECT_EQ(TaskAt(0).state(), State::COMPLETED);
  // The tasks stay subscribed after the finish and leave only with the ride. The events are static
  // and shared by all rides, so a handler left behind would still be called in the next one.
  EXPECT_FALSE(CarMissionSpecialObject::onPlayerEnterTrigger.empty());
  ride()->ExitFromRaceToGarage();
  ASSERT_TRUE(StepUntil([&] { return InGarage(); }));
  EXPECT_TRUE(CarMissionSpecialObject::onPlayerEnterTrigger.empty());
  EXPECT_TRUE(CarMissionSpecialObject::onPlayerEnterCollision.empty());
}

TEST_F(CarMissionTest, EachConeCountsOnceByTriggerOrCollision) {
  MissionTask cones = Task(MissionTaskType::HitConuses);
  cones.minConesToHit = 3;
  Ride({cones});
  auto& task = static_cast<CMTHitConusesInstance&>(TaskAt(0));
  eng::GameObject* a = SpecialObject(ObjType::CONE);
  eng::GameObject* b = SpecialObject(ObjType::CONE);
  Touch(a);
  Touch(a);
  // The same cone through the other event. Cones are told apart by object and not by contact, so
  // these three hits count as one.
  CarMissionSpecialObject::onPlayerEnterCollision.Invoke(a->GetComponent<CarMissionSpecialObject>());
  Touch(SpecialObject(ObjType::LAVA));  // not a cone
  Touch(b);
  Step();
  EXPECT_EQ(task.hittedSpecialObjects().size(), 2u);
  // Cones a and b out of the 3 required; the lava object adds nothing.
  EXPECT_NEAR(task.GetTaskProgress(), 2.0f / 3.0f, 1e-6f);
  EXPECT_EQ(task.state(), State::IN_PROGRESS);
  // A new cone reported by collision alone is the third, and reaching the number ends the ride
  // without a finish task.
  CarMissionSpecialObject::onPlayerEnterCollision.Invoke(SpecialObject(ObjType::CONE)->GetComponent<CarMissionSpecialObject>());
  Step();
  EXPECT_EQ(task.state(), State::COMPLETED);
  EXPECT_TRUE(Finished());
  EXPECT_EQ(Sent("mission_complete_request"), 1);
}

TEST_F(CarMissionTest, DriftPointsCountTheRunningDrift) {
  MissionTask points = Task(MissionTaskType::ReachDriftPoints);
  points.minDriftPoints = 1000;
  Ride({points});
  DriftPointsController* drift = ride()->driftPointsController();
  drift->totalRideDP = 900;
  // Fractions are dropped: 900 + 99.9 counts as 999 of 1000, so the progress is 0.999 and not
  // 0.9999. With 100.2 the sum counts as 1000, which is enough.
  drift->activeDP.DP = 99.9f;  // 999 with the running drift
  Step();
  EXPECT_EQ(TaskAt(0).state(), State::IN_PROGRESS);
  EXPECT_NEAR(TaskAt(0).GetTaskProgress(), 0.999f, 1e-6f);
  drift->activeDP.DP = 100.2f;
  Step();
  EXPECT_EQ(TaskAt(0).state(), State::COMPLETED);
  EXPECT_TRUE(Finished());
}

TEST_F(CarMissionTest, TasksThatCannotDecideFailTheMissionAtTheEnd) {
  // Must exist before Ride, since the error for the unknown type is logged while the ride is being
  // set up.
  test::LogCapture log;
  Ride({Task(MissionTaskType::ReachClippingZonesInARow), Task(MissionTaskType(0)), Task(MissionTaskType::ReachFinish)});
  EXPECT_TRUE(log.Has(eng::LogType::Error, "Cant find instance for task type = 0"));
  Step(5);
  EXPECT_TRUE(log.Has(eng::LogType::Error, "Not implemented yet!"));
  EXPECT_TRUE(log.Has(eng::LogType::Error, "Base CheckActualTaskState You must override this!"));
  EXPECT_EQ(TaskAt(0).GetDescriptionForInRideMode(), "someDescription ReachClippingZonesInARow");
  PassLap();
  EXPECT_EQ(TaskAt(2).state(), State::COMPLETED);
  // Reaching the finish does not rescue the mission: unlike an undecided speed task, these two do
  // not turn into completed at the end.
  EXPECT_EQ(controller->missionState(), State::FAILED);
  EXPECT_EQ(Sent("mission_complete_request"), 0);
}

TEST_F(CarMissionTest, MissionObjectsAreLoadedAndAMissingOneIsSkipped) {
  test::LogCapture log;
  // Registered before Ride, which loads the mission's objects by these paths.
  world->RegisterTemplate("Missions/test_cones", [] {
    eng::GameObject* root = eng::GameObject::Create("TestCones");
    eng::GameObject::Create("cone", root->transform())->AddComponent<CarMissionSpecialObject>()->type = ObjType::CONE;
    return root;
  });
  Ride({Task(MissionTaskType::ReachFinish)}, 60, 1, {"", "Missions/nowhere", "Missions/test_cones"});
  EXPECT_TRUE(log.Has(eng::LogType::Error, "Mission object at Missions/nowhere is null!"));
  // Three paths give one instance: the empty one and the unknown one leave no null entry in the
  // list.
  ASSERT_EQ(controller->missionTemplateInstances().size(), 1u);
  // rfind from position 0 is a prefix test, so a suffix added to the name of the instance does not
  // matter.
  EXPECT_EQ(controller->missionTemplateInstances()[0]->name().rfind("TestCones", 0), 0u);
  PassLap();
  EXPECT_EQ(controller->missionState(), State::COMPLETED);
}

TEST_F(CarMissionTest, InRideDescriptionsAreTheLocalisedTextsWithTheirValues) {
  MissionTask cones = Task(MissionTaskType::HitConuses);
  cones.minConesToHit = 5;
  MissionTask speed = Task(MissionTaskType::KeepSpeedMoreThan);
  speed.minSpeedKmPH = 60;
  MissionTask time = Task(MissionTaskType::ReachDriftTimeInARow);
  time.minDriftTime = 4;
  Ride({cones, speed, time, Task(MissionTaskType::AvoidLavaZones), Task(MissionTaskType::ReachFinish)}, 0.0f);
  LocalizationManager::SetLanguage(SystemLanguage::English);
  // No step is needed before reading the text, as the count is taken in the event itself.
  Touch(SpecialObject(ObjType::CONE));
  EXPECT_EQ(TaskAt(0).GetDescriptionForInRideMode(), "Cones 1 of 5");
  EXPECT_EQ(TaskAt(1).GetDescriptionForInRideMode(), "Never below 60 km/h");
  EXPECT_EQ(TaskAt(2).GetDescriptionForInRideMode(), "One drift 0 s of 4 s");
  EXPECT_EQ(TaskAt(3).GetDescriptionForInRideMode(), "Keep off the lava zones");
  EXPECT_EQ(TaskAt(4).GetDescriptionForInRideMode(), "Reach the finish");
  // The speed bar: red at or below the speed, green above; its length by 100 km/h.
  Speed(30);
  // Colour and bar read the car's current velocity when asked, so no step follows Speed. At 30
  // km/h the bar is 30 / 100 = 0.3; at 150 km/h it would be 1.5 and is capped at 1.
  EXPECT_EQ(TaskAt(1).GetProgressColor(), eng::Color(1, 0, 0, 1));
  EXPECT_NEAR(TaskAt(1).GetTaskProgress(), 0.3f, 0.01f);
  Speed(150);
  EXPECT_EQ(TaskAt(1).GetProgressColor(), eng::Color(0, 1, 0, 1));
  EXPECT_EQ(TaskAt(1).GetTaskProgress(), 1.0f);
}

}  // namespace
}  // namespace game
