// The ride manager's own operations on a ride of the test track.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "game/online/protocol/account_payloads.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/base_vehicle.h"
#include "game/ride/ai_test_script.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/ride/spline_points_holder.h"
#include "game/ride/ride_mode_base_controller.h"
#include "game/ride/ride_neighbours.h"
#include "game/ride/track_config_holder.h"
#include "ride_flow_test_support.h"

namespace game {
namespace {

using RideState = RideManager::RideState;
using PlayerInfo = ProtocolPayloads::PlayerInfoProxy;

// Exercises single operations of the ride manager on a ride that was entered from the garage: lap
// count, state changes, points, spawning, respawning, removing cars and the developer buttons. A
// test brings the ride to the state it needs, calls the operation directly and compares the
// manager's lists, the scene and the raised events. Destroyed objects leave the scene with a later
// frame, so such checks step once first. Player builds the payload a battle server would send,
// which is how cars of other players enter the ride.
class RideManagerTest : public test::RideTest {
 protected:
  // The number picks the spawn marker and later identifies the car for DestroyVehicle; isYou makes
  // it the local player's car. Dictionary car 1 is used so that the spawn finds an entry.
  std::shared_ptr<PlayerInfo> Player(int num, bool isYou) {
    auto p = std::make_shared<PlayerInfo>();
    p->playerNum = num;
    p->isYou = isYou;
    p->car = std::make_shared<ProtocolPayloads::CarProxy>();
    p->car->dictId = 1;
    return p;
  }
};

/// A subscriber that is a scene object.
class Listener : public eng::Component {
 public:
  int calls = 0;
  void OnFinish() { ++calls; }
};

TEST_F(RideManagerTest, LapsCountIsAtLeastOne) {
  ReachGarage();
  EnterRide(RideMode::TIME_ATTACK, 2);
  // Pairs of given and resulting laps: 0 and -3 are raised to 1, and values from 1 up are kept.
  for (auto [given, laps] : std::vector<std::pair<int, int>>{{0, 1}, {-3, 1}, {1, 1}, {2, 2}, {4, 4}}) {
    ride()->SetTotalLapsCount(given);
    EXPECT_EQ(ride()->totalLapsCount(), laps) << given;
  }
}

TEST_F(RideManagerTest, SettingAStateAgainRunsItsHandlerAgain) {
  ReachGarage();
  StartRiding(RideMode::TIME_ATTACK, 2);
  // Recording starts after the ride is already riding, so the lines hold only the two repeated
  // changes.
  test::RideEventLog events;
  test::LogCapture log;
  ride()->SetState(RideState::riding);
  ride()->SetState(RideState::riding);
  EXPECT_EQ(log.Count(eng::LogType::Log, "OnSetRidingState"), 2);
  EXPECT_EQ(events.lines, (std::vector<std::string>{"stateChanged riding", "stateChanged riding"}));
  // onStateChanged is raised directly: a throwing subscriber reaches the caller.
  RideManager::onStateChanged.Add(eng::HandlerKey::Of("thrower"), [](RideState) { throw std::runtime_error("x"); });
  EXPECT_THROW(ride()->SetState(RideState::riding), std::runtime_error);
  RideManager::onStateChanged.Remove(eng::HandlerKey::Of("thrower"));
}

TEST_F(RideManagerTest, PointsForTheScreenTruncateTheRunningDrift) {
  ReachGarage();
  StartRiding(RideMode::DRIFT, 2);
  auto* drift = ride()->driftPointsController();
  drift->totalRideDP = 10;
  drift->currentDriftState = RideManager::DriftPointsController::DriftState::DRIFT;
  drift->activeDP.DP = 123.9f;
  EXPECT_EQ(ride()->totalRideDP(), 10);
  // The running drift is added without its fraction: 10 + 123 = 133. The banked total stays at 10
  // until the drift ends.
  EXPECT_EQ(ride()->totalRideDPForGUI(), 133);
  // Banking cuts the fraction in the same way, so the number on the screen does not jump when the
  // drift ends.
  drift->FinishCurrentDrift();
  EXPECT_EQ(ride()->totalRideDP(), 133);
  EXPECT_EQ(ride()->totalRideDPForGUI(), 133);
}

TEST_F(RideManagerTest, BattleCarsWrapOverTheSpawnMarkers) {
  ReachGarage();
  StartRiding(RideMode::TIME_ATTACK, 2);
  auto markers = ride()->trackConfigHolder()->spawnMarkerTransforms();
  ASSERT_EQ(markers.size(), 4u);
  std::vector<std::string> created;
  RideManager::onUserVehicleCreated.Add(eng::HandlerKey::Of("t"), [&](BaseVehicle*) { created.push_back("own"); });
  // Set before both spawns to show that another player's car neither takes the test driver nor
  // uses up the flag.
  gd->CHEAT_AI_TEST_DRIVE = true;
  auto* other = ride()->SpawnRealMultPlayerVehicle(Player(5, false));
  ASSERT_NE(other, nullptr);
  // Player 5 on 4 markers wraps round to marker 5 % 4 = 1; player 2 below gets marker 2 directly.
  EXPECT_NEAR(other->transform()->position().x, markers[1]->position().x, 1e-3f);
  EXPECT_TRUE(created.empty());
  EXPECT_EQ(other->GetComponent<AITestScript>(), nullptr);
  auto* own = ride()->SpawnRealMultPlayerVehicle(Player(2, true));
  EXPECT_NEAR(own->transform()->position().x, markers[2]->position().x, 1e-3f);
  EXPECT_EQ(created.size(), 1u);
  EXPECT_EQ(ride()->playerMainVehicleScript(), own);
  EXPECT_NE(own->GetComponent<AITestScript>(), nullptr);
  // The flag serves one spawn: the local car took it and cleared it.
  EXPECT_FALSE(gd->CHEAT_AI_TEST_DRIVE);
  EXPECT_EQ(ride()->allVehicles().size(), 3u);  // the single-player car, then the two

  // No car has the number 7, so the call changes nothing.
  ride()->DestroyVehicle(7);
  EXPECT_EQ(ride()->allVehicles().size(), 3u);
  // 5 is the player's number, not a position in the list, which has only three entries.
  ride()->DestroyVehicle(5);
  EXPECT_EQ(ride()->allVehicles().size(), 2u);
  // The list shrinks at once, while the car's object leaves the scene with the next frame.
  Step();
  EXPECT_EQ(world->FindObjectsOfType<RideManager::MainVehicleScript>().size(), 2u);
  // The handler captures a local vector by reference, so it must not stay on the static event.
  RideManager::onUserVehicleCreated.Remove(eng::HandlerKey::Of("t"));
}

TEST_F(RideManagerTest, DeveloperRespawnReplacesTheCarAndItsListEntry) {
  ReachGarage();
  StartRiding(RideMode::TIME_ATTACK, 2);
  auto* first = ride()->playerMainVehicleScript();
  // Moves the car well away from its marker, so that z near 0 afterwards can only come from the
  // new spawn.
  ride()->playerVehicleInst()->transform()->SetPositionAndRotation({50, 1, 50}, eng::Quaternion::identity);
  ride()->ResetSpawnPlayerVehicle();
  Step();
  ASSERT_EQ(ride()->allVehicles().size(), 1u);
  EXPECT_NE(ride()->allVehicles()[0].get(), first);
  EXPECT_EQ(ride()->allVehicles()[0].get(), ride()->playerMainVehicleScript());
  EXPECT_FALSE(ride()->playerVehicleInst()->isFrozen());
  EXPECT_NEAR(ride()->playerVehicleInst()->transform()->position().z, 0.0f, 0.5f);
}

TEST_F(RideManagerTest, DeveloperRespawnOnTheTrackPutsTheCarBackOnTheLine) {
  struct Case {
    std::string what;
    bool roadThere;
    eng::Vector3 expected;
  };
  // With road below, the car at x = 30, z = 150 goes sideways to the line at x = 0 and keeps its
  // z. Without road it falls back to spawn marker 0 at x = -6.
  const std::vector<Case> cases = {{"over the road", true, {0, 0.5f, 150}}, {"no road below", false, {-6, 1.2f, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rebuilds the whole fixture for each case, because the second one destroys the road of its
    // world.
    TearDown();
    SetUp();
    ReachGarage();
    StartRiding(RideMode::TIME_ATTACK, 2);
    BaseVehicle* car = ride()->playerVehicleInst();
    // Turned a quarter to the side and moving, so the checks on direction and velocity fail if the
    // respawn resets the position alone.
    car->transform()->SetPositionAndRotation({30, 5, 150}, eng::Quaternion::Euler({0, 90, 0}));
    car->rigidbody()->SetVelocity({10, 0, 0});
    // Has to be immediate: the respawn follows without a frame in between and would still find the
    // road.
    if (!c.roadThere) world->DestroyImmediate(world->Find("Road"));
    ride()->RespawnVehicleOnTrack();
    EXPECT_NEAR((car->transform()->position() - c.expected).magnitude(), 0.0f, 0.05f);
    EXPECT_NEAR((car->transform()->forward() - eng::Vector3::forward).magnitude(), 0.0f, 1e-3f);
    EXPECT_EQ(car->rigidbody()->velocity(), eng::Vector3::zero);
  }
}

TEST_F(RideManagerTest, RideEventsDropHandlersOfDestroyedObjects) {
  ReachGarage();
  StartRiding(RideMode::TIME_ATTACK, 2);
  auto* listener = eng::GameObject::Create("Listener")->AddComponent<Listener>();
  RideManager::onFinishReached.Add(listener, &Listener::OnFinish);
  // The destroy is deferred, so a frame is stepped before the event is raised. The subscription is
  // left in place on purpose, for the event to drop.
  eng::Destroy(listener->gameObject());
  Step();
  ride()->FireFinishReachedEvent();
  EXPECT_EQ(ride()->currentRideState(), RideState::rideFinished);  // the controller still answered
}

TEST_F(RideManagerTest, DeveloperButtonsWorkOnlyWhileRidingAfterF10) {
  ReachGarage();
  // The buttons sit at fixed pixel positions, so the screen size is fixed as well.
  eng::Screen::SetSize(800, 600);
  test::RideEventLog events;
  StartRiding(RideMode::TIME_ATTACK, 2);
  auto& input = world->input();
  auto clickAt = [&](float x, float yFromTop) {
    // Mouse positions count from the bottom and the buttons from the top: 125 from the top is y =
    // 475 on a screen 600 high.
    input.SetMousePosition({x, 600.0f - yFromTop});
    input.SetMouseButton(0, true);
    // Press and release each need a frame of their own to be noticed.
    Step();
    input.SetMouseButton(0, false);
    Step();
  };
  clickAt(125, 125);  // buttons hidden
  EXPECT_EQ(ride()->currentRideState(), RideState::riding);
  input.SetKey("f10", true);
  Step();
  input.SetKey("f10", false);
  EXPECT_TRUE(ride()->showDebugButtons);
  // This button works while it is held: the debug drift is on after the press and off again after
  // the release.
  input.SetMousePosition({100, 600.0f - 225});
  input.SetMouseButton(0, true);
  Step();
  EXPECT_TRUE(ride()->debugDriftIsOn());
  input.SetMouseButton(0, false);
  Step();
  EXPECT_FALSE(ride()->debugDriftIsOn());
  // The same spot that did nothing while hidden now ends the ride.
  clickAt(125, 125);
  EXPECT_EQ(ride()->currentRideState(), RideState::rideFinished);
  // The button sets the finished state directly, without the finish event.
  EXPECT_EQ(std::count(events.lines.begin(), events.lines.end(), "finishReached"), 0);
}

TEST_F(RideManagerTest, AnUnknownPickupSpawnsNothing) {
  ReachGarage();
  StartRiding(RideMode::TIME_ATTACK, 2);
  test::LogCapture log;
  // An id without a pickup gives null and an error in the log, so callers have to be ready for
  // null.
  EXPECT_EQ(ride()->SpawnOnTrackDrop(99, ProtocolPayloads::Vector3Proxy{}), nullptr);
  EXPECT_TRUE(log.Has(eng::LogType::Error, "Cant spawn pickup with id=99"));
}

TEST_F(RideManagerTest, TheTestDriverDrivesTheCarAtFullThrottle) {
  ReachGarage();
  StartRiding(RideMode::TIME_ATTACK, 2);
  auto* driver = ride()->playerVehicleInst()->gameObject()->AddComponent<AITestScript>();
  StepSeconds(4.0f);
  // At its start it took its ride, the car's script and the track configuration's spline points.
  EXPECT_EQ(driver->rideManager.get(), ride());
  EXPECT_EQ(driver->mvs.get(), ride()->playerMainVehicleScript());
  ASSERT_NE(ride()->trackConfigHolder(), nullptr);
  EXPECT_EQ(driver->splinePointsHolderScript.get(), ride()->trackConfigHolder()->splinePointsHolderScript());
  EXPECT_GT(ride()->GetCurrentSpeedKMpH(), 20.0f);
  EXPECT_GT(ride()->playerVehicleInst()->transform()->position().z, 5.0f);
}

}  // namespace
}  // namespace game
