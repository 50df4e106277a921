/*
 * Assembles a car from its engine, transmission, suspension records and four wheels, then advances
 * it once per fixed physics step. Initialize checks the parts, builds a suspension point and a
 * physics object for each wheel, joins them into two axles and subscribes to the powertrain's
 * events. FixedUpdate does nothing until that has succeeded. In a step, the throttle, steering and
 * handbrake fields filled from the input feed the brakes, engine, axles and gearbox, and the drift
 * layer then works on the resulting motion. The transmission's results carry over from one step to
 * the next, so the order of calls matters.
 */
#include "game/physics/car.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/axle.h"
#include "game/physics/engine.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/settings/suspension_settings.h"
#include "game/physics/settings/transmission_settings.h"
#include "game/physics/settings/wheel_settings.h"
#include "game/physics/steering_assistant.h"
#include "game/physics/traction_control.h"
#include "game/physics/transmission.h"
#include "game/physics/utils.h"
#include "game/physics/wheel.h"
#include "game/physics/wheel_suspension_physics.h"
#include "engine/core/type_registry.h"

namespace game {

Car::Car() = default;
// Defined here, where the full types are included, because the header only forward-declares the
// classes its unique_ptr members must delete.
Car::~Car() = default;

// Has to run before Initialize, which refuses a car whose rigid body has not been found.
void Car::Awake() { AwakeInit(); }

// Reads as false until a transmission has been stored, so it can be called on a car that is not
// initialised.
bool Car::isOnReverse() const { return m_transmission && m_transmission->isOnReverse(); }

// Adds both modificators to the record's angle and caps the sum: 70 + 15 + 10 gives 95, returned
// as 90 under the default limit. The helper field keeps the uncapped 95.
float Car::TotalMaxCheatDA() {
  m_totalMaxCheatDAHelper =
      settings()->cheatPhysicsSettings.maxCheatDA + m_maxCheatDAModificator + m_maxCheatDAHandbrakeModificator;
  return std::min(m_totalMaxCheatDAHelper, TotalMaxCheatDA_LIMIT);
}

float Car::TotalMaxCheatSpeedForward() const {
  return settings()->cheatPhysicsSettings.maxCheatSpeedForward + m_maxCheatSpeedForwardModificator;
}

bool Car::Initialize(Engine* engine, Transmission* transmission, std::shared_ptr<SuspensionSettings> frontSuspensionSettings,
                     std::shared_ptr<SuspensionSettings> rearSuspensionSettings, Wheel* frontWheelLeft,
                     Wheel* frontWheelRight, Wheel* rearWheelLeft, Wheel* rearWheelRight) {
  // A record the step cannot run (a missing part, a wheel that would divide by zero, a tyre model
  // this build does not have) leaves the car uninitialised: it never steps.
  auto refuse = [](const std::string& reason) {
    eng::Log::Error("Could not initialize Car: " + reason);
    return false;
  };
  if (!m_rigidbody) return refuse("no Rigidbody on the body");
  if (!settings()) return refuse("no body settings");
  if (!engine || !transmission || !transmission->settings()) return refuse("no engine or transmission");
  if (!frontSuspensionSettings || !rearSuspensionSettings) return refuse("no suspension settings");
  Wheel* const wheels[] = {frontWheelLeft, frontWheelRight, rearWheelLeft, rearWheelRight};
  // Checks all four wheels before anything is built, so a refusal here leaves the car's members
  // untouched.
  for (Wheel* w : wheels) {
    if (!w || !w->settings()) return refuse("a wheel or its settings is missing");
    if (auto problem = w->settings()->Validate()) return refuse(*problem);
  }

  BaseInitialize(engine, transmission, std::move(frontSuspensionSettings), std::move(rearSuspensionSettings),
                 frontWheelLeft, rearWheelLeft);
  // Left comes before right in each pair, and allWheels uses the same order as the local wheels
  // and physics arrays, which the loop below pairs by index.
  m_frontWheels = {frontWheelLeft, frontWheelRight};
  m_rearWheels = {rearWheelLeft, rearWheelRight};
  m_allWheels = {frontWheelLeft, frontWheelRight, rearWheelLeft, rearWheelRight};
  m_frontWheelRight = frontWheelRight;
  m_rearWheelRight = rearWheelRight;
  // The suspension points must exist and be placed before the physics objects below receive
  // pointers to them.
  UpdateSuspTransformsFromSettings();

  SuspensionSettings* front = m_frontSuspensionSettings.get();
  SuspensionSettings* rear = m_rearSuspensionSettings.get();
  // Both wheels of an axle share one suspension record, while the wheel settings come from each
  // wheel.
  m_frontLeftWSP = std::make_unique<WheelSuspensionPhysics>(m_rigidbody, front, frontWheelLeft->settings(),
                                                            m_frontLeftSuspTransform, m_frontLeftSuspTransform);
  m_rearLeftWSP = std::make_unique<WheelSuspensionPhysics>(m_rigidbody, rear, rearWheelLeft->settings(),
                                                           m_rearLeftSuspTransform, m_rearLeftSuspTransform);
  m_frontRightWSP = std::make_unique<WheelSuspensionPhysics>(m_rigidbody, front, frontWheelRight->settings(),
                                                             m_frontRightSuspTransform, m_frontRightSuspTransform);
  m_rearRightWSP = std::make_unique<WheelSuspensionPhysics>(m_rigidbody, rear, rearWheelRight->settings(),
                                                            m_rearRightSuspTransform, m_rearRightSuspTransform);
  WheelSuspensionPhysics* const physics[] = {m_frontLeftWSP.get(), m_frontRightWSP.get(), m_rearLeftWSP.get(),
                                             m_rearRightWSP.get()};
  for (int k = 0; k < 4; ++k) {
    if (!physics[k]->frictionModel) {
      // The flag must be cleared by hand because the base part is already set up by now;
      // FixedUpdate tests only this flag before it steps.
      m_hasInit = false;
      return refuse("no tyre model for frictionModel " + std::to_string(eng::EnumToInt(wheels[k]->settings()->frictionModel)));
    }
    eng::Transform* t = wheels[k]->transform();
    // Each wheel moves under its physics object's transform with zero offset and rotation, so from
    // here on its pose comes entirely from that parent.
    t->SetParent(physics[k]->wheelTransform(), false);
    t->SetLocalPosition(eng::Vector3::zero);
    t->SetLocalRotation(eng::Quaternion::identity);
    // The wheel gets a raw pointer; the car's unique_ptr members keep ownership.
    wheels[k]->SetPhysics(physics[k]);
  }

  m_frontAxle = std::make_unique<Axle>(m_rigidbody, m_frontLeftWSP.get(), m_frontRightWSP.get(), front);
  m_rearAxle = std::make_unique<Axle>(m_rigidbody, m_rearLeftWSP.get(), m_rearRightWSP.get(), rear);
  // Any drive type other than FWD drives the rear axle. UpdatePowertrain makes the same choice,
  // and the two must agree or traction control would watch the undriven axle.
  Axle* driven = settings()->driveType == BodySettings::DriveType::FWD ? m_frontAxle.get() : m_rearAxle.get();
  m_tractionControl = std::make_unique<TractionControl>(settings(), m_rigidbody, m_engine, driven);
  // Only the starting value: ProcessCheats overwrites it in each step.
  m_tractionControl->active = m_isTractionControlEnabled;
  m_steeringAssistant = std::make_unique<SteeringAssistantCar>(settings(), m_rigidbody, frontWheelLeft, rearWheelLeft,
                                                               frontWheelRight, rearWheelRight);
  SetIsSteeringAssistantEnabled(m_isSteeringAssistantEnabled);

  // Removing before adding keeps a single subscription if Initialize runs again on the same car.
  m_transmission->onStartGearSwitch.Remove(this, &Car::OnStartGearSwitch);
  m_transmission->onStartGearSwitch.Add(this, &Car::OnStartGearSwitch);
  m_engine->onHitRedline.Remove(this, &Car::OnHitRedline);
  m_engine->onHitRedline.Add(this, &Car::OnHitRedline);
  // Comes last so that an override finds the axles, assistant and subscriptions in place.
  PostInitialize();
  return true;
}

void Car::UpdateSuspTransformsFromSettings() {
  eng::Transform* body = transform();
  auto ensure = [&](eng::Transform*& t, const char* name) {
    // Existing points are reused, so calling this again moves the same transforms the wheel
    // physics already points to.
    if (!t) t = Utils::CreateTransform(name, body);
  };
  ensure(m_frontLeftSuspTransform, "FrontLeftSuspTransform");
  ensure(m_frontRightSuspTransform, "FrontRightSuspTransform");
  ensure(m_rearLeftSuspTransform, "RearLeftSuspTransform");
  ensure(m_rearRightSuspTransform, "RearRightSuspTransform");
  const BodySettings& s = *settings();
  // The record is in millimetres and the body's axes in metres; widths are also halved, so a 1600
  // mm axle puts its wheels at x = -0.8 and 0.8.
  const float down = -s.carWheelsDownshiftMm * 0.001f;
  const float frontZ = s.carFrontAxleShiftMm * 0.001f;
  const float rearZ = -s.carRearAxleShiftMm * 0.001f;
  const float frontX = s.carFrontAxleWidthMm * 0.001f / 2;
  const float rearX = s.carRearAxleWidthMm * 0.001f / 2;
  m_frontLeftSuspTransform->SetPosition(body->TransformPoint(eng::Vector3(-frontX, down, frontZ)));
  m_frontRightSuspTransform->SetPosition(body->TransformPoint(eng::Vector3(frontX, down, frontZ)));
  m_rearLeftSuspTransform->SetPosition(body->TransformPoint(eng::Vector3(-rearX, down, rearZ)));
  m_rearRightSuspTransform->SetPosition(body->TransformPoint(eng::Vector3(rearX, down, rearZ)));
  // Gives the front points their toe and camber with the wheels straight ahead; the next fixed
  // step sets the real steering angle.
  SetSteering(0);
  const eng::Quaternion r = body->rotation();
  m_rearLeftSuspTransform->SetRotation(r * eng::Quaternion::Euler(0, s.carRearAxleToeIn, s.carRearAxleCamber));
  m_rearRightSuspTransform->SetRotation(r * eng::Quaternion::Euler(0, -s.carRearAxleToeIn, -s.carRearAxleCamber));
}

// Builds each rotation afresh from the body's current one, so calls do not accumulate. Toe and
// camber take opposite signs on the two sides. The suspension points must already exist.
void Car::SetSteering(float steerAngle) {
  const BodySettings& s = *settings();
  const eng::Quaternion r = transform()->rotation();
  m_frontLeftSuspTransform->SetRotation(r * eng::Quaternion::Euler(0, steerAngle - s.carFrontAxleToeIn, s.carFrontAxleCamber));
  m_frontRightSuspTransform->SetRotation(r * eng::Quaternion::Euler(0, steerAngle + s.carFrontAxleToeIn, -s.carFrontAxleCamber));
}

void Car::FixedUpdate() {
  if (!m_hasInit) return;
  UpdateCoMPositionIfNeeded();
  // Must be saved before ReceiveInputs overwrites it, as the release detector compares the two
  // values.
  const float previousThrottle = m_throttle;
  ReceiveInputs();
  // Needs this step's steering, and runs before traction control and the steering choice because
  // it decides the drift mode and whether traction control is active.
  ProcessCheats();
  ApplyAirDrag();
  m_tractionControl->UpdateState(Utils::MperSecToKmPerHour(m_rigidbody->velocity().magnitude()));
  SteeringAssistantUpdate();
  float steerAngle;
  if (m_driftCheatEnabledParam >= 1 && m_raceOrDriftParam >= 1) {
    const float limit = settings()->cheatPhysicsSettings.maxCheatWheelSteerAngle;
    // While drifting, the front wheels point along the direction of travel instead of following
    // the assistant: at a 50 degree drift with a limit of 35 they stop at 35.
    steerAngle = eng::Mathf::Clamp(driftAngleDeg(), -limit, limit);
  } else {
    steerAngle = m_steeringAssistant->steerAngle();
  }
  SetSteering(steerAngle);
  UpdatePowertrain();
  SwitchGearsIfNeeded();
  DetectThrottleRelease(previousThrottle);
  // Follows UpdatePowertrain because it uses the braking flag computed there, and comes late so
  // its velocity and yaw rate override the earlier ones.
  ProcessDriftPhysics();
  PostFixedUpdate();
}

void Car::ReceiveInputs() {
  if (!m_isUserInputEnabled) return;
  if (inputData) {
    InputDataHolder& in = *inputData;
    m_steer = in.steer();
    // The permanent override wins. A forcedSteer value serves one step and is then cleared, but it
    // stays pending while a permanent one is set.
    if (in.forcedPermanentSteer) {
      m_steer = *in.forcedPermanentSteer;
    } else if (in.forcedSteer) {
      m_steer = *in.forcedSteer;
      in.forcedSteer.reset();
    }
    // In reverse the sign flips so that a positive m_throttle drives in the gear's direction and a
    // negative one brakes: an input of -1 becomes 1.
    const float sign = isOnReverse() ? -1.0f : 1.0f;
    m_throttle = (in.forcedPermanentThrottle ? *in.forcedPermanentThrottle : in.throttle()) * sign;
    m_frontHandbrake = in.forcedPermanentFrontHandbreak.value_or(in.frontHandbrake());
    m_rearHandbrake = in.forcedPermanentRearHandbreak.value_or(in.rearHandbrake());
  } else {
    m_steer = eng::Input::GetAxis("Horizontal");
    m_throttle = eng::Input::GetAxis("Vertical");
    m_frontHandbrake = eng::Input::GetButton("FrontHandbrake");
    m_rearHandbrake = eng::Input::GetButton("RearHandbrake");
  }
}

void Car::ApplyAirDrag() {
  const eng::Vector3 v = m_rigidbody->velocity();
  // The force opposes the velocity and grows with the square of speed: a drag of 0.4 at 20 m/s
  // gives 160 N. At rest it is zero, with no direction to normalise.
  m_rigidbody->AddForce(v * (-settings()->drag * v.magnitude()));
}

void Car::SteeringAssistantUpdate() {
  if (!m_steeringAssistant) return;
  // The update is due once the real time has reached the last one plus the delay. Kept in double
  // with a microsecond of slack, so a step that lands exactly on the mark (a 50 Hz step and the
  // default 0.02 s) is never missed to rounding.
  constexpr double kSlack = 1e-6;  // s
  const double now = eng::Time::realtimeSinceStartupAsDouble();
  if (now + kSlack >= steeringAssistantLastUpdateTime + double(settings()->steeringAssistantUpdateStateDelay)) {
    m_steeringAssistant->UpdateState(m_steer, m_rearHandbrake);
    // Stores the actual time, not the due time, so a late update is not followed by extra ones to
    // catch up.
    steeringAssistantLastUpdateTime = now;
  }
}

// Splits the pedal's torque between the axles and refreshes m_isBraking for the gearbox and drift
// logic later in the step. With throttle -0.5, 2000 N·m and a front share of 0.6, the front gets
// 600 and the rear 400. Handbrakes are added separately and do not set the flag.
void Car::CalculateBrake(float& frontBrake, float& rearBrake, float& frontHandbrake, float& rearHandbrake) {
  const BodySettings& s = *settings();
  m_isBraking = m_throttle < 0 && std::fabs(m_throttle) >= 0.001f;
  if (m_isBraking) {
    frontBrake = std::fabs(m_throttle) * s.maxBrakeTorque * s.frontBrakeAmount;
    rearBrake = std::fabs(m_throttle) * s.maxBrakeTorque * (1 - s.frontBrakeAmount);
  } else {
    frontBrake = rearBrake = 0;
  }
  frontHandbrake = m_frontHandbrake ? s.handbrakeBrakeTorque : 0.0f;
  rearHandbrake = m_rearHandbrake ? s.handbrakeBrakeTorque : 0.0f;
}

void Car::UpdatePowertrain() {
  float frontBrake, rearBrake, frontHandbrake, rearHandbrake;
  CalculateBrake(frontBrake, rearBrake, frontHandbrake, rearHandbrake);
  const bool rwd = settings()->driveType != BodySettings::DriveType::FWD;
  Axle* driven = rwd ? m_rearAxle.get() : m_frontAxle.get();
  Axle* free = rwd ? m_frontAxle.get() : m_rearAxle.get();
  const float drivenBrake = rwd ? rearBrake : frontBrake;
  const float drivenHandbrake = rwd ? rearHandbrake : frontHandbrake;
  const float freeBrake = rwd ? frontBrake : rearBrake;
  const float freeHandbrake = rwd ? frontHandbrake : rearHandbrake;
  Transmission& t = *m_transmission;
  // The transmission is updated last, so the engine and driven axle work with its values from the
  // previous step. This one-step delay breaks the circular dependency between them.
  m_engine->UpdateState(m_throttle, t.engineLoadBrakeTorque(), t.inducedEngineRpm(), t.areWheelsLockedToEngine(),
                        driven->GetConnectedMomentOfInertia());
  driven->UpdateState(t.outputTorque(), t.inducedWheelRpm(), t.areWheelsLockedToEngine(), drivenBrake, drivenHandbrake,
                      m_throttle);
  // The free axle gets no drive torque or induced rpm, only its brakes.
  free->UpdateState(0, std::nullopt, false, freeBrake, freeHandbrake, m_throttle);
  t.UpdateState(m_engine->torque(), m_engine->rpm(), driven->GetBrakeTorque(), driven->axleRpm());
}

void Car::SwitchGearsIfNeeded() {
  Transmission& t = *m_transmission;
  const float speed = speedometerSpeed();
  if (t.isOnManualNeutral()) {
    // Undoes the reverse negation to recover the direction the driver asks for.
    const float pedal = isOnReverse() ? -m_throttle : m_throttle;
    // Forward is tested first, so a car already rolling forward starts in that direction even with
    // the pedal pulled back.
    if (pedal > 0.001f || isMovingForward()) {
      t.CommenceMotionStart();
      return;
    }
    if (pedal < -0.001f) {
      t.CommenceReverseStart();
      return;
    }
  }
  const float forward = localVelocity().z;
  // True when the car rolls against its selected direction; with the throttle released, that also
  // drops it into neutral.
  const bool wrongWay = isOnReverse() ? forward > 0.001f : forward < -0.001f;
  if ((m_isBraking && std::fabs(speed) < t.settings()->switchToNeutralSpeed) ||
      (wrongWay && std::fabs(m_throttle) < 0.001f)) {
    t.SwitchToNeutral();
    return;
  }
  if (t.isOnNeutral() || t.isOnReverse()) return;
  const GearSettings* lower = t.lowerGearSettings();
  const GearSettings* current = t.currentGearSettings();
  // The lower gear's upshift speed doubles as the downshift limit. With limits of 40 and 70, 35
  // and 75 trigger a new choice of gear, while 55 keeps the current one. A missing gear counts as
  // 0.
  const float low = lower ? lower->upShiftSpeed : 0.0f;
  const float high = current ? current->upShiftSpeed : 0.0f;
  if (speed < low || speed > high) t.GearTo(t.GetBestGearForSpeed(speed));
}

void Car::DetectThrottleRelease(float previousThrottle) {
  const float t = m_throttle;
  if (t > previousThrottle) {
    // Any rise makes the current throttle the new peak, even if it was higher before the last
    // drop.
    m_detectorMaxThrottle = t;
    StopExhaustExplosion();
    m_detectorTimer.Restart();
  } else if (t == previousThrottle && t == m_detectorMaxThrottle) {
    StopExhaustExplosion();
    m_detectorTimer.Restart();
  } else if (m_detectorTimer.passed()) {
    // Judged only once the timer has run out since the last step at the peak: a drop from 1 to 0.3
    // exceeds 0.4 and starts a series, a drop to 0.7 does not.
    if (m_detectorMaxThrottle - t > 0.4f) StartExhaustExplosion(settings()->exhaustExplosionThrottleReleaseSettings);
    m_detectorTimer.Stop();
    m_detectorMaxThrottle = 0;
  }
}

void Car::OnStartGearSwitch() { StartExhaustExplosion(settings()->exhaustExplosionTransmissionSettings); }
void Car::OnHitRedline() { StartExhaustExplosion(settings()->exhaustExplosionRedlineSettings); }

}  // namespace game

KV_COMPONENT(game::Car, "Car");
