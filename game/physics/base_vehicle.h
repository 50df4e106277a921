#pragma once
// The abstract vehicle component on the body object: the rigid body, the body record, the input
// record, the powertrain components, the wheels and their physics, and the outputs that rides,
// sound, effects, network code and screens read.
//
// Units: m, s, kg, N; speeds in m/s inside and km/h where a name says so; angles in degrees.
#include <array>
#include <optional>

#include "engine/core/object.h"
#include "engine/math/vector3.h"
#include "game/physics/base_motorcycle_part.h"
#include "game/physics/settings/body_settings.h"

namespace eng {
class Rigidbody;
class Transform;
}  // namespace eng

namespace game {

class Engine;
class InputDataHolder;
class SteeringAssistant;
class TractionControl;
class Transmission;
class Wheel;
class WheelSuspensionPhysics;
struct EngineSettings;
struct SuspensionSettings;
struct TransmissionSettings;
struct WheelSettings;

class BaseVehicle : public BaseMotorcyclePart<BodySettings> {
 public:
  /// km/h below which the vehicle counts as standing still.
  static constexpr float StandingStillSpeedThreshold = 1.0f;

  struct PerformanceOutput {
    float maxHorsepower = 0;     ///< metric horsepower
    float maxTorqueOnWheel = 0;  ///< N·m
    float maxSpeed = 0;          ///< m/s
  };

  ~BaseVehicle() override;

  /// Marker whose local position is the body's centre of mass (from the vehicle's template).
  eng::Ref<eng::Transform> comMarker;
  /// Exhaust outlets of the template; the exhaust effects find theirs by tag.
  std::vector<eng::Ref<eng::Transform>> exhaustPoints;
  /// The input record read each step; none: the engine's named input axes are read.
  InputDataHolder* inputData = nullptr;

  // Outputs --------------------------------------------------------------------------------
  eng::Vector3 velocity() const;
  /// The velocity in the body's axes (z forward).
  eng::Vector3 localVelocity() const;
  /// Signed angle between the forward axis and the velocity about the up axis, degrees.
  float driftAngleDeg() const;
  /// km/h of the velocity along the body's forward axis (negative rolling backwards).
  float speedometerSpeed() const;
  float lastInputThrottle() const { return m_throttle; }
  float lastInputSteer() const { return m_steer; }
  float engineRpm() const;
  float engineTorque() const;
  float engineLoad() const;
  bool isBraking() const { return m_isBraking; }
  /// The arcade drift layer's switch: 0 until the layer switches itself on, then 1.
  float driftCheatEnabledParam() const { return m_driftCheatEnabledParam; }
  void SetDriftCheatEnabledParam(float v) { m_driftCheatEnabledParam = v; }
  /// 0 racing, 1 drifting.
  float raceOrDriftParam() const { return m_raceOrDriftParam; }
  void SetRaceOrDriftParam(float v) { m_raceOrDriftParam = v; }
  Engine* engine() const { return m_engine; }
  Transmission* transmission() const { return m_transmission; }
  Wheel* frontWheelLeft() const { return m_frontWheelLeft; }
  Wheel* rearWheelLeft() const { return m_rearWheelLeft; }
  const std::array<Wheel*, 2>& frontWheels() const { return m_frontWheels; }
  const std::array<Wheel*, 2>& rearWheels() const { return m_rearWheels; }
  /// front left, front right, rear left, rear right.
  const std::array<Wheel*, 4>& allWheels() const { return m_allWheels; }
  WheelSuspensionPhysics* frontLeftWSP() const { return m_frontLeftWSP.get(); }
  WheelSuspensionPhysics* rearLeftWSP() const { return m_rearLeftWSP.get(); }
  SuspensionSettings* frontSuspensionSettings() const { return m_frontSuspensionSettings.get(); }
  SuspensionSettings* rearSuspensionSettings() const { return m_rearSuspensionSettings.get(); }
  eng::Rigidbody* rigidbody() const { return m_rigidbody; }
  bool hasInit() const { return m_hasInit; }
  TractionControl* tractionControl() const { return m_tractionControl.get(); }

  bool isTractionControlEnabled() const { return m_isTractionControlEnabled; }
  void SetIsTractionControlEnabled(bool enabled);
  bool isSteeringAssistantEnabled() const { return m_isSteeringAssistantEnabled; }
  void SetIsSteeringAssistantEnabled(bool enabled);
  /// The rigid body's kinematic switch; the step still runs.
  bool isFrozen() const;
  void SetIsFrozen(bool frozen);
  /// When false no input is read at all; the last inputs stay in force.
  bool isUserInputEnabled() const { return m_isUserInputEnabled; }
  void SetIsUserInputEnabled(bool enabled) { m_isUserInputEnabled = enabled; }

  virtual SteeringAssistant* steeringAssistant() const = 0;
  virtual bool isOnReverse() const = 0;

  /// Puts the centre of mass (and comMarker) at the body record's CoM when it overrides it.
  void UpdateComFromSettings();
  void FinishCurrentDriftMode() { m_raceOrDriftParam = 0; }

  /// Horsepower, wheel torque and top speed for the car card screen; a failure is logged and the
  /// record returned as filled so far.
  static PerformanceOutput CalculatePerformaceOutput(const BodySettings* bodySettings,
                                                     const EngineSettings* engineSettings,
                                                     const TransmissionSettings* transmissionSettings,
                                                     const WheelSettings* driveWheelSettings);

 protected:
  BaseVehicle();
  /// The copy an instantiated template gets: configuration only (vehicle_clone.cpp).
  BaseVehicle(const BaseVehicle& other);
  virtual void SetIsOnReverse(bool value) = 0;

  /// Finds the rigid body and transform; applies comMarker.
  void AwakeInit();
  /// Stores the powertrain, left wheels and suspension records; sets mass, damping, inertia and
  /// centre of mass from the body record. False (logged) when a needed piece is missing.
  bool BaseInitialize(Engine* engine, Transmission* transmission, std::shared_ptr<SuspensionSettings> frontSuspension,
                      std::shared_ptr<SuspensionSettings> rearSuspension, Wheel* frontLeft, Wheel* rearLeft);
  bool isStandingStill() const;
  bool isMovingForward() const;
  void UpdateCoMPositionIfNeeded();
  void UpdateInertiaTensorMultiplierIfNeeded();

  Engine* m_engine = nullptr;
  Transmission* m_transmission = nullptr;
  Wheel* m_frontWheelLeft = nullptr;
  Wheel* m_rearWheelLeft = nullptr;
  std::array<Wheel*, 2> m_frontWheels{};
  std::array<Wheel*, 2> m_rearWheels{};
  std::array<Wheel*, 4> m_allWheels{};
  std::unique_ptr<WheelSuspensionPhysics> m_frontLeftWSP;
  std::unique_ptr<WheelSuspensionPhysics> m_rearLeftWSP;
  std::shared_ptr<SuspensionSettings> m_frontSuspensionSettings;
  std::shared_ptr<SuspensionSettings> m_rearSuspensionSettings;
  std::unique_ptr<TractionControl> m_tractionControl;
  eng::Rigidbody* m_rigidbody = nullptr;
  eng::Transform* m_transform = nullptr;
  float m_throttle = 0;  ///< this step's throttle after overrides and reverse negation
  float m_steer = 0;     ///< this step's steering after overrides
  bool m_frontHandbrake = false;
  bool m_rearHandbrake = false;
  bool m_hasInit = false;
  eng::Vector3 m_lastCoMMarkerLocalPosition;
  float m_lastInertiaTensorMultiplier = 0;
  std::optional<eng::Vector3> m_overriddenExtents;
  eng::Vector3 m_defaultInertiaTensor;
  bool m_isBraking = false;
  bool m_isTractionControlEnabled = true;
  bool m_isSteeringAssistantEnabled = true;
  bool m_isUserInputEnabled = false;
  float m_driftCheatEnabledParam = 0;
  float m_raceOrDriftParam = 0;
};

}  // namespace game
