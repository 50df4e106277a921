/*
 * Follows the player's car through the drift zones as a small state machine with at most one
 * current zone. Each update either enters a zone, adds distance, or leaves it, and raises the
 * matching event. Two lists carry the state: all zones, and those not yet used up. Whether the car
 * is in a zone is decided by the wheel probes' colliders, while the distance comes from the car's
 * position.
 */
#include "game/ride/zones/special_zones_checker.h"

#include <algorithm>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "game/physics/base_vehicle.h"
#include "game/ride/scoring/car_position_simulator.h"
#include "game/ride/zones/special_zone.h"

namespace game {

SpecialZonesChecker::SpecialZonesChecker(BaseVehicle* targetVehicle, CarPositionSimulator* simulator,
                                         std::vector<SpecialZoneBase*> zones, BezierSplineNM* spline)
    : targetVehicle_(targetVehicle), simulator_(simulator), m_spline(spline) {
  if (simulator) simulatorLife_ = simulator->lifeToken();
  for (SpecialZoneBase* z : zones)
    if (z) specialZones_.emplace_back(z);
  specialZonesLeft_ = specialZones_;
  const int layer = eng::Layers::NameToLayer(SPECIAL_ZONE_LAYER_NAME);
  // Turns the layer's number into a bit mask, for example 9 into 512. An unknown layer is
  // negative, which must not be used as a shift count, and gives an empty mask.
  specialZonesLayer_ = layer >= 0 ? 1 << layer : 0;
}

eng::Vector3 SpecialZonesChecker::TargetPosition() const {
  BaseVehicle* car = targetVehicle_.get();
  return car ? car->transform()->position() : eng::Vector3::zero;
}

void SpecialZonesChecker::UpdateState(bool isDrifting) {
  // A zone destroyed while current reads as null here, so it gets no exit event and the search
  // starts anew.
  SpecialZoneBase* current = currentZone_.get();
  if (!isDrifting) {
    if (current) ProcessExitFromZone();
    return;
  }
  if (!current) {
    for (const auto& ref : specialZonesLeft_) {
      SpecialZoneBase* zone = ref.get();
      if (!zone || !AnyPointInZone(zone)) continue;
      currentZone_ = zone;
      lastTargetPosInZone_ = TargetPosition();
      currentDistanceInZone_ = 0;
      onEnterSpecialZone.SafeInvoke(zone);
      // Returning right after the event also means a handler may call ResetSpecialZones without
      // disturbing the loop over that list.
      return;
    }
    return;
  }
  if (!AnyPointInZone(current)) {
    ProcessExitFromZone();
    return;
  }
  const eng::Vector3 now = TargetPosition();
  const float d = lastTargetPosInZone_ ? (now - *lastTargetPosInZone_).magnitude() : 0.0f;
  currentDistanceInZone_ += d;
  lastTargetPosInZone_ = now;
  onStaySpecialZone.SafeInvoke(current, d);
}

void SpecialZonesChecker::ProcessExitFromZone() {
  SpecialZoneBase* zone = currentZone_.get();
  std::erase_if(specialZonesLeft_, [zone](const auto& z) { return z.get() == zone || !z; });
  // Cleared before the event, so an exit handler already sees no current zone.
  currentZone_ = nullptr;
  float length = zone ? zone->length : 1.0f;
  if (length <= 0) {
    eng::Log::Error("zoneLength <= 0f!");
    length = 1;
  }
  float fraction = currentDistanceInZone_ / length;
  // On a 40 m zone 30 m give 0.75, while 38.4 m give 0.96 and are rounded up to 1. This also caps
  // a path longer than the zone.
  if (fraction > 0.95f) fraction = 1;
  lastTargetPosInZone_.reset();
  if (zone) onExitSpecialZone.SafeInvoke(zone, fraction);
}

// A zone that is current during the reset is still removed from the list when the car leaves it.
void SpecialZonesChecker::ResetSpecialZones() { specialZonesLeft_ = specialZones_; }

bool SpecialZonesChecker::AnyPointInZone(const SpecialZoneBase* zone) const {
  // The raw pointer may only be followed while the life token is valid, so this test has to come
  // before the loop.
  if (!zone || !simulator_ || simulatorLife_.expired()) return false;
  for (const CarPositionSimulator::WheelSimulator* wheel : simulator_->allWheels)
    if (wheel->isOnClippingZone && zone->HasCollider(wheel->clippingZoneCollider.get())) return true;
  return false;
}

}  // namespace game
