#pragma once
// `IBattleRide`: what the battle synchronisation asks of the ride it runs in. The ride manager's
// adapter (game/ride) forwards to the ride's car spawning, its pickups, its finish event and its way
// back to the garage; tests give their own. Not owned by the battle synchronisation; main thread only.
#include <memory>

#include "engine/core/event.h"
#include "game/online/protocol/protocol.h"

namespace eng {
class GameObject;
}

namespace game {

class BaseVehicle;

class IBattleRide {
 public:
  virtual ~IBattleRide() = default;
  /// Builds the participant's car on its spawn marker; null when it cannot be built.
  virtual BaseVehicle* SpawnParticipant(const std::shared_ptr<Protocol::PlayerInfoProxy>& player) = 0;
  /// Destroys every car of that participant.
  virtual void DestroyParticipant(int playerNum) = 0;
  /// Places a pickup of that dictionary id; null when it cannot be placed.
  virtual eng::GameObject* SpawnOnTrackDrop(int dictId, const Protocol::Vector3Proxy& position) = 0;
  /// Raised when the local player reaches the finish.
  virtual eng::Event<>& finishReached() = 0;
  /// The ride's drift-point total of the local player (what its car's states carry).
  virtual int localDriftPoints() const = 0;
  /// Leaves the ride for the garage.
  virtual void ExitToGarage() = 0;
};

}  // namespace game
