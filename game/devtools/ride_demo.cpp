#include "game/devtools/ride_demo.h"

#include <cmath>
#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/app/app_setup.h"
#include "game/app/garage_state.h"
#include "game/garage/home/garage_canvas.h"
#include "game/app/ride_state.h"
#include "game/content/db.h"
#include "game/content/track_meta.h"
#include "game/core/dependency_injector.h"
#include "game/core/states/states.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/transmission.h"
#include "game/progress/gd_manager.h"
#include "game/ride/ai_test_script.h"
#include "game/ride/ride_mode_base_controller.h"

namespace game {

RideDemo* RideDemo::Spawn(const RideDemoSettings& settings) {
  eng::GameObject* go = eng::GameObject::Create("RideDemo");
  eng::World::current().DontDestroyOnLoad(go);
  auto* demo = go->AddComponent<RideDemo>();
  // The settings arrive after AddComponent returns, so code that runs during it, such as an
  // OnEnable called there, sees the defaults.
  demo->settings = settings;
  return demo;
}

void RideDemo::OnEnable() {
  // Each Remove ahead of its Add keeps a repeated enable from leaving the same handler subscribed
  // twice.
  States::onEnterToNewState().Remove(this, &RideDemo::OnEnterState);
  States::onEnterToNewState().Add(this, &RideDemo::OnEnterState);
  RideManager::onUserVehicleCreated.Remove(this, &RideDemo::OnUserVehicleCreated);
  RideManager::onUserVehicleCreated.Add(this, &RideDemo::OnUserVehicleCreated);
  RideManager::onStateChanged.Remove(this, &RideDemo::OnStateChanged);
  RideManager::onStateChanged.Add(this, &RideDemo::OnStateChanged);
}

void RideDemo::OnDisable() {
  States::onEnterToNewState().Remove(this, &RideDemo::OnEnterState);
  RideManager::onUserVehicleCreated.Remove(this, &RideDemo::OnUserVehicleCreated);
  RideManager::onStateChanged.Remove(this, &RideDemo::OnStateChanged);
}

bool RideDemo::GarageIsUp() const {
  // The state alone is not enough: it can be current before its canvas exists, so both are
  // required.
  return dynamic_cast<GarageState*>(States::current()) && eng::World::current().FindObjectOfType<GarageCanvas>();
}

void RideDemo::Fail(const std::string& why) {
  eng::Log::Error("Ride demo: " + why);
  failed_ = true;
  // Done stops Update from doing more, which matters when quitInGarage is off and the run goes on
  // after the failure.
  phase_ = Phase::Done;
  if (settings.quitInGarage) eng::World::current().Quit();
}

void RideDemo::OnEnterState(BaseState* state) {
  if (!dynamic_cast<GarageState*>(state)) return;
  // The first garage entry comes in WaitGarage and matches neither branch; that phase is left by
  // polling in Update.
  if (phase_ == Phase::Leaving) phase_ = Phase::BackInGarage;
  else if (phase_ == Phase::Riding) Fail("back in the garage before the ride finished");
}

void RideDemo::Update() {
  switch (phase_) {
    case Phase::WaitGarage: {
      if (!GarageIsUp()) return;
      GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
      DB* db = DI::DependencyInjector::Resolve<DB>();
      // The phase is unchanged, so the next frame tries again until both services resolve.
      if (!gd || !db) return;
      gd->SetLastSelectedRideMode(settings.mode);
      gd->SetLastSelectedTrackId(settings.trackId);
      if (settings.carId) gd->SetLastSelectedCarId(*settings.carId);
      gd->SetLastSelectedIsTraningRide(false);
      const TrackMeta* track = db->GetTrackById(settings.trackId);
      if (!track) {
        Fail("no track " + std::to_string(settings.trackId) + " in the dictionary");
        return;
      }
      eng::Log::Info("Ride demo: " + std::string(eng::EnumToString(settings.mode)) + " on track " +
                     std::to_string(settings.trackId) + " (" + track->sceneName + ") with car " +
                     std::to_string(gd->lastSelectedCarId()));
      // Set before the ride is started, because OnStateChanged ignores a finish in any phase but
      // Riding and OnEnterState judges a return to the garage by it.
      phase_ = Phase::Riding;
      startRealTime_ = eng::Time::realtimeSinceStartup();
      // An online ride starts with the server's battle: the league queue (answered by the local
      // server's bot) or a private grind room; the others ride at once.
      if (settings.mode == RideMode::MULTIPLAYER_DRIFT_KING) gd->GoToBattleQueue();
      else if (settings.mode == RideMode::GRIND) gd->TryStartGrindRide(settings.trackId);
      else States::Change<RideState>();
      return;
    }
    case Phase::Riding:
      ReportProgress();
      return;
    case Phase::Leaving:
      // A negative leaveAt_ means no exit is pending. It is cleared before the exit is requested,
      // so later frames in this phase do not request it again; the phase itself moves on in
      // OnEnterState.
      if (leaveAt_ >= 0 && eng::Time::realtimeSinceStartup() >= leaveAt_) {
        leaveAt_ = -1;
        eng::Log::Info("Ride demo: leaving the result for the garage");
        if (RideManager* ride = DI::DependencyInjector::Resolve<RideManager>()) ride->ExitFromRaceToGarage();
      }
      return;
    case Phase::BackInGarage:
      // The garage state has been entered by now, but its canvas may still be missing.
      if (!GarageIsUp()) return;
      eng::Log::Info("Ride demo: back in the garage");
      phase_ = Phase::Done;
      if (settings.quitInGarage) eng::World::current().Quit();
      return;
    default:
      return;
  }
}

void RideDemo::ReportProgress() {
  RideManager* ride = DI::DependencyInjector::Resolve<RideManager>();
  if (!ride || ride->currentRideState() != RideManager::RideState::riding || !ride->rideModeController()) return;
  const float now = eng::Time::realtimeSinceStartup();
  if (now < nextReport_) return;
  nextReport_ = now + settings.reportEverySeconds;
  char line[240];
  BaseVehicle* vehicle = ride->playerVehicleInst();
  const eng::Transform* car = vehicle ? vehicle->transform() : nullptr;
  const eng::Vector3 p = car ? car->position() : eng::Vector3{};
  // Heading about y in degrees: 0 along +z, positive to the right.
  const float heading = car ? std::atan2(car->forward().x, car->forward().z) * 57.29578f : 0.0f;
  const std::string gear = vehicle && vehicle->transmission() ? vehicle->transmission()->currentGear() : "-";
  std::snprintf(line, sizeof line,
                "Ride demo: %.1f s left, car at (%.1f, %.1f, %.1f) heading %.1f, %.1f km/h, gear %s, %d frames",
                ride->rideModeController()->rideLeftTime(), p.x, p.y, p.z, heading, ride->GetCurrentSpeedKMpH(),
                gear.c_str(), eng::Time::frameCount());
  eng::Log::Info(line);
}

void RideDemo::OnUserVehicleCreated(BaseVehicle* car) {
  // The component check keeps a car that already has a test driver from getting a second one.
  if (!settings.testDriver || !car || car->gameObject()->GetComponent<AITestScript>()) return;
  car->gameObject()->AddComponent<AITestScript>();
  eng::Log::Info("Ride demo: test driver on the car");
}

void RideDemo::OnStateChanged(RideManager::RideState state) {
  RideManager* ride = DI::DependencyInjector::Resolve<RideManager>();
  if (!ride) return;
  if (state == RideManager::RideState::riding) {
    eng::Log::Info("Ride demo: riding, " + std::to_string(int(ride->rideModeController()->rideLeftTime())) +
                   " s of game time to the limit");
    return;
  }
  if (state != RideManager::RideState::rideFinished || phase_ != Phase::Riding) return;
  char line[200];
  const eng::Vector3 p = ride->playerVehicleInst() ? ride->playerVehicleInst()->transform()->position() : eng::Vector3{};
  std::snprintf(line, sizeof line,
                "Ride demo: ride finished (%s) at game time %.2f s, ride duration %lld ms, car at (%.1f, %.1f, %.1f), "
                "%.1f km/h",
                ride->rideModeController()->rideFinishedByTimeout() ? "time limit" : "finish", eng::Time::time(),
                static_cast<long long>(ride->rideDurationFinal.count()), p.x, p.y, p.z, ride->GetCurrentSpeedKMpH());
  eng::Log::Info(line);
  phase_ = Phase::Leaving;
  leaveAt_ = settings.leaveAfterSeconds < 0 ? -1 : eng::Time::realtimeSinceStartup() + settings.leaveAfterSeconds;
}

}  // namespace game
