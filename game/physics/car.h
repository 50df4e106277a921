#pragma once
// The car: a rigid body on four ray-cast wheels, stepped in the engine's fixed physics step in this
// order: centre of mass refresh, input, drift mode logic, air drag, traction control, steering
// assistant, steering angle, brakes, engine, driven axle, free axle, transmission, automatic
// gearbox, throttle-release detector, drift velocity and yaw, the subclass hook.
#include <memory>
#include <optional>

#include "engine/core/event.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/utils_timer.h"

namespace game {

class Axle;

class Car : public BaseVehicle {
 public:
  // Arcade drift layer switches, writable by developer tools.
  static inline bool DRIFT_MODE_ENABLED = true;
  static inline bool REVERSE_STEER_INPUT_DRIFT_MODE = false;
  static inline float TotalMaxCheatDA_LIMIT = 90;

  Car();
  /// The copy an instantiated template gets: configuration only (vehicle_clone.cpp).
  Car(const Car& other);
  ~Car() override;

  float reverseInputDACoef = 0.3f;
  float reverseInputDADelta = 12;
  /// Raised once per exhaust pop.
  eng::Event<> onExhaustExplosion;
  // Template slots; not used by the simulation.
  eng::Ref<eng::Transform> frontSuspensionSlotLeft;
  eng::Ref<eng::Transform> frontSuspensionSlotRight;
  eng::Ref<eng::Transform> rearSuspensionSlotLeft;
  eng::Ref<eng::Transform> rearSuspensionSlotRight;

  /// Builds the vehicle from its parts (the factory calls it once). False, with the error logged,
  /// when a record the simulation cannot run is given; nothing then steps.
  bool Initialize(Engine* engine, Transmission* transmission, std::shared_ptr<SuspensionSettings> frontSuspensionSettings,
                  std::shared_ptr<SuspensionSettings> rearSuspensionSettings, Wheel* frontWheelLeft,
                  Wheel* frontWheelRight, Wheel* rearWheelLeft, Wheel* rearWheelRight);
  /// Creates missing suspension points and places all four from the body record.
  void UpdateSuspTransformsFromSettings();
  /// Turns the front suspension points to the steer angle (degrees) with toe and camber.
  void SetSteering(float steerAngle);

  Wheel* frontWheelRight() const { return m_frontWheelRight; }
  Wheel* rearWheelRight() const { return m_rearWheelRight; }
  WheelSuspensionPhysics* frontRightWSP() const { return m_frontRightWSP.get(); }
  WheelSuspensionPhysics* rearRightWSP() const { return m_rearRightWSP.get(); }
  Axle* frontAxle() const { return m_frontAxle.get(); }
  Axle* rearAxle() const { return m_rearAxle.get(); }
  eng::Transform* frontLeftSuspTransform() const { return m_frontLeftSuspTransform; }
  eng::Transform* frontRightSuspTransform() const { return m_frontRightSuspTransform; }
  eng::Transform* rearLeftSuspTransform() const { return m_rearLeftSuspTransform; }
  eng::Transform* rearRightSuspTransform() const { return m_rearRightSuspTransform; }

  SteeringAssistant* steeringAssistant() const override { return m_steeringAssistant.get(); }
  bool isOnReverse() const override;

  // Drift layer limits.
  float TotalMaxCheatDA();
  float TotalMaxCheatSpeedForward() const;
  float MaxCheatDAModificator() const { return m_maxCheatDAModificator; }
  void SetMaxCheatDAModificator(float v) { m_maxCheatDAModificator = v; }
  float MaxCheatDAHandbrakeModificator() const { return m_maxCheatDAHandbrakeModificator; }
  float MaxCheatSpeedForwardModificator() const { return m_maxCheatSpeedForwardModificator; }
  void SetMaxCheatSpeedForwardModificator(float v) { m_maxCheatSpeedForwardModificator = v; }
  /// Game times (s) of the last drift start and end, and the seconds the end rule has been met.
  float lastDriftStartTime() const { return cheatDriftStartTime; }
  float lastDriftStopTime() const { return cheatDriftStopTime; }
  float driftStopTimer() const { return timerToStopDriftMode; }
  /// The body's inertia tensor before the drift layer scaled it; none before the first step.
  const std::optional<eng::Vector3>& originalInertiaTensor() const { return originalInertiaTesor; }

  /// Number of exhaust series the car has been asked to start (gear change, rev limiter, throttle
  /// release) since it was built.
  int exhaustSeriesStartRequests() const { return m_exhaustSeriesStartRequests; }

  static void CheckAndIncrease(float& value, float maxValue, float delta) {
    if (maxValue > value) value += delta;
  }

  void Awake() override;
  void FixedUpdate() override;

 protected:
  void SetIsOnReverse(bool) override {}
  /// Called at the end of Initialize; the motorcycle overrides it.
  virtual void PostInitialize() {}
  /// The last piece of every fixed step; the motorcycle overrides it.
  virtual void PostFixedUpdate() {}

  // Arcade drift layer state.
  float m_totalMaxCheatDAHelper = 0;
  float m_maxCheatDAModificator = 0;
  float m_maxCheatDAHandbrakeModificator = 0;
  float m_maxCheatSpeedForwardModificator = 0;
  float cheatDriftStartTime = 0;  ///< game time, s
  float cheatDriftStopTime = 0;   ///< game time, s
  float maxDriftAngleToDisableDrift = 10;
  float timerToStopDriftMode = 0;  ///< s
  bool rearHandbreak = false;      ///< the rear handbrake as the drift layer sees it
  float startCheatDriftParamTime = 0;
  std::optional<eng::Vector3> originalInertiaTesor;

 private:
  void ReceiveInputs();
  void ApplyAirDrag();
  void SteeringAssistantUpdate();
  void UpdatePowertrain();
  void CalculateBrake(float& frontBrake, float& rearBrake, float& frontHandbrake, float& rearHandbrake);
  void SwitchGearsIfNeeded();
  void DetectThrottleRelease(float previousThrottle);
  // The arcade drift layer: mode logic early in the step, velocity and yaw at its end.
  void ProcessCheats();
  void ProcessDriftPhysics();
  /// Scales the body's inertia tensor by the drift record's inertiaTensorCoef (once per car: the
  /// tensor before the change is kept in originalInertiaTesor).
  void UpdateCheatInertiaTensor();
  void StartDriftMode(float startTime);
  // Exhaust backfire series.
  void StartExhaustExplosion(const ExhaustExplosionSeriesSettings& settings);
  void StopExhaustExplosion();
  void OnStartGearSwitch();
  void OnHitRedline();

  Wheel* m_frontWheelRight = nullptr;
  Wheel* m_rearWheelRight = nullptr;
  std::unique_ptr<WheelSuspensionPhysics> m_frontRightWSP;
  std::unique_ptr<WheelSuspensionPhysics> m_rearRightWSP;
  std::unique_ptr<Axle> m_frontAxle;
  std::unique_ptr<Axle> m_rearAxle;
  eng::Transform* m_frontLeftSuspTransform = nullptr;
  eng::Transform* m_frontRightSuspTransform = nullptr;
  eng::Transform* m_rearLeftSuspTransform = nullptr;
  eng::Transform* m_rearRightSuspTransform = nullptr;
  std::unique_ptr<SteeringAssistant> m_steeringAssistant;
  double steeringAssistantLastUpdateTime = 0;  ///< real time, s
  float m_detectorMaxThrottle = 0;
  Utils::Timer m_detectorTimer{1};  ///< throttle-release window, game time
  int m_exhaustSeriesStartRequests = 0;
  eng::RoutineHandle m_startedExhaustExplosionCoroutine;  ///< the running exhaust series, if any
};

}  // namespace game
