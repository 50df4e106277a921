/*
 * Forwards the battle's requests to the ride manager, which each call but finishReached reads
 * afresh from the held reference. With no manager, spawns return null, the drift points read 0 and
 * commands do nothing.
 */
#include "game/ride/ride_battle_adapter.h"

#include "engine/core/game_object.h"
#include "game/physics/base_vehicle.h"
#include "game/ride/ride_manager.h"

namespace game {

RideBattleAdapter::RideBattleAdapter(RideManager* ride) : ride_(ride) {}

BaseVehicle* RideBattleAdapter::SpawnParticipant(const std::shared_ptr<Protocol::PlayerInfoProxy>& player) {
  RideManager* ride = ride_.get();
  RideManager::MainVehicleScript* script = ride ? ride->SpawnRealMultPlayerVehicle(player) : nullptr;
  // Null also when the spawn itself failed, so callers must check the result.
  return script ? script->gameObject()->GetComponent<BaseVehicle>() : nullptr;
}

void RideBattleAdapter::DestroyParticipant(int playerNum) {
  if (RideManager* ride = ride_.get()) ride->DestroyVehicle(playerNum);
}

eng::GameObject* RideBattleAdapter::SpawnOnTrackDrop(int dictId, const Protocol::Vector3Proxy& position) {
  RideManager* ride = ride_.get();
  return ride ? ride->SpawnOnTrackDrop(dictId, position) : nullptr;
}

// The event is static, so it can be subscribed to without a live ride manager.
eng::Event<>& RideBattleAdapter::finishReached() { return RideManager::onFinishReached; }

int RideBattleAdapter::localDriftPoints() const {
  RideManager* ride = ride_.get();
  // Includes the points of the drift still in progress, not just the banked total.
  return ride ? ride->totalRideDPForGUI() : 0;
}

void RideBattleAdapter::ExitToGarage() {
  if (RideManager* ride = ride_.get()) ride->ExitFromRaceToGarage();
}

}  // namespace game
