/*
 * Holds the state common to vehicles: it caches the rigidbody and transform, applies the body
 * tuning to them and answers speed and engine queries. AwakeInit has to come before
 * BaseInitialize, which uses the rigidbody without a check, and the body settings must be set by
 * then too. Later changes to the centre of mass or inertia multiplier are picked up by comparing
 * them with the last applied values. The performance estimate is separate and works from the
 * settings records passed to it.
 */
#include "game/physics/base_vehicle.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/engine.h"
#include "game/physics/extensions.h"
#include "game/physics/settings/engine_settings.h"
#include "game/physics/settings/suspension_settings.h"
#include "game/physics/settings/transmission_settings.h"
#include "game/physics/settings/wheel_settings.h"
#include "game/physics/steering_assistant.h"
#include "game/physics/traction_control.h"
#include "game/physics/transmission.h"
#include "game/physics/utils.h"
#include "game/physics/wheel.h"
#include "game/physics/wheel_suspension_physics.h"

namespace game {

BaseVehicle::BaseVehicle() = default;
BaseVehicle::~BaseVehicle() = default;

// Falls back to zero while no rigidbody is cached, so it can be queried before AwakeInit.
eng::Vector3 BaseVehicle::velocity() const { return m_rigidbody ? m_rigidbody->velocity() : eng::Vector3::zero; }

eng::Vector3 BaseVehicle::localVelocity() const {
  return m_transform ? m_transform->InverseTransformDirection(velocity()) : eng::Vector3::zero;
}

float BaseVehicle::driftAngleDeg() const {
  if (!m_rigidbody || !m_transform) return 0;
  return Utils::GetDriftAngle(m_transform->rotation(), m_rigidbody->velocity());
}

float BaseVehicle::speedometerSpeed() const {
  if (!m_rigidbody || !m_transform) return 0;
  // Projects the velocity on the forward axis: 10 m/s straight ahead gives 36 km/h, reversing
  // gives a negative value and pure sideways sliding gives 0.
  return Utils::MperSecToKmPerHour(eng::Vector3::Dot(m_rigidbody->velocity(), m_transform->forward()));
}

bool BaseVehicle::isStandingStill() const { return std::fabs(speedometerSpeed()) < StandingStillSpeedThreshold; }
bool BaseVehicle::isMovingForward() const { return !isStandingStill() && speedometerSpeed() > 0; }

// The engine getters report 0 until BaseInitialize has finished, even if an engine pointer is
// already stored.
float BaseVehicle::engineRpm() const { return m_hasInit && m_engine ? m_engine->rpm() : 0.0f; }
float BaseVehicle::engineTorque() const { return m_hasInit && m_engine ? m_engine->torque() : 0.0f; }
float BaseVehicle::engineLoad() const { return m_hasInit && m_engine ? m_engine->load() : 0.0f; }

void BaseVehicle::SetIsTractionControlEnabled(bool enabled) {
  // The flag is remembered even when there is no traction control object to switch.
  m_isTractionControlEnabled = enabled;
  if (m_tractionControl) m_tractionControl->active = enabled;
}

void BaseVehicle::SetIsSteeringAssistantEnabled(bool enabled) {
  m_isSteeringAssistantEnabled = enabled;
  if (SteeringAssistant* assistant = steeringAssistant()) assistant->SetActive(enabled);
}

bool BaseVehicle::isFrozen() const { return m_rigidbody && m_rigidbody->isKinematic(); }
void BaseVehicle::SetIsFrozen(bool frozen) {
  if (m_rigidbody) m_rigidbody->SetIsKinematic(frozen);
}

void BaseVehicle::AwakeInit() {
  m_rigidbody = GetComponent<eng::Rigidbody>();
  m_transform = transform();
  if (comMarker && m_rigidbody) {
    m_rigidbody->SetCenterOfMass(comMarker->localPosition());
    // Baseline for UpdateCoMPositionIfNeeded, which then reacts only to later marker moves.
    m_lastCoMMarkerLocalPosition = comMarker->localPosition();
  }
}

bool BaseVehicle::BaseInitialize(Engine* engine, Transmission* transmission,
                                 std::shared_ptr<SuspensionSettings> frontSuspension,
                                 std::shared_ptr<SuspensionSettings> rearSuspension, Wheel* frontLeft, Wheel* rearLeft) {
  m_engine = engine;
  m_transmission = transmission;
  m_frontWheelLeft = frontLeft;
  m_rearWheelLeft = rearLeft;
  m_frontSuspensionSettings = std::move(frontSuspension);
  m_rearSuspensionSettings = std::move(rearSuspension);
  m_transmission->SwitchToNeutral();
  const BodySettings& body = *settings();
  if (body.overrideExtents) {
    m_overriddenExtents = eng::Vector3(body.extentsX, body.extentsY, body.extentsZ);
    // Must precede the reading of the default tensor below, so that the multiplier scales the
    // overridden inertia.
    m_rigidbody->SetInertiaTensor(Utils::CalculateCubeInertiaTensor(*m_overriddenExtents, body.mass));
  }
  m_rigidbody->SetMass(body.mass);
  m_rigidbody->SetDrag(0);
  m_rigidbody->SetAngularDrag(body.angularDrag);
  // Captured before the multiplier is applied; later multiplier changes are calculated from this
  // unscaled value.
  m_defaultInertiaTensor = m_rigidbody->inertiaTensor();
  m_rigidbody->SetInertiaTensor(m_defaultInertiaTensor * body.inertiaTensorMultiplier);
  m_lastInertiaTensorMultiplier = body.inertiaTensorMultiplier;
  if (body.overrideCoM) {
    m_rigidbody->SetCenterOfMass(body.CoM);
    if (comMarker) comMarker->SetLocalPosition(body.CoM);
  }
  UpdateComFromSettings();
  // Set last, because it opens the engine getters.
  m_hasInit = true;
  return true;
}

void BaseVehicle::UpdateComFromSettings() {
  const BodySettings* body = settings();
  // Without the override flag the centre of mass set in AwakeInit stays in force.
  if (!body || !body->overrideCoM || !m_rigidbody) return;
  m_rigidbody->SetCenterOfMass(body->CoM);
  if (comMarker) comMarker->SetLocalPosition(body->CoM);
}

void BaseVehicle::UpdateCoMPositionIfNeeded() {
  if (!comMarker) return;
  const eng::Vector3 p = comMarker->localPosition();
  // The squared distance is compared with about 1e-10, so moves shorter than roughly 0.00001 units
  // are ignored and the rigidbody is not rewritten for rounding noise.
  if ((p - m_lastCoMMarkerLocalPosition).sqrMagnitude() >= 9.9999994e-11f) {
    m_rigidbody->SetCenterOfMass(p);
    m_lastCoMMarkerLocalPosition = p;
  }
}

void BaseVehicle::UpdateInertiaTensorMultiplierIfNeeded() {
  const float multiplier = settings()->inertiaTensorMultiplier;
  if (multiplier == m_lastInertiaTensorMultiplier) return;
  eng::Vector3 tensor = m_rigidbody->inertiaTensor();
  // Starts from the default rather than the current value, so changes do not compound: with a
  // default of 400, going from 1.5 to 2 gives 800, not 1200.
  tensor.y = m_defaultInertiaTensor.y * multiplier;
  m_rigidbody->SetInertiaTensor(tensor);
  m_lastInertiaTensorMultiplier = multiplier;
}

// Estimates peak wheel torque, power and top speed without a running vehicle. Errors are logged,
// not thrown, and the results found before the failure are still returned.
BaseVehicle::PerformanceOutput BaseVehicle::CalculatePerformaceOutput(const BodySettings* bodySettings,
                                                                      const EngineSettings* engineSettings,
                                                                      const TransmissionSettings* transmissionSettings,
                                                                      const WheelSettings* driveWheelSettings) {
  PerformanceOutput out;
  try {
    if (!bodySettings || !engineSettings || !transmissionSettings || !driveWheelSettings)
      throw std::invalid_argument("a settings record is missing");
    // Folding from 0 makes an empty torque table yield 0 instead of failing.
    const float maxTorque = Extensions::Reduce(engineSettings->rpmTorquePoints, 0.0f,
                                               [](const RpmTorquePoint& p, float acc) { return std::max(p.torque, acc); });
    const auto& gears = transmissionSettings->gears;
    if (gears.empty()) throw std::invalid_argument("the gear table is empty");
    const GearSettings* reference = &gears.front();
    // Picks the ratio nearest to 1, the earlier gear winning a tie: from 2.9, 1.7 and 0.9 it takes
    // 0.9.
    for (const GearSettings& g : gears)
      if (std::fabs(g.ratio - 1) < std::fabs(reference->ratio - 1)) reference = &g;
    out.maxTorqueOnWheel = maxTorque * 0.5f * transmissionSettings->axleGearRatio * reference->ratio;

    for (const RpmTorquePoint& p : engineSettings->rpmTorquePoints)
      out.maxHorsepower = std::max(out.maxHorsepower, p.torque * Utils::RpmToRadPerSec(p.rpm) / 735.5f);

    const Utils::Curve curve = Engine::InitTorqueCurveFor(*engineSettings);
    const float radius = driveWheelSettings->radius;
    for (const GearSettings& g : gears) {
      for (int k = 0; k < 300; ++k) {
        // Samples run from idle to one step short of the maximum, since k / 300 never reaches 1.
        const float rpm = engineSettings->idleRpm + (engineSettings->maxRpm - engineSettings->idleRpm) * float(k) / 300.0f;
        const float totalRatio = transmissionSettings->axleGearRatio * g.ratio;
        // Wheel revolutions per second times circumference: 6000 rpm through a total ratio of 4
        // turns a 0.3 m wheel 25 times a second, about 47 m/s.
        const float speed = radius * (rpm / 60.0f / totalRatio * 6.2831855f);
        const float driveForce = curve.GetValue(rpm) * totalRatio / radius;
        // Drag grows with the square of speed: a coefficient of 0.4 at 50 m/s gives 1000 N.
        const float drag = std::fabs(-bodySettings->drag * speed * std::fabs(speed));
        // Ends this gear alone; the remaining gears are still tried, and the highest speed at
        // which drive force exceeds drag wins.
        if (drag >= driveForce) break;
        out.maxSpeed = std::max(out.maxSpeed, speed);
      }
    }
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("Could not calculate PerformanceOutput: ") + e.what());
  }
  return out;
}

}  // namespace game
