// Whole single-player rides on the test track, started from the garage and left back to it.
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "game/app/garage_state.h"
#include "game/core/states/states.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/base_vehicle.h"
#include "game/ride/car_sound.h"
#include "game/ride/cameras_manager.h"
#include "game/ride/input_manager.h"
#include "game/ride/ride_mode_base_controller.h"
#include "game/ride/ride_neighbours.h"
#include "engine/ui/text.h"
#include "game/gui/framework/base_popup_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/ride/ride_pause_menu_panel.h"
#include "game/ride/start_count_down_animator.h"
#include "game/ride/stand_ins/track_config_stand_in.h"
#include "game/ride/track_config_holder.h"
#include "ride_flow_test_support.h"

namespace game {
namespace {

using RideState = RideManager::RideState;

// Plays whole rides from the garage and back. A test logs in, enters a ride for one of the
// dictionary tracks, steps frames until the state it needs, then checks the ride manager together
// with the recorded event lines, screen calls, service calls and log entries. The ride events are
// static and outlive a ride, so a recorder made before the ride starts also sees the loading
// state, and handlers a test adds stay until they are removed. Tests that need another track
// register their own "track_port" scene before they reach the garage.
class RideLifecycleTest : public test::RideTest {};

TEST_F(RideLifecycleTest, SinglePlayerRideRaisesItsEventsInOrderAndLeavesForTheGarage) {
  ReachGarage();
  // Created before the ride, so the first recorded line is "stateChanged loading".
  test::RideEventLog events;
  // A handler subscribed after the controller's sees the finished state inside the finish dispatch.
  bool resultShownAtFinishedState = false;
  RideManager::onStateChanged.Add(eng::HandlerKey::Of("late"), [&](RideState s) {
    // Added during loading rather than here, which places it behind the ride's own finish handler.
    // Its line therefore comes after "stateChanged rideFinished", which that handler raises from
    // inside the finish dispatch.
    if (s == RideState::loading)
      RideManager::onFinishReached.Add(eng::HandlerKey::Of("late"), [&] { events.lines.push_back("finishReached late"); });
    // Samples the panel at the moment of the state change. A check after the laps could not tell
    // whether the result was already up when subscribers were told.
    if (s == RideState::rideFinished) resultShownAtFinishedState = RideNeighbours::screens().IsActive("RideFinishedPanel");
  });
  StartRiding(RideMode::TIME_ATTACK, 1);
  RideManager* r = ride();
  ASSERT_NE(r->playerVehicleInst(), nullptr);
  // The vehicle, its main script and the rigidbody must agree that the car is released;
  // constraints left on the body would hold a car that calls itself unfrozen.
  EXPECT_FALSE(r->playerVehicleInst()->isFrozen());
  EXPECT_TRUE(r->playerMainVehicleScript()->unfrozen());
  EXPECT_EQ(r->playerVehicleInst()->rigidbody()->constraints(), eng::RigidbodyConstraints::None);
  // Track 1 of the dictionary asks for 3 laps.
  EXPECT_EQ(r->totalLapsCount(), 3);
  EXPECT_TRUE(r->trackIsLoaded());
  // The car stands on marker 0 of the kept configuration; the other configuration is gone.
  ASSERT_NE(r->trackConfigHolder(), nullptr);
  EXPECT_EQ(r->trackConfigHolder()->gameObject()->name(), "cfg_a");
  EXPECT_EQ(world->Find("cfg_other"), nullptr);
  // Marker 0 is at x = -6. The half metre of tolerance leaves room for the physics frames that ran
  // during the countdown.
  EXPECT_NEAR(r->playerVehicleInst()->transform()->position().x, -6.0f, 0.5f);
  auto* countDown = r->GetStartCountDownObject()->GetComponent<StartCountDownAnimator>();
  EXPECT_EQ(countDown->shownEntries(), (std::vector<int>{2, 3, 4})) << "the digits 3, 2 and 1 of five";
  EXPECT_FALSE(r->GetStartCountDownObject()->activeSelf());

  auto* checkPoints = world->FindObjectOfType<RideManager::CheckPointManager>();
  EXPECT_EQ(checkPoints->checkPointsCount(), 3);
  // Three laps give only two "newLap" lines: laps one and two each open another, while the third
  // reaches the total of 3 and raises the finish instead.
  for (int lap = 0; lap < 3; ++lap) PassLap();
  EXPECT_EQ(r->currentRideState(), RideState::rideFinished);
  EXPECT_TRUE(resultShownAtFinishedState);
  // The exact order matters: the car exists before the track counts as loaded, and the countdown
  // starts after both. The finish event comes before the state change it causes.
  EXPECT_EQ(events.lines, (std::vector<std::string>{"stateChanged loading", "userVehicleCreated", "trackLoaded",
                                                     "stateChanged startCountDown", "stateChanged riding", "newLap 1",
                                                     "newLap 2", "finishReached", "stateChanged rideFinished",
                                                     "finishReached late"}));
  // Reaching the lap total must not be mistaken for running out of time, which ends in the same
  // state.
  EXPECT_FALSE(r->rideModeController()->rideFinishedByTimeout());
  // The loading panel hides itself when the countdown starts.
  const std::vector<std::string> panels = {"GUIManager.Show TrackLoadingInfoPanel", "GUIManager.Show MiniMapPanel",
                                           "GUIManager.Show RideTopPanel", "GUIManager.Show InputPanel",
                                           "GUIManager.Show RideFinishedPanel"};
  EXPECT_EQ(screens().calls, panels);
  EXPECT_EQ(RideNeighbours::recordingServices().calls,
            std::vector<std::string>{"AdsManager.TryLoadInterstitial true"});

  // Leaving takes several frames, so the garage is waited for before the ride manager is expected
  // to be gone.
  r->ExitFromRaceToGarage();
  ASSERT_TRUE(StepUntil([&] { return InGarage(); }));
  EXPECT_EQ(ride(), nullptr);
  EXPECT_TRUE(RideManager::onTrackLoaded.empty());
  // Only the test's own handlers are left on the events that outlive the ride.
  EXPECT_EQ(RideManager::onFinishReached.count(), 2u);
  EXPECT_EQ(RideManager::onNewLapStarted.count(), 1u);
  // Both lambdas capture locals of this test by reference while the events are static, so they
  // have to go before the locals do.
  RideManager::onStateChanged.Remove(eng::HandlerKey::Of("late"));
  RideManager::onFinishReached.Remove(eng::HandlerKey::Of("late"));
}

TEST_F(RideLifecycleTest, TheFinishMutesTheCarTwoRealSecondsLaterAndTakesTheWallClockDuration) {
  ReachGarage();
  // A clock moved by hand makes the duration exact: it does not advance with the stepped frames.
  auto clock = std::make_shared<eng::ManualUtcClock>(1'000'000);
  gd->SetLastSelectedCarId(2);  // the car with a sound
  // EnterRide returns as soon as the manager exists, which leaves time to swap the clock before
  // riding begins. With StartRiding the start time would come from another clock.
  EnterRide(RideMode::DRIFT, 2);
  ride()->SetWallClock(clock);
  ASSERT_TRUE(StepUntil([&] { return ride()->currentRideState() == RideState::riding; }));
  clock->Advance(12'345);
  auto* drift = ride()->driftPointsController();
  // Sets up a drift still running at the finish, with 10 points already banked.
  drift->currentDriftState = RideManager::DriftPointsController::DriftState::DRIFT;
  drift->totalRideDP = 10;
  // The fraction is dropped when the drift is banked: 40.7 counts as 40, so the total goes from 10
  // to 50.
  drift->activeDP.DP = 40.7f;
  // Opened just before the finish, so the counts at the end cover the finish and the delayed mute
  // only.
  test::LogCapture log;
  ride()->FireFinishReachedEvent();
  EXPECT_EQ(ride()->rideDurationFinal.count(), 12'345);
  EXPECT_EQ(drift->totalRideDP, 50);  // the running drift ended and counted
  CarSound* sound = ride()->playerMainVehicleScript()->carSound();
  ASSERT_NE(sound, nullptr);
  auto playing = [&] {
    int n = 0;
    for (eng::AudioSource* source : sound->gameObject()->GetComponentsInChildren<eng::AudioSource>(true))
      n += source->isPlaying() ? 1 : 0;
    return n;
  };
  // Without this check the zero after the mute would prove nothing, since a car that never made a
  // sound would pass as well.
  EXPECT_GT(playing(), 0);  // the engine runs while riding
  // 1.9 s is 114 frames and the next step adds 12, so the two checks fall at 1.9 s and 2.1 s, on
  // either side of the two-second delay.
  StepSeconds(1.9f);
  EXPECT_FALSE(sound->muted);
  StepSeconds(0.2f);
  EXPECT_TRUE(sound->muted);
  EXPECT_EQ(playing(), 0);
  // Each stage of the delayed mute logs one line. Exactly one of each shows that the routine was
  // started once and ran to its end.
  for (const char* line : {"OnSetRideFinishedState", "DelayedMuteMainCarAfterFinish", "DelayedMuteMainCarAfterFinish #2",
                           "DelayedMuteMainCarAfterFinish #3"})
    EXPECT_EQ(log.Count(eng::LogType::Log, line), 1) << line;
}

TEST_F(RideLifecycleTest, ARideLeftWithinTwoSecondsOfTheFinishMutesNothing) {
  ReachGarage();
  StartRiding(RideMode::TIME_ATTACK, 2);
  auto* drift = ride()->driftPointsController();
  // Same set-up as a scored drift except for the state, so the 30 points show that the state
  // decides whether they are banked.
  drift->currentDriftState = RideManager::DriftPointsController::DriftState::PREDRIFT;
  drift->activeDP.DP = 30;
  test::LogCapture log;
  ride()->FireFinishReachedEvent();
  EXPECT_EQ(drift->totalRideDP, 0);  // a pre-drift stays unscored
  // Leaves in the same frame as the finish, with the delayed mute still pending.
  ride()->ExitFromRaceToGarage();
  // Longer than the two-second delay, so a mute that survived the ride would have run by now.
  StepSeconds(3.0f);
  EXPECT_TRUE(InGarage());
  // The routine gets as far as its second line but not to the third, which is logged when the mute
  // is carried through.
  EXPECT_EQ(log.Count(eng::LogType::Log, "DelayedMuteMainCarAfterFinish #2"), 1);
  EXPECT_EQ(log.Count(eng::LogType::Log, "DelayedMuteMainCarAfterFinish #3"), 0);
}

TEST_F(RideLifecycleTest, TheTimeLimitEndsTheRideOnceWithTheStateChangeAlone) {
  ReachGarage();
  test::RideEventLog events;
  StartRiding(RideMode::TIME_ATTACK, 1);
  auto* controller = ride()->rideModeController();
  EXPECT_NEAR(controller->rideLeftTime(), 20.0f, 0.05f);  // the track sets none: the common duration
  // The limit is 20 s, or 1200 frames, which is exactly the default of StepUntil. 21 s leaves a
  // margin for the last frames.
  ASSERT_TRUE(StepUntil([&] { return ride()->currentRideState() == RideState::rideFinished; }, 60 * 21));
  EXPECT_TRUE(controller->rideFinishedByTimeout());
  // Compared exactly: the time left stops at zero and does not go negative by part of a frame.
  EXPECT_EQ(controller->rideLeftTime(), 0.0f);
  // Another second past the limit would reveal a controller that sets the finished state again on
  // later frames.
  StepSeconds(1.0f);
  EXPECT_EQ(std::count(events.lines.begin(), events.lines.end(), "stateChanged rideFinished"), 1);
  // A timeout changes the state without raising the finish event, so a subscriber that needs both
  // endings has to watch the state.
  EXPECT_EQ(std::count(events.lines.begin(), events.lines.end(), "finishReached"), 0);
  // No time is added once it ran out.
  ride()->IncreaseTimeLeft(5.0f);
  EXPECT_EQ(controller->rideLeftTime(), 0.0f);
  // The car drove nowhere on its own: no input.
  EXPECT_LT(ride()->GetCurrentSpeedKMpH(), 1.0f);
}

TEST_F(RideLifecycleTest, AMissingTrackConfigurationShowsTheMessageAndLeavesForTheGarage) {
  ReachGarage();
  test::LogCapture log;
  test::RideEventLog events;
  EnterRide(RideMode::TIME_ATTACK, 3);
  ASSERT_TRUE(StepUntil([&] { return ShownMessage() != nullptr; }));
  EXPECT_TRUE(log.Has(eng::LogType::Error, "Some trouble with configs! cant find config Test Lost"));
  EXPECT_EQ(screens().calls.back(), "BasePopupPanel.ShowMessage common_error message_track_config_missing");
  // The player reads the message in his language.
  Step();
  EXPECT_EQ(ShownMessage()->headerTextLocale->GetComponent<eng::Text>()->text(), "ERROR");
  EXPECT_EQ(ShownMessage()->messageTextLocale->GetComponent<eng::Text>()->text(), "This track could not be loaded.");
  EXPECT_EQ(ride()->playerVehicleInst(), nullptr);
  StepSeconds(2.0f);
  EXPECT_EQ(events.lines, std::vector<std::string>{"stateChanged loading"});  // the ride goes no further
  EXPECT_FALSE(States::instance()->loadingScreenGO()->activeSelf());
  PressMessageButton();
  ASSERT_TRUE(StepUntil([&] { return InGarage(); }));
}

TEST_F(RideLifecycleTest, AGeneratedTrackScenesConfigurationsGetTheirComponentAtLoading) {
  // The track as the track builder writes it: plain objects under "TrackConfigs", no components.
  world->RegisterScene("track_port", [](eng::Scene&) {
    // Positions are set in world space, also for children, so the coordinates below are absolute
    // and not offsets from the parent.
    auto make = [](const std::string& name, eng::GameObject* parent, eng::Vector3 at) {
      eng::GameObject* go = eng::GameObject::Create(name, parent ? parent->transform() : nullptr);
      go->transform()->SetPosition(at);
      return go;
    };
    eng::GameObject* road = make("Road", nullptr, {});
    // The box is 2 high and centred at y = -1, which puts the road surface at y = 0.
    road->AddComponent<eng::BoxCollider>()->SetSize({400, 2, 400});
    road->GetComponent<eng::BoxCollider>()->SetCenter({0, -1, 0});
    eng::GameObject* configs = make("TrackConfigs", nullptr, {});
    // Both configurations have the same content, so only the name can decide which one is kept.
    for (const char* name : {"cfg_other", "cfg_a"}) {
      eng::GameObject* cfg = make(name, configs, {});
      eng::GameObject* markers = make("SpawnMarkers", cfg, {});
      // The shared test track has its marker 0 at x = -6. The 2 here lets the position check below
      // prove that the car used this scene.
      make("spawn_0", markers, {2, 0.7f, 0});
      make("spawn_1", markers, {-2, 0.7f, 0});
      eng::GameObject* cps = make("CheckPoints", cfg, {});
      make("finish", cps, {0, 0, 50})->AddComponent<eng::BoxCollider>()->SetIsTrigger(true);
      eng::GameObject* spline = make("Spline", cfg, {});
      for (int k = 0; k < 3; ++k) {
        // The handles lie 13 before and after their knot: the second knot at z = 40 has them at 27
        // and 53. Three knots are enough, as a spline needs at least 2.
        eng::GameObject* knot = make("p" + std::to_string(k + 1), spline, {0, 0, 40.0f * float(k)});
        make("back", knot, {0, 0, 40.0f * float(k) - 13});
        make("fwd", knot, {0, 0, 40.0f * float(k) + 13});
      }
    }
  });
  ReachGarage();
  StartRiding(RideMode::TIME_ATTACK, 2);
  TrackConfigHolder* config = ride()->trackConfigHolder();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->gameObject()->name(), "cfg_a");
  // Nothing in the scene carries a TrackConfigHolder, so these two markers were collected from the
  // children of "SpawnMarkers" at loading.
  EXPECT_EQ(config->spawnMarkers.size(), 2u);
  EXPECT_EQ(world->Find("cfg_other"), nullptr);
  EXPECT_NEAR(ride()->playerVehicleInst()->transform()->position().x, 2.0f, 0.5f);
  EXPECT_EQ(world->FindObjectOfType<RideManager::CheckPointManager>()->checkPointsCount(), 1);
}

TEST_F(RideLifecycleTest, TheRidesCamerasAndInputFollowTheLocalCar) {
  ReachGarage();
  // A pedal and a steer held while the track loads: the countdown zeroes the steer, keeps the pedal.
  RideManager::onStateChanged.Add(eng::HandlerKey::Of("held"), [](RideState s) {
    // Acts on loading alone. Setting the steer again at a later state change would undo the
    // zeroing that is checked below.
    if (s != RideState::loading) return;
    if (auto* input = eng::World::current().FindObjectOfType<InputManager>()) {
      input->SetSteerTarget(1);
      input->SetThrottleTarget(1);
    }
  });
  StartRiding(RideMode::TIME_ATTACK, 1);
  BaseVehicle* car = ride()->playerVehicleInst();
  ASSERT_NE(car, nullptr);
  auto* input = world->FindObjectOfType<InputManager>();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->playerVehicle(), car);
  EXPECT_EQ(car->inputData, input->inputData());  // the player's car reads the driving input
  EXPECT_EQ(input->SteerTarget(), 0);
  EXPECT_EQ(input->throttleTarget(), 1);
  CamerasManager* cameras = CamerasManager::instance();
  ASSERT_NE(cameras, nullptr);
  EXPECT_EQ(cameras->trackSceneName, "track_port");
  ASSERT_EQ(cameras->camerasInstances().size(), 3u);
  // A camera may follow the car itself or a part of it, so a child of the car's transform is
  // accepted too.
  for (const CameraHolder& h : cameras->camerasInstances())
    EXPECT_TRUE(h.cameraScript->Target() == car->transform() || h.cameraScript->Target()->IsChildOf(car->transform()));
  ASSERT_NE(CamerasManager::GetActiveCameraHolder(), nullptr);
  EXPECT_TRUE(CamerasManager::GetActiveCameraHolder()->camera->enabled());
}

TEST_F(RideLifecycleTest, AConfigurationWithAnUnreadableSplineTakesTheMissingConfigurationPath) {
  // The kept configuration's spline keeps a single knot: the ride must not read past its points.
  world->RegisterScene("track_port", [](eng::Scene&) {
    const std::string names[] = {"cfg_other", "cfg_a"};
    BuildStandInTrack(names);
    eng::Transform* spline = eng::World::current().Find("cfg_a")->transform()->Find("Spline");
    while (spline->childCount() > 1) eng::World::current().DestroyImmediate(spline->GetChild(1)->gameObject());
  });
  ReachGarage();
  test::LogCapture log;
  EnterRide(RideMode::TIME_ATTACK, 1);
  ASSERT_TRUE(StepUntil([&] { return ShownMessage() != nullptr; }));
  EXPECT_TRUE(log.Has(eng::LogType::Error, "Track configuration 'cfg_a' is invalid: spline 'Spline' has 1 knot(s), needs 2"));
  EXPECT_EQ(screens().calls.back(), "BasePopupPanel.ShowMessage common_error message_track_config_missing");
  EXPECT_EQ(ride()->playerVehicleInst(), nullptr);
  PressMessageButton();
  ASSERT_TRUE(StepUntil([&] { return InGarage(); }));
}

TEST_F(RideLifecycleTest, ThePauseMenuOpensOnAnApplicationPauseOnlyWhileRidingUnpaused) {
  ReachGarage();
  EnterRide(RideMode::TIME_ATTACK, 2);
  // The application pause is tried in four situations: loading, countdown, riding while already
  // paused, and riding unpaused. Only the last may open the menu.
  world->SetApplicationPause(true);  // loading
  world->SetApplicationPause(false);
  ASSERT_TRUE(StepUntil([&] { return ride()->currentRideState() == RideState::startCountDown; }));
  world->SetApplicationPause(true);
  world->SetApplicationPause(false);
  // Covers both pauses so far, the one during loading and the one during the countdown.
  EXPECT_EQ(Count("GUIManager.Show RidePauseMenuPanel"), 0);
  ASSERT_TRUE(StepUntil([&] { return ride()->currentRideState() == RideState::riding; }));
  // The game is already paused, so a menu opened by the application pause would be one too many.
  gd->SetPause(true);
  world->SetApplicationPause(true);
  world->SetApplicationPause(false);
  EXPECT_EQ(Count("GUIManager.Show RidePauseMenuPanel"), 0);
  gd->SetPause(false);
  world->SetApplicationPause(true);
  EXPECT_EQ(Count("GUIManager.Show RidePauseMenuPanel"), 1);
  // Coming back to the application does not resume the game; the menu keeps it paused until the
  // player chooses.
  world->SetApplicationPause(false);

  // Single-player leave: unpause and back to the garage.
  ASSERT_TRUE(gd->isPaused());
  ShowPauseMenu()->OnToGarageButtonClick();
  EXPECT_FALSE(gd->isPaused());
  ASSERT_TRUE(StepUntil([&] { return InGarage(); }));
  // A single-player ride has no opponent to concede to, so the last recorded service call must be
  // something else.
  EXPECT_TRUE(RideNeighbours::recordingServices().calls.back() != "battleConcedeRequest");
}

}  // namespace
}  // namespace game

namespace game {
namespace {

TEST_F(RideLifecycleTest, ThePauseMenuLeaveButtonConcedesAnOnlineRide) {
  ReachGarage();
  StartRiding(RideMode::TIME_ATTACK, 2);
  // The ride was started as a time attack and only the selected mode is changed, which is what the
  // leave button goes by.
  gd->SetLastSelectedRideMode(RideMode::MULTIPLAYER_DRIFT_KING);  // as an online ride has it
  RidePauseMenuPanel* menu = ShowPauseMenu();
  ASSERT_TRUE(gd->isPaused());
  menu->OnToGarageButtonClick();
  // The game is unpaused at once although the menu stays open, so the ride keeps running while the
  // answer is awaited.
  EXPECT_FALSE(gd->isPaused());
  EXPECT_TRUE(menu->gameObject()->activeSelf()) << "the menu stays until the server ends the ride";
  EXPECT_EQ(RideNeighbours::recordingServices().calls.back(), "battleConcedeRequest");
  // A second of frames would be enough to show a ride that is being left locally.
  StepSeconds(1.0f);
  EXPECT_NE(ride(), nullptr);  // the server's answer ends an online ride, not the button
  EXPECT_EQ(ride()->currentRideState(), RideManager::RideState::riding);
}

}  // namespace
}  // namespace game
