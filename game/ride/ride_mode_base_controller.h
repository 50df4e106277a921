#pragma once
// How one ride of a ride mode is loaded, counted down, timed, finished and shown. The ride manager
// makes exactly one controller per ride (CreateRideModeController), binds four of its virtual
// operations to the four ride states and ticks it every frame; the controller is a plain object
// that asks the injector for its services at construction and lives as long as the ride manager
// holds it. The base carries the whole single-player ride; the modes replace single operations.
//
// The factory's table (ride_mode_controllers.cpp) is the one list of modes with a controller of
// their own; any other value gets a plain base controller that keeps the value.
//
// Subscriptions: the constructor subscribes OnFinishReached to RideManager::onFinishReached (its
// key is the controller's address, removed first); ClearAll, called once when the ride manager is
// destroyed, removes every subscription the controller made. The loading routine and the delayed
// callbacks hold a token of the controller and do nothing once it is gone.
//
// Drift zones: when the track is loaded and the ride has a ride-mode template instance, the zones on
// it and its active children get a SpecialZonesChecker over the local car's position simulator;
// from riding on, every late simulator update feeds it. A zone visit adds at most
// wholeZoneMultIncrement to the running drift's combo, in proportion to the distance covered.
//
// Clocks: the loading routine's 1 s wait is game time; the time limit counts the engine's scaled
// frame time (it stops while paused); the mute after the finish comes 2 s later in real time.
// Main thread only.
#include <memory>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/content/ride_mode.h"
#include "game/core/dependency_injector.h"
#include "game/ride/ride_manager.h"
#include "game/ride/zones/special_zone.h"

namespace eng {
class GameObject;
}

namespace game {

class CarPositionSimulator;
class DB;
class GDManager;
class ScheduledRoutine;
class SpecialZoneBase;
class SpecialZonesChecker;
struct TrackMeta;

class RideModeBaseController {
 public:
  static constexpr int START_COUNT_DOWN_TICKS_NORMAL = 3;
  static constexpr int START_COUNT_DOWN_TICKS_LONG = 5;
  static constexpr float wholeZoneMultIncrement = 2.0f;
  /// Shown (header, message) when the track scene has no configuration of the selected track.
  static constexpr std::string_view kMissingConfigHeader = "common_error";
  static constexpr std::string_view kMissingConfigMessage = "message_track_config_missing";

  DI::Dependency<RideManager> m_rideManager;
  DI::Dependency<DB> m_db;
  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<RideManager::CheckPointManager> m_checkPointManager;

  template <class V>
  static void Fields(V& v) {
    v("m_rideManager", &RideModeBaseController::m_rideManager);
    v("m_db", &RideModeBaseController::m_db);
    v("m_gdManager", &RideModeBaseController::m_gdManager);
    v("m_checkPointManager", &RideModeBaseController::m_checkPointManager);
  }

  /// The controller of the mode's table row; a plain base controller for any other value.
  static std::unique_ptr<RideModeBaseController> CreateRideModeController(RideMode mode);

  explicit RideModeBaseController(RideMode mode);
  virtual ~RideModeBaseController();
  RideModeBaseController(const RideModeBaseController&) = delete;
  RideModeBaseController& operator=(const RideModeBaseController&) = delete;

  RideMode rideMode() const { return rideMode_; }
  const TrackMeta* track() const { return track_; }
  /// The kept track configuration; null when none matched or its object is gone.
  TrackConfigHolder* trackConfigHolder() const;
  eng::GameObject* rideModeTemplateInstance() const { return rideModeTemplateInstance_.get(); }
  bool rideFinishedByTimeout() const { return rideFinishedByTimeout_; }
  /// Seconds left of a time-limited ride.
  float rideLeftTime() const { return rideLeftTime_; }
  void SetRideLeftTime(float seconds) { rideLeftTime_ = seconds; }
  int startCountDownTicks() const { return startCountDownTicks_; }
  void SetStartCountDownTicks(int ticks) { startCountDownTicks_ = ticks; }
  /// The combo budget left in the current zone visit.
  float wholeZoneMultIncrementLeft = 0;
  /// The zone the player is drifting through; none outside zones.
  SpecialZoneBase* currentSpecialZone() const { return currentSpecialZone_.get(); }
  /// The ride's zone checker; none when the ride has no ride-mode template.
  SpecialZonesChecker* spZonesChecker() const { return spZonesChecker_.get(); }

  // ---- virtual operations, in slot order ----
  /// Cars do not collide with each other (the vehicle layer ignores itself).
  virtual void SetupCarsCollision();
  /// onFinishReached: the ride is finished.
  virtual void OnFinishReached();
  /// loading: logs "OnSetLoadingState" and starts LoadTrack through the scheduler.
  virtual void OnSetLoadingState();
  virtual eng::Routine LoadTrack();
  virtual void OnTrackIsLoadedInternal();
  /// Zone exit: no current zone (the share covered is not used).
  virtual void OnExitSpecialZone();
  /// The time limit (common duration, or the track's when above 0) and the laps.
  virtual void SetupRideDuration();
  /// Keeps the track's configuration; destroys the other configurations found.
  virtual void SetupTrackConfig();
  virtual eng::Routine LoadRideModeTemplate(const TrackMeta* track);
  virtual void OnSetStartCountDownState();
  virtual void ShowRidePanels();
  virtual void OnSetRidingState();
  virtual void OnSetRideFinishedState();
  virtual void ShowFinishPanel();
  /// Per frame: ProcessRideLeftTime with the engine's frame time.
  virtual void UpdateState();
  virtual void ProcessRideLeftTime(float deltaTime);
  virtual void OnRideTimeEnded();
  virtual void ClearAll();

  // ---- further operations ----
  /// Zone entry: a fresh budget of wholeZoneMultIncrement and one more zone hit of the ride.
  void OnEnterSpecialZone(SpecialZoneBase* zone);
  /// Zone stay: the running drift's combo grows by 2 x metres / the zone's length (10 m for a length
  /// of 0 or less), within the budget left.
  void OnStaySpecialZone(SpecialZoneBase* zone, float metres);
  void OnCarSimPositionUpdated();
  /// The zone checker's update with whether the drift scorer is in DRIFT.
  void ProcessSpecialZones();
  void DelayedMuteMainCarAfterFinish();
  /// Hands the oldest queued league-up reward to the reward popup, this operation its close callback.
  void CheckIfNeedToShowNewLeagueReward();
  /// Mutes every listed car that has a sound, without stopping its sources.
  void MuteAllCars();
  /// Adds the seconds only while time is left.
  void IncreaseTimeLeft(float seconds);

 protected:
  /// Whether the controller still exists, for routines and delayed callbacks.
  std::weak_ptr<int> lifeToken() const { return life_; }
  eng::HandlerKey finishKey() const { return eng::HandlerKey::Of(1, this); }
  eng::HandlerKey simKey() const { return eng::HandlerKey::Of(2, this); }
  eng::HandlerKey zoneKey() const { return eng::HandlerKey::Of(4, this); }
  /// The ride's zone checker over the zones on `zonesInstance` and its active children (the ride-mode
  /// template instance unless given), the controller's zone handlers subscribed; nothing without one.
  void MakeSpecialZonesChecker(eng::GameObject* zonesInstance = nullptr);
  /// Stops listening to the local car's simulator.
  void UnsubscribeSimulator();
  /// The configuration is missing: the message popup, and the garage when it closes.
  void LeaveForMissingConfig();

  RideMode rideMode_;
  const TrackMeta* track_ = nullptr;
  TrackConfigHolder* trackConfig_ = nullptr;
  eng::Ref<eng::GameObject> trackConfigObject_;
  eng::Ref<eng::GameObject> rideModeTemplateInstance_;
  bool rideFinishedByTimeout_ = false;
  float rideLeftTime_ = 0;
  int startCountDownTicks_ = START_COUNT_DOWN_TICKS_NORMAL;
  /// The car whose simulator OnCarSimPositionUpdated listens to.
  eng::Ref<RideManager::MainVehicleScript> simCar_;
  /// The local car's simulator OnCarSimPositionUpdated listens to, while it lives.
  CarPositionSimulator* sim_ = nullptr;
  std::weak_ptr<void> simLife_;
  std::unique_ptr<SpecialZonesChecker> spZonesChecker_;
  eng::Ref<SpecialZoneBase> currentSpecialZone_;
  std::shared_ptr<ScheduledRoutine> loadRoutine_;

 private:
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace game
