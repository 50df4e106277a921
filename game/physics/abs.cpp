/*
 * Scales the requested brake torque by a coefficient that persists between calls, cutting it while
 * the wheel slips and restoring it in steps afterwards.
 */
#include "game/physics/abs.h"

#include "engine/core/time.h"
#include "game/physics/settings/wheel_settings.h"
#include "game/physics/utils.h"
#include "game/physics/wheel_suspension_physics.h"

namespace game {

float ABS::LimitBrakeTorque(float brakeTorque, const eng::Vector3& vehicleVelocity) {
  const WheelSettings& s = *m_settings;
  if (Utils::MperSecToKmPerHour(vehicleVelocity.magnitude()) < s.ABSMinSpeedKmH) return brakeTorque;
  // Braking slip: positive while the wheel turns slower than the ground.
  const float slip = -m_wheelPhys->currentSlip.x;
  const float now = eng::Time::time();
  if (slip > s.ABSActivationSlip) {
    m_lockTime = now;
    m_reductionCoeff *= ReductionStep;
  }
  // A cut in this call has just renewed the lock time, so recovery waits out the delay. Two cuts
  // leave 0.5625, regained as 0.75, then 1.
  if (slip < s.ABSReleaseSlip && m_lockTime && now > *m_lockTime + s.ABSUnlockDelay) {
    m_reductionCoeff *= IncreaseStep;
    if (m_reductionCoeff >= 1) {
      m_reductionCoeff = 1;
      m_lockTime.reset();
    }
  }
  return m_reductionCoeff * brakeTorque;
}

}  // namespace game
