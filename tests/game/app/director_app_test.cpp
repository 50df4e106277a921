// The game director on the game's own states: the start scene makes it, and its battle starts,
// restarts and returns to the garage move the real state machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app_test_support.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/app/app_neighbours.h"
#include "game/app/director_app.h"
#include "game/app/garage_state.h"
#include "game/app/ride_state.h"
#include "game/core/dependency_injector.h"
#include "game/core/states/states.h"
#include "game/identity/user_id_helper.h"
#include "game/content/db.h"
#include "game/progress/daily_bonus_controller.h"
#include "game/garage/home/garage_canvas.h"
#include "game/progress/gd_manager.h"
#include "game/progress/iap_manager.h"
#include "game/progress/tutorial_manager.h"

namespace game {
namespace {

template <class T>
bool IsCurrent() {
  return dynamic_cast<T*>(States::current()) != nullptr;
}

// Plays the server's part by handing notifications straight to the director's protocol, then
// watches which scenes load and which state is current.
class DirectorAppTest : public test::AppTest {
 protected:
  void ReachGarage() {
    AppNeighbours::scriptedConnection().connected = true;
    StartGame();
    ASSERT_TRUE(StepUntil([&] { return std::count(loads.begin(), loads.end(), "Garage") == 1; }));
    // Resolved only now, because the start scene makes the director; each test has its own world,
    // so the pointer is good for that test.
    gd = DI::DependencyInjector::Resolve<GDManager>();
    ASSERT_NE(gd, nullptr);
  }
  /// The server's notification as the connection delivers it.
  void Notify(const std::string& command, const Protocol::BaseProxy& payload) {
    // The payload is turned into its server object first, so the director parses it as it would a
    // received one.
    gd->protocol().HandleExtResponse(command, *payload.toServerObject());
  }
  // A battle with a single player, the bot; only the mode differs between the tests.
  static std::shared_ptr<Protocol::BattleInfoProxy> Battle(BattleModeType mode) {
    auto info = std::make_shared<Protocol::UserInfoProxy>(9, 1, 1, std::string("Bot"));
    auto car = std::make_shared<Protocol::CarProxy>();
    car->dictId = 1;
    return std::make_shared<Protocol::BattleInfoProxy>(
        1, mode, 20, NetworkMode::Default, 2,
        Protocol::ProxyList<Protocol::PlayerInfoProxy>{std::make_shared<Protocol::PlayerInfoProxy>(0, true, false, info, car)});
  }
  int Loaded(const std::string& scene) const { return static_cast<int>(std::count(loads.begin(), loads.end(), scene)); }
  void StepSeconds(double seconds) {
    // Measured on the real clock. Each step adds 1/60 s, so 3.8 s takes about 228 frames and may
    // overshoot by up to one.
    const double end = eng::Time::realtimeSinceStartupAsDouble() + seconds;
    while (eng::Time::realtimeSinceStartupAsDouble() < end) Step();
  }

  GDManager* gd = nullptr;
};

TEST_F(DirectorAppTest, TheStartSceneMakesOneDirectorThatDecidesTheIdentity) {
  ReachGarage();
  EXPECT_EQ(world->FindObjectsOfType<GDManager>().size(), 1u);
  EXPECT_TRUE(gd->initialized());
  ASSERT_NE(UserIDHelper::GetUserIDProvider(), nullptr);
  // Set after the start-up has installed the provider, so the next check shows that the id is read
  // from the director when it is asked for.
  gd->debugUserId_ = "debug-user-0042";
  EXPECT_EQ(UserIDHelper::GetUserID(), std::optional<std::string>("debug-user-0042"));
}

TEST_F(DirectorAppTest, TheStartSceneKeepsOneInAppManagerThatTheDirectorFinds) {
  ReachGarage();  // the garage scene replaced the start scene
  // Still one after the scene change, so the manager outlived the start scene that made it.
  ASSERT_EQ(world->FindObjectsOfType<IAPManager>().size(), 1u);
  EXPECT_EQ(DI::DependencyInjector::Resolve<IAPManager>(), world->FindObjectOfType<IAPManager>());
}

TEST_F(DirectorAppTest, TheDailyBonusIsAskedOnlyOnceTheStartSceneTutorialIsFinished) {
  ReachGarage();
  TutorialManager* tutorial = DI::DependencyInjector::Resolve<TutorialManager>();
  ASSERT_NE(tutorial, nullptr);
  int asked = 0;
  // Counts the requests at the point where the protocol sends them, so no server has to answer.
  gd->protocol().onRequestSend = {eng::HandlerKey::Of("daily bonus test"),
                                  [&](const std::string& command, const eng::net::TypedObject&, bool) {
                                    if (command == "daily_bonus_request") ++asked;
                                  }};
  DailyBonusController& bonus = *gd->dailyBonusController();
  bonus.InitDictionaryInfo(*DI::DependencyInjector::Resolve<DB>());
  // No waiting time is left, so the tutorial is the one thing that changes between the two garage
  // events.
  bonus.SetNextDailyBonusInMs(0);
  ASSERT_FALSE(tutorial->globalTutorialStepsData().tutorialFinished());
  GarageCanvas::RaiseGarageGUILoaded();
  EXPECT_EQ(asked, 0);
  tutorial->SetTutorialFinished();
  GarageCanvas::RaiseGarageGUILoaded();
  EXPECT_EQ(asked, 1);
}

// Follows one director through three moves: garage to ride after a delay, ride to ride at once,
// and ride back to garage.
TEST_F(DirectorAppTest, ALeagueBattleFromTheGarageLoadsTheRideFourSecondsLaterThenRestartsIt) {
  ReachGarage();
  gd->SetLastSelectedRideMode(RideMode::MULTIPLAYER_DRIFT_KING);
  loads.clear();
  Notify("battle_start_event", *Battle(BattleModeType::LeagueDuel));
  // Stops just short of the four seconds, to prove that the ride has not begun early. The 60
  // frames allowed next reach to about 4.8 s.
  StepSeconds(3.8);
  EXPECT_TRUE(IsCurrent<GarageState>());
  EXPECT_EQ(Loaded("track_port"), 0);
  // RideCommon is the second of the ride's scenes, so once it is counted the track has loaded too.
  ASSERT_TRUE(StepUntil([&] { return Loaded("RideCommon") == 1; }, 60));
  EXPECT_TRUE(IsCurrent<RideState>());
  EXPECT_EQ(Loaded("track_port"), 1);
  // A battle start while riding restarts the ride state at once: its scenes load again.
  Notify("battle_start_event", *Battle(BattleModeType::Freeride));
  ASSERT_TRUE(StepUntil([&] { return Loaded("RideCommon") == 2; }, 30));
  EXPECT_TRUE(IsCurrent<RideState>());
  // The mode now comes from the battle just started, no longer from the selection made at the top.
  EXPECT_EQ(gd->lastSelectedRideMode(), RideMode::MULTIPLAYER_FREEROAM);
  // The server sends the player back: the garage again.
  Notify("force_garage_event", Protocol::ErrorProxy());
  // The count is 1, not 2, because loads was cleared after the first garage.
  ASSERT_TRUE(StepUntil([&] { return Loaded("Garage") == 1; }, 60));
  EXPECT_TRUE(IsCurrent<GarageState>());
}

TEST_F(DirectorAppTest, AGrindBattleFromTheGarageLoadsTheRideAtOnce) {
  ReachGarage();
  gd->SetLastSelectedRideMode(RideMode::GRIND);
  loads.clear();
  Notify("battle_start_event", *Battle(BattleModeType::Grind));
  // Thirty frames are half a second, far less than the league battle's four, so a delayed start
  // would fail here.
  ASSERT_TRUE(StepUntil([&] { return Loaded("RideCommon") == 1; }, 30));
  EXPECT_TRUE(IsCurrent<RideState>());
  EXPECT_EQ(gd->lastSelectedRideMode(), RideMode::GRIND);
}

}  // namespace
}  // namespace game
