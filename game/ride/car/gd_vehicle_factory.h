#pragma once
// `GDVehicleFactory`: builds a complete game car, the physics vehicle and then every game-side
// component around it in one fixed order:
//   1. MainVehicleScript (its baseVehicle = the car);
//   2. sound: the record's sound template under the car, bound by the `setupSound` hook;
//   3. tyre smoke and skidmarks: the record's effects template under the car, bound by the
//      `setupSkidmarks` hook;
//   4. the drift detector (`addDriftDetector` hook);
//   5. input: the player's car shares InputManager.inputData (when an input manager exists), user
//      input on; any other car gets an empty input record of its own, user input off; traction
//      control off for both; the player's car also gets the spline-following aid;
//   6. steering assistant = controlled (the car component switches it off again for user input);
//   7. ServerNetworkVehicle; 8. without a participant payload: network samples every 0.2 s in the
//      default mode, and a local payload (player 0, isYou, the local profile, the car record);
//   9. MainVehicleScript.SetupScript with manual sampling on; 10. customisation (`setupCustomization`
//      hook: the game's adds a CustomizationController and calls its SetupScript with the owned-car
//      record and the payload's user id); 11. frozen while the ride loads or counts down.
// Then the car's whole tree, inactive objects included, goes on the layer "Vehicle", and the driver
// is seated (`spawnDriver` hook), keeping its own layers.
//
// A sound or effects template that cannot be loaded is logged and that component skipped; a
// participant whose car id has no record, or a physics car that cannot be built, gives no car and
// an error log. The hooks are set by the subsystems that own those components; unset hooks do
// nothing. Main thread only.
#include <functional>
#include <memory>
#include <string_view>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "game/online/protocol/account_payloads.h"
#include "game/online/protocol/battle_payloads.h"
#include "game/ride/ride_neighbours.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace game {

class BaseVehicle;
class MainVehicleScript;
class ServerNetworkVehicle;
struct VehicleMeta;

/// Where the components owned by other parts of the game plug into the assembly, in its order.
struct GDVehicleFactoryHooks {
  /// Binds the car sound found on the instantiated sound template (CarSound.SetupScript).
  std::function<void(eng::GameObject& soundObject, BaseVehicle& car, MainVehicleScript& script)> setupSound;
  /// Binds the smoke and skidmarks found on the instantiated effects template.
  std::function<void(eng::GameObject& effectsObject, BaseVehicle& car)> setupSkidmarks;
  /// Adds the drift detector to the car.
  std::function<void(BaseVehicle& car)> addDriftDetector;
  /// Adds the spline-following aid to the player's car.
  std::function<void(BaseVehicle& car)> addFollowSpline;
  /// The customisation's set-up (car, record, car component, owned-car record, owner's user id).
  std::function<void(BaseVehicle& car, const VehicleMeta& meta, MainVehicleScript& script,
                     const std::shared_ptr<ProtocolPayloads::CarProxy>& carRecord, std::int64_t userId)>
      setupCustomization;
  /// Seats the driver figure, after the layers are set.
  std::function<void(BaseVehicle& car)> spawnDriver;
  /// The local player's profile (id, league, icon, name) for a single-player car's payload.
  std::function<std::shared_ptr<ProtocolPayloads::UserInfoProxy>()> localProfile;
};

class GDVehicleFactory final : public IRideVehicleFactory {
 public:
  static constexpr const char* VEHICLE_LAYER_NAME = "Vehicle";
  /// Seconds per network sample of a car outside online battles.
  static constexpr float TICK_DURATION_FOR_SERVER_NETWORK_VEHICLE = 0.2f;

  GDVehicleFactoryHooks hooks;

  /// A car from its record without an owned-car record.
  BaseVehicle* CreateVehicle(const VehicleMeta& vehicle, const eng::Vector3& position, const eng::Quaternion& rotation,
                             bool controlledByPlayer);
  /// The same with the owned-car record (none: no customisation data, the local server id).
  BaseVehicle* CreateVehicle(const VehicleMeta& vehicle, const eng::Vector3& position, const eng::Quaternion& rotation,
                             bool controlledByPlayer, std::shared_ptr<ProtocolPayloads::CarProxy> carRecord) override;
  BaseVehicle* CreateVehicle(const std::shared_ptr<ProtocolPayloads::PlayerInfoProxy>& player,
                             const eng::Vector3& position, const eng::Quaternion& rotation) override;

  void SetupVehicle(BaseVehicle& car, bool controlledByPlayer, const VehicleMeta& meta,
                    std::shared_ptr<ProtocolPayloads::PlayerInfoProxy> player,
                    std::shared_ptr<ProtocolPayloads::CarProxy> carRecord);
  /// The template at the resource path under `parent` (world rotation kept, local position zero);
  /// none, logged "prefabName is null!" or "Cant load prefabName={0}", when there is no such template.
  static eng::GameObject* LoadAndInstantiateTemplate(std::string_view path, eng::Transform* parent);
  /// Freezes the car while the ride loads or counts down; nothing outside a ride.
  static void FreezeVehicleIfNeeded(MainVehicleScript& script);

 private:
  BaseVehicle* Build(const VehicleMeta& meta, const eng::Vector3& position, const eng::Quaternion& rotation,
                     bool controlled, std::shared_ptr<ProtocolPayloads::PlayerInfoProxy> player,
                     std::shared_ptr<ProtocolPayloads::CarProxy> carRecord);
};

}  // namespace game
