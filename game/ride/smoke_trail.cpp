/*
 * Turns the gap between two smoke emissions into particles: GetSmokePoints spaces points along it,
 * and Puffs gives each one a jittered position, a lifetime and a count. GrassAndMudAmount stands
 * apart and scales dust by speed alone.
 */
#include "game/ride/smoke_trail.h"

#include <algorithm>
#include <cmath>

#include "game/physics/vehicle_random.h"

namespace game {

std::vector<eng::Vector3> SmokeTrail::GetSmokePoints(const eng::Vector3& n, const eng::Vector3& l, float lastSmokeTime,
                                                     float now, const SmokeParametersHolder& p) {
  const float d = (n - l).magnitude();
  // A spacing that is zero, negative or NaN also yields the single point, which keeps the division
  // below valid.
  if (lastSmokeTime == 0 || now - lastSmokeTime > p.maxSmokeDeltaTimeToContinousSmoke || d <= p.maxSmokePointDistance ||
      !(p.maxSmokePointDistance > 0))
    return {n};
  const eng::Vector3 u = d <= 0.00001f ? eng::Vector3{} : (n - l) * (1.0f / d);
  // With d = 0.5 and a spacing of 0.2 this is floor(2.5) + 1 = 3 points, at 0, 0.2 and 0.4 from l.
  const int count = int(std::floor(d / p.maxSmokePointDistance)) + 1;
  std::vector<eng::Vector3> points;
  points.reserve(std::size_t(count));
  for (int i = 0; i < count; ++i) points.push_back(l + u * (p.maxSmokePointDistance * float(i)));
  return points;
}

std::vector<SmokePuff> SmokeTrail::Puffs(const std::vector<eng::Vector3>& points, SkidSmokeType surface,
                                         const SmokeParametersHolder& p) {
  std::vector<SmokePuff> puffs;
  puffs.reserve(points.size());
  const float h = p.randomSmokePointsRange * 0.5f;
  for (std::size_t i = 0; i < points.size(); ++i) {
    SmokePuff puff;
    // Takes three draws per point, even when the range is 0.
    puff.position = points[i] + eng::Vector3{VehicleRandom::Range(-h, h), VehicleRandom::Range(-h, h),
                                             VehicleRandom::Range(-h, h)};
    puff.lifetime = i + 1 == points.size() ? p.mainSmokeLifetime : p.smallSmokeLifetime;
    puff.count = surface == SkidSmokeType::ASPHALT ? 1 : 2;
    puffs.push_back(puff);
  }
  return puffs;
}

float SmokeTrail::GrassAndMudAmount(float v, const SmokeParametersHolder& p) {
  if (v <= p.minVelocityToSmokeOnGrassKmH) return 0;
  // With a full speed of 40, 12 km/h gives 0.3, raised to 0.4, and 20 km/h gives 0.5. A full speed
  // of 0 or less gives 1.
  return std::clamp(p.maxVelocityToMaxSmokeOnGrassKmH > 0 ? v / p.maxVelocityToMaxSmokeOnGrassKmH : 1.0f, 0.4f, 1.0f);
}

}  // namespace game
