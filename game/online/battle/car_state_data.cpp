/*
 * Samples a car's motion and turns it into a fixed run of bytes and back. A live car goes through
 * InitStateFrom to Serialize; a received player state or raw buffer goes through Deserialize. Both
 * directions share the byte helpers and hand-written offsets, so a changed field has to change in
 * Serialize, Deserialize and SameSample together.
 */
#include "game/online/battle/car_state_data.h"

#include <cstring>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/steering_assistant.h"
#include "game/physics/transmission.h"
#include "game/physics/wheel.h"

namespace game {

namespace {

constexpr std::size_t kSize = Protocol::CarStateArraySize;
// Thirteen floats take 52 bytes, the gear one and the drift points four, which gives 57; the
// hand-written offsets below rely on it.
static_assert(kSize == 57, "the car-state form is 57 bytes");

void PutU32(eng::net::Bytes& b, std::size_t at, std::uint32_t u) {
  // Shifting fixes the byte order whatever the host's is: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(u >> (8 * i));
}

void PutFloat(eng::net::Bytes& b, std::size_t at, float v) {
  std::uint32_t u;
  // Copies the bit pattern instead of converting the value: 1.0f becomes 0x3F800000.
  std::memcpy(&u, &v, 4);
  PutU32(b, at, u);
}

std::uint32_t GetU32(std::span<const std::uint8_t> b, std::size_t at) {
  std::uint32_t u = 0;
  // The cast comes before the shift because a byte promotes to signed int, where a shift by 24
  // could reach the sign bit.
  for (int i = 0; i < 4; ++i) u |= std::uint32_t(b[at + i]) << (8 * i);
  return u;
}

float GetFloat(std::span<const std::uint8_t> b, std::size_t at) {
  const std::uint32_t u = GetU32(b, at);
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}

/// Mean rpm of an axle's wheels (absent wheels do not count); 0 for an axle without wheels.
template <class Wheels>
float MeanRpm(const Wheels& wheels) {
  float sum = 0;
  int count = 0;
  for (const Wheel* w : wheels) {
    if (!w) continue;
    sum += w->rpm();
    ++count;
  }
  return count ? sum / float(count) : 0.0f;
}

// Compares bits, so a NaN equals an identical NaN, while 0.0f and -0.0f count as different.
bool SameFloat(float a, float b) { return std::memcmp(&a, &b, 4) == 0; }

}  // namespace

CarStateData::CarStateData(const Protocol::PlayerStateProxy& state) : isNetFail(state.netfail), lag(state.lag) {
  // A net-failed state may come without bytes, so this return has to precede the data check; the
  // sample fields then keep their defaults.
  if (state.netfail) return;
  if (!state.data) throw Protocol::PayloadError("PlayerStateProxy", "data", "absent car state");
  Deserialize(*state.data);
}

// isNetFail keeps its default of true here, as no byte carries it.
CarStateData::CarStateData(std::span<const std::uint8_t> bytes) { Deserialize(bytes); }

CarStateData::CarStateData(const BaseVehicle& car, const eng::Rigidbody& body, std::int32_t driftPoints) {
  InitStateFrom(car, body, driftPoints);
}

void CarStateData::InitStateFrom(const BaseVehicle& car, const eng::Rigidbody& body, std::int32_t points) {
  const eng::Transform* t = car.transform();
  position = t->position();
  rotation = t->rotation();
  velocity = body.velocity();
  frontWheelsRpm = MeanRpm(car.frontWheels());
  rearWheelsRpm = MeanRpm(car.rearWheels());
  steerAngle = car.steeringAssistant() ? car.steeringAssistant()->steerAngle() : 0.0f;
  gear = std::uint8_t(car.transmission() ? car.transmission()->currentGearNum() : 0);
  driftPoints = points;
}

void CarStateData::InitStateFrom(const CarStateData& o) {
  position = o.position;
  rotation = o.rotation;
  velocity = o.velocity;
  frontWheelsRpm = o.frontWheelsRpm;
  rearWheelsRpm = o.rearWheelsRpm;
  steerAngle = o.steerAngle;
  gear = o.gear;
  driftPoints = o.driftPoints;
}

eng::net::Bytes CarStateData::Serialize() const {
  eng::net::Bytes b(kSize, 0);
  PutFloat(b, 0, position.x);
  PutFloat(b, 4, position.y);
  PutFloat(b, 8, position.z);
  PutFloat(b, 12, rotation.x);
  PutFloat(b, 16, rotation.y);
  PutFloat(b, 20, rotation.z);
  PutFloat(b, 24, rotation.w);
  PutFloat(b, 28, velocity.x);
  PutFloat(b, 32, velocity.y);
  PutFloat(b, 36, velocity.z);
  PutFloat(b, 40, frontWheelsRpm);
  PutFloat(b, 44, rearWheelsRpm);
  PutFloat(b, 48, steerAngle);
  b[52] = gear;
  // Starts at 53, straight after the one-byte gear; -2 goes out as 0xFFFFFFFE and the cast in
  // Deserialize turns it back.
  PutU32(b, 53, std::uint32_t(driftPoints));
  return b;
}

void CarStateData::Deserialize(std::span<const std::uint8_t> b) {
  // Checked once before the first assignment: the highest index read below is 56, and a throw
  // leaves the previous sample whole.
  if (b.size() < kSize) {
    throw Protocol::PayloadError("CarStateData", "data",
                                 "holds " + std::to_string(b.size()) + " bytes, fewer than " + std::to_string(kSize));
  }
  position = {GetFloat(b, 0), GetFloat(b, 4), GetFloat(b, 8)};
  rotation = {GetFloat(b, 12), GetFloat(b, 16), GetFloat(b, 20), GetFloat(b, 24)};
  velocity = {GetFloat(b, 28), GetFloat(b, 32), GetFloat(b, 36)};
  frontWheelsRpm = GetFloat(b, 40);
  rearWheelsRpm = GetFloat(b, 44);
  steerAngle = GetFloat(b, 48);
  gear = b[52];
  driftPoints = std::int32_t(GetU32(b, 53));
}

bool CarStateData::SameSample(const CarStateData& o) const {
  return SameFloat(position.x, o.position.x) && SameFloat(position.y, o.position.y) &&
         SameFloat(position.z, o.position.z) && SameFloat(rotation.x, o.rotation.x) &&
         SameFloat(rotation.y, o.rotation.y) && SameFloat(rotation.z, o.rotation.z) &&
         SameFloat(rotation.w, o.rotation.w) && SameFloat(velocity.x, o.velocity.x) &&
         SameFloat(velocity.y, o.velocity.y) && SameFloat(velocity.z, o.velocity.z) &&
         SameFloat(frontWheelsRpm, o.frontWheelsRpm) && SameFloat(rearWheelsRpm, o.rearWheelsRpm) &&
         SameFloat(steerAngle, o.steerAngle) && gear == o.gear && driftPoints == o.driftPoints;
}

}  // namespace game
