#pragma once
// Stand-in of the game car component and its factory until the game car is built: the ride's
// component on every car's object, with the few members the ride lifecycle reads (the physics car,
// the battle participant, the input record the car follows, the car sound's mute, the release from
// the start freeze and the position simulator's late state event).
//
// The stand-in factory builds the physics car through VehicleFactory from the vehicle record's
// tuning record, adds this component, points the car's input at the component's record (the local
// player's car at the ride scene's InputManager's) and freezes the car until the ride's start.
// Main thread only.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/input_data_holder.h"
#include "game/ride/ride_neighbours.h"

namespace game {

class StandInMainVehicleScript : public eng::Component {
 public:
  StandInMainVehicleScript() = default;
  StandInMainVehicleScript(const StandInMainVehicleScript&) = delete;  // the car's input points here

  eng::Ref<BaseVehicle> vehicle;
  /// The battle participant of an online car; none for single-player cars.
  std::shared_ptr<ProtocolPayloads::PlayerInfoProxy> playerInfoProxy;
  /// The input record the car reads each physics step (the local player's car reads the
  /// InputManager's instead).
  InputDataHolder input;
  /// Stands for the position simulator's onStateUpdatedLate.
  eng::Event<> onCarSimStateUpdatedLate;

  // The car sound's mute.
  bool hasCarSound = true;
  bool muted = false;
  bool sourcesStopped = false;
  int muteCalls = 0;
  void Mute(bool mute, bool stopSources);

  /// Releases the start freeze.
  void UnFreezePlanePosition();
  bool unfrozen = false;
};

class StandInVehicleFactory final : public IRideVehicleFactory {
 public:
  BaseVehicle* CreateVehicle(const VehicleMeta& vehicle, const eng::Vector3& position, const eng::Quaternion& rotation,
                             bool controlledByPlayer) override;
  BaseVehicle* CreateVehicle(const std::shared_ptr<ProtocolPayloads::PlayerInfoProxy>& player,
                             const eng::Vector3& position, const eng::Quaternion& rotation) override;
  /// Cars built so far.
  int created = 0;
};

}  // namespace game
