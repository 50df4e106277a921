#include "game/physics/motorcycle_lean.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace game {

namespace {

/// z component of the cross product of two ground-plane vectors given as (x, z).
float Cross2(float ax, float az, float bx, float bz) { return ax * bz - az * bx; }

}  // namespace

float MotorcycleLean::MeasuredLean(const eng::Quaternion& bodyRotation) {
  float z = bodyRotation.eulerAngles().z;
  if (z > 180) z -= 360;
  return z;
}

float MotorcycleLean::TargetLean(const eng::Vector3& position, const eng::Vector3& forward, const eng::Vector3& right,
                                 const eng::Vector3& frontVelocity, const eng::Vector3& rearVelocity,
                                 const eng::Vector3& velocity, float gravity, float maxLeaningAngle) {
  const float minSqr = kMinReferencePointSpeed * kMinReferencePointSpeed;
  if (frontVelocity.sqrMagnitude() < minSqr || rearVelocity.sqrMagnitude() < minSqr) return 0;
  const eng::Vector3 f = position + forward;
  const eng::Vector3 b = position - forward;
  // Directions of the two lines: up × v, horizontal and perpendicular to v's ground part.
  const eng::Vector3 df = eng::Vector3::Cross(eng::Vector3::up, frontVelocity);
  const eng::Vector3 db = eng::Vector3::Cross(eng::Vector3::up, rearVelocity);
  // f + s·df = b + t·db in (x, z).
  const float denominator = Cross2(df.x, df.z, db.x, db.z);
  if (denominator == 0) return 0;  // parallel: straight running has no turn centre
  const float s = Cross2(b.x - f.x, b.z - f.z, db.x, db.z) / denominator;
  const float kx = f.x + s * df.x;
  const float kz = f.z + s * df.z;
  float radius = std::sqrt((kx - f.x) * (kx - f.x) + (kz - f.z) * (kz - f.z));
  if ((kx - f.x) * right.x + (kz - f.z) * right.z > 0) radius = -radius;
  const float groundSpeedSqr = velocity.x * velocity.x + velocity.z * velocity.z;
  float lean = std::atan(groundSpeedSqr / (radius * gravity)) * eng::Mathf::Rad2Deg;
  if (std::isnan(lean)) lean = 0;
  return eng::Mathf::Clamp(lean, -maxLeaningAngle, maxLeaningAngle);
}

float MotorcycleLean::SwingArmAngle(float height, float armLength) {
  if (!(std::fabs(height) < armLength)) return 0;
  return std::asin(height / armLength) * eng::Mathf::Rad2Deg;
}

}  // namespace game
