#pragma once
// What the car picture (UtilsCommon::SpawnCarForPicture) needs of the ride's car code, as two hooks
// with stand-ins until the game's car assembly and car sound exist, and the studio template the
// pictures are taken in.
//
//   CreateVehicle   the game's vehicle factory: the physics vehicle of the record's
//                   "vehicleSettingsName" at that pose, traction control off, the steering
//                   assistant on for the player's car, its tree on the layer "Vehicle" (the
//                   factory's templates wear the generated car models).
//   MuteCarSound    the car sound's mute: stores nothing; sets the volume of every audio source of
//                   the car to 0 (and stops them when asked). False when the car has no sound.
//
// The studio ("CarPicture/Studio"): a camera drawing only the layer "RenderToTexture" into a
// 256 × 256 render texture on a clear (transparent) background, a floor collider for the car to
// stand on, and the pose markers "PosMarkerLeftSide" and "PosMarkerRightSide" in front of the
// camera. Main thread only; the hooks join the one services reset.
#include <functional>
#include <string_view>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "game/core/protocol_payloads.h"

namespace eng {
class GameObject;
class World;
}  // namespace eng

namespace game {

class BaseVehicle;
struct VehicleMeta;

inline constexpr std::string_view kCarPictureStudioPath = "CarPicture/Studio";
/// Side of the studio's render texture, pixels.
inline constexpr int kCarPictureSize = 256;

class CarPictureNeighbours {
 public:
  using VehicleFactoryFn = std::function<BaseVehicle*(const VehicleMeta& record, const eng::Vector3& position,
                                                      const eng::Quaternion& rotation, bool controlledByPlayer,
                                                      const ProtocolPayloads::CarProxy& car)>;
  using MuteFn = std::function<bool(eng::GameObject* car, bool muted, bool stopPlaying)>;

  static BaseVehicle* CreateVehicle(const VehicleMeta& record, const eng::Vector3& position,
                                    const eng::Quaternion& rotation, bool controlledByPlayer,
                                    const ProtocolPayloads::CarProxy& car);
  static bool MuteCarSound(eng::GameObject* car, bool muted, bool stopPlaying);
  /// Replaces a hook; an empty one goes back to the stand-in.
  static void SetVehicleFactory(VehicleFactoryFn factory);
  static void SetCarSoundMute(MuteFn mute);
  static void Reset();

  static BaseVehicle* StandInCreateVehicle(const VehicleMeta& record, const eng::Vector3& position,
                                           const eng::Quaternion& rotation, bool controlledByPlayer,
                                           const ProtocolPayloads::CarProxy& car);
  static bool StandInMuteCarSound(eng::GameObject* car, bool muted, bool stopPlaying);
};

/// Registers the studio template in the world unless it has one.
void RegisterCarPictureStudio(eng::World& world);

}  // namespace game
