#pragma once
// The engine component on the vehicle's body object. Once per fixed step the vehicle calls
// UpdateState with the throttle and what the drivetrain puts back on the engine; the engine's
// torque follows the full-throttle curve (with an idle-torque fade-in and a first-order lag),
// friction slows it, and its speed integrates the torque over its own inertia plus, while the
// clutch is closed, that of the driven wheels. At maxRpm the rev limiter cuts the throttle until the
// speed has fallen by redlineWidth.
//
// Speeds in rpm at the interface, rad/s inside; torques in N·m; the integration increments are per
// fixed step (the step length does not enter).
#include <optional>

#include "engine/core/event.h"
#include "game/physics/base_motorcycle_part.h"
#include "game/physics/settings/engine_settings.h"
#include "game/physics/utils.h"

namespace game {

class Engine : public BaseMotorcyclePart<EngineSettings> {
 public:
  /// Raised (through Extensions::SafeCall) once per entry into the rev limiter.
  eng::Event<> onHitRedline;
  /// Upper bound of the throttle, written by traction control every step.
  float throttleLimit = 1;

  float rpm() const;
  void SetRpm(float rpm);
  /// Engine load 0..1 of the last step: the drivetrain's torque on the engine over the curve torque.
  float load() const { return m_load; }
  float torque() const { return m_torque; }  ///< N·m, of the last step
  /// The engine is at its rev limiter.
  bool isOnRedline() const { return m_isOnRedline; }
  /// Set when the engine has started; nothing is simulated before.
  bool hasInit() const { return m_hasInit; }

  /// One fixed step. brakingTorque: torque the drivetrain puts back on the engine (N·m, signed);
  /// inducedRpm: the common speed the slipping clutch pulls the engine towards (rpm);
  /// areWheelsConnected: the clutch is closed; connectedMomentOfInertia: of the driven wheels
  /// (kg·m²), added to the engine's own while they are connected.
  void UpdateState(float throttleInput, float brakingTorque, std::optional<float> inducedRpm, bool areWheelsConnected,
                   float connectedMomentOfInertia);

  /// A curve of the record's torque points in their order (rpm as key, N·m as value).
  static Utils::Curve InitTorqueCurveFor(const EngineSettings& settings);
  const Utils::Curve& torqueCurve() const { return m_torqueCurve; }

  /// Builds the torque curve and sets the engine to idle; nothing is simulated before.
  void Start() override;

 private:
  void CheckRedline();

  Utils::Curve m_torqueCurve;
  float m_load = 0;
  float m_torque = 0;
  bool m_isOnRedline = false;
  float m_angularVelocity = 0;  ///< rad/s
  bool m_hasInit = false;
};

}  // namespace game
