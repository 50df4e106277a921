#pragma once
// One ride, from the track's load to the result: the ride's state machine, the cars on the track
// and the local player's car, the lap counters, the drift scorer and the ride-mode controller that
// decides how the selected ride mode behaves. It lives in the shared ride scene and goes with it.
//
// Each state change runs the handler the controller binds to that state (loading, startCountDown,
// riding, rideFinished; a ride only moves forward through them), then raises onStateChanged
// directly: a throwing subscriber of onStateChanged reaches the caller of SetState. The other ride
// events are raised through Extensions::SafeCall (a throwing handler is logged and stops that
// raise).
//
// Static events: they belong to the type and outlive the scene; a handler bound to an engine
// object is dropped once that object is destroyed, and plain subscribers remove theirs when they
// are done. onTrackLoaded is emptied when the ride manager is destroyed; all five join the one
// services reset. Order in a single-player ride: onStateChanged(loading), onUserVehicleCreated,
// onTrackLoaded, onStateChanged(startCountDown), onStateChanged(riding), onNewLapStarted per lap
// before the last, then onFinishReached (inside whose dispatch the controller sets rideFinished,
// so onStateChanged(rideFinished) comes before the later onFinishReached handlers) or, at the
// time limit, onStateChanged(rideFinished) alone.
//
// Clocks: the ride's duration is wall-clock time (it runs on while paused; the clock is
// injectable); the time limit counts scaled game time; the delayed mute after the finish and the
// countdown count real time.
//
// Developer controls: F10 toggles two buttons, active only while riding: "Finish" (x 100, y 100,
// 50 x 50, screen pixels from the top left) ends the ride at once without onFinishReached; "DP"
// at dpRect holds debugDriftIsOn while pressed.
//
// Main thread only.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector3.h"
#include "game/core/dependency_injector.h"
#include "game/online/protocol/battle_payloads.h"
#include "game/online/protocol/common_payloads.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/settings/surface_phys_parameters.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/ride/checkpoints/check_point_manager.h"
#include "game/ride/scoring/drift_points_controller.h"

namespace eng {
class AudioClip;
class Collider;
class GameObject;
class Transform;
}  // namespace eng

namespace game {

class DB;
class GDManager;
class RideModeBaseController;
class SettingsManager;
class TrackConfigHolder;
struct TrackMeta;

class RideManager : public eng::Component {
 public:
  enum class RideState { loading = 0, startCountDown = 1, riding = 2, rideFinished = 3 };

  /// The ride's car component, drift scorer and lap checkpoints.
  using MainVehicleScript = game::MainVehicleScript;
  using DriftPointsController = game::DriftPointsController;
  using CheckPointManager = game::CheckPointManager;

  struct SkidSmokeHolder {
    SkidSmokeType smokeType = SkidSmokeType::ASPHALT;
    eng::Ref<eng::GameObject> smokeTemplate;
  };

  // ---- set up with the scene ----
  /// Carries the start countdown's animator; inactive between countdowns.
  eng::Ref<eng::GameObject> startCountDownObject;
  eng::Ref<eng::GameObject> skidmarksTemplate;
  std::vector<SkidSmokeHolder> skidSmokes;
  /// Played when the local player picks up an on-track item.
  std::shared_ptr<eng::AudioClip> getOnTrackItemsSound;
  /// The drift scorer's tuning, handed to it when the ride manager is enabled.
  DriftPointsParamsHolder driftPointsParams = DriftPointsParamsHolder::RideSceneDefaults();

  // ---- injected ----
  DI::Dependency<DB> m_db;
  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<CheckPointManager> m_checkPointManager;
  DI::Dependency<SettingsManager> m_settingsManager;

  template <class V>
  static void Fields(V& v) {
    v("m_db", &RideManager::m_db);
    v("m_gdManager", &RideManager::m_gdManager);
    v("m_checkPointManager", &RideManager::m_checkPointManager);
    v("m_settingsManager", &RideManager::m_settingsManager);
  }

  // ---- static events ----
  static inline eng::Event<BaseVehicle*> onUserVehicleCreated;
  static inline eng::Event<> onTrackLoaded;
  static inline eng::Event<RideState> onStateChanged;
  static inline eng::Event<int> onNewLapStarted;
  static inline eng::Event<> onFinishReached;

  RideManager();
  ~RideManager() override;
  RideManager(const RideManager&) = delete;

  // ---- ride state ----
  RideState currentRideState() const { return m_rideState; }
  /// Stores the state, runs its handler (again when unchanged), then raises onStateChanged.
  void SetState(RideState state);
  int currentLap() const { return currentLap_; }
  void SetCurrentLap(int lap) { currentLap_ = lap; }
  int totalLapsCount() const { return totalLapsCount_; }
  /// 1 below 2, else the count.
  void SetTotalLapsCount(int lapsCount);
  bool trackIsLoaded() const { return trackIsLoaded_; }
  /// trackIsLoaded, onTrackLoaded, the loading screen hidden, "LoadTrack ends".
  void FinalizeLoadTrack();
  /// Wall-clock time since riding began.
  std::chrono::milliseconds GetRideDuration() const;
  void SetRidingStartTime(long long wallClockMs) { m_ridingStartTime = wallClockMs; }
  /// Wall-clock ms when riding began (written by the riding handler).
  long long m_ridingStartTime = 0;
  /// The ride's duration taken at the finish.
  std::chrono::milliseconds rideDurationFinal{0};
  /// The wall clock of the ride's duration; the system clock unless replaced.
  void SetWallClock(std::shared_ptr<eng::UtcClock> clock);
  long long WallClockNowMs() const;

  // ---- cars ----
  BaseVehicle* playerVehicleInst() const { return playerVehicleInst_.get(); }
  MainVehicleScript* playerMainVehicleScript() const { return playerMainVehicleScript_.get(); }
  /// Every car of the ride, the local one included (entries of destroyed cars read as null).
  const std::vector<eng::Ref<MainVehicleScript>>& allVehicles() const { return allVehicles_; }
  /// A battle participant on spawn marker playerNum modulo the marker count.
  MainVehicleScript* SpawnRealMultPlayerVehicle(const std::shared_ptr<ProtocolPayloads::PlayerInfoProxy>& player);
  MainVehicleScript* SpawnRealMultPlayerVehicle(const eng::Vector3& position, const eng::Quaternion& rotation,
                                                const std::shared_ptr<ProtocolPayloads::PlayerInfoProxy>& player);
  /// Destroys every listed car of that player number and drops it from the list.
  void DestroyVehicle(int playerNum);
  void DestroyVehicle(MainVehicleScript* vehicle);
  /// Builds the local player's single-player car on the marker (the old one destroyed and dropped).
  void RespawnPlayerVehicle(eng::Transform* spawnMarker);
  /// Developer: the player's car again on the first spawn marker, not frozen.
  void ResetSpawnPlayerVehicle();
  /// Developer: the local car stopped and put back on the road at the racing line's nearest point,
  /// facing along the line (a ray down from 100 m above that point, on the default ray-cast
  /// layers), or on the first spawn marker when the ray finds nothing; then 0.5 m up.
  void RespawnVehicleOnTrack();
  void UnfreezeAllVehiclesOnStart();
  void SetAllVehiclesFrozen(bool frozen);
  /// The length of the local car's velocity in km/h; 0 without a car.
  float GetCurrentSpeedKMpH() const;
  /// The root of the collider's object is the local car.
  bool IsPlayersCollider(const eng::Collider* collider) const;

  // ---- pickups ----
  eng::GameObject* SpawnOnTrackDrop(int onTrackDropDictId, const ProtocolPayloads::Vector3Proxy& position);
  void PlayGetOnTrackItem();

  // ---- scoring, time and events ----
  DriftPointsController* driftPointsController() const { return driftPointsController_.get(); }
  int totalRideDP() const;
  /// totalRideDP plus the running drift's points truncated toward zero.
  int totalRideDPForGUI() const;
  void IncreaseDriftComboMultiplayer(float value);
  void IncreaseTimeLeft(float seconds);
  /// False for training rides and free roam.
  bool isRideTimeLimited() const;
  void FireNewLapStartedEvent();
  void FireFinishReachedEvent();
  void SendBattleConcedeRequest();
  /// Unpauses when paused, then changes to the garage state.
  void ExitFromRaceToGarage();

  // ---- the controller's ----
  RideModeBaseController* rideModeController() const { return rideModeController_.get(); }
  const TrackMeta* track() const;
  TrackConfigHolder* trackConfigHolder() const;
  eng::GameObject* rideModeTemplateInstance() const;

  eng::GameObject* GetSkidmarksTemplate() const { return skidmarksTemplate.get(); }
  eng::GameObject* GetStartCountDownObject() const { return startCountDownObject.get(); }
  eng::GameObject* GetSkidSmokeTemplate(SkidSmokeType type) const;

  // ---- developer ----
  bool debugDriftIsOn() const { return debugDriftIsOn_; }
  bool showDebugButtons = false;
  eng::Rect dpRect{50, 200, 100, 50};
  static constexpr eng::Rect kFinishButtonRect{100, 100, 50, 50};

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnGUI() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  void AddVehicle(MainVehicleScript* vehicle);

  std::unique_ptr<DriftPointsController> driftPointsController_;
  std::unique_ptr<RideModeBaseController> rideModeController_;
  std::vector<std::pair<RideState, void (RideModeBaseController::*)()>> stateTransitions_;
  RideState m_rideState = RideState::loading;
  int currentLap_ = 0;
  int totalLapsCount_ = 1;
  bool trackIsLoaded_ = false;
  bool debugDriftIsOn_ = false;
  eng::Ref<BaseVehicle> playerVehicleInst_;
  eng::Ref<MainVehicleScript> playerMainVehicleScript_;
  std::vector<eng::Ref<MainVehicleScript>> allVehicles_;
  std::shared_ptr<eng::UtcClock> wallClock_;
};

}  // namespace game
