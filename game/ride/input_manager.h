#pragma once
// The player's driving input: turns the on-screen controls (steer and throttle targets, the two
// handbrakes), the tilt of the device, the keys and pads (the engine's axes "Horizontal" and
// "Vertical" and the buttons "FrontHandbrake" and "RearHandbrake", bound in the device table
// engine/input/device_bindings.h) into the one input record that the player's car reads in every
// physics step.
//
// Keys and pads act as one more on-screen control: while an axis is off 0 its value is the frame's
// target (the throttle through SetThrottleTarget, so it combines with the on-screen pedals of the
// same frame: the larger wins, the smaller when either is negative); the frame it returns to 0 it
// sets the target 0 once, as a released control does; while it rests at 0 the on-screen controls'
// targets stand. With tilt controls the steer target is the tilt's (the device fold turns keys and
// the right stick into tilt samples).
//
// Every frame the steer moves toward its target at a rate chosen by the platform (phones by the
// stored controls type, every other platform by the desktop rule), by whether the player's car is
// racing or drifting and by whether the target was just released; a steer below 0.02 snaps to 0;
// the throttle eases toward its target; with the rear handbrake held in a drift the steer may be
// forced to full counter-steer. The ride's state change to the countdown zeroes steer, steer target
// and throttle (OnStartCountDown).
//
// The ride's buttons on keys and pads, read at the end of the frame's update: "ChangeCamera" steps
// to the next camera (CamerasManager::ActivateNextCamera, while a camera set exists), "Minimap"
// shows or hides the minimap panel, and "Respawn" is the head-up display's respawn button: while
// the player's car shows it (MainVehicleScript::needToShowRespawnButton) the car goes back onto the
// track (RespawnOnTrack). The back key ("Cancel") is the interface's own (GUIManager).
//
// Frames: the per-frame update (game time; a paused game has delta 0). Units: steer and throttle
// -1..1, angles in degrees, rates per second. Main thread only.
//
// The ride: from Start the manager takes each new local car from RideManager::onUserVehicleCreated
// (SetPlayerVehicle; none: its own steer record is used and the car counts as drifting) and runs
// OnStartCountDown when RideManager::onStateChanged reports the countdown.
#include <memory>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/core/dependency_injector.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/settings/cheat_physics_settings.h"
#include "game/ride/acceleration_helper.h"

namespace game {

class BaseVehicle;
class SettingsManager;

class InputManager : public eng::Component {
 public:
  /// The ride's named buttons (engine/input/device_bindings.cpp binds them).
  static constexpr const char* CHANGE_CAMERA_BUTTON = "ChangeCamera";
  static constexpr const char* MINIMAP_BUTTON = "Minimap";
  static constexpr const char* RESPAWN_BUTTON = "Respawn";
  static constexpr const char* MINIMAP_PANEL = "MiniMapPanel";
  /// Drift angle (degrees) above which the handbrake counter-steer applies.
  static constexpr float MIN_DA_TO_USE_INPUT_HANDBRAKE_CHEAT = 10.0f;

  /// Tilt dead zone (steer units).
  float m_steerDeadZone = 0.05f;
  /// When not 0, a cap on the steer value taken from tilt.
  float maxSteerDebug = 0;
  /// Steer smoothing used when the player's car gives none.
  SteerInputRelatedSettings steerInputSettings;
  /// Throttle easing rate, 1/s.
  float m_throttleSmoother = 4;
  /// Easing rate of the smoothed tilt, 1/s.
  float accelerationSmoother = 10;
  /// Replaces the horizontal axis by the mouse position across the screen.
  bool debugXMouseInput = false;
  bool roundSteerTo0p01 = true;
  bool roundSteerTo0p02 = false;
  bool roundSteerTo0p05 = false;
  /// The frame's steer target, for inspection.
  float debugRawSteerInput = 0;
  /// The smoothed sideways tilt (g); the ride cameras roll with it.
  float lastRowAccelXValue = 0;

  template <class V>
  static void Fields(V& v) {
    using M = InputManager;
    v("m_steerDeadZone", &M::m_steerDeadZone);
    v("maxSteerDebug", &M::maxSteerDebug);
    v("m_throttleSmoother", &M::m_throttleSmoother);
    v("accelerationSmoother", &M::accelerationSmoother);
    v("debugXMouseInput", &M::debugXMouseInput);
    v("roundSteerTo0p01", &M::roundSteerTo0p01);
    v("roundSteerTo0p02", &M::roundSteerTo0p02);
    v("roundSteerTo0p05", &M::roundSteerTo0p05);
    v("m_settingsManager", &M::m_settingsManager);
  }

  InputManager() = default;
  /// A clone gets its own input record and accelerometer ring.
  InputManager(const InputManager& other);

  // Controls (on-screen controls, ride code) ----------------------------------------------------
  /// -1..1; notes the game time of the call.
  void SetSteerTarget(float value);
  /// First call in a frame sets the target; later calls in the same frame keep the smaller of the
  /// two when either is negative, else the larger.
  void SetThrottleTarget(float value);
  void SetFrontHandbrake(bool on);
  void SetRearHandbrake(bool on);
  /// The stored controls type is tilt.
  bool IsTiltControl();

  // Properties -----------------------------------------------------------------------------------
  InputDataHolder* inputData() const { return m_state.inputData.get(); }
  AccelerationHelper* accelerationHelper() const { return m_state.accelerationHelper.get(); }
  float steer() const { return m_steer; }
  float throttle() const { return m_throttle; }
  float SteerTarget() const { return m_steerTarget; }
  float throttleTarget() const { return m_throttleTarget; }

  // Ride seams -------------------------------------------------------------------------------------
  /// The local player's car (none between rides).
  void SetPlayerVehicle(BaseVehicle* vehicle);
  BaseVehicle* playerVehicle() const;
  /// The ride entered its countdown: steer, steer target and throttle to 0 (the throttle target
  /// stays, so a pedal held during loading drives as soon as the car is released).
  void OnStartCountDown();

  /// The steer rounded to the chosen step (0.01, 0.02 or 0.05, first set wins); unchanged when none.
  float RoundSteer(float value) const;

  void Awake() override;
  void Start() override;
  void Update() override;
  /// Registers with the injector, so a lookup that missed before it existed finds it now.
  void OnEnable() override;
  void OnDestroy() override;

 private:
  struct OwnedState {
    OwnedState();
    OwnedState(const OwnedState&) : OwnedState() {}
    OwnedState& operator=(const OwnedState&) = delete;
    std::unique_ptr<InputDataHolder> inputData;
    std::unique_ptr<AccelerationHelper> accelerationHelper;
  };

  void ApplyDeviceSteer(float horizontal);
  void RideButtons();
  void ApplyDeviceThrottle(float vertical);
  void SmoothStep(float k, float dt);
  bool IsRacing() const;
  bool IsReleased(const SteerInputRelatedSettings& s) const;
  void MobileRule(const SteerInputRelatedSettings& s, float dt);
  void DesktopRule(const SteerInputRelatedSettings& s, float dt);
  void HandbrakeCounterSteer();

  DI::Dependency<SettingsManager> m_settingsManager;
  OwnedState m_state;
  eng::Ref<BaseVehicle> m_playerVehicle;
  /// The record in use: a copy of the player's car's, or steerInputSettings until a car gives one.
  std::optional<SteerInputRelatedSettings> m_actualSteerInputSettings;
  float m_steerTargetSetupTime = 0;  ///< game s
  float m_steerTarget = 0;
  float m_steer = 0;
  float m_throttleTarget = 0;
  float m_throttle = 0;
  int m_lastThrottleSetedFrame = -1;
  float m_lastFrameAxisSteer = 0;
  float m_lastFrameAxisThrottle = 0;
  /// The keys' and pads' axes of the previous frame (their release edge); the steer one is 0 while
  /// the tilt steers.
  float m_lastDeviceSteer = 0;
  float m_lastDeviceThrottle = 0;
};

}  // namespace game
