/*
 * Counts completed laps on the ride manager and raises its lap or finish event. It is reached
 * through the injector, which OnEnable updates and OnDestroy clears.
 */
#include "game/ride/stand_ins/check_points_stand_in.h"

#include "engine/core/transform.h"
#include "game/core/dependency_injector.h"
#include "game/progress/gd_manager.h"
#include "game/ride/ride_manager.h"

namespace game {

void StandInCheckPointManager::SetupCheckPoints(eng::Transform* holder) {
  holder_ = holder;
  count_ = holder ? static_cast<int>(holder->childCount()) : 0;
  ++setupCalls_;
}

void StandInCheckPointManager::OnEnable() { DI::DependencyInjector::UpdateRegisteredObject(this); }
void StandInCheckPointManager::OnDestroy() { DI::DependencyInjector::RemoveObject(this); }

// Counts only while the ride state is riding. With 3 laps in total, counts 1 and 2 start a new lap
// and 3 finishes; a training ride still counts the lap but stops before the finish event.
void StandInCheckPointManager::CompleteLap() {
  RideManager* ride = DI::DependencyInjector::Resolve<RideManager>();
  if (!ride || ride->currentRideState() != RideManager::RideState::riding) return;
  ride->SetCurrentLap(ride->currentLap() + 1);
  if (ride->currentLap() < ride->totalLapsCount()) {
    ride->FireNewLapStartedEvent();
    return;
  }
  GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
  if (gd && gd->lastSelectedIsTraningRide()) return;
  ride->FireFinishReachedEvent();
}

}  // namespace game
