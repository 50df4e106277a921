#pragma once
// The steering assistant turns the player's steer input (−1..1) into the front-wheel steer angle in
// degrees.
//
// Outside a drift it gives a plain angle: proportional to the input, or (with
// steeringAssistantUseOptimalSteerAngle) the angle at the tyres' grip limit. Once the car drifts
// (speed above steeringAssistantEnableSpeedKmH and a drift angle or yaw rate above its enabling
// value, held for steeringAssistantActivationDelay seconds of game time) it switches to drift
// control: the input chooses a target drift angle, an equilibrium search finds the yaw rate at
// which the rear tyres hold that angle, a controller turns the angle and yaw-rate errors into a
// required front lateral force, and a steer search finds the angle that gives that force on the
// current tyres. The output is rate-limited (degrees per second × the fixed step length).
//
// The car calls UpdateState from its fixed step at a real-time interval
// (steeringAssistantUpdateStateDelay) and steers with steerAngle unless the arcade drift layer
// points the wheels itself. All parameters come from the body record on every use.
//
// Inside, drift angles are radians (atan of local lateral over local forward velocity) and yaw
// rates rad/s; steer angles and the record's angles are degrees.
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/vector3.h"
#include "game/physics/utils_timer.h"

namespace eng {
class Rigidbody;
}

namespace game {

struct BodySettings;
class Wheel;

class SteeringAssistant {
 public:
  /// m/s: at or below this forward speed no equilibrium is computed.
  static constexpr float MinForwardSpeedToAct = 0.5f;

  virtual ~SteeringAssistant() = default;

  /// One update from the steer input and the rear handbrake.
  void UpdateState(float steerInput, bool rearHandbrake);

  /// Allows drift control; the car copies its isSteeringAssistantEnabled here.
  bool active() const { return m_active; }
  void SetActive(bool active) { m_active = active; }
  /// Output steer angle, degrees.
  float steerAngle() const { return m_steerAngle; }
  /// When set, every update gives exactly this angle (degrees) and computes nothing else.
  std::optional<float> forcedSteerAngle;
  /// Diagnostic text of the last update. Each update records its figures; the text is built from
  /// them only when asked for.
  const std::string& statusText() const;
  /// Whether drift control is on (after the activation delay).
  bool isDriftControlEnabled() const { return m_isDriftControlEnabled; }
  /// Target drift angle, radians (kept between updates; Digital control integrates it).
  float desiredDriftAngle() const { return m_desiredDriftAngle; }
  /// Drift angle of the last update, radians.
  float currentDriftAngle() const { return m_currentDriftAngle; }

  /// Desired yaw rate (rad/s) of the last drift-control update; none after one without equilibrium.
  std::optional<float> lastDesYawRate;
  /// Target drift angle of the last drift-control update, degrees.
  float lastDesiredDriftAngle = 0;

  // The wheel-dependent pieces, in the order of the original slots. -------------------------
  /// The plain steer angle for the input, degrees.
  virtual float GetPlainInput(float steerInput) const = 0;
  /// The lateral force (N) the front wheels would give at the current body motion if steered
  /// relSteering degrees more than now.
  virtual float GetFrontLatFrictionForRelSteering(float relSteering) = 0;
  /// The rear wheels' current lateral tyre force, N.
  virtual float GetRearFriction() const = 0;
  /// The rear wheel the equilibrium search evaluates; the base gives the rear-left one.
  virtual Wheel* GetRearWheelForEquilibrium() const { return m_rearWheelLeft; }
  /// The wheels GetFrontLatFrictionForRelSteering sums, the second null for one front wheel.
  virtual std::pair<Wheel*, Wheel*> FrontWheels() const { return {m_frontWheelLeft, nullptr}; }

  /// The steer angle (degrees, within ±steeringAssistantSteerAngleLimit) at which the front
  /// wheels give `requiredFrontForce` (N), weighted by cos(angle).
  float SteerForFriction(float requiredFrontForce);
  /// The yaw rate (rad/s) at which the rear tyres balance the given drift angle (radians) at the
  /// current speed; none when too slow or the rear wheel is in the air. Appends to statusText.
  std::optional<float> CalculateEquilibriumYawRate(float driftAngle, const eng::Vector3& localVelocity, float a,
                                                   float b);

 protected:
  /// Stores the parts; `pairedWheelCount` is how many rear wheels the evaluated one stands for.
  SteeringAssistant(BodySettings* settings, eng::Rigidbody* rigidbody, Wheel* frontWheel, Wheel* rearWheel,
                    int pairedWheelCount);

  BodySettings* m_settings;
  eng::Rigidbody* m_rigidbody;
  Wheel* m_frontWheelLeft;
  Wheel* m_rearWheelLeft;

 private:
  float PlainInput(float steerInput);
  float OptimalSteerAngle(float steerInput, float maximalPossibleFriction);
  float DriftControlInput(float steerInput, bool rearHandbrake);
  /// Advances the desired drift angle (radians) for the input.
  float TargetDriftAngle(float steerInput, bool rearHandbrake) const;

  /// One piece of the status text, as its figures.
  struct StatusPiece {
    enum Kind { TooSlow, RearInAir, Equilibrium, DriftControl } kind;
    float values[10];
  };
  void AddStatus(StatusPiece::Kind kind, std::initializer_list<float> values);

  bool m_active = true;
  float m_steerAngle = 0;
  std::vector<StatusPiece> m_status;  ///< this update's pieces, in order
  mutable std::string m_statusText;   ///< built from m_status on request
  mutable bool m_statusTextBuilt = true;
  float m_currentDriftAngle = 0;  ///< radians
  float m_lastDriftAngle = 0;     ///< radians
  float m_deltaDriftAngle = 0;    ///< radians
  bool m_isActiveInternal = false;
  bool m_isDriftControlEnabled = false;
  float m_desiredDriftAngle = 0;  ///< radians
  eng::Vector3 m_localVelocity;     ///< m/s, body axes
  eng::Vector3 m_localAngVelocity;  ///< rad/s, body axes
  float m_frictionMultiplier;
  Utils::Timer m_driftTimer;  ///< steeringAssistantActivationDelay, game time
};

/// The four-wheel assistant the car builds.
class SteeringAssistantCar final : public SteeringAssistant {
 public:
  SteeringAssistantCar(BodySettings* settings, eng::Rigidbody* rigidbody, Wheel* frontLeft, Wheel* rearLeft,
                       Wheel* frontRight, Wheel* rearRight);

  /// manualSteerAngleLimit × steerInput, degrees.
  float GetPlainInput(float steerInput) const override;
  /// Sum over both front wheels.
  float GetFrontLatFrictionForRelSteering(float relSteering) override;
  /// Sum of both rear wheels' lateral friction forces.
  float GetRearFriction() const override;
  /// The rear-right wheel while the rear-left one is in the air, else the rear-left.
  Wheel* GetRearWheelForEquilibrium() const override;
  std::pair<Wheel*, Wheel*> FrontWheels() const override { return {m_frontWheelLeft, m_frontWheelRight}; }

 private:
  Wheel* m_frontWheelRight;
  Wheel* m_rearWheelRight;
};

/// The two-wheel assistant; nothing in the game builds one (a motorcycle gets the car assistant).
class SteeringAssistantMotorcycle final : public SteeringAssistant {
 public:
  SteeringAssistantMotorcycle(BodySettings* settings, eng::Rigidbody* rigidbody, Wheel* frontWheel, Wheel* rearWheel);

  /// (maxSteeringAngle + s (minSteeringAngle − maxSteeringAngle)) × steerInput, degrees, with
  /// s = clamp01(speed / minSteerSpeed) (minSteerSpeed in km/h).
  float GetPlainInput(float steerInput) const override;
  float GetFrontLatFrictionForRelSteering(float relSteering) override;
  float GetRearFriction() const override;

  /// Stored only; nothing reads it.
  float leanAngle = 0;
};

}  // namespace game
