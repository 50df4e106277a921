#include "game/physics/steering_assistant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/settings/body_settings.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/settings/wheel_settings.h"
#include "game/physics/utils.h"
#include "game/physics/wheel.h"
#include "game/physics/wheel_suspension_physics.h"

namespace game {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDegToRad = kPi / 180.0f;

/// A number with a fixed count of decimals, as the status texts show them.
std::string Fixed(float value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, double(value));
  return buffer;
}

float Deg(float radians) { return radians / kDegToRad; }

/// Moves `current` toward `target` by at most the rate (degrees per second) allowed over one fixed
/// step: the to-centre rate when the target lies across zero (0 counts as positive) or nearer to it.
float RateLimit(float current, float target, float rateToCenter, float rateToSides) {
  // Going from 10 to -5 uses the to-centre rate until the angle has crossed zero; from -1 on to -5
  // the to-sides rate applies. At 100 degrees per second and a step of 0.02 s the angle moves by
  // at most 2 degrees.
  const bool towardCenter =
      eng::Mathf::Sign(target) != eng::Mathf::Sign(current) || std::fabs(current) > std::fabs(target);
  const float rate = towardCenter ? rateToCenter : rateToSides;
  return eng::Mathf::MoveTowards(current, target, rate * eng::Time::fixedDeltaTime());
}

OverallSettings::ControlType ControlType() { return GlobalOverallSettings()->controlType; }

/// A run of lateral-force probes on one wheel; a wheel without physics gives 0, as its forward does.
class WheelProbe {
 public:
  explicit WheelProbe(Wheel* wheel) : physics_(wheel ? wheel->physics() : nullptr) {
    if (physics_) probes_ = physics_->BeginLatFrictionProbes();
  }
  ~WheelProbe() {
    if (physics_) physics_->EndLatFrictionProbes(probes_);
  }
  WheelProbe(const WheelProbe&) = delete;
  WheelProbe& operator=(const WheelProbe&) = delete;
  float operator()(const eng::Vector3& velocity, const eng::Vector3& angularVelocity,
                   const WheelSuspensionPhysics::SteerChange& relativeSteer, bool zeroLongSlip) {
    return physics_ ? physics_->ProbeLatFriction(probes_, velocity, angularVelocity, relativeSteer, zeroLongSlip) : 0.0f;
  }
  /// Several probes side by side (WheelSuspensionPhysics::ProbeLatFrictionBatch).
  void operator()(const eng::Vector3& velocity, std::span<const eng::Vector3> angularVelocities,
                  std::span<const WheelSuspensionPhysics::SteerChange> relativeSteers, bool zeroLongSlip,
                  std::span<float> lateral) {
    if (physics_) {
      physics_->ProbeLatFrictionBatch(probes_, velocity, angularVelocities, relativeSteers, zeroLongSlip, lateral);
    } else {
      std::fill(lateral.begin(), lateral.end(), 0.0f);
    }
  }
  /// The same probes on two wheels, the two runs side by side, with the relative steers in
  /// degrees (WheelSuspensionPhysics::ProbeLatFrictionBatchPair).
  static void Pair(WheelProbe& first, WheelProbe& second, const eng::Vector3& velocity,
                   std::span<const eng::Vector3> angularVelocities, std::span<const float> relativeSteers,
                   bool zeroLongSlip, std::span<float> firstLateral, std::span<float> secondLateral) {
    if (first.physics_ && second.physics_) {
      WheelSuspensionPhysics::ProbeLatFrictionBatchPair(*first.physics_, first.probes_, firstLateral, *second.physics_,
                                                        second.probes_, secondLateral, velocity, angularVelocities,
                                                        relativeSteers, zeroLongSlip);
    } else {
      const std::vector<WheelSuspensionPhysics::SteerChange> steers(relativeSteers.begin(), relativeSteers.end());
      first(velocity, angularVelocities, steers, zeroLongSlip, firstLateral);
      second(velocity, angularVelocities, steers, zeroLongSlip, secondLateral);
    }
  }

 private:
  WheelSuspensionPhysics* physics_;
  WheelSuspensionPhysics::LatFrictionProbes probes_;
};

}  // namespace

// Stores only raw numbers; the text is left to statusText, so a step in which nobody reads it
// formats no strings. The values array must hold the longest list passed, which is the ten values
// of drift control.
void SteeringAssistant::AddStatus(StatusPiece::Kind kind, std::initializer_list<float> values) {
  StatusPiece piece{kind, {}};
  std::size_t i = 0;
  for (float v : values) piece.values[i++] = v;
  m_status.push_back(piece);
  m_statusTextBuilt = false;
}

const std::string& SteeringAssistant::statusText() const {
  if (m_statusTextBuilt) return m_statusText;
  m_statusText.clear();
  for (const StatusPiece& p : m_status) {
    const float* v = p.values;
    switch (p.kind) {
      case StatusPiece::TooSlow: m_statusText += "SA: moving too slow"; break;
      case StatusPiece::RearInAir: m_statusText += "SA: rear wheels is air"; break;
      // The indices here and in the next case follow the order of the AddStatus calls in
      // CalculateEquilibriumYawRate and DriftControlInput; change both sides together.
      case StatusPiece::Equilibrium:
        // drift angle (rad), last error, yaw rate, last front force, last rear force
        m_statusText += "Requested drift angle: " + Fixed(Deg(v[0]), 0) + "\nbestYawRateError " + Fixed(v[1], 2) +
                        "\neqYawRate " + Fixed(v[2], 2) + "\neqFrontLatFr " + Fixed(v[3], 2) + ", eqRearLatFr " +
                        Fixed(v[4], 2) + "\n";
        break;
      case StatusPiece::DriftControl:
        // target (rad), current (rad), e (rad), e_r, r, result, r_des, F, W, F_f
        m_statusText += "Target DA: " + Fixed(Deg(v[0]), 0) + ", currentDA: " + Fixed(Deg(v[1]), 2) +
                        ", errorDA: " + Fixed(Deg(v[2]), 2) + "\nerrorYR: " + Fixed(v[3], 2) + "\nYaw rate: " +
                        Fixed(v[4], 2) + ", Steer angle (DC): " + Fixed(v[5], 2) + "\nDes yaw rate: " + Fixed(v[6], 2) +
                        "\nForcesWS: " + Fixed(v[7], 2) + ", weightedRF: " + Fixed(v[8], 2) +
                        "\nrequiredFF: " + Fixed(v[9], 0) + "\n";
        break;
    }
  }
  m_statusTextBuilt = true;
  return m_statusText;
}

// The settings pointer is read at once for the timer delay, so it must not be null.
// pairedWheelCount scales the force of one probed rear wheel up to the whole axle: 2 for the car,
// 1 for the motorcycle.
SteeringAssistant::SteeringAssistant(BodySettings* settings, eng::Rigidbody* rigidbody, Wheel* frontWheel,
                                     Wheel* rearWheel, int pairedWheelCount)
    : m_settings(settings),
      m_rigidbody(rigidbody),
      m_frontWheelLeft(frontWheel),
      m_rearWheelLeft(rearWheel),
      m_frictionMultiplier(float(pairedWheelCount)),
      m_driftTimer(settings->steeringAssistantActivationDelay) {}

void SteeringAssistant::UpdateState(float steerInput, bool rearHandbrake) {
  m_status.clear();
  m_statusTextBuilt = false;
  // A forced angle is taken over without rate limiting, and the early return leaves the measured
  // motion, the drift timer and the last drift angle as the previous normal update left them.
  if (forcedSteerAngle) {
    m_steerAngle = *forcedSteerAngle;
    return;
  }
  const BodySettings& s = *m_settings;
  const eng::Transform* body = m_rigidbody->transform();
  m_localVelocity = body->InverseTransformVector(m_rigidbody->velocity());
  m_localAngVelocity = body->InverseTransformVector(m_rigidbody->angularVelocity());
  // The ratio is used without regard to quadrant, so the angle stays within 90 degrees either way:
  // x = 1, z = 1 and x = -1, z = -1 both give 45 degrees. Zero forward speed gives 0 instead of a
  // division by zero.
  m_currentDriftAngle = m_localVelocity.z != 0 ? std::atan(m_localVelocity.x / m_localVelocity.z) : 0.0f;
  m_deltaDriftAngle = m_currentDriftAngle - m_lastDriftAngle;

  // Speed alone is not enough: the drift angle or the yaw rate must also exceed its threshold. The
  // angle threshold is in degrees and is converted, while the yaw threshold is compared directly
  // with the local angular velocity.
  const bool drifting = m_localVelocity.magnitude() > Utils::KmPerHToMperSec(s.steeringAssistantEnableSpeedKmH) &&
                        (std::fabs(m_currentDriftAngle) > std::fabs(s.steeringAssistantEnablingDriftAngle * kDegToRad) ||
                         std::fabs(m_localAngVelocity.y) > std::fabs(s.steeringAssistantEnablingYawRate));
  // The small tolerance keeps a standing vehicle, whose forward speed jitters around zero, from
  // counting as reversing.
  m_isActiveInternal = m_active && m_localVelocity.z >= -0.001f;
  if (drifting) {
    m_driftTimer.Start();
    // Switching on waits for the timer, while one update without drifting switches drift control
    // off at once.
    if (!m_isDriftControlEnabled && m_driftTimer.passed()) m_isDriftControlEnabled = true;
  } else {
    m_driftTimer.Stop();
    m_isDriftControlEnabled = false;
  }

  if (m_isActiveInternal && m_isDriftControlEnabled) {
    const float target = DriftControlInput(steerInput, rearHandbrake);
    // The automatic rates also apply when DriftControlInput finds no equilibrium and falls back to
    // plain steering.
    m_steerAngle = RateLimit(m_steerAngle, target, s.steeringAssistantWheelTurnRateAutoToCenter,
                             s.steeringAssistantWheelTurnRateAutoToSides);
  } else {
    const float target = PlainInput(steerInput);
    m_steerAngle = RateLimit(m_steerAngle, target, s.steeringAssistantWheelTurnRateManualToCenter,
                             s.steeringAssistantWheelTurnRateManualToSides);
  }
  // Stored last, because the drift angle change above needs the value of the previous update.
  m_lastDriftAngle = m_currentDriftAngle;
}

float SteeringAssistant::PlainInput(float steerInput) {
  const BodySettings& s = *m_settings;
  if (!s.steeringAssistantUseOptimalSteerAngle) return GetPlainInput(steerInput);
  // The huge force asks for as much grip as possible. Only the models other than Simple use it, as
  // the target of the force search.
  const float optimal = OptimalSteerAngle(steerInput, 1e10f);
  if (s.steeringAssistantMinSpeedToFullOptimalAngleKmH > 0) {
    const float plain = GetPlainInput(steerInput);
    const float speedKmH = Utils::MperSecToKmPerHour(m_localVelocity.magnitude());
    // Blends by speed: with plain 30, optimal 10 and half the full-effect speed, the result is 30
    // + (10 - 30) * 0.5 = 20 degrees.
    return plain + (optimal - plain) * eng::Mathf::Clamp01(speedKmH / s.steeringAssistantMinSpeedToFullOptimalAngleKmH);
  }
  return optimal;
}

float SteeringAssistant::OptimalSteerAngle(float steerInput, float maximalPossibleFriction) {
  const BodySettings& s = *m_settings;
  const WheelSettings& front = *m_frontWheelLeft->settings();
  float angle;
  if (front.frictionModel != FrictionModel::Simple) {
    // Zero input takes the negative side, which does not matter because the scaling by input below
    // brings the angle to zero.
    angle = SteerForFriction(steerInput > 0 ? maximalPossibleFriction : -maximalPossibleFriction);
  } else {
    const eng::Vector3 v = m_localVelocity;
    float vz = v.z;
    // Keeps the divisor at least 0.001 from zero while preserving its sign, so the travel
    // direction does not flip.
    if (std::fabs(vz) < 0.001f) vz = v.z < 0 ? -0.001f : 0.001f;
    const float d = std::fabs(Deg(m_currentDriftAngle));
    // k scales only the peak slip part of the angle, not the direction of travel.
    float k = 1;
    // Steering into the drift while it is not growing.
    if (std::fabs(steerInput) > 0.01f && d >= s.steeringAssistantMinDriftAngleToCorrectMESAPoint &&
        m_currentDriftAngle * steerInput > 0 && m_currentDriftAngle * m_deltaDriftAngle <= 0)
      k = s.steeringAssistantFromDriftMESAPointCoef;
    const std::optional<FrictionCurve>& curve =
        d >= 7 ? front.simpleSettings.driftFrictionSideways : front.simpleSettings.raceFrictionSideways;
    // The slip at the curve's peak is taken as the tangent of a slip angle, so 0.2 becomes about
    // 11.3 degrees. Without a curve the peak is 0 and the wheel simply points along the travel
    // direction.
    const float peak = std::atan(curve ? curve->extremum.slip : 0.0f);
    // The peak slip angle is added to the direction of travel: with travel at 5 degrees, a peak of
    // 11.3 and k = 1, positive input gives 16.3 and negative input -6.3 degrees.
    angle = Deg(std::atan(v.x / vz) + k * (steerInput >= 0 ? peak : -peak));
  }
  if (ControlType() == OverallSettings::ControlType::Digital) {
    angle *= std::fabs(steerInput);
  } else {
    // Full angle is reached at input m: with m = 0.5, an input of 0.25 gives half the angle and
    // 0.5 or more gives all of it. The lower bound avoids dividing by zero.
    const float m = eng::Mathf::Clamp(s.steeringAssistantAnalogMESAPoint, 0.001f, 1.0f);
    angle *= std::min(1.0f, std::fabs(steerInput / m));
  }
  return eng::Mathf::Clamp(angle, -s.steeringAssistantSteerAngleLimit, s.steeringAssistantSteerAngleLimit);
}

float SteeringAssistant::SteerForFriction(float requiredFrontForce) {
  const float limit = m_settings->steeringAssistantSteerAngleLimit;
  const float current = m_steerAngle;
  // GetFrontLatFrictionForRelSteering for every candidate, with the body motion and the wheels'
  // frames read once for the whole search.
  const eng::Vector3 v = m_rigidbody->velocity();
  const eng::Vector3 w = m_rigidbody->angularVelocity();
  const auto [first, second] = FrontWheels();
  WheelProbe firstProbe(first);
  std::optional<WheelProbe> secondProbe;
  if (second) secondProbe.emplace(second);
  const auto weightedForce = [&](float angle) {
    const WheelSuspensionPhysics::SteerChange rel(angle - current);
    float force = firstProbe(v, w, rel, true);
    if (secondProbe) force = force + (*secondProbe)(v, w, rel, true);
    return std::cos(angle * kDegToRad) * force;
  };
  // The candidates side by side: both wheels' probes of a block in one pass (the wheels' runs are
  // independent, so walking them side by side gives the same numbers as one after the other). The
  // contact-frame dump wants the calls interleaved, as the search makes them.
  const auto weightedForces = [&](const float* angles, float* values, int count) {
    if (WheelSuspensionPhysics::DEBUGneedToDump()) {
      for (int i = 0; i < count; ++i) values[i] = weightedForce(angles[i]);
      return;
    }
    float firstForces[Utils::MultipointSampleBlock], secondForces[Utils::MultipointSampleBlock];
    if (secondProbe) {  // the pair makes each steer's turn once for both, in its walk
      float rel[Utils::MultipointSampleBlock];
      for (int i = 0; i < count; ++i) rel[i] = angles[i] - current;
      WheelProbe::Pair(firstProbe, *secondProbe, v, {&w, 1}, {rel, std::size_t(count)}, true,
                       {firstForces, std::size_t(count)}, {secondForces, std::size_t(count)});
    } else {
      WheelSuspensionPhysics::SteerChange rel[Utils::MultipointSampleBlock];
      // Made in place: a temporary's copy read its angle and sine as one 8-byte load before the
      // two 4-byte stores that wrote them could reach it.
      for (int i = 0; i < count; ++i) std::construct_at(&rel[i], angles[i] - current);
      firstProbe(v, {&w, 1}, {rel, std::size_t(count)}, true, {firstForces, std::size_t(count)});
    }
    for (int i = 0; i < count; ++i) {
      float force = firstForces[i];
      if (secondProbe) force = force + secondForces[i];
      values[i] = std::cos(angles[i] * kDegToRad) * force;
    }
  };
  return Utils::MultipointGradientSearchNearestInBlocks(requiredFrontForce, -limit, limit, 100, weightedForces);
}

// Positive steer input asks for a negative drift angle. Analog control maps the input straight to
// an angle, while Digital control shifts the previous target a little each step.
float SteeringAssistant::TargetDriftAngle(float steerInput, bool rearHandbrake) const {
  const BodySettings& s = *m_settings;
  if (ControlType() == OverallSettings::ControlType::Analog) {
    const float h = rearHandbrake ? 10.0f : 0.0f;
    // With a maximum of 40 degrees, full input and the handbrake pulled, the target is -50
    // degrees: the handbrake extends the range by 10.
    return -(s.steeringAssistantMaxDriftAngle + h) * (kPi / 180) * steerInput;
  }
  const float dt = eng::Time::fixedDeltaTime();
  float target = m_desiredDriftAngle;
  // Without input a target under 5 degrees drops to zero, so the automatic growth below acts only
  // on targets already at 5 degrees or more.
  if (std::fabs(steerInput) < 0.1f && std::fabs(target) < 5 * kDegToRad) {
    target = 0;
  } else if (std::fabs(steerInput) >= 0.1f) {
    // The setting is in degrees per second: 50 at full input and a step of 0.02 s moves the target
    // by -1 degree.
    target += steerInput * (-kPi / 180) * s.steeringAssistantDigitalDAManualChange * dt;
  } else {
    // No input: the target grows toward the side of the current drift.
    target += dt * s.steeringAssistantDigitalDAAutoChange * (m_currentDriftAngle >= 0 ? kPi / 180 : -kPi / 180);
  }
  const float limit = s.steeringAssistantMaxDriftAngle * kDegToRad;
  return eng::Mathf::Clamp(target, -limit, limit);
}

float SteeringAssistant::DriftControlInput(float steerInput, bool rearHandbrake) {
  const BodySettings& s = *m_settings;
  const eng::Transform* body = m_rigidbody->transform();
  const eng::Vector3 forward = body->forward();
  const eng::Vector3 origin = m_rigidbody->position();
  // a and b are the distances from the rigidbody position to the front and rear axle along the
  // body's forward axis, both positive when that position lies between the axles.
  const float a = eng::Vector3::Dot(m_frontWheelLeft->transform()->position() - origin, forward);
  const float b = eng::Vector3::Dot(origin - m_rearWheelLeft->transform()->position(), forward);

  m_desiredDriftAngle = TargetDriftAngle(steerInput, rearHandbrake);
  lastDesiredDriftAngle = Deg(m_desiredDriftAngle);

  const std::optional<float> equilibrium = CalculateEquilibriumYawRate(m_desiredDriftAngle, m_localVelocity, a, b);
  if (!equilibrium) {
    // Cleared so that readers do not take the desired yaw rate of an earlier step for a current
    // one.
    lastDesYawRate.reset();
    return PlainInput(steerInput);
  }

  // The gains kb (drift angle error) and kr (yaw rate error) have a second set for low speeds.
  float kb = s.steeringAssistantKb;
  float kr = s.steeringAssistantKr;
  if (Utils::MperSecToKmPerHour(m_localVelocity.magnitude()) < s.steeringAssistantLowSpeedParamsLimitKmH) {
    kb = s.steeringAssistantKb2;
    kr = s.steeringAssistantKr2;
  }
  const float e = m_currentDriftAngle - m_desiredDriftAngle;
  const float r = m_localAngVelocity.y;
  const float rEq = *equilibrium;
  // The desired yaw rate is the balanced one corrected by the drift angle error: with kb = 2, e =
  // 0.1 and rEq = 0.5 it is 0.7.
  const float rDes = kb * e + rEq;
  const float eR = r - rDes;
  // Despite its name this is an angular acceleration term, and it reduces to -kb * r - kr * eR.
  // With kb = 2, kr = 3, r = 0.6 and rDes = 0.7, eR is -0.1 and the result is -1.2 + 0.3 = -0.9.
  const float force = -kb * kb * e - kb * rEq - (kr + kb) * eR;

  const float inertia = m_rigidbody->inertiaTensor().y;
  const float mass = s.mass;
  // Used as a divisor below; CalculateEquilibriumYawRate has already turned away forward speeds up
  // to MinForwardSpeedToAct.
  const float vz = m_localVelocity.z;
  const float rearForce = GetRearFriction();
  const float weightedRear = (b / inertia + kb / (mass * vz)) * rearForce;
  // Solves (a * front - b * rear) / inertia - kb * (front + rear) / (mass * vz) = force for the
  // front force, taking the rear force as measured now.
  const float requiredFront = (weightedRear + force) / (a / inertia - kb / (mass * vz));

  const float result = SteerForFriction(requiredFront);
  lastDesYawRate = rDes;
  AddStatus(StatusPiece::DriftControl,
            {m_desiredDriftAngle, m_currentDriftAngle, e, eR, r, result, rDes, force, weightedRear, requiredFront});
  return result;
}

std::optional<float> SteeringAssistant::CalculateEquilibriumYawRate(float driftAngle, const eng::Vector3& localVelocity,
                                                                    float a, float b) {
  if (std::fabs(localVelocity.z) <= MinForwardSpeedToAct) {
    AddStatus(StatusPiece::TooSlow, {});
    return std::nullopt;
  }
  const eng::Transform* body = m_rigidbody->transform();
  const float z = std::cos(driftAngle) * localVelocity.magnitude();
  const eng::Vector3 equilibriumVelocity = body->TransformDirection(eng::Vector3(z * std::tan(driftAngle), 0, z));
  Wheel* rear = GetRearWheelForEquilibrium();
  if (rear->isInAir()) {
    AddStatus(StatusPiece::RearInAir, {});
    return std::nullopt;
  }
  const eng::Vector3 up = body->up();
  const float mass = m_settings->mass;
  float lastRear = 0, lastFront = 0, lastError = 0;
  WheelProbe rearProbe(rear);
  const WheelSuspensionPhysics::SteerChange straight(0);
  const auto imbalance = [&](float yawRate, float rearForce) {
    lastRear = m_frictionMultiplier * rearForce;
    lastFront = lastRear * b / a;
    lastError = lastRear + lastFront - mass * yawRate * z;
    return lastError;
  };
  const auto balances = [&](const float* yawRates, float* values, int count) {
    eng::Vector3 turns[Utils::MultipointSampleBlock];
    float rearForces[Utils::MultipointSampleBlock];
    for (int i = 0; i < count; ++i) turns[i] = up * yawRates[i];
    rearProbe(equilibriumVelocity, {turns, std::size_t(count)}, {&straight, 1}, false,
              {rearForces, std::size_t(count)});
    for (int i = 0; i < count; ++i) values[i] = imbalance(yawRates[i], rearForces[i]);
  };
  const float yawRate = Utils::MultipointGradientSearchNearestInBlocks(0.0f, -5.0f, 5.0f, 30, balances);
  AddStatus(StatusPiece::Equilibrium, {driftAngle, lastError, yawRate, lastFront, lastRear});
  return yawRate;
}

// Car ------------------------------------------------------------------------------------------

SteeringAssistantCar::SteeringAssistantCar(BodySettings* settings, eng::Rigidbody* rigidbody, Wheel* frontLeft,
                                           Wheel* rearLeft, Wheel* frontRight, Wheel* rearRight)
    : SteeringAssistant(settings, rigidbody, frontLeft, rearLeft, 2),
      m_frontWheelRight(frontRight),
      m_rearWheelRight(rearRight) {}

float SteeringAssistantCar::GetPlainInput(float steerInput) const { return m_settings->manualSteerAngleLimit * steerInput; }

float SteeringAssistantCar::GetFrontLatFrictionForRelSteering(float relSteering) {
  const eng::Vector3 v = m_rigidbody->velocity();
  const eng::Vector3 w = m_rigidbody->angularVelocity();
  return m_frontWheelLeft->GetLatFrictionForConditions(v, w, relSteering, true) +
         m_frontWheelRight->GetLatFrictionForConditions(v, w, relSteering, true);
}

float SteeringAssistantCar::GetRearFriction() const {
  return m_rearWheelLeft->currentFriction().y + m_rearWheelRight->currentFriction().y;
}

// Prefers the left wheel and takes the right one when the left is in the air, so the equilibrium
// is given up only when both are.
Wheel* SteeringAssistantCar::GetRearWheelForEquilibrium() const {
  return m_rearWheelLeft->isInAir() ? m_rearWheelRight : m_rearWheelLeft;
}

// Motorcycle -----------------------------------------------------------------------------------

SteeringAssistantMotorcycle::SteeringAssistantMotorcycle(BodySettings* settings, eng::Rigidbody* rigidbody,
                                                         Wheel* frontWheel, Wheel* rearWheel)
    : SteeringAssistant(settings, rigidbody, frontWheel, rearWheel, 1) {}

float SteeringAssistantMotorcycle::GetPlainInput(float steerInput) const {
  const BodySettings& s = *m_settings;
  // minSteerSpeed is converted from km/h to m/s. With 90 km/h (25 m/s), a maximum of 40 and a
  // minimum of 10 degrees, 12.5 m/s gives t = 0.5 and a full-input angle of 25 degrees.
  const float t = eng::Mathf::Clamp01(m_rigidbody->velocity().magnitude() / (s.minSteerSpeed * 0.2777778f));
  return (s.maxSteeringAngle + t * (s.minSteeringAngle - s.maxSteeringAngle)) * steerInput;
}

float SteeringAssistantMotorcycle::GetFrontLatFrictionForRelSteering(float relSteering) {
  return m_frontWheelLeft->GetLatFrictionForConditions(m_rigidbody->velocity(), m_rigidbody->angularVelocity(),
                                                       relSteering, true);
}

float SteeringAssistantMotorcycle::GetRearFriction() const { return m_rearWheelLeft->currentFriction().y; }

}  // namespace game
