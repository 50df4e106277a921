#pragma once
// Drift zones ("clipping zones"): marked stretches of a track where drifting raises the combo.
// A zone is not a physics trigger: the local car's position simulator reports, per wheel probe,
// the "SpecialZone" collider under it, and the ride's SpecialZonesChecker turns that into zone
// entries, stays and exits. `SpecialZoneBase` only says which colliders belong to a zone and how
// long the zone is along the racing line.
//
// Life: when it starts it fills its services, listens to RideManager::onNewLapStarted (nothing to
// do) and onTrackLoaded (fills them again), and lists the colliders of its object and its active
// children; it stops listening when destroyed.
//
// The two kinds differ only in `OnPlayerEnter`, which nothing in the ride calls: the zone bonus
// comes from the checker and the ride-mode controller alone. Main thread only.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/core/dependency_injector.h"

namespace eng {
class Collider;
class GameObject;
}  // namespace eng

namespace game {

class RideManager;

class SpecialZoneBase : public eng::Component {
 public:
  DI::Dependency<RideManager> m_rideManager;
  /// Set in the scene; read by nothing.
  eng::Ref<eng::GameObject> mainObject;
  /// The zone's length along the racing line, m.
  float length = 1;

  template <class V>
  static void Fields(V& v) {
    v("m_rideManager", &SpecialZoneBase::m_rideManager);
    v("mainObject", &SpecialZoneBase::mainObject);
    v("length", &SpecialZoneBase::length);
  }

  /// Whether the collider is one of the zone's (false before the list is made).
  bool HasCollider(const eng::Collider* collider) const;
  const std::vector<eng::Ref<eng::Collider>>& colliders() const { return colliders_; }
  /// Lists the colliders of the object and its active children again.
  void CollectColliders();

  virtual void OnPlayerEnter() = 0;

  void Start() override;
  void OnDestroy() override;

 protected:
  /// The running drift's angle (degrees) and the local car's speed (km/h) within the bonus limits.
  bool PlayerDriftQualifies() const;

 private:
  void OnNewLapStarted(int lap);
  void OnTrackLoaded();

  std::vector<eng::Ref<eng::Collider>> colliders_;
  bool collidersListed_ = false;
};

/// +1 to the running drift's combo for a drift of 10..130 degrees at 10 km/h or more.
class SpecialZoneDriftKing final : public SpecialZoneBase {
 public:
  void OnPlayerEnter() override;
};

/// The same bonus and `rideTimeToAdd` seconds more ride time.
class SpecialZoneDriftKnockout final : public SpecialZoneBase {
 public:
  static constexpr float minDriftAngleToApply = 10;   ///< degrees
  static constexpr float maxDriftAngleToApply = 130;  ///< degrees
  static constexpr float minSpeedKmpHToApply = 10;    ///< km/h
  float rideTimeToAdd = 10;  ///< s

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<SpecialZoneBase>(v);
    v("rideTimeToAdd", &SpecialZoneDriftKnockout::rideTimeToAdd);
  }

  void OnPlayerEnter() override;
};

}  // namespace game
