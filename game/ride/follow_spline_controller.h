#pragma once
// A steering aid on the player's car that nudges it back along the track spline: while it is
// switched on (only the developer tools do) and the player neither steers nor drifts at speed, a
// car near the line whose heading is off by more than a small angle gets a one-shot forced steer
// toward it. The car consumes a one-shot steer at its next input reading, so a correction lasts one
// physics step per frame in which the conditions hold.
//
// The spline is sampled once, when the component is enabled with a track configuration (or when
// CacheSpline is called), into `spCachedPointsCount` points; each frame the nearest is found by a
// linear scan. `statusString` tells where the last frame stopped: "not active", "step 1 out"
// (steering, drifting or too slow), "step 2 out" (too far or heading too far off), "step 3 out"
// (heading close enough) or "correcting!".
//
// Frames: the per-frame update. Units: m, km/h, degrees. Main thread.
// Seams: the car factory sets `trackConfig` (the ride's configuration) before enabling it.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"
#include "game/core/dependency_injector.h"

namespace eng {
class Rigidbody;
}

namespace game {

class BaseVehicle;
class BezierSplineNM;
class InputManager;
class TrackConfigHolder;

class FollowSplineController : public eng::Component {
 public:
  bool isActive = false;
  /// A larger player steer (|steer|) disables the aid.
  float maxSteerToFollowSpline = 0.05f;
  /// Degrees; a larger |drift angle| disables the aid.
  float maxDriftAngleToFollowSpline = 2;
  /// km/h; the aid needs a speedometer speed above this.
  float minSpeedToFollowSpline = 35;
  /// m from the nearest cached point.
  float maxDistanceToFollowSpline = 15;
  /// Degrees; a larger heading error disables the aid.
  float maxAngleToFollowSpline = 10;
  /// Degrees; a smaller heading error needs no correction.
  float minAngleToFollowSpline = 1;
  /// The steer applied when correcting (the developer panel offers 0.01..0.2).
  float steerToFollowSpline = 0.05f;
  int spCachedPointsCount = 1000;
  /// The ride's track configuration; its spline is cached on enable.
  eng::Ref<TrackConfigHolder> trackConfig;

  template <class V>
  static void Fields(V& v) {
    using F = FollowSplineController;
    v("isActive", &F::isActive);
    v("maxSteerToFollowSpline", &F::maxSteerToFollowSpline);
    v("maxDriftAngleToFollowSpline", &F::maxDriftAngleToFollowSpline);
    v("minSpeedToFollowSpline", &F::minSpeedToFollowSpline);
    v("maxDistanceToFollowSpline", &F::maxDistanceToFollowSpline);
    v("maxAngleToFollowSpline", &F::maxAngleToFollowSpline);
    v("minAngleToFollowSpline", &F::minAngleToFollowSpline);
    v("steerToFollowSpline", &F::steerToFollowSpline);
    v("spCachedPointsCount", &F::spCachedPointsCount);
    v("trackConfig", &F::trackConfig);
    v("m_inputManager", &F::m_inputManager);
  }

  // Results of the last frame, for the developer panel.
  std::string statusString;
  eng::Vector3 nearestSplinePoint;
  eng::Vector3 nearestSplinePointDirection;
  /// Signed heading error, degrees (+ when the spline runs to the right of the car's heading).
  float angleToSpline = 0;
  float nearestT = 0;
  float dt = 0.005f;

  /// Samples the spline into the cached points: t from 0 in steps of 1 / count while below 1.
  void CacheSpline(const BezierSplineNM& spline);
  const std::vector<eng::Vector3>& spCachedPoints() const { return m_spCachedPoints; }

  void OnEnable() override;
  void Update() override;

 private:
  DI::Dependency<InputManager> m_inputManager;
  eng::Ref<BaseVehicle> m_vehicle;
  eng::Ref<eng::Rigidbody> m_rigidbody;
  std::vector<eng::Vector3> m_spCachedPoints;
};

}  // namespace game
