/*
 * Divides drive torque between two wheels and feeds their state back to the drivetrain. A step
 * first settles the differential lock, then derives the torque shares from the wheels' current
 * friction, updates both wheels and finally applies the anti-roll force. The lock amount and the
 * shares are kept, and the torque, slip and inertia getters use them to decide which wheels
 * represent the axle.
 */
#include "game/physics/axle.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/settings/suspension_settings.h"
#include "game/physics/wheel_suspension_physics.h"

namespace game {

using eng::Mathf;

Axle::Axle(eng::Rigidbody* rigidbody, WheelSuspensionPhysics* leftWheelPhys, WheelSuspensionPhysics* rightWheelPhys,
           SuspensionSettings* settings, TractionControl* /*tractionControl*/)
    : m_rigidbody(rigidbody), m_settings(settings), m_leftWheelPhys(leftWheelPhys), m_rightWheelPhys(rightWheelPhys) {}

float Axle::axleRpm() const {
  const float left = m_leftWheelPhys->rpm();
  const float right = m_rightWheelPhys->rpm();
  return Mathf::Abs(left) > Mathf::Abs(right) ? left : right;
}

float Axle::GetConnectedMomentOfInertia() const {
  // The exact comparison works because the lock amount is either set to 1 or clamped to it; a
  // partial lock still counts one wheel.
  return m_leftWheelPhys->momentOfInertia * (m_differentialLockAmount == 1 ? 2.0f : 1.0f);
}

float Axle::GetBrakeTorque() const {
  if (m_differentialLockAmount != 1 && m_lastLeftTorquePart != m_lastRightTorquePart)
    return m_lastLeftTorquePart > m_lastRightTorquePart ? m_leftWheelPhys->lastExternalTorque
                                                        : m_rightWheelPhys->lastExternalTorque;
  return m_leftWheelPhys->lastExternalTorque + m_rightWheelPhys->lastExternalTorque;
}

eng::Vector2 Axle::GetAxleSlip() const {
  if (m_differentialLockAmount != 1 && m_lastLeftTorquePart != m_lastRightTorquePart)
    return m_lastLeftTorquePart > m_lastRightTorquePart ? m_leftWheelPhys->currentSlip : m_rightWheelPhys->currentSlip;
  return (m_leftWheelPhys->currentSlip + m_rightWheelPhys->currentSlip) * 0.5f;
}

bool Axle::IsLockRequired(float throttleInput) const {
  const SuspensionSettings& s = *m_settings;
  if (Mathf::Abs(throttleInput) < s.maxThrottleInputToUnlockDiff) return false;
  if (s.differentialLockability == 0) return false;
  // A full lock holds itself here even after the wheel speeds have converged, until the throttle
  // drops below the threshold.
  if (s.differentialLockability == 100 || m_differentialLockAmount == 1) return true;
  // About 30 rpm ÷ lockability of speed difference between the wheels.
  return Mathf::Abs(m_leftWheelPhys->rpm() - m_rightWheelPhys->rpm()) > 1 / (s.differentialLockability * 0.0333f);
}

void Axle::UpdateState(float motorTorque, std::optional<float> inducedWheelRpm, bool areWheelsLockedToEngine,
                       float brakeTorque, float handbrakeTorque, float throttleInput) {
  const SuspensionSettings& s = *m_settings;
  // Must run before the reset below, because it reads the previous step's lock amount to keep a
  // full lock engaged.
  const bool lock = IsLockRequired(throttleInput);
  m_differentialLockAmount = 0;
  if (lock) {
    const float now = eng::Time::time();
    if (m_blockingStartTime == 0) m_blockingStartTime = now;
    // With a 500 ms delay, 250 ms after the request began the amount is 0.5. A zero delay locks at
    // once and avoids the division.
    m_differentialLockAmount = s.differentialLockDelayMs == 0
                                   ? 1.0f
                                   : Mathf::Clamp01((now - m_blockingStartTime) * 1000 / s.differentialLockDelayMs);
  } else {
    m_blockingStartTime = 0;
  }

  // The wheel with less longitudinal ground force gets more of the torque; the lock evens it out.
  const float a = Mathf::Abs(m_leftWheelPhys->currentFriction().x);
  const float b = Mathf::Abs(m_rightWheelPhys->currentFriction().x);
  float leftShare = 0.5f;
  float rightShare = 0.5f;
  // With ground forces of 100 left and 300 right, the shares become 0.75 and 0.25. Without any
  // force on either wheel they stay equal, avoiding a division by zero.
  if (a + b != 0) {
    leftShare = b / (a + b);
    rightShare = a / (a + b);
  }
  // Half locked, shares of 0.75 and 0.25 become 0.625 and 0.375; their sum stays 1.
  const float evening = Mathf::Clamp01(m_differentialLockAmount);
  leftShare = leftShare + (0.5f - leftShare) * evening;
  rightShare = rightShare + (0.5f - rightShare) * evening;

  bool lockLeft = false;
  bool lockRight = false;
  if (areWheelsLockedToEngine) {
    // Until fully locked, the engine holds the wheel with the larger share, or both when the
    // shares are equal.
    lockLeft = leftShare >= rightShare || m_differentialLockAmount == 1;
    lockRight = rightShare >= leftShare || m_differentialLockAmount == 1;
  }
  m_leftWheelPhys->UpdateState(motorTorque * leftShare, inducedWheelRpm, lockLeft, brakeTorque, handbrakeTorque);
  m_rightWheelPhys->UpdateState(motorTorque * rightShare, inducedWheelRpm, lockRight, brakeTorque, handbrakeTorque);
  // Stored so that the torque and slip getters pick the same wheel as this step's split.
  m_lastLeftTorquePart = leftShare;
  m_lastRightTorquePart = rightShare;
  ApplyAntiRollBar();
}

void Axle::ApplyAntiRollBar() {
  const float a = m_leftWheelPhys->lastWheelPosOnSuspension;
  const float b = m_rightWheelPhys->lastWheelPosOnSuspension;
  // On a tie the side does not matter, as the force is zero.
  const eng::Vector3 at = a - b < 0 ? m_leftWheelPhys->position() : m_rightWheelPhys->position();
  m_rigidbody->AddForceAtPosition(
      -m_rigidbody->transform()->up() * (Mathf::Abs(a - b) * m_settings->antiRollBarStiffness), at);
}

}  // namespace game
