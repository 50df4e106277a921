#pragma once
// The tyre smoke of one wheel between two emission passes: the smoke settings record a car's
// wheels share, the trail points that fill the gap since the last emission, the particles each
// point gets (lifetime and count by surface) and the grass and mud dust rule.
//
// Units: metres, seconds (game time), km/h. Pure functions; random jitter from VehicleRandom.
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "game/physics/settings/surface_phys_parameters.h"

namespace game {

struct SmokeParametersHolder {
  float maxSmokeDeltaTimeToContinousSmoke = 0.3f;  ///< s; a longer gap starts a new trail
  float maxSmokePointDistance = 0.2f;              ///< m between filling points
  float mainSmokeLifetime = 2;                     ///< s, the newest point's particle
  float smallSmokeLifetime = 1;                    ///< s, the filling particles
  float minVelocityToSmokeOnGrassKmH = 10;
  float maxVelocityToMaxSmokeOnGrassKmH = 40;
  bool debugSmoking = false;
  bool disableSmoke = false;
  bool smokeOnlyWhenSkidding = false;
  float minSkidmarksIntensity = 0;
  float smokeVelocityCoef = 0;
  float minSlipSmokeAmount = 0.3f, maxSlipSmokeAmount = 2;
  float smokeCoef = 1;
  float randomSmokePointsRange = 0;                ///< m, side of the jitter cube
  eng::Color smokeColor{1, 1, 1, 1};
  float maxSmokeBackSpeed = 0.1f;
  float maxSmokeSideSpeed = 0.1f;
  float smokeSizeBySpeedDivider = 50;
  float maxSmokeSizeBySpeedCoef = 2;
};

/// One particle emission at a trail point.
struct SmokePuff {
  eng::Vector3 position;
  float lifetime = 0;  ///< s
  int count = 0;       ///< particles per emitter
};

class SmokeTrail {
 public:
  /// The points from the last point L toward the new one N: N alone when there was no emission
  /// yet (lastSmokeTime 0), the last one is more than maxSmokeDeltaTimeToContinousSmoke ago, or
  /// the two are within maxSmokePointDistance; otherwise floor(d / spacing) + 1 points from L on,
  /// spaced by maxSmokePointDistance (stopping short of N).
  static std::vector<eng::Vector3> GetSmokePoints(const eng::Vector3& newPoint, const eng::Vector3& lastPoint,
                                                  float lastSmokeTime, float now, const SmokeParametersHolder& p);
  /// The puffs of those points: the last gets mainSmokeLifetime, the others smallSmokeLifetime;
  /// 1 particle on asphalt, 2 on any other surface; each position jittered within the cube.
  static std::vector<SmokePuff> Puffs(const std::vector<eng::Vector3>& points, SkidSmokeType surface,
                                      const SmokeParametersHolder& p);
  /// The dust amount on grass and mud at the player's speed: 0 at or below the least speed, else
  /// clamp(v / full speed, 0.4, 1).
  static float GrassAndMudAmount(float speedKmH, const SmokeParametersHolder& p);
};

}  // namespace game
