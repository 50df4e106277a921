#pragma once
// `RideBattleAdapter`: the ride manager as the battle synchronisation's ride (IBattleRide). Cars come
// from RideManager.SpawnRealMultPlayerVehicle (their physics car is handed over), pickups from
// SpawnOnTrackDrop, the finish from RideManager.onFinishReached, the local drift points from
// totalRideDPForGUI, the way out from ExitFromRaceToGarage. Holds the ride manager weakly: once it
// is gone every call does nothing. Main thread only.
#include "engine/core/object.h"
#include "game/online/battle/battle_ride.h"

namespace game {

class RideManager;

class RideBattleAdapter final : public IBattleRide {
 public:
  explicit RideBattleAdapter(RideManager* ride);

  BaseVehicle* SpawnParticipant(const std::shared_ptr<Protocol::PlayerInfoProxy>& player) override;
  void DestroyParticipant(int playerNum) override;
  eng::GameObject* SpawnOnTrackDrop(int dictId, const Protocol::Vector3Proxy& position) override;
  eng::Event<>& finishReached() override;
  int localDriftPoints() const override;
  void ExitToGarage() override;

 private:
  eng::Ref<RideManager> ride_;
};

}  // namespace game
