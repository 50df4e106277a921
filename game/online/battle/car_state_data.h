#pragma once
// One sample of a car at one battle tick, and its fixed binary form.
//
// Binary form: exactly Protocol::CarStateArraySize (57) bytes, little-endian, IEEE 754 single floats,
// no header: position xyz (0..11), rotation xyzw (12..27), velocity xyz (28..39), front and rear
// wheels rpm (40, 44), steering angle (48), gear as unsigned 8 bits (52; reverse -1 is 255), drift
// points as signed 32 bits (53..56). The local server's bot writes its states with the same codec.
//
// `isNetFail` and `lag` are not part of the bytes: they travel beside them in the player-state
// payload. Deserialize and the byte constructor read at most 57 bytes and refuse shorter input with
// Protocol::PayloadError (never reading past the buffer); longer input is read from its start.
//
// Units: world metres and metres per second, rpm, degrees for the steering angle as the steering
// assistant keeps it. Plain value type; no threading of its own.
#include <cstdint>
#include <span>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/net/typed_object.h"
#include "game/online/protocol/protocol.h"

namespace eng {
class Rigidbody;
}

namespace game {

class BaseVehicle;

class CarStateData {
 public:
  /// No valid state for this car at this tick.
  bool isNetFail = true;
  /// The lag the server reported with the state; stored, not read by the game.
  std::int32_t lag = 0;
  eng::Vector3 position;  ///< world position, m
  eng::Quaternion rotation;  ///< world rotation
  eng::Vector3 velocity;  ///< the rigid body's linear velocity, m/s
  float frontWheelsRpm = 0;  ///< mean rotation rate of the front wheels, rpm
  float rearWheelsRpm = 0;  ///< mean rotation rate of the rear wheels, rpm
  float steerAngle = 0;  ///< the steering assistant's steering angle
  std::uint8_t gear = 0;  ///< engaged gear, low 8 bits (reverse is 255)
  std::int32_t driftPoints = 0;  ///< the ride's drift points of the car at this tick

  /// An empty state (`isNetFail` set).
  CarStateData() = default;
  /// From a player state: `isNetFail` and `lag` from it; the rest from its bytes unless net-failed.
  /// Throws Protocol::PayloadError when a state that is not net-failed has absent or short bytes.
  explicit CarStateData(const Protocol::PlayerStateProxy& state);
  /// As Deserialize.
  explicit CarStateData(std::span<const std::uint8_t> bytes);
  /// As InitStateFrom with a car.
  CarStateData(const BaseVehicle& car, const eng::Rigidbody& body, std::int32_t driftPoints);

  /// Samples the car: pose from its object's world transform, the body's linear velocity, the mean
  /// rpm of each axle's wheels, the assistant's steering angle, the gear's low 8 bits and the given
  /// points. `isNetFail` and `lag` are kept.
  void InitStateFrom(const BaseVehicle& car, const eng::Rigidbody& body, std::int32_t driftPoints);
  /// Copies everything but `isNetFail` and `lag`.
  void InitStateFrom(const CarStateData& other);

  /// The 57-byte binary form.
  eng::net::Bytes Serialize() const;
  /// Reads the binary form (its first 57 bytes); `isNetFail` and `lag` are kept. Throws
  /// Protocol::PayloadError for fewer than 57 bytes, leaving the fields untouched.
  void Deserialize(std::span<const std::uint8_t> bytes);

  /// Equal in the fields of the binary form (not `isNetFail` or `lag`).
  bool SameSample(const CarStateData& other) const;
};

}  // namespace game
