// The ride-mode controllers: the factory, the time limit, the finish panel's rewards, drift king.
#include <gtest/gtest.h>

#include <typeinfo>

#include "engine/physics/physics.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/settings/overall_settings.h"
#include "game/ride/ride_mode_controllers.h"
#include "game/ride/ride_mode_tutorial_controller.h"
#include "game/online/protocol/account_payloads.h"
#include "game/ride/ride_neighbours.h"
#include "game/gui/framework/shared_panels.h"
#include "ride_flow_test_support.h"

namespace game {
namespace {

using RideState = RideManager::RideState;
using DriftState = RideManager::DriftPointsController::DriftState;

// Exercises the ride-mode controllers through the ride fixture, both made directly by the factory
// and as the live ride's own controller. Tests that need a ride first reach the garage, then start
// riding, and only then change times, scores or rewards. Results are read back from the
// controller, the ride's state, the recorded screen calls and the local database. The finish event
// is shared by all controllers, so a controller made by hand has to be cleared before the next one
// is counted.
class RideModeControllerTest : public test::RideTest {};

// Each mode number is cast straight to RideMode, so numbers without a controller of their own,
// even -1, must still give a working base controller that keeps the number it was given.
TEST_F(RideModeControllerTest, TheFactoryMakesEachModesControllerAndABaseForTheRest) {
  struct Case {
    int value;
    const std::type_info& type;
  };
  const Case cases[] = {
      {0, typeid(RideModeRaceController)},          {1, typeid(RideModeDriftController)},
      {2, typeid(RideModeBaseController)},          {3, typeid(RideModeBaseController)},
      {4, typeid(RideModeDriftKingController)},     {5, typeid(RideModeDriftKnockoutController)},
      {7, typeid(RideModeTutorialController)},      {11, typeid(RideModeBaseController)},
      {-1, typeid(RideModeBaseController)},
  };
  const int layer = GlobalOverallSettings()->layerVehicle();
  for (const Case& c : cases) {
    // Switched off before each creation, so the true read below can only come from this case's
    // controller and not from the one before.
    eng::Physics::IgnoreLayerCollision(layer, layer, false);
    auto controller = RideModeBaseController::CreateRideModeController(RideMode(c.value));
    // typeid on the dereferenced pointer compares the exact dynamic type; a class derived from the
    // expected one would fail.
    EXPECT_EQ(typeid(*controller), c.type) << c.value;
    EXPECT_EQ(eng::EnumToInt(controller->rideMode()), c.value);
    EXPECT_EQ(controller->startCountDownTicks(), 3);
    EXPECT_TRUE(eng::Physics::GetIgnoreLayerCollision(layer, layer)) << c.value;
    // The event is static: one handler per living controller. ClearAll takes it off again,
    // otherwise the next case would count 2.
    EXPECT_EQ(RideManager::onFinishReached.count(), 1u);
    controller->ClearAll();
    EXPECT_EQ(RideManager::onFinishReached.count(), 0u);
  }
}

TEST_F(RideModeControllerTest, TheTimeLimitCountsScaledTimeAndEndsAtExactlyZeroOnce) {
  struct Case {
    std::string what;
    int track;
    bool training;
    RideMode mode;
    float startLeft;  // the limit at the start of riding
    // Whether the clock runs at all. Training and free roam still load the track's 90 s but never
    // use them up.
    bool limited;
  };
  const std::vector<Case> cases = {
      {"common duration", 1, false, RideMode::TIME_ATTACK, 20, true},
      {"track's own duration", 2, false, RideMode::DRIFT, 90, true},
      {"training", 2, true, RideMode::DRIFT_KING, 90, false},
      {"free roam", 2, false, RideMode::MULTIPLAYER_FREEROAM, 90, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rebuilds the fixture by hand, so each case gets a fresh world; the last one is torn down by
    // the test framework.
    TearDown();
    SetUp();
    ReachGarage();
    test::RideEventLog events;
    // A free-roam ride of its own needs the game server (multiplayer_ride_test.cpp); here a drift
    // ride takes the free-roam selection once riding, which the time rule reads every frame.
    const bool freeRoam = c.mode == RideMode::MULTIPLAYER_FREEROAM;
    StartRiding(freeRoam ? RideMode::DRIFT : c.mode, c.track, c.training);
    if (freeRoam) gd->SetLastSelectedRideMode(c.mode);
    auto* controller = ride()->rideModeController();
    EXPECT_EQ(ride()->isRideTimeLimited(), c.limited);
    // The tolerance leaves room for the frames already ridden when StartRiding returns.
    EXPECT_NEAR(controller->rideLeftTime(), c.startLeft, 0.05f);
    // Paused: the limit stands still.
    controller->SetRideLeftTime(0.05f);
    // Only 0.05 s are left and a whole second is stepped, so a clock that ignored the pause would
    // finish the ride here.
    gd->SetPause(true);
    StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(controller->rideLeftTime(), 0.05f);
    EXPECT_EQ(ride()->currentRideState(), RideState::riding);
    gd->SetPause(false);
    // While time is left, time can be added.
    controller->IncreaseTimeLeft(0.25f);
    EXPECT_FLOAT_EQ(controller->rideLeftTime(), 0.3f);
    // A frame longer than what is left.
    controller->ProcessRideLeftTime(1.0f);
    // The first call takes 0.3 s below zero, which must read as exactly 0 and finish the ride; the
    // second must not finish it again.
    controller->ProcessRideLeftTime(1.0f);
    const int finished = int(std::count(events.lines.begin(), events.lines.end(), "stateChanged rideFinished"));
    if (c.limited) {
      EXPECT_EQ(controller->rideLeftTime(), 0.0f);
      EXPECT_TRUE(controller->rideFinishedByTimeout());
      EXPECT_EQ(finished, 1);
      // Once the ride has timed out, added time is ignored and the limit stays at 0.
      controller->IncreaseTimeLeft(10);
      EXPECT_EQ(controller->rideLeftTime(), 0.0f);
    } else {
      // Without a limit, setting and adding time still work (0.05 + 0.25), but processing a frame
      // takes nothing off.
      EXPECT_FLOAT_EQ(controller->rideLeftTime(), 0.3f);
      EXPECT_FALSE(controller->rideFinishedByTimeout());
      EXPECT_EQ(finished, 0);
    }
  }
}

TEST_F(RideModeControllerTest, QueuedLeagueUpRewardsFollowEachOtherOnClose) {
  ReachGarage();
  StartRiding(RideMode::TIME_ATTACK, 2);
  auto& rewards = gd->userDataController()->gainedLegueUpRewards;
  auto money = [](int soft, int hard) {
    auto m = std::make_shared<ProtocolPayloads::MoneyStateProxy>();
    m->soft = soft;
    m->hard = hard;
    return m;
  };
  rewards.push_back({3, money(100, 2)});
  rewards.push_back({4, money(250, 5)});
  test::LogCapture log;
  ride()->FireFinishReachedEvent();
  const std::string first =
      "EarnedRewardPanel.ShowRewardPanel soft=100 hard=2 car=-1 bp=0 blueprint=1 membership=0 league=1 season=0 "
      "premium=0";
  const std::string second =
      "EarnedRewardPanel.ShowRewardPanel soft=250 hard=5 car=-1 bp=0 blueprint=1 membership=0 league=1 season=0 "
      "premium=0";
  EXPECT_EQ(screens().calls.back(), first);
  EXPECT_EQ(rewards.size(), 1u);
  EXPECT_TRUE(log.Has(eng::LogType::Log, "!!!!!!!!!!!! data.reward.soft =100 data.reward.hard=2"));
  // The reward popup shows each reward in turn; its close button leads to the next.
  EarnedRewardPanel* popup = ShownRewardPanel();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(std::pair(popup->softCurrency, popup->hardCurrency), std::pair(100, 2));
  popup->OnCloseButtonClick();
  EXPECT_EQ(screens().calls.back(), second);
  EXPECT_TRUE(rewards.empty());
  ASSERT_EQ(ShownRewardPanel(), popup);
  EXPECT_EQ(std::pair(popup->softCurrency, popup->hardCurrency), std::pair(250, 5));
  popup->OnCloseButtonClick();
  EXPECT_EQ(ShownRewardPanel(), nullptr);
  EXPECT_EQ(Count(first) + Count(second), 2);
}

TEST_F(RideModeControllerTest, DriftKingOffersEveryLapButTheLastToTheBestScore) {
  struct Case {
    int track;
    std::vector<int> totalsAtLapEnd;  // totalRideDP when each lap ends (the last one finishes)
    int runningAtFirstLap;            // a drift running when the first lap ends
    // The larger of the offered lap results, or 0 when no lap is offered.
    int best;
  };
  // Track 1 has 3 laps: laps 1 (100 + 23 running = 123) and 2 (150 - 123 = 27) are offered; lap 3's
  // 900 would beat both but ends the ride. Track 2 has one lap: nothing is offered.
  const std::vector<Case> cases = {{1, {100, 150, 1050}, 23, 123}, {2, {500}, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.track);
    TearDown();
    SetUp();
    ReachGarage();
    StartRiding(RideMode::DRIFT_KING, c.track);
    auto* king = dynamic_cast<RideModeDriftKingController*>(ride()->rideModeController());
    ASSERT_NE(king, nullptr);
    auto* drift = ride()->driftPointsController();
    for (std::size_t lap = 0; lap < c.totalsAtLapEnd.size(); ++lap) {
      // The ride's running total, not the lap's own points: the controller works out the lap's
      // share by subtracting what earlier laps took.
      drift->totalRideDP = c.totalsAtLapEnd[lap];
      if (lap == 0 && c.runningAtFirstLap) {
        drift->currentDriftState = DriftState::DRIFT;
        // The fraction shows that running points are cut, not rounded: 23.9 counts as 23, giving
        // 123 and not 124.
        drift->activeDP.DP = float(c.runningAtFirstLap) + 0.9f;
      }
      PassLap();
      // Skipped for the one-lap track, whose first lap is also its last.
      if (lap == 0 && c.totalsAtLapEnd.size() > 1) {
        EXPECT_EQ(king->previousLapDPResult(), 123);
      }
    }
    // Confirms that the list holds as many laps as the track has, so its last entry really was the
    // finishing lap.
    EXPECT_EQ(ride()->currentRideState(), RideState::rideFinished);
    EXPECT_EQ(DI::DependencyInjector::Resolve<DB>()->GetBestLocalDPForTrack(c.track), c.best);
  }
}

}  // namespace
}  // namespace game
