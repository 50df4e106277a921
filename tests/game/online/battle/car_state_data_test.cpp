/*
 * Pins down the car sample that battle clients exchange: its 57-byte form, its refusal of short
 * data, what copying leaves alone, and how it is read from a live car. The first three tests
 * compare results with a fresh known sample from one helper, while the last drives a simulated car
 * and checks the sample against the car's own readings. The net-fail flag and the lag are not part
 * of the bytes; they come from the enclosing player state, so they are checked separately from
 * SameSample, which ignores them.
 */
#include "game/online/battle/car_state_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/steering_assistant.h"
#include "game/physics/transmission.h"
#include "game/physics/vehicle_factory.h"
#include "game/physics/wheel.h"

namespace game {
namespace {

// Every float here has a different value, so two fields swapped in the byte layout would break a
// comparison. The net-fail flag and lag keep their defaults.
CarStateData Filled(std::uint8_t gear, std::int32_t points) {
  CarStateData s;
  s.position = {1.5f, -2.25f, 1e6f};
  s.rotation = {0.1f, -0.2f, 0.3f, 0.927f};
  s.velocity = {-30.5f, 0.0f, 12.125f};
  s.frontWheelsRpm = 812.5f;
  s.rearWheelsRpm = -3.0f;
  s.steerAngle = -17.75f;
  s.gear = gear;
  s.driftPoints = points;
  return s;
}

TEST(CarStateDataTest, BinaryFormRoundTripsAndIsLittleEndianAtItsOffsets) {
  struct Case {
    int gear;
    std::int32_t points;
  } cases[] = {{3, 1234}, {-1, 0}, {0, -1}, {6, std::numeric_limits<std::int32_t>::max()},
               {1, std::numeric_limits<std::int32_t>::min()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gear);
    const CarStateData s = Filled(std::uint8_t(c.gear), c.points);
    const eng::net::Bytes b = s.Serialize();
    ASSERT_EQ(b.size(), 57u);
    CarStateData back(b);
    EXPECT_TRUE(back.SameSample(s));
    EXPECT_EQ(back.driftPoints, c.points);
    // A gear of -1 wraps to 255 in the unsigned byte and is read back as 255, so code that needs
    // the sign has to convert it.
    if (c.gear == -1) {
      EXPECT_EQ(back.gear, 255);
    }
    EXPECT_EQ(b[52], std::uint8_t(c.gear));
    const std::uint32_t dp = std::uint32_t(c.points);
    // The top byte is widened to unsigned before the shift, because negative points set its high
    // bit. For 1234 the bytes are 210, 4, 0, 0, and 210 + 4 * 256 gives 1234.
    EXPECT_EQ(b[53] | b[54] << 8 | b[55] << 16 | std::uint32_t(b[56]) << 24, dp);
  }
  // Offsets of the floats: position x at 0, rotation w at 24, steering angle at 48.
  const eng::net::Bytes b = Filled(0, 0).Serialize();
  // Thirteen four-byte floats fill bytes 0 to 51, which puts velocity z at 36 and the front wheel
  // rpm at 40; the gear follows at 52 and the points at 53.
  for (auto [at, want] : {std::pair{0, 1.5f}, {24, 0.927f}, {36, 12.125f}, {40, 812.5f}, {48, -17.75f}}) {
    std::uint32_t u = b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
    float f;
    std::memcpy(&f, &u, 4);
    EXPECT_EQ(f, want) << at;
  }
}

TEST(CarStateDataTest, ShortOrAbsentBytesAreRefusedWithoutTouchingTheState) {
  const eng::net::Bytes full = Filled(2, 77).Serialize();
  // 52 bytes end just before the gear and 56 lack only the last byte of the points. Both samples
  // share their floats, so a partial write would show in the gear: 2 instead of 4.
  for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(52), std::size_t(56)}) {
    CarStateData s = Filled(4, 9);
    const eng::net::Bytes shorter(full.begin(), full.begin() + std::ptrdiff_t(n));
    EXPECT_THROW(s.Deserialize(shorter), Protocol::PayloadError) << n;
    EXPECT_TRUE(s.SameSample(Filled(4, 9)));
  }
  // Longer data: the state is its first 57 bytes.
  eng::net::Bytes longer = full;
  longer.push_back(0xFF);
  EXPECT_TRUE(CarStateData(longer).SameSample(Filled(2, 77)));

  // From a player state: a net-failed one needs no bytes; otherwise absent or short bytes fail.
  const CarStateData failed(Protocol::PlayerStateProxy(1, 40, true, std::nullopt));
  EXPECT_TRUE(failed.isNetFail);
  EXPECT_EQ(failed.lag, 40);
  EXPECT_THROW(CarStateData(Protocol::PlayerStateProxy(1, 0, false, std::nullopt)), Protocol::PayloadError);
  EXPECT_THROW(CarStateData(Protocol::PlayerStateProxy(1, 0, false, eng::net::Bytes(56))), Protocol::PayloadError);
  const CarStateData ok(Protocol::PlayerStateProxy(1, 7, false, full));
  EXPECT_FALSE(ok.isNetFail);
  EXPECT_EQ(ok.lag, 7);
  // Equal although the flags differ: this state has net fail cleared, while the helper's sample
  // still has it set.
  EXPECT_TRUE(ok.SameSample(Filled(2, 77)));
}

TEST(CarStateDataTest, CopyAndDeserializeKeepNetFailAndLag) {
  CarStateData s;
  // A new state counts as net-failed until something clears the flag.
  EXPECT_TRUE(s.isNetFail);
  s.lag = 12;
  s.InitStateFrom(Filled(5, 500));
  EXPECT_TRUE(s.isNetFail);
  EXPECT_EQ(s.lag, 12);
  EXPECT_TRUE(s.SameSample(Filled(5, 500)));
  s.isNetFail = false;
  s.Deserialize(Filled(1, 1).Serialize());
  EXPECT_FALSE(s.isNetFail);
  EXPECT_EQ(s.lag, 12);
}

TEST(CarStateDataTest, SamplesADrivingCar) {
  eng::World world;
  eng::PhysicsWorld::Of(world);
  GlobalOverallSettings();
  auto* ground = eng::GameObject::Create("Ground");
  ground->SetTag("surface_asphalt");
  auto* box = ground->AddComponent<eng::BoxCollider>();
  box->SetSize({400, 2, 400});
  box->SetCenter({0, -1, 0});
  // The 30 degree yaw gives the velocity an x part and the rotation a w other than 1, so the
  // comparisons below are not met by default values.
  BaseVehicle* car = VehicleFactory::CreateVehicle({0, 0.7f, 0}, eng::Quaternion::Euler(0, 30, 0), "drift_coupe");
  ASSERT_NE(car, nullptr);
  InputDataHolder input;
  // The car keeps a pointer to this local, so it has to outlive the frames stepped below.
  car->inputData = &input;
  car->SetIsUserInputEnabled(true);
  input.SetThrottle(0.8f);
  input.SetSteer(0.5f);
  const float dt = world.clocks().fixedDeltaTime;
  for (int i = 0; i < int(4 / dt); ++i) world.StepFrame(dt, dt);

  CarStateData s;
  s.lag = 3;
  s.InitStateFrom(*car, *car->rigidbody(), 321);
  EXPECT_TRUE(s.isNetFail);  // untouched
  EXPECT_EQ(s.lag, 3);
  const eng::Vector3 p = car->transform()->position();
  EXPECT_EQ(s.position.x, p.x);
  EXPECT_EQ(s.position.z, p.z);
  EXPECT_EQ(s.rotation.w, car->transform()->rotation().w);
  EXPECT_EQ(s.velocity.x, car->rigidbody()->velocity().x);
  // Shows that the car really moved; a standing car would let the equality checks pass on zeros.
  EXPECT_GT(s.velocity.magnitude(), 3.0f);
  // Each axle is sampled as the mean of its two wheels, which can turn at different rates while
  // the car is steering.
  const float front = (car->frontWheels()[0]->rpm() + car->frontWheels()[1]->rpm()) / 2;
  const float rear = (car->rearWheels()[0]->rpm() + car->rearWheels()[1]->rpm()) / 2;
  EXPECT_FLOAT_EQ(s.frontWheelsRpm, front);
  EXPECT_FLOAT_EQ(s.rearWheelsRpm, rear);
  EXPECT_GT(s.rearWheelsRpm, 50.0f);
  EXPECT_EQ(s.steerAngle, car->steeringAssistant()->steerAngle());
  EXPECT_EQ(s.gear, std::uint8_t(car->transmission()->currentGearNum()));
  EXPECT_GE(s.gear, 1);
  EXPECT_EQ(s.driftPoints, 321);
  world.Quit();
}

}  // namespace
}  // namespace game
