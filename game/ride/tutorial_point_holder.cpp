#include "game/ride/tutorial_point_holder.h"

#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "game/core/dependency_injector.h"
#include "game/physics/extensions.h"
#include "game/ride/ride_manager.h"

namespace game {

KV_JOIN_RESET("tutorial points", eng::ResetOrder::Game, [] { TutorialPointHolder::onUserEnterPoint.Clear(); });

void TutorialPointHolder::Start() { m_rideManager = DI::DependencyInjector::Resolve<RideManager>(); }

void TutorialPointHolder::OnTriggerEnter(eng::Collider* other) {
  // A point of a track scene may start before the ride scene's manager exists: it asks again.
  if (!m_rideManager.get()) m_rideManager = DI::DependencyInjector::Resolve<RideManager>();
  RideManager* ride = m_rideManager.get();
  if (!ride || !ride->IsPlayersCollider(other)) return;
  Extensions::SafeCall(onUserEnterPoint, gameObject()->name());
}

}  // namespace game
