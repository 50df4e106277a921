// The arcade drift layer of the car: the mode logic (ProcessCheats, right after the input is read)
// and the velocity and yaw part (ProcessDriftPhysics, at the end of the fixed step).
//
// The layer switches itself on in the car's first fixed step and stays on: from then on the wheels
// only carry the body on their springs, traction control is off, and the layer sets the body's
// velocity and yaw rate at the end of every step. Racing (raceOrDriftParam 0): the throttle pushes
// along the body's forward axis and the steering turns the body about the inner rear wheel.
// Drifting (raceOrDriftParam 1): the body holds a drift angle proportional to the steering while
// its velocity turns toward the body.
//
// Units are the drift record's: speeds of the rules in km/h, velocities in m/s, angles in degrees,
// per-second quantities applied with the fixed step length. The drifting yaw rate mixes units the
// way the cars are tuned: the velocity's turn of this step (degrees) enters it as rad/s unchanged.
#include <cmath>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/car.h"
#include "game/physics/drift_layer_rules.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/traction_control.h"
#include "game/physics/utils.h"
#include "game/physics/wheel.h"

namespace game {

void Car::UpdateCheatInertiaTensor() {
  if (!originalInertiaTesor) originalInertiaTesor = m_rigidbody->inertiaTensor();
  m_rigidbody->SetInertiaTensor(*originalInertiaTesor * settings()->cheatPhysicsSettings.inertiaTensorCoef);
}

void Car::StartDriftMode(float startTime) {
  timerToStopDriftMode = 0;
  m_raceOrDriftParam = 1;
  cheatDriftStartTime = startTime;
}

void Car::ProcessCheats() {
  const CheatPhysicsSettings& c = settings()->cheatPhysicsSettings;
  if (m_driftCheatEnabledParam != 1) {
    m_driftCheatEnabledParam = 1;
    UpdateCheatInertiaTensor();
  }
  if (!DRIFT_MODE_ENABLED) {
    m_raceOrDriftParam = 0;
  } else {
    const float speed = Utils::MperSecToKmPerHour(m_rigidbody->velocity().magnitude());
    const float now = eng::Time::time();
    if (m_raceOrDriftParam >= 1) {
      if (speed <= c.maxDriftDisableSpeedInstantKmPH || timerToStopDriftMode >= c.maxTimeToDisableDriftModeAfterDelay) {
        m_raceOrDriftParam = 0;
        timerToStopDriftMode = 0;
        cheatDriftStopTime = now;
      } else if (std::fabs(driftAngleDeg()) < maxDriftAngleToDisableDrift ||
                 speed <= c.maxDriftDisableSpeedWithDelayKmPH) {
        timerToStopDriftMode += eng::Time::fixedDeltaTime();
      } else {
        timerToStopDriftMode = 0;
      }
    } else if (localVelocity().z > 0.1f && std::fabs(m_steer) >= std::fabs(c.minSteerToStartDrift)) {
      if (speed >= c.minDriftEnabledSpeedKmPHAuto) {
        StartDriftMode(now);
      } else if (speed >= c.minDriftEnabledSpeedKmPHWithHandbrake && rearHandbreak) {
        // A handbrake start skips the start ramp.
        StartDriftMode(now - 10);
      }
    }
  }
  m_tractionControl->active = m_driftCheatEnabledParam < 1;
}

void Car::ProcessDriftPhysics() {
  if (m_driftCheatEnabledParam < 1) return;
  CheatPhysicsSettings& c = settings()->cheatPhysicsSettings;
  const float dt = eng::Time::fixedDeltaTime();
  const float now = eng::Time::time();
  eng::Transform& body = *m_transform;
  eng::Vector3 v = m_rigidbody->velocity();
  const float lz = body.InverseTransformDirection(v).z;
  const float curDA = driftAngleDeg();
  const float spd = Utils::MperSecToKmPerHour(v.magnitude());
  const float maxDA = TotalMaxCheatDA();
  const float cap = c.GetMaxCheatSpeed(curDA, maxDA, TotalMaxCheatSpeedForward());
  rearHandbreak = inputData && inputData->rearHandbrake();
  const bool drifting = m_raceOrDriftParam >= 1;
  const bool rearOnGround = !(m_rearWheels[0]->isInAir() && m_rearWheels[1]->isInAir());

  // A. Speed: push or loss, and while racing the sideways slide dies out.
  if (rearOnGround) {
    const DriftLayerRules::SpeedRule rule =
        DriftLayerRules::ChooseSpeedRule(c, drifting, rearHandbreak, m_isBraking, m_throttle, m_steer, spd, cap, curDA);
    if (rule.push) {
      eng::Vector3 direction;
      if (drifting) {
        direction = v.magnitude() > 1e-5f ? v.normalized() : eng::Vector3::zero;
      } else {
        direction = isOnReverse() ? -body.forward() : body.forward();
      }
      v = v + direction * (DriftLayerRules::PushPerThrottle(c, drifting, spd, curDA, m_steer) * dt * m_throttle);
    }
    const float magnitude = v.magnitude();
    if (magnitude != 0) {
      const float k = dt * rule.lossPerSec / magnitude;
      if (k >= 0) v = v * (1 - std::min(k, 1.0f));
    }
    if (!drifting) {
      eng::Vector3 local = body.InverseTransformDirection(v);
      local.x *= c.xLocalVelocityCoefWhenRacingByTime.Calculate(now - cheatDriftStopTime);
      v = body.TransformDirection(local);
    }
  }

  if (drifting) {
    // B. The target drift angle, eased in after a start.
    float target = DriftLayerRules::TargetDriftAngle(m_steer, maxDA, curDA, REVERSE_STEER_INPUT_DRIFT_MODE,
                                                     reverseInputDACoef, reverseInputDADelta, TotalMaxCheatDA_LIMIT);
    target *= DriftLayerRules::StartRampFactor(c, spd, now, cheatDriftStartTime);
    const float e = target == 0 ? 0.0f : -curDA / maxDA;

    // C1. The velocity turns toward the body; the yaw rate carries the body to the target.
    if (m_frontWheels[0]->isInAir() && m_frontWheels[1]->isInAir()) {
      if (rearOnGround) m_rigidbody->SetVelocity(v);
      return;
    }
    float s = e * c.GetVelocitySteerSpeedBySpeed(cap) * dt;
    if (rearHandbreak) s *= c.speedSteerStepAngleCoefWhenRearhandbrake;
    s *= c.GetVelocitySteerSpeedCoefByDA(curDA);
    if (e * m_steer > 0) s *= c.GetVelocitySteerSpeedCoefBySteer(m_steer);
    v = eng::Quaternion::AngleAxis(s, eng::Vector3::up) * v;
    const float da2 = Utils::GetDriftAngle(body.rotation(), v);
    const float r = rearHandbreak && std::fabs(target) > std::fabs(da2) && target * da2 >= 0
                        ? c.rearHandbreakRotationCoef
                        : 1.0f;
    eng::Vector3 angular = m_rigidbody->angularVelocity();
    angular.y = s + r * c.GetYAngleSpeedDeltaByDeltaDA(target - da2) *
                        c.yAngleSpeedCoefBySpeed.CalculateWithPower(spd, c.yAngleSpeedCoefBySpeedPower) *
                        -0.017453292f;
    m_rigidbody->SetAngularVelocity(angular);
    m_rigidbody->SetVelocity(v);
    return;
  }

  // C2. Racing: the steering turns the body about the rear wheel on the side it steers to.
  const BodySettings& b = *settings();
  const float side = m_steer < 0 ? -1.0f : 1.0f;
  const eng::Vector3 pivot = body.position() - body.forward() * (b.carRearAxleShiftMm * 0.001f) +
                             body.right() * (side * b.carRearAxleWidthMm * 0.5f * 0.001f);
  eng::Vector3 angular = m_rigidbody->angularVelocity();
  if (std::fabs(angular.y) < 0.06f) {
    const float steer = lz >= 0 ? m_steer : -m_steer;
    body.RotateAround(pivot, eng::Vector3::up, steer * dt * c.GetRotationCoefWhenRacingTotal(spd));
  }
  angular.y *= c.yAngleSpeedCoefWhenRacingByTime.Calculate(now - cheatDriftStopTime);
  m_rigidbody->SetAngularVelocity(angular);
  m_rigidbody->SetVelocity(v);
}

}  // namespace game
