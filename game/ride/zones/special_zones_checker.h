#pragma once
// `SpecialZonesChecker`: one per ride, made by the ride-mode controller over the ride's drift
// zones. `UpdateState` runs at every late update of the local car's position simulator while
// riding, with whether the drift scorer is in DRIFT:
//   - drifting, no current zone: the first zone still left (in list order) that a wheel probe
//     reports becomes current (`onEnterSpecialZone`; no stay for the entry update);
//   - drifting in the current zone: the car's straight-line move since the last update adds to the
//     distance covered (`onStaySpecialZone` with it, m); a probe no longer on it leaves it;
//   - not drifting in a zone: it is left.
// Leaving raises `onExitSpecialZone` with the share of the zone's `length` covered (1 above 0.95; a
// length of 0 or less counts as 1 m, logged "zoneLength <= 0f!") and uses the zone up until
// `ResetSpecialZones`. Only the current zone is tested while there is one.
//
// The car's position is the physical car's (BaseVehicle transform), m. The simulator is held
// weakly: once it is gone no probe reports a zone. Events are raised through SafeInvoke. Main
// thread only.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"

namespace game {

class BaseVehicle;
class BezierSplineNM;
class CarPositionSimulator;
class SpecialZoneBase;

class SpecialZonesChecker {
 public:
  static constexpr std::string_view SPECIAL_ZONE_LAYER_NAME = "SpecialZone";

  eng::Event<SpecialZoneBase*> onEnterSpecialZone;
  /// (zone, metres moved since the previous update)
  eng::Event<SpecialZoneBase*, float> onStaySpecialZone;
  /// (zone, share of its length covered, 0..1)
  eng::Event<SpecialZoneBase*, float> onExitSpecialZone;

  SpecialZonesChecker(BaseVehicle* targetVehicle, CarPositionSimulator* simulator, std::vector<SpecialZoneBase*> zones,
                      BezierSplineNM* spline);
  SpecialZonesChecker(const SpecialZonesChecker&) = delete;
  SpecialZonesChecker& operator=(const SpecialZonesChecker&) = delete;

  void UpdateState(bool isDrifting);
  /// Every zone can be entered again.
  void ResetSpecialZones();
  /// Some wheel probe of the local car reports one of the zone's colliders.
  bool AnyPointInZone(const SpecialZoneBase* zone) const;
  void ClearAll() {}

  SpecialZoneBase* currentZone() const { return currentZone_.get(); }
  const std::vector<eng::Ref<SpecialZoneBase>>& specialZones() const { return specialZones_; }
  const std::vector<eng::Ref<SpecialZoneBase>>& specialZonesLeft() const { return specialZonesLeft_; }
  float currentDistanceInZone() const { return currentDistanceInZone_; }
  int specialZonesLayer() const { return specialZonesLayer_; }

 private:
  eng::Vector3 TargetPosition() const;
  void ProcessExitFromZone();

  std::vector<eng::Ref<SpecialZoneBase>> specialZones_;
  std::vector<eng::Ref<SpecialZoneBase>> specialZonesLeft_;
  eng::Ref<SpecialZoneBase> currentZone_;
  eng::Ref<BaseVehicle> targetVehicle_;
  CarPositionSimulator* simulator_ = nullptr;
  std::weak_ptr<void> simulatorLife_;
  BezierSplineNM* m_spline = nullptr;
  std::optional<eng::Vector3> lastTargetPosInZone_;
  float currentDistanceInZone_ = 0;
  int specialZonesLayer_ = 0;
};

}  // namespace game
