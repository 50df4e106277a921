/*
 * Keeps the list of colliders that make up a drift zone and decides whether the player's current
 * drift earns the zone bonus. Start fills the services before anything uses the ride manager, then
 * subscribes and lists the colliders; OnDestroy undoes the subscriptions. Both zone kinds share
 * one test and differ in the reward.
 */
#include "game/ride/zones/special_zone.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/utils.h"
#include "game/ride/ride_manager.h"

namespace game {

void SpecialZoneBase::Start() {
  DI::DependencyInjector::MakeDependenciesInjected(this);
  // Removing first keeps a single subscription even if Start runs again.
  RideManager::onNewLapStarted.Remove(this, &SpecialZoneBase::OnNewLapStarted);
  RideManager::onNewLapStarted.Add(this, &SpecialZoneBase::OnNewLapStarted);
  RideManager::onTrackLoaded.Remove(this, &SpecialZoneBase::OnTrackLoaded);
  RideManager::onTrackLoaded.Add(this, &SpecialZoneBase::OnTrackLoaded);
  CollectColliders();
}

void SpecialZoneBase::OnDestroy() {
  // The events are static and can outlive the zone, so a handler left behind would be called on a
  // destroyed object.
  RideManager::onNewLapStarted.Remove(this, &SpecialZoneBase::OnNewLapStarted);
  RideManager::onTrackLoaded.Remove(this, &SpecialZoneBase::OnTrackLoaded);
}

void SpecialZoneBase::OnNewLapStarted(int /*lap*/) {}

void SpecialZoneBase::OnTrackLoaded() { DI::DependencyInjector::MakeDependenciesInjected(this); }

void SpecialZoneBase::CollectColliders() {
  colliders_.clear();
  for (eng::Collider* c : gameObject()->GetComponentsInChildren<eng::Collider>()) colliders_.emplace_back(c);
  collidersListed_ = true;
}

bool SpecialZoneBase::HasCollider(const eng::Collider* collider) const {
  // The null test matters: the reference to a destroyed collider reads as null and would otherwise
  // match a null argument.
  if (!collidersListed_ || !collider) return false;
  return std::any_of(colliders_.begin(), colliders_.end(), [collider](const auto& c) { return c.get() == collider; });
}

bool SpecialZoneBase::PlayerDriftQualifies() const {
  RideManager* ride = m_rideManager.get();
  BaseVehicle* car = ride ? ride->playerVehicleInst() : nullptr;
  if (!car) return false;
  // The sign only tells the side, so drifts to the left and right count alike: -45 becomes 45 and
  // lies within 10..130, while -5 becomes 5 and fails.
  const float angle = std::fabs(Utils::GetDriftAngle(car->rigidbody()));
  return angle >= SpecialZoneDriftKnockout::minDriftAngleToApply &&
         angle <= SpecialZoneDriftKnockout::maxDriftAngleToApply &&
         ride->GetCurrentSpeedKMpH() >= SpecialZoneDriftKnockout::minSpeedKmpHToApply;
}

void SpecialZoneDriftKing::OnPlayerEnter() {
  // The manager can be used without a test of its own, since the check is false when there is
  // none.
  if (PlayerDriftQualifies()) m_rideManager->IncreaseDriftComboMultiplayer(1);
}

void SpecialZoneDriftKnockout::OnPlayerEnter() {
  if (!PlayerDriftQualifies()) return;
  m_rideManager->IncreaseDriftComboMultiplayer(1);
  m_rideManager->IncreaseTimeLeft(rideTimeToAdd);
}

}  // namespace game

KV_COMPONENT(game::SpecialZoneDriftKing, "SpecialZoneDriftKing");
KV_COMPONENT(game::SpecialZoneDriftKnockout, "SpecialZoneDriftKnockout");
