#pragma once
// Developer test driver: drives the car on its object round the track, from the physics step after
// it is added, by forcing the throttle and steer of the input record the car reads (whatever else
// writes to it); a car without a record is left alone.
//
// With a track spline (the configuration in `trackConfig`, else the ride's) it follows the racing
// line: it samples the spline once into points about a metre apart, keeps the nearest point ahead
// (a forward window, the whole line when the car is far from it), steers at a point a little ahead
// (further the faster it goes) and holds the speed the line's bends allow over the braking
// distance ahead, braking above it. When the car's companion shows the respawn button (off the
// track, on its roof) the driver presses it, as a player would. Without a spline: full throttle,
// straight ahead.
//
// At its start it takes its services (`rideManager`), the car's `MainVehicleScript` (`mvs`) and
// the spline points of the ride's track configuration (`splinePointsHolderScript`), which the line
// comes from when no `trackConfig` is given; the line is looked for again at every step until one
// is found.
//
// Physics step (FixedUpdate). Units: m, m/s, km/h where named, degrees. Main thread only.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/math/vector3.h"
#include "game/core/dependency_injector.h"

namespace game {

class BezierSplineNM;
class MainVehicleScript;
class RideManager;
class SplinePointsHolder;
class TrackConfigHolder;

class AITestScript : public eng::Component {
 public:
  /// The configuration to follow; none: the ride manager's.
  eng::Ref<TrackConfigHolder> trackConfig;
  DI::Dependency<RideManager> rideManager;
  /// The car's script, taken at the start (none on a bare vehicle).
  eng::Ref<MainVehicleScript> mvs;
  /// The spline points of the ride's track configuration, taken at the start (none outside a ride).
  eng::Ref<SplinePointsHolder> splinePointsHolderScript;

  template <class V>
  static void Fields(V& v) {
    v("rideManager", &AITestScript::rideManager);
  }

  void Start() override;
  void FixedUpdate() override;

  /// The line's points as sampled (empty until a spline was found), and the nearest one's index.
  const std::vector<eng::Vector3>& line() const { return line_; }
  int lineIndex() const { return index_; }
  /// Laps of the line the car has passed the end of since the driver started.
  int lapsDriven() const { return laps_; }
  /// The speed the driver holds at the moment, km/h.
  float targetSpeedKmh() const { return targetKmh_; }

 private:
  const BezierSplineNM* FindSpline() const;
  void SampleLine(const BezierSplineNM& spline);
  void UpdateIndex(const eng::Vector3& position);
  /// The speed (km/h) the bends within `distance` m ahead allow.
  float AllowedSpeedKmh(float distance) const;

  std::vector<eng::Vector3> line_;
  float spacing_ = 1;  ///< m between line points
  int index_ = -1;
  int laps_ = 0;
  float targetKmh_ = 0;
};

}  // namespace game
