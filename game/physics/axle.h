#pragma once
// One axle: joins the physics of its left and right wheel. In every fixed step it splits the drive
// torque between the wheels by their ground forces (the wheel with less grip force gets more),
// locks its differential progressively after differentialLockDelayMs when the throttle is applied
// and the wheel speeds differ (the lock pulls the split towards 50/50 and holds both wheels to the
// engine), updates both wheels and pushes the body down at the less compressed wheel as an
// anti-roll bar. Times are game times; speeds in rpm; torques in N·m.
#include <optional>

#include "engine/math/vector2.h"

namespace eng {
class Rigidbody;
}

namespace game {

struct SuspensionSettings;
class TractionControl;
class WheelSuspensionPhysics;

class Axle {
 public:
  /// The traction control argument is not kept.
  Axle(eng::Rigidbody* rigidbody, WheelSuspensionPhysics* leftWheelPhys, WheelSuspensionPhysics* rightWheelPhys,
       SuspensionSettings* settings, TractionControl* tractionControl = nullptr);

  /// 0 open … 1 locked.
  float differentialLockAmount() const { return m_differentialLockAmount; }
  /// The signed rpm of the wheel turning faster (the right one on a tie).
  float axleRpm() const;
  /// kg·m² of the wheels the engine is connected to: the left wheel's, twice when fully locked.
  float GetConnectedMomentOfInertia() const;
  /// N·m the wheels put back on the drivetrain: the wheel with the larger share alone while the
  /// axle is not fully locked and the shares differ, else both.
  float GetBrakeTorque() const;
  /// The slip (x ratio, y slip-angle tangent) chosen the same way; the mean of both wheels else.
  eng::Vector2 GetAxleSlip() const;
  /// Torque shares of the last step.
  float lastLeftTorquePart() const { return m_lastLeftTorquePart; }
  float lastRightTorquePart() const { return m_lastRightTorquePart; }

  /// Updates both wheels with their share of the drive torque and the brake torques (N·m), then
  /// applies the anti-roll bar. inducedWheelRpm and areWheelsLockedToEngine come from the
  /// transmission; throttleInput decides the differential lock.
  void UpdateState(float motorTorque, std::optional<float> inducedWheelRpm, bool areWheelsLockedToEngine,
                   float brakeTorque, float handbrakeTorque, float throttleInput);

  WheelSuspensionPhysics* leftWheel() const { return m_leftWheelPhys; }
  WheelSuspensionPhysics* rightWheel() const { return m_rightWheelPhys; }

 private:
  bool IsLockRequired(float throttleInput) const;
  void ApplyAntiRollBar();

  eng::Rigidbody* m_rigidbody;
  SuspensionSettings* m_settings;
  WheelSuspensionPhysics* m_leftWheelPhys;
  WheelSuspensionPhysics* m_rightWheelPhys;
  float m_differentialLockAmount = 0;
  float m_blockingStartTime = 0;  ///< game time the current lock request began, s; 0 when none
  float m_lastLeftTorquePart = 0.5f;
  float m_lastRightTorquePart = 0.5f;
};

}  // namespace game
