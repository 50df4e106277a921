// Lap checkpoints in riding rides on the flat test track ("CheckPoint_1", "CheckPoint_2", "finish"
// 100 m apart): the lap and finish rules, the car driven through the trigger gates, the mend of an
// object with several colliders, and the direction arrows of the loaded configuration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/base_vehicle.h"
#include "game/ride/checkpoints/check_point_handler.h"
#include "game/ride/checkpoints/check_point_manager.h"
#include "game/ride/stand_ins/track_config_stand_in.h"
#include "game/ride/track_config_dependent.h"
#include "game/ride/track_config_holder.h"
#include "ride_flow_test_support.h"

namespace game {
namespace {

using RideState = RideManager::RideState;

class CheckPointsTest : public test::RideTest {
 protected:
  CheckPointManager* manager() const { return world->FindObjectOfType<CheckPointManager>(); }
  eng::GameObject* CheckPoint(const std::string& name) const {
    for (const auto& cp : manager()->checkpoints())
      if (cp && cp->name() == name) return cp.get();
    return nullptr;
  }
  bool Open(const std::string& name) const { return CheckPoint(name)->GetComponent<eng::Collider>()->enabled(); }
};

TEST_F(CheckPointsTest, LapsCountOnlyWhenEveryCheckPointWasPassedBeforeTheFinish) {
  test::RideEventLog events;
  ReachGarage();
  StartRiding(RideMode::TIME_ATTACK, 1);  // 3 laps
  ASSERT_EQ(manager()->checkPointsCount(), 3);
  PassCheckPoint("finish");  // before the others: ignored
  PassCheckPoint("CheckPoint_2");
  PassCheckPoint("CheckPoint_2");  // twice: counted once
  PassCheckPoint("finish");  // CheckPoint_1 still missing
  EXPECT_EQ(ride()->currentLap(), 0);
  EXPECT_EQ(manager()->enteredCPCount(), 1);
  EXPECT_FALSE(Open("CheckPoint_2"));  // passed: off for the rest of the lap
  PassCheckPoint("CheckPoint_1");
  PassCheckPoint("finish");
  EXPECT_EQ(ride()->currentLap(), 1);
  EXPECT_EQ(manager()->enteredCPCount(), 0);
  EXPECT_TRUE(manager()->reachedCheckpoints().empty());
  for (const char* name : {"CheckPoint_1", "CheckPoint_2", "finish"}) EXPECT_TRUE(Open(name)) << name;
  PassLap();
  EXPECT_EQ(ride()->currentRideState(), RideState::riding);
  PassLap();
  EXPECT_EQ(ride()->currentRideState(), RideState::rideFinished);
  std::vector<std::string> laps;
  for (const auto& l : events.lines)
    if (l.rfind("newLap", 0) == 0 || l == "finishReached") laps.push_back(l);
  EXPECT_EQ(laps, (std::vector<std::string>{"newLap 1", "newLap 2", "finishReached"}));
  // After the last lap the checkpoint state is frozen: nothing more counts.
  PassLap();
  EXPECT_EQ(ride()->currentLap(), 3);
}

TEST_F(CheckPointsTest, TheLastLapEndsTheRideExceptInTrainingAndFreeRoam) {
  struct Case {
    const char* name;
    RideMode mode;
    bool training;
    bool finishReached;  // at the end of the first lap of the 1-lap track
    int lapAfterTwo;     // currentLap after two laps
  };
  const Case cases[] = {
      {"single lap", RideMode::DRIFT, false, true, 1},
      {"training", RideMode::DRIFT, true, false, 2},
      {"free roam", RideMode::MULTIPLAYER_FREEROAM, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    test::LogCapture log;
    test::RideEventLog events;
    ReachGarage();
    // A free-roam ride of its own needs the game server (multiplayer_ride_test.cpp); here a drift
    // ride takes the free-roam selection once riding, which the checkpoints read at each lap.
    const bool freeRoam = c.mode == RideMode::MULTIPLAYER_FREEROAM;
    StartRiding(freeRoam ? RideMode::DRIFT : c.mode, 2, c.training);
    if (freeRoam) gd->SetLastSelectedRideMode(c.mode);
    PassLap();
    const bool reached = std::count(events.lines.begin(), events.lines.end(), "finishReached") > 0;
    EXPECT_EQ(reached, c.finishReached);
    EXPECT_EQ(std::count(events.lines.begin(), events.lines.end(), "newLap 1") > 0, c.training);
    EXPECT_EQ(log.Has(eng::LogType::Log, "Finishh!!!1"), !c.training);
    PassLap();
    EXPECT_EQ(ride()->currentLap(), c.lapAfterTwo);
  }
}

TEST_F(CheckPointsTest, AFinishIsFoundByItsNameInAnyCase) {
  for (const char* name : {"Finish", "FINISH", "lap_Finish_line"}) {
    SCOPED_TRACE(name);
    TearDown();
    SetUp();
    test::RideEventLog events;
    ReachGarage();
    StartRiding(RideMode::DRIFT, 2);
    CheckPoint("finish")->SetName(name);
    PassCheckPoint("CheckPoint_1");
    PassCheckPoint(name);  // CheckPoint_2 still missing: a finish, not a third checkpoint
    EXPECT_EQ(manager()->enteredCPCount(), 1);
    PassCheckPoint("CheckPoint_2");
    PassCheckPoint(name);
    EXPECT_EQ(ride()->currentRideState(), RideState::rideFinished);
  }
}

TEST_F(CheckPointsTest, AnObjectWithSeveralCollidersIsOneCheckPoint) {
  ReachGarage();
  StartRiding(RideMode::DRIFT, 2);
  eng::GameObject* cp = CheckPoint("CheckPoint_1");
  auto* second = cp->AddComponent<eng::BoxCollider>();
  second->SetIsTrigger(true);
  eng::GameObject* post = eng::GameObject::Create("post", cp->transform());  // a child's collider is its own
  post->AddComponent<eng::BoxCollider>()->SetIsTrigger(true);
  eng::GameObject* off = eng::GameObject::Create("inactive", cp->transform());
  off->AddComponent<eng::BoxCollider>()->SetIsTrigger(true);
  off->SetActive(false);
  manager()->SetupCheckPoints(ride()->trackConfigHolder()->checkPointsTransform());
  EXPECT_EQ(manager()->checkPointsCount(), 4);  // CheckPoint_1, post, CheckPoint_2, finish
  PassCheckPoint("CheckPoint_1");
  PassCheckPoint("post");
  PassCheckPoint("CheckPoint_2");
  PassCheckPoint("finish");
  EXPECT_EQ(ride()->currentRideState(), RideState::rideFinished);
}

TEST_F(CheckPointsTest, TheCarDrivenThroughTheGatesFinishesTheLap) {
  test::RideEventLog events;
  ReachGarage();
  StartRiding(RideMode::TIME_ATTACK, 2);
  BaseVehicle* car = ride()->playerVehicleInst();
  eng::Rigidbody* body = car->rigidbody();
  ASSERT_NE(body, nullptr);
  // The finish gate is the last one along the road; the car crosses each gate in turn.
  for (float z : {100.0f, 300.0f, 200.0f, 300.0f}) {
    body->SetPosition({0, 1.0f, z - 6});
    body->SetVelocity({0, 0, 20});
    StepSeconds(0.6f);
  }
  EXPECT_EQ(ride()->currentRideState(), RideState::rideFinished);
  EXPECT_EQ(std::count(events.lines.begin(), events.lines.end(), "finishReached"), 1);
  EXPECT_EQ(ride()->currentLap(), 1);
}

TEST_F(CheckPointsTest, TheCheatReachesTheFinish) {
  test::LogCapture log;
  ReachGarage();
  StartRiding(RideMode::TIME_ATTACK, 1);
  manager()->CheatReachFinish();
  EXPECT_TRUE(log.Has(eng::LogType::Log, "CheatReachFinish"));
  EXPECT_EQ(ride()->currentRideState(), RideState::rideFinished);
}

TEST_F(CheckPointsTest, DirectionArrowsShowTheSetOfTheConfigurationsDirection) {
  // The test track with a "Custom" holder driving backwards and both arrow sets; the second
  // configuration has no direction at all.
  eng::Ref<eng::GameObject> fwd, back;
  world->RegisterScene("track_port", [&](eng::Scene&) {
    const std::string names[] = {"cfg_other", "cfg_a"};
    BuildStandInTrack(names);
    auto* cfg = eng::World::current().Find("cfg_a")->GetComponent<TrackConfigHolder>();
    eng::GameObject* custom = eng::GameObject::Create("Custom", cfg->transform());
    eng::GameObject::Create("Arrows", custom->transform())
        ->AddComponent<ArrowsParamHolder>()
        ->trackArrowsDirection = ArrowsParamHolder::TrackArrowsDirection::Back;
    cfg->customHolder = custom;
    for (auto [name, dir] : {std::pair{"ArrowsFwd", ArrowsParamHolder::TrackArrowsDirection::Forward},
                             std::pair{"ArrowsBack", ArrowsParamHolder::TrackArrowsDirection::Back}}) {
      eng::GameObject* arrows = eng::GameObject::Create(name);
      arrows->AddComponent<TrackConfigDependentArrows>()->directionToEnable = dir;
      (dir == ArrowsParamHolder::TrackArrowsDirection::Forward ? fwd : back) = arrows;
    }
  });
  ReachGarage();
  EnterRide(RideMode::DRIFT, 2);
  ASSERT_TRUE(StepUntil([&] { return ride()->trackIsLoaded(); }));
  ASSERT_TRUE(fwd && back);
  EXPECT_FALSE(fwd->activeSelf());
  EXPECT_TRUE(back->activeSelf());
  // Made once the track is loaded: set up at once.
  eng::GameObject* late = eng::GameObject::Create("LateArrows");
  late->AddComponent<TrackConfigDependentArrows>()->directionToEnable = ArrowsParamHolder::TrackArrowsDirection::Forward;
  EXPECT_FALSE(late->activeSelf());
  // Without a direction holder the arrows stay as they are.
  ride()->trackConfigHolder()->customHolder = nullptr;
  eng::GameObject* kept = eng::GameObject::Create("KeptArrows");
  kept->AddComponent<TrackConfigDependentArrows>()->directionToEnable = ArrowsParamHolder::TrackArrowsDirection::Back;
  EXPECT_TRUE(kept->activeSelf());
}

}  // namespace
}  // namespace game
