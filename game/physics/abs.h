#pragma once
// Anti-lock brake limiter of one wheel, owned by the wheel's physics, which asks it for the brake
// torque to apply in every fixed step. While the wheel's braking slip stays above the activation
// slip the torque is cut to 3/4 per step; once the slip has fallen below the release slip and the
// unlock delay has passed since the last cut, it is given back by 4/3 per step up to the full
// torque. Below ABSMinSpeedKmH the torque passes unchanged. Times are game times.
#include <optional>

#include "engine/math/vector3.h"

namespace game {

struct WheelSettings;
class WheelSuspensionPhysics;

class ABS {
 public:
  static constexpr float ReductionStep = 0.75f;
  static constexpr float IncreaseStep = 1.3333334f;

  ABS(const WheelSettings& settings, const WheelSuspensionPhysics& wheelPhys)
      : m_settings(&settings), m_wheelPhys(&wheelPhys) {}

  /// The brake torque to apply this step (N·m), given the requested one and the body's velocity
  /// (m/s, world axes). Reads the wheel's slip of the previous step.
  float LimitBrakeTorque(float brakeTorque, const eng::Vector3& vehicleVelocity);

  /// Share of the requested torque that passes, 0..1.
  float reductionCoeff() const { return m_reductionCoeff; }
  /// Game time of the last reduction, s; none once the torque is fully given back.
  std::optional<float> lockTime() const { return m_lockTime; }

 private:
  const WheelSettings* m_settings;
  const WheelSuspensionPhysics* m_wheelPhys;
  std::optional<float> m_lockTime;
  float m_reductionCoeff = 1;
};

}  // namespace game
