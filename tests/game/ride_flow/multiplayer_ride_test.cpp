// The online ride modes against a scripted loopback server: loading up to the ready request, the
// countdown lengths, the real-time league limit, the battle result sent once with the drift-out input,
// the state at the time-out, the battle reward in its guarded steps, free roam (and its zones) and grind.
#include <gtest/gtest.h>

#include <typeinfo>

#include "engine/physics/physics.h"
#include "game/core/time_helper.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/settings/overall_settings.h"
#include "game/progress/cards_controller.h"
#include "game/progress/chests_controller.h"
#include "game/progress/progress_stand_ins.h"
#include "game/progress/user_data_controller.h"
#include "engine/core/layers.h"
#include "engine/physics/box_collider.h"
#include "game/physics/settings/body_settings.h"
#include "game/ride/scoring/car_position_simulator.h"
#include "game/ride/scoring/drift_points_controller.h"
#include "game/ride/start_count_down_animator.h"
#include "game/ride/stand_ins/track_config_stand_in.h"
#include "game/ride/zones/special_zone.h"
#include "game/ride/zones/special_zones_checker.h"
#include "online_ride_test_support.h"

namespace game {
namespace {

using RideState = RideManager::RideState;
using test::OnlineRideTest;

// The fixture only adds the countdown lookup; the scripted server, the battle builders and the
// calls that enter, start and end a ride come from the base. Server traffic is awaited with
// NetUntil, while StepSeconds lets a given time pass.
class MultiplayerRideTest : public OnlineRideTest {
 protected:
  // Looked up on each call, so the result belongs to the current ride. It is null when the ride
  // has no countdown object, so a test asserts it before reading the entries.
  StartCountDownAnimator* countdown() const {
    eng::GameObject* go = ride()->GetStartCountDownObject();
    return go ? go->GetComponent<StartCountDownAnimator>() : nullptr;
  }
};

TEST_F(MultiplayerRideTest, TheFactoryMakesTheOnlineControllers) {
  struct Case {
    RideMode mode;
    // A reference, because type_info cannot be copied; the objects that typeid yields live until
    // the program ends, so it never dangles.
    const std::type_info& type;
  };
  const Case cases[] = {{RideMode::MULTIPLAYER_DRIFT_KING, typeid(RideModeMultiplayerDriftKingController)},
                        {RideMode::MULTIPLAYER_FREEROAM, typeid(RideModeMultiplayerFreeroamController)},
                        {RideMode::GRIND, typeid(RideModeGrindController)}};
  for (const Case& c : cases) {
    auto controller = RideModeBaseController::CreateRideModeController(c.mode);
    // The dynamic type is compared exactly, so a controller of a derived or sibling class fails
    // even though it would pass a dynamic_cast.
    EXPECT_EQ(typeid(*controller), c.type);
    // A count of exactly one proves two things: creating the controller subscribes it, and the
    // controller of the case before left no handler behind.
    EXPECT_EQ(manager->protocol().raceStartEvent().onGetResponce().count(), 1u);
    controller->ClearAll();
    // ClearAll has to undo the subscriptions made at creation. A handler left on these events or
    // on the static finish event would still be called for a controller that is gone.
    EXPECT_EQ(manager->protocol().raceStartEvent().onGetResponce().count(), 0u);
    EXPECT_EQ(manager->protocol().battleRewardEvent().onGetResponce().count(), 0u);
    EXPECT_EQ(RideManager::onFinishReached.count(), 0u);
  }
}

TEST_F(MultiplayerRideTest, TheCountdownLastsFiveForARacerAboveZeroAndThreeOtherwiseAndFreeRoamNone) {
  struct Case {
    const char* what;
    RideMode mode;
    Protocol::ProxyList<Protocol::PlayerInfoProxy> players;
    int ticks;
  };
  // Five ticks need a local player who is numbered above zero and is not a spectator. Player 2
  // gets 5, the same player as spectator gets 3, and a battle without a local player also falls
  // back to 3. Free roam gives 0 even for player 1.
  const std::vector<Case> cases = {
      {"player 0", RideMode::MULTIPLAYER_DRIFT_KING, {Player(0, true), Player(1, false)}, 3},
      {"player 2", RideMode::MULTIPLAYER_DRIFT_KING, {Player(0, false), Player(1, false), Player(2, true)}, 5},
      {"spectator 2", RideMode::MULTIPLAYER_DRIFT_KING, {Player(0, false), Player(1, false), Player(2, true, true)}, 3},
      {"no local player", RideMode::MULTIPLAYER_DRIFT_KING, {Player(0, false), Player(1, false)}, 3},
      {"grind, player 1", RideMode::GRIND, {Player(0, false), Player(1, true)}, 5},
      {"free roam, player 1", RideMode::MULTIPLAYER_FREEROAM, {Player(0, false), Player(1, true)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh world and server connection. The pairs stay balanced, because the
    // framework has run SetUp before the body and runs TearDown after it.
    TearDown();
    SetUp();
    // Created after the new SetUp and before the ride is entered, so the log holds this ride's
    // events from loading on; it is destroyed before the next round tears the world down.
    test::RideEventLog events;
    EnterOnline(c.mode, Battle(c.players));
    EXPECT_EQ(ride()->currentRideState(), RideState::loading) << "loading lasts until the race starts";
    EXPECT_TRUE(online()->isWaitingForServerStatusToFinishLoading());
    EXPECT_EQ(online()->startCountDownTicks(), c.ticks);
    // The sum holds with or without an own car: when there is no player car, each player of the
    // battle has to appear among the opponents.
    EXPECT_EQ(battle()->oppCars().size() + (battle()->playerCar() ? 1u : 0u), c.players.size());
    StartRace();
    std::vector<int> digits;
    // Five ticks expect entries 0 to 4, three ticks expect 2, 3, 4, and zero ticks expect an empty
    // list, so a short countdown joins the long one at digit 3.
    for (int d = c.ticks; d >= 1; --d) digits.push_back(5 - d);  // the entry of digit d among 5 .. 1
    ASSERT_NE(countdown(), nullptr);
    EXPECT_EQ(countdown()->shownEntries(), digits);
    EXPECT_TRUE(battle()->isBattleInProgress());
    // The same order is expected for free roam: with zero ticks the ride still passes through the
    // countdown state.
    const std::vector<std::string> order = {"stateChanged loading", "trackLoaded", "stateChanged startCountDown",
                                            "stateChanged riding"};
    // The vehicle's creation is left out, so its place among the state changes is not fixed by
    // this test.
    std::vector<std::string> seen;
    for (const auto& line : events.lines)
      if (line != "userVehicleCreated") seen.push_back(line);
    EXPECT_EQ(seen, order);
  }
}

TEST_F(MultiplayerRideTest, TheTimeLimitRunsOnRealTimeAndTheResultGoesOnceWithTheRidesLapsAndADriftOutInput) {
  EnterOnline(RideMode::MULTIPLAYER_DRIFT_KING, Battle({Player(0, false), Player(1, true)}, 2));
  StartRace();
  auto* controller = online();
  // The tolerance covers the time that may already have run off while the race was starting.
  EXPECT_NEAR(controller->rideLeftTime(), 60.0f, 0.5f) << "the league's race duration";
  EXPECT_EQ(ride()->totalLapsCount(), 3);
  // Paused: the online limit runs on.
  const float before = controller->rideLeftTime();
  // A limit counted in game time would stand still here and leave the value at its old level
  // instead of one second lower.
  gd->SetPause(true);
  StepSeconds(1.0f);
  EXPECT_NEAR(controller->rideLeftTime(), before - 1.0f, 0.05f);
  gd->SetPause(false);

  BaseVehicle* car = ride()->playerVehicleInst();
  ASSERT_NE(car, nullptr);
  // Kept only to compare identity later: the time-out must put another input holder into the car,
  // not alter this one.
  InputDataHolder* playerInput = car->inputData;
  ride()->driftPointsController()->totalRideDP = 1234;
  // Shortens the remaining minute to a moment; the time-out then takes its normal path through the
  // controller.
  controller->SetRideLeftTime(0.05f);
  ASSERT_TRUE(NetUntil([&] { return Received("battle_result_request") == 1; }));
  EXPECT_EQ(ride()->currentRideState(), RideState::riding) << "the time-out waits for the battle reward";
  EXPECT_FALSE(controller->rideFinishedByTimeout());
  EXPECT_TRUE(controller->battleResultsWasSended());
  const auto results = ReceivedPayloads<Protocol::BattleResultProxy>("battle_result_request");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].dp, 1234);
  EXPECT_EQ(results[0].lapsRidden, 3) << "the ride's lap count, though no lap was finished";
  // The result names the tick at which the local player finished. The check above zero below rules
  // out that both sides agree merely because neither was set.
  EXPECT_EQ(results[0].lastDataId, battle()->localPlayerFinishTick());
  EXPECT_GT(results[0].lastDataId, 0);
  InputDataHolder* driftOut = car->inputData;
  ASSERT_NE(driftOut, playerInput) << "the player's controls no longer reach the car";
  EXPECT_TRUE(driftOut->rearHandbrake());
  // Full lock to either side is accepted, so only the size of the steering input is checked.
  EXPECT_EQ(std::abs(driftOut->steer()), 1.0f);

  // The finish line after the time-out: nothing more is sent, but a new drift-out record is set.
  test::LogCapture log;
  // The capture began after the first result was sent, so the one skipped message counted below
  // belongs to this call.
  ride()->FireFinishReachedEvent();
  EXPECT_EQ(log.Count(eng::LogType::Log, "SendBattleResult skipped"), 1);
  EXPECT_NE(car->inputData, driftOut);
  EXPECT_TRUE(car->inputData->rearHandbrake());
  // Gives a wrongly repeated request time to reach the server; checked at once, the count of one
  // would prove little.
  StepSeconds(0.5f);
  EXPECT_EQ(Received("battle_result_request"), 1u);
  EXPECT_EQ(ride()->currentRideState(), RideState::riding);
}

// The local player is number 1 in each case. The rating may depend on finding the own result, but
// the other reward values have to arrive regardless.
TEST_F(MultiplayerRideTest, TheRewardIsAppliedStepByStepAndAMissingOwnResultLeavesTheRating) {
  UserDataController user;
  user.setRating(700);
  RecordingProgressAnalytics analytics;
  CardsController cards(manager->protocol(), user, analytics);
  ProgressScreensStandIn progressScreens(user);
  ChestsController chests(manager->protocol(), user, cards, progressScreens);
  // The source hands out pointers to locals of this test, so it is reset at the end, before they
  // go out of scope.
  RideModeMultiplayerBaseController::accountSource() = [&] { return BattleRewardAccount{&user, &chests}; };

  auto result = [](int playerNum, int rating) {
    auto r = kvserver::Complete<Protocol::PlayerResultProxy>();
    r->playerNum = playerNum;
    r->rating = rating;
    return r;
  };
  struct Case {
    const char* what;
    Protocol::ProxyList<Protocol::PlayerResultProxy> results;
    int rating;
  };
  // Number 1 finds its own entry in the first case and takes 810. In the second the list is long
  // enough but holds numbers 0 and 3, so 700 stays. In the third the own entry exists, but one
  // entry is fewer than number 1 needs, and 700 stays too.
  const std::vector<Case> cases = {
      {"own entry", {result(0, 650), result(1, 810)}, 810},
      {"no own entry among enough entries", {result(0, 650), result(3, 810)}, 700},
      {"fewer entries than the own number", {result(1, 810)}, 700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The account outlives the rides, so the values are put back; otherwise the reward of the case
    // before would satisfy the checks.
    user.setRating(700);
    user.setComboPoints(0);
    user.allTimeWins = 0;
    chests.SetNextComboChestInSec(0);
    EnterOnline(RideMode::MULTIPLAYER_DRIFT_KING, Battle({Player(0, false), Player(1, true)}));
    StartRace();
    auto reward = kvserver::Complete<Protocol::BattleRewardProxy>();
    reward->playerResults = c.results;
    reward->comboPoints = 17;
    reward->allTimeWins = 9;
    reward->nextComboChestIn = 90500;
    reward->moneyState->soft = 300;
    reward->moneyState->hard = 4;
    // Pushed while the ride is still running and no result was sent: the reward alone has to
    // finish the ride.
    Push("battle_reward_event", *reward);
    ASSERT_TRUE(NetUntil([&] { return ride()->currentRideState() == RideState::rideFinished; }));
    EXPECT_EQ(user.rating(), c.rating);
    EXPECT_EQ(user.comboPoints(), 17);
    EXPECT_EQ(user.allTimeWins, 9);
    EXPECT_EQ(user.softMoney(), 300);
    EXPECT_FLOAT_EQ(chests.NextComboChestInSec(), 90.5f) << "milliseconds to seconds";
    ASSERT_NE(online()->lastBattleReward, nullptr);
    EXPECT_EQ(online()->lastBattleReward->allTimeWins, 9);
    EXPECT_EQ(battle()->battleState(), ServerBattleManager::BattleState::ResultReceived);
    EXPECT_EQ(Count("GUIManager.Show RideFinishedV2Panel"), 1);
    ride()->ExitFromRaceToGarage();
    ASSERT_TRUE(StepUntil([&] { return InGarage(); }));
    // The recorded calls pile up across rides; clearing them keeps the expected single finish
    // panel a count per ride.
    screens().calls.clear();
  }
  RideModeMultiplayerBaseController::accountSource() = nullptr;
}

TEST_F(MultiplayerRideTest, FreeRoamCollidesAsTheRoomSaysHasNoTimeLimitAndFinishesWithTheSinglePlayerPanel) {
  const int layer = GlobalOverallSettings()->layerVehicle();
  struct Case {
    const char* what;
    std::optional<bool> roomCollisions;
    bool ignored;
  };
  const Case cases[] = {{"no room", std::nullopt, false}, {"room with collisions", true, false},
                        {"room without collisions", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gd->lastSelectedServerRoom = nullptr;
    // This tests whether a room is given, not whether it collides: an optional holding false still
    // creates the room.
    if (c.roomCollisions) {
      gd->lastSelectedServerRoom = std::make_shared<Protocol::ShortCustomBattleInfoProxy>();
      gd->lastSelectedServerRoom->collisions = *c.roomCollisions;
    }
    // Starts from the opposite of the expected setting, so the check passes only if creating the
    // controller really wrote it.
    eng::Physics::IgnoreLayerCollision(layer, layer, !c.ignored);
    auto controller = RideModeBaseController::CreateRideModeController(RideMode::MULTIPLAYER_FREEROAM);
    EXPECT_EQ(eng::Physics::GetIgnoreLayerCollision(layer, layer), c.ignored);
    controller->ClearAll();
  }
  gd->lastSelectedServerRoom = nullptr;

  EnterOnline(RideMode::MULTIPLAYER_FREEROAM, Battle({Player(0, true), Player(1, false)}));
  StartRace();
  EXPECT_FALSE(ride()->isRideTimeLimited());
  EXPECT_EQ(Count("GUIManager.Show RidePlayerNamesPanel"), 1);
  online()->SetRideLeftTime(0.05f);
  // Ten times the time left, so a limit that was still active would have run out and sent a
  // result.
  StepSeconds(0.5f);
  EXPECT_EQ(Received("battle_result_request"), 0u) << "free roam never times out";
  test::LogCapture log;
  Push("battle_reward_event", *kvserver::Complete<Protocol::BattleRewardProxy>());
  ASSERT_TRUE(NetUntil([&] { return ride()->currentRideState() == RideState::rideFinished; }));
  EXPECT_EQ(log.Count(eng::LogType::Log, "OnSetRideFinishedState"), 1);
  EXPECT_EQ(Count("GUIManager.Show SingleplayerFinishedPanel"), 1);
  EXPECT_EQ(Count("GUIManager.Show RideFinishedPanel"), 0);
}

using ZoneCar = test::SampledScoredCar;

TEST_F(MultiplayerRideTest, FreeRoamOpensEveryZoneAgainWhenOneIsLeft) {
  // Track 4 with one drift zone 20 m long across x = 0 from z = 20.
  world->RegisterScene("track_port", [](eng::Scene&) {
    const std::string names[] = {"cfg_other", "cfg_a"};
    BuildStandInTrack(names);
    eng::GameObject* cfg = eng::World::current().Find("cfg_a");
    eng::GameObject* holder = eng::GameObject::Create("SpecialZones", cfg->transform());
    eng::GameObject* go = eng::GameObject::Create("zone_01", holder->transform());
    go->SetLayer(eng::Layers::NameToLayer("SpecialZone"));
    // With the size below, the centre at z 30 makes the box span z 20 to 40 and x -1.5 to 1.5.
    go->transform()->SetPosition({0, 0.1f, 30});
    auto* box = go->AddComponent<eng::BoxCollider>();
    box->SetIsTrigger(true);
    box->SetSize({3, 0.2f, 20});
    go->AddComponent<SpecialZoneDriftKing>()->length = 20;
  });
  ZoneCar car;
  // Set before the ride is entered, and reset at the end because it refers to the local car. The
  // drift scoring then reads the state set by the samples instead of the simulated vehicle.
  DriftPointsController::scoredCarOf = [&car](BaseVehicle*) {
    car.sim.Initialize(BodySettings(), OverallSettings());
    return &car;
  };
  EnterOnline(RideMode::MULTIPLAYER_FREEROAM, Battle({Player(0, true), Player(1, false)}), 4);
  StartRace();
  Step();
  SpecialZonesChecker* checker = online()->spZonesChecker();
  ASSERT_NE(checker, nullptr);
  DriftPointsController* drift = ride()->driftPointsController();
  // Moves both the ride's vehicle and the scored car to the same point, so the zone check and the
  // drift scoring see one position.
  auto sample = [&](float x, float z) {
    const eng::Vector3 at(x, 1.0f, z);
    ride()->playerVehicleInst()->transform()->SetPosition(at);
    CarStateData s;
    s.isNetFail = false;
    s.position = at;
    s.rotation = eng::Quaternion::identity;
    // The car faces along z but moves 45 degrees off it at 60 km/h, about 16.7 m/s or 11.8 m/s on
    // each axis. This sideways motion is what makes it count as drifting.
    const float r = 45.0f * 3.14159265f / 180.0f;
    s.velocity = eng::Vector3(std::sin(r), 0, std::cos(r)) * (60 / 3.6f);
    car.sim.SetCarState(s);
  };
  // The second visit shows that the zone can really be entered again, beyond being listed as
  // available.
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    // Samples at z 17, 17.5 and 18 start the drift ahead of the zone, so the car is already
    // drifting when it enters at z 20.
    for (int i = 0; i < 3; ++i) sample(0, 17.0f + 0.5f * float(i));
    ASSERT_EQ(drift->currentDriftState, DriftPointsController::DriftState::DRIFT);
    for (float z = 20; z <= 22.01f; z += 1) sample(0, z);
    EXPECT_NE(checker->currentZone(), nullptr) << "the zone is entered";
    sample(8, 22);  // out of it sideways
    EXPECT_EQ(checker->currentZone(), nullptr);
    EXPECT_EQ(checker->specialZonesLeft().size(), 1u) << "and at once available again";
  }
  DriftPointsController::scoredCarOf = nullptr;
}

TEST_F(MultiplayerRideTest, GrindRunsOneHundredFiftySecondsAndKeepsItsBestOnlyAtTheFinish) {
  DB* db = DI::DependencyInjector::Resolve<DB>();
  struct Case {
    const char* what;
    bool finishLine;
    int points;
    int best;
  };
  // The cases share one database, so their order matters: the time-out leaves the best at 0
  // despite 5000 points, the finish stores 5000, and the later 100 must not lower it.
  const Case cases[] = {{"time-out", false, 5000, 0}, {"finish", true, 5000, 5000}, {"finish below", true, 100, 5000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnterOnline(RideMode::GRIND, Battle({Player(0, true), Player(1, false)}));
    // Compared exactly, because the race has not started and no time has run off yet.
    EXPECT_EQ(online()->rideLeftTime(), 150.0f);
    StartRace();
    ride()->driftPointsController()->totalRideDP = c.points;
    // The server's count goes on over the rides, so the wait is for growth beyond this number, not
    // for a fixed total.
    const std::size_t sent = Received("battle_result_request");
    if (c.finishLine)
      ride()->FireFinishReachedEvent();
    else
      online()->SetRideLeftTime(0.05f);
    ASSERT_TRUE(NetUntil([&] { return Received("battle_result_request") > sent; }));
    // Read before the reward is pushed, so the best must come from the finish itself.
    EXPECT_EQ(db->GetBestLocalDPForTrack(1), c.best);
    Push("battle_reward_event", *kvserver::Complete<Protocol::BattleRewardProxy>());
    ASSERT_TRUE(NetUntil([&] { return ride()->currentRideState() == RideState::rideFinished; }));
    // At least one, since the calls of earlier rides are not cleared here.
    EXPECT_GE(Count("GUIManager.Show SingleplayerFinishedPanel"), 1);
    ride()->ExitFromRaceToGarage();
    ASSERT_TRUE(StepUntil([&] { return InGarage(); }));
  }
}

TEST_F(MultiplayerRideTest, ABattleWithoutATickRateGoesBackToTheGarage) {
  auto info = Battle({Player(0, true), Player(1, false)});
  // Without ticks per second the battle has no usable time base; the ride has to be given up
  // before the client reports itself ready.
  info->ticksPerSec = 0;
  gd->lastSelectedMultiplayerBattleInfo = info;
  EnterRide(RideMode::MULTIPLAYER_DRIFT_KING, 1);
  ASSERT_TRUE(NetUntil([&] { return InGarage(); }));
  EXPECT_EQ(Received("ready_to_battle_request"), 0u);
}

}  // namespace
}  // namespace game
