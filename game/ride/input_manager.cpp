/*
 * Merges keys, pads, mouse, tilt and on-screen controls into one steer and one throttle target,
 * smooths both and writes them to the input record each frame. The setters only store targets;
 * Update moves the current values toward them, with steer rates chosen by platform, control type
 * and whether the car is racing or drifting. The order in Update matters: device input must reach
 * the targets before smoothing, and the counter-steer reads the record before the new steer is
 * stored there. Ride events supply the player's car and clear the steer at the countdown.
 */
#include "game/ride/input_manager.h"

#include <cmath>
#include <exception>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/math/mathf.h"
#include "game/core/panel_names.h"
#include "game/core/settings_manager.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/car.h"
#include "game/ride/cameras_manager.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/ride/ride_manager.h"
#include "game/ride/ride_neighbours.h"

namespace game {

// The screens shown here by name.
KV_PANEL_NAMES(kInputScreens, "InputManager", "MiniMapPanel");

using eng::Mathf;

InputManager::OwnedState::OwnedState()
    : inputData(std::make_unique<InputDataHolder>()), accelerationHelper(std::make_unique<AccelerationHelper>()) {}

// Carries over only tuning values. The current steer and throttle, their targets and the player's
// car are not taken from the other component.
InputManager::InputManager(const InputManager& other)
    : eng::Component(other),
      m_steerDeadZone(other.m_steerDeadZone),
      maxSteerDebug(other.maxSteerDebug),
      steerInputSettings(other.steerInputSettings),
      m_throttleSmoother(other.m_throttleSmoother),
      accelerationSmoother(other.accelerationSmoother),
      debugXMouseInput(other.debugXMouseInput),
      roundSteerTo0p01(other.roundSteerTo0p01),
      roundSteerTo0p02(other.roundSteerTo0p02),
      roundSteerTo0p05(other.roundSteerTo0p05) {}

void InputManager::Awake() { DI::DependencyInjector::MakeDependenciesInjected(this); }

void InputManager::Start() {
  // The record and the ring exist from construction, so a car built before Start shares them.
  DI::DependencyInjector::MakeDependenciesInjected(this);
  // The ride's events; the handlers go with this component.
  const eng::HandlerKey stateKey = eng::HandlerKey::Of(1, this), carKey = eng::HandlerKey::Of(2, this);
  // Removing the key before adding it keeps a repeated Start from registering the handler twice.
  // The two keys differ in number so that one owner can hold both.
  RideManager::onStateChanged.Remove(stateKey);
  RideManager::onStateChanged.Add(stateKey, [this](RideManager::RideState s) {
    if (s == RideManager::RideState::startCountDown) OnStartCountDown();
  }, this);
  RideManager::onUserVehicleCreated.Remove(carKey);
  RideManager::onUserVehicleCreated.Add(carKey, [this](BaseVehicle* car) { SetPlayerVehicle(car); }, this);
}

void InputManager::OnEnable() { DI::DependencyInjector::UpdateRegisteredObject(this); }
void InputManager::OnDestroy() { DI::DependencyInjector::RemoveObject(this); }

// The time is stamped even when the value is unchanged, so every call with 0 restarts the hold
// tested by IsReleased.
void InputManager::SetSteerTarget(float value) {
  m_steerTarget = value;
  m_steerTargetSetupTime = eng::Time::time();
}

// Several sources may call this in one frame. The first call replaces the old target; after that a
// negative value wins over a positive one, and otherwise the larger is kept: 1 then -0.5 gives
// -0.5, while 0.3 then 0.8 gives 0.8.
void InputManager::SetThrottleTarget(float value) {
  const int frame = eng::Time::frameCount();
  if (frame != m_lastThrottleSetedFrame) {
    m_throttleTarget = value;
    m_lastThrottleSetedFrame = frame;
  } else if (value < 0 || m_throttleTarget < 0) {
    m_throttleTarget = std::min(m_throttleTarget, value);
  } else {
    m_throttleTarget = std::max(m_throttleTarget, value);
  }
}

void InputManager::SetFrontHandbrake(bool on) { inputData()->SetFrontHandbrake(on); }
void InputManager::SetRearHandbrake(bool on) { inputData()->SetRearHandbrake(on); }

bool InputManager::IsTiltControl() {
  SettingsManager* s = m_settingsManager.get();
  if (!s) s = DI::DependencyInjector::Resolve<SettingsManager>();
  return s && s->controlsType() == ControlsType::CONTROLS_TYPE_3_TILT_AND_PEDALS;
}

void InputManager::SetPlayerVehicle(BaseVehicle* vehicle) { m_playerVehicle = vehicle; }
BaseVehicle* InputManager::playerVehicle() const { return m_playerVehicle.get(); }

void InputManager::OnStartCountDown() {
  m_throttle = 0;
  m_steerTarget = 0;
  m_steer = 0;
}

// The finest enabled step wins, and with none enabled the value passes unchanged. With a step of
// 0.05, 0.13 is 2.6 steps, rounded to 3, giving 0.15.
float InputManager::RoundSteer(float value) const {
  float step = 0;
  if (roundSteerTo0p01) step = 0.01f;
  else if (roundSteerTo0p02) step = 0.02f;
  else if (roundSteerTo0p05) step = 0.05f;
  return step > 0 ? std::nearbyint(value / step) * step : value;
}

// Zero is sent once, on the frame the device is let go. Sending it on every idle frame would wipe
// out a target set by an on-screen control and keep restarting the release delay.
void InputManager::ApplyDeviceSteer(float horizontal) {
  if (horizontal != 0) SetSteerTarget(horizontal);
  else if (m_lastDeviceSteer != 0) SetSteerTarget(0);
  m_lastDeviceSteer = horizontal;
}

// Same release rule as for steer, but a held value goes through SetThrottleTarget and so competes
// with on-screen calls made in the same frame.
void InputManager::ApplyDeviceThrottle(float vertical) {
  if (vertical != 0) SetThrottleTarget(vertical);
  else if (m_lastDeviceThrottle != 0) SetThrottleTarget(0);
  m_lastDeviceThrottle = vertical;
}

// Covers a share of the remaining gap: k = 5 and dt = 0.02 close 10% of it. The clamp makes a long
// frame land on the target instead of overshooting.
void InputManager::SmoothStep(float k, float dt) { m_steer += (m_steerTarget - m_steer) * Mathf::Clamp01(k * dt); }

// Only a parameter of exactly 0 counts as racing; without a car the drift rates apply.
bool InputManager::IsRacing() const {
  const BaseVehicle* car = playerVehicle();
  return car && car->raceOrDriftParam() == 0.0f;
}

// True for a short while after the target was set to about zero. Outside racing the arrow and
// desktop rules skip smoothing meanwhile, so with a delay of 0.1 s the steer holds its value that
// long before returning to centre.
bool InputManager::IsReleased(const SteerInputRelatedSettings& s) const {
  return std::fabs(m_steerTarget) < 0.001f && eng::Time::time() <= m_steerTargetSetupTime + s.arrowsToZeroSteerDelay;
}

void InputManager::MobileRule(const SteerInputRelatedSettings& s, float dt) {
  SettingsManager* settings = m_settingsManager.get();
  // Without a settings manager the arrow controls are assumed.
  const ControlsType type = settings ? settings->controlsType() : ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS;
  switch (type) {
    case ControlsType::CONTROLS_TYPE_1_STEERING_WHEEL_AND_PEDALS:
      SmoothStep(s.m_wheelSteerSmoother, dt);
      break;
    case ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS:
      if (IsRacing()) {
        SmoothStep(m_steerTarget != 0 ? s.m_steerSmoother : s.m_arrowsSteerSmootherToZeroWhenRacingAndPedals, dt);
      } else if (!IsReleased(s)) {
        SmoothStep(m_steerTarget != 0 ? s.m_arrowsSteerSmootherToAny : s.m_arrowsSteerSmootherToZeroWhenDriftAndPedals, dt);
      }
      HandbrakeCounterSteer();
      break;
    // Tilt arrives here; its input has already been filtered in Update and it has no release
    // delay.
    default:
      SmoothStep(s.m_steerSmoother, dt);
      break;
  }
}

void InputManager::DesktopRule(const SteerInputRelatedSettings& s, float dt) {
  if (IsRacing()) {
    SmoothStep(m_steerTarget != 0 ? s.m_steerSmootherWhenRacingAndStandalone
                                  : s.m_arrowsSteerSmootherToZeroWhenRacingAndStandalone,
               dt);
  } else if (!IsReleased(s)) {
    if (Car::REVERSE_STEER_INPUT_DRIFT_MODE)
      SmoothStep(m_steerTarget == 0 ? s.m_arrowsSteerSmootherToZeroWhenDriftAndStandaloneAndReverseSteer
                                    : s.m_steerSmootherWhenDriftAndStandaloneAndReverseSteer,
                 dt);
    else
      SmoothStep(m_steerTarget == 0 ? s.m_arrowsSteerSmootherToZeroWhenDriftAndStandalone
                                    : s.m_steerSmootherWhenDriftAndStandalone,
                 dt);
  }
  HandbrakeCounterSteer();
}

// Throws the steer to full lock against the drift angle when the rear handbrake is on, the angle
// is past the threshold, the recorded steer does not share the angle's sign and the current steer
// does not oppose its target. Past the threshold, an angle of 20 with a recorded and current steer
// of -0.3 and a target of 0 gives -1. The jump bypasses smoothing.
void InputManager::HandbrakeCounterSteer() {
  try {
    const BaseVehicle* car = playerVehicle();
    if (!car) return;
    const InputDataHolder* record = inputData();
    const float da = car->driftAngleDeg();
    if (record->rearHandbrake() && record->steer() * da <= 0 && std::fabs(da) > MIN_DA_TO_USE_INPUT_HANDBRAKE_CHEAT &&
        m_steer * m_steerTarget >= 0)
      m_steer = da >= 0 ? -1.0f : 1.0f;
  } catch (const std::exception& e) {
    eng::Log::Exception(e);
  }
}

void InputManager::Update() {
  const float dt = eng::Time::deltaTime();
  // 1. The player's car and its steer record.
  if (BaseVehicle* car = playerVehicle(); car && car->settings())
    m_actualSteerInputSettings = car->settings()->cheatPhysicsSettings.steerInputSettings;
  // Used until a car supplies settings, or when the car's own are null. With no car present, the
  // settings found last stay in use.
  if (!m_actualSteerInputSettings) m_actualSteerInputSettings = steerInputSettings;

  // 2. The engine's axes (stored at the end only).
  float horizontal = eng::Input::GetAxis("Horizontal");
  const float vertical = eng::Input::GetAxis("Vertical");
  if (debugXMouseInput) {
    const int w = eng::Screen::width();
    // Maps the screen width to -1..1, so a pointer a quarter of the way across gives -0.5. This
    // replaces the axis value, and a zero width yields 0 instead of a division by zero.
    horizontal = w == 0 ? 0.0f : Mathf::Clamp01(eng::Input::mousePosition().x / float(w)) * 2.0f - 1.0f;
  }

  // 3. Tilt.
  const bool tilt = IsTiltControl();
  if (tilt) {
    accelerationHelper()->UpdateState(eng::Input::accelerationEvents());
    // A second low-pass filter on top of the helper's average; the clamp keeps a long frame from
    // overshooting it.
    lastRowAccelXValue += (accelerationHelper()->AccelerationXAverage() - lastRowAccelXValue) *
                          Mathf::Clamp01(dt * accelerationSmoother);
    const float sensitivity = m_settingsManager ? m_settingsManager->tiltSensivity().GetValue() : 1.0f;
    // The inner clamp bounds the reading before scaling and the outer one bounds the result: 0.6
    // at sensitivity 2 is 1.2, cut to 1.
    const float v = Mathf::Clamp(Mathf::Clamp(lastRowAccelXValue, -1.0f, 1.0f) * sensitivity, -1.0f, 1.0f);
    // Values beyond the dead zone are not rescaled, so the steer jumps from 0 to just over the
    // zone's width at its edge.
    horizontal = std::fabs(v) > m_steerDeadZone ? v : 0.0f;
  }
  // 4. The debug cap.
  if (maxSteerDebug != 0 && std::fabs(horizontal) > std::fabs(maxSteerDebug))
    horizontal = horizontal >= 0 ? maxSteerDebug : -maxSteerDebug;
  // 5. The target: the tilt's, else the keys' and pads' while they are held (they release it as
  // an on-screen control does), else what the on-screen controls set.
  if (tilt) {
    // Written directly, without the time stamp of SetSteerTarget.
    m_steerTarget = horizontal;
    // Forgets any held key, so that leaving tilt control is not mistaken for a key release.
    m_lastDeviceSteer = 0;
  } else {
    ApplyDeviceSteer(horizontal);
  }
  ApplyDeviceThrottle(vertical);
  debugRawSteerInput = m_steerTarget;

  // 6. Steer by platform.
  if (eng::Input::platform() == eng::PlatformKind::Phone)
    MobileRule(*m_actualSteerInputSettings, dt);
  else
    DesktopRule(*m_actualSteerInputSettings, dt);
  // 7. Snap.
  if (std::fabs(m_steer) < 0.02f) m_steer = 0;
  // 8. Throttle.
  m_throttle += (m_throttleTarget - m_throttle) * Mathf::Clamp01(dt * m_throttleSmoother);
  // 9. The record.
  inputData()->SetSteer(m_steer);
  inputData()->SetThrottle(m_throttle);
  // 10. The handbrake buttons.
  if (eng::Input::GetButtonDown("FrontHandbrake")) SetFrontHandbrake(true);
  // Only press and release edges are forwarded, so a handbrake held by an on-screen control is not
  // cleared on frames without a button event.
  if (eng::Input::GetButtonUp("FrontHandbrake")) SetFrontHandbrake(false);
  if (eng::Input::GetButtonDown("RearHandbrake")) SetRearHandbrake(true);
  if (eng::Input::GetButtonUp("RearHandbrake")) SetRearHandbrake(false);
  // 11.
  m_lastFrameAxisSteer = horizontal;
  m_lastFrameAxisThrottle = vertical;
  // 12. The ride's buttons on keys and pads.
  RideButtons();
}

void InputManager::RideButtons() {
  if (eng::Input::GetButtonDown(CHANGE_CAMERA_BUTTON) && CamerasManager::instance()) CamerasManager::ActivateNextCamera();
  if (eng::Input::GetButtonDown(MINIMAP_BUTTON)) {
    // The button toggles the minimap according to whether its panel is active now, so it stays in
    // step when something else opens or closes the panel.
    IRideScreens& screens = RideNeighbours::screens();
    if (screens.IsActive(MINIMAP_PANEL)) screens.Hide(MINIMAP_PANEL);
    else screens.Show(MINIMAP_PANEL);
  }
  if (eng::Input::GetButtonDown(RESPAWN_BUTTON)) {
    RideManager* ride = DI::DependencyInjector::Resolve<RideManager>();
    MainVehicleScript* car = ride ? ride->playerMainVehicleScript() : nullptr;
    // The key obeys the same condition as the respawn button, so it does nothing while the car
    // does not call for one.
    if (car && car->needToShowRespawnButton()) car->RespawnOnTrack();
  }
}

}  // namespace game

KV_COMPONENT(game::InputManager, "InputManager");
