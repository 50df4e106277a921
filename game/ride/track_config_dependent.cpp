/*
 * Sets a component up once from the loaded track configuration: OnEnable either runs the virtual
 * hook at once or subscribes to the track-loaded event, whose handler unsubscribes and then runs
 * the hook. The arrows class uses the hook to switch its own object on or off.
 */
#include "game/ride/track_config_dependent.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "game/core/dependency_injector.h"
#include "game/ride/ride_manager.h"
#include "game/ride/track_config_holder.h"

namespace game {

void TrackConfigDependentBase::OnEnable() {
  if (initialized_) return;
  // Set before the hook runs, because the arrows hook can switch this object off and on, and a
  // later enable must not set it up again.
  initialized_ = true;
  RideManager* ride = DI::DependencyInjector::Resolve<RideManager>();
  if (ride && ride->trackIsLoaded()) {
    OnTrackIsLoadedInternal();
    return;
  }
  RideManager::onTrackLoaded.Remove(this, &TrackConfigDependentBase::OnTrackIsLoaded);
  RideManager::onTrackLoaded.Add(this, &TrackConfigDependentBase::OnTrackIsLoaded);
}

void TrackConfigDependentBase::OnDestroy() {
  // Covers an object destroyed while still waiting, whose handler would otherwise outlive it.
  RideManager::onTrackLoaded.Remove(this, &TrackConfigDependentBase::OnTrackIsLoaded);
}

void TrackConfigDependentBase::OnTrackIsLoaded() {
  RideManager::onTrackLoaded.Remove(this, &TrackConfigDependentBase::OnTrackIsLoaded);
  OnTrackIsLoadedInternal();
}

void TrackConfigDependentArrows::OnTrackIsLoadedInternal() {
  RideManager* ride = DI::DependencyInjector::Resolve<RideManager>();
  TrackConfigHolder* config = ride ? ride->trackConfigHolder() : nullptr;
  eng::GameObject* custom = config ? config->customHolder.get() : nullptr;
  ArrowsParamHolder* arrows = custom ? custom->GetComponentInChildren<ArrowsParamHolder>() : nullptr;
  if (!arrows) return;
  gameObject()->SetActive(directionToEnable == arrows->trackArrowsDirection);
}

}  // namespace game

KV_COMPONENT(game::ArrowsParamHolder, "ArrowsParamHolder");
KV_COMPONENT(game::TrackConfigDependentArrows, "TrackConfigDependentArrows");
