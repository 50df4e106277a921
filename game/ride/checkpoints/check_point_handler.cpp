/*
 * Narrows trigger contacts down to the player's own car and passes them on through a static event,
 * while each lap start switches the collider back on. Start caches the collider that Show and Hide
 * toggle.
 */
#include "game/ride/checkpoints/check_point_handler.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/services.h"
#include "engine/physics/collider.h"
#include "game/core/dependency_injector.h"
#include "game/ride/ride_manager.h"

namespace game {
namespace {

KV_JOIN_RESET("checkpoint events", eng::ResetOrder::Game, [] { CheckPointHandler::OnCheckPointEntered.Clear(); });

}  // namespace

void CheckPointHandler::Start() {
  // Removing first keeps a single subscription if Start runs again.
  RideManager::onNewLapStarted.Remove(this, &CheckPointHandler::OnNewLapStarted);
  RideManager::onNewLapStarted.Add(this, &CheckPointHandler::OnNewLapStarted);
  m_collider = gameObject()->GetComponent<eng::Collider>();
}

void CheckPointHandler::OnDestroy() { RideManager::onNewLapStarted.Remove(this, &CheckPointHandler::OnNewLapStarted); }

void CheckPointHandler::OnNewLapStarted(int /*lap*/) { Show(); }

void CheckPointHandler::Show() {
  if (eng::Collider* c = m_collider.get()) c->SetEnabled(true);
}

void CheckPointHandler::Hide() {
  if (eng::Collider* c = m_collider.get()) c->SetEnabled(false);
}

void CheckPointHandler::OnTriggerEnter(eng::Collider* other) {
  // With no listener the contact is dropped before the ride manager is looked up.
  if (OnCheckPointEntered.empty()) return;
  // Looked up on first need and kept; while the reference is empty, the next contact tries again.
  if (!m_rideManager) m_rideManager = DI::DependencyInjector::Resolve<RideManager>();
  RideManager* ride = m_rideManager.get();
  if (!ride || !ride->IsPlayersCollider(other)) return;
  OnCheckPointEntered.SafeInvoke(gameObject(), this);
}

}  // namespace game

KV_COMPONENT(game::CheckPointHandler, "CheckPointHandler");
