#pragma once
// The lean geometry of the motorcycle: the body's measured lean, the lean a turn asks for and the
// swing-arm angle that follows the rear wheel. Pure functions of their inputs, shared by the
// motorcycle component and its tests.
//
// Angles in degrees; the lean is a rotation about the body's forward axis, positive leaning left
// (the platform's Euler z: the right axis turns towards up).
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace game {

struct MotorcycleLean {
  /// m/s: below this speed at either reference point the turn asks for no lean.
  static constexpr float kMinReferencePointSpeed = 1.0f;

  /// The body's lean from its world rotation: the Euler z angle (0..360) with 360 taken off above
  /// 180, so -180..180.
  static float MeasuredLean(const eng::Quaternion& bodyRotation);

  /// The lean (degrees, within ±maxLeaningAngle) of a steady turn at the current motion. F and B
  /// are the points one metre ahead of and behind `position` along `forward`, `frontVelocity` and
  /// `rearVelocity` the body's velocities at them (m/s, world axes). The ground-plane lines through
  /// F and B perpendicular to those velocities meet at the turn centre K; R is the ground-plane
  /// distance F–K, negative when K lies to the right (along `right`). The lean is
  /// atan((vx² + vz²) / (R × gravity)) for the body's `velocity`; 0 below 1 m/s at F or B, for
  /// parallel lines (no centre) and for a result that is not a number. gravity in m/s² (magnitude).
  static float TargetLean(const eng::Vector3& position, const eng::Vector3& forward, const eng::Vector3& right,
                          const eng::Vector3& frontVelocity, const eng::Vector3& rearVelocity,
                          const eng::Vector3& velocity, float gravity, float maxLeaningAngle);

  /// The swing arm's turn about its x axis (degrees) that lifts a wheel end `armLength` metres
  /// behind the pivot by `height` metres: asin(height / armLength), 0 when |height| ≥ armLength (or
  /// the arm has no length).
  static float SwingArmAngle(float height, float armLength);
};

}  // namespace game
