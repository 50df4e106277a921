/*
 * Narrows a track object's trigger and collision callbacks to those of the local player's car and
 * passes them on as static events that carry the object. The ride manager decides whose collider
 * it is, so that dependency is filled on enabling and again after the track load. While there is
 * no ride manager, contacts are dropped.
 */
#include "game/ride/missions/car_mission_special_object.h"

#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "game/ride/ride_manager.h"

namespace game {
namespace {

KV_JOIN_RESET("car mission special object events", eng::ResetOrder::Game, [] {
  CarMissionSpecialObject::onPlayerEnterTrigger.Clear();
  CarMissionSpecialObject::onPlayerEnterCollision.Clear();
});

}  // namespace

void CarMissionSpecialObject::OnEnable() {
  DI::DependencyInjector::MakeDependenciesInjected(this);
  // Enabling again must not register twice, hence the removal first.
  RideManager::onTrackLoaded.Remove(this, &CarMissionSpecialObject::OnTrackLoaded);
  RideManager::onTrackLoaded.Add(this, &CarMissionSpecialObject::OnTrackLoaded);
}

void CarMissionSpecialObject::OnDisable() { RideManager::onTrackLoaded.Remove(this, &CarMissionSpecialObject::OnTrackLoaded); }

void CarMissionSpecialObject::OnTrackLoaded() {
  // Serves one load per enabling: the object leaves the event here and joins it again in the next
  // OnEnable.
  RideManager::onTrackLoaded.Remove(this, &CarMissionSpecialObject::OnTrackLoaded);
  DI::DependencyInjector::MakeDependenciesInjected(this);
}

bool CarMissionSpecialObject::IsPlayer(const eng::Collider* collider) const {
  RideManager* ride = m_rideManager.get();
  return ride && ride->IsPlayersCollider(collider);
}

void CarMissionSpecialObject::OnTriggerEnter(eng::Collider* other) {
  if (IsPlayer(other)) onPlayerEnterTrigger.SafeInvoke(this);
}

void CarMissionSpecialObject::OnCollisionEnter(const eng::Collision& collision) {
  if (IsPlayer(collision.collider())) onPlayerEnterCollision.SafeInvoke(this);
}

}  // namespace game

KV_COMPONENT(game::CarMissionSpecialObject, "CarMissionSpecialObject");
