/*
 * Runs BotDriver without a server: cars are added by name, the simulation is moved on with
 * AdvanceTo, and the outcome is read from the serialized state bytes and the distance driven.
 * Without a usable track the cars drive a circle; with one they follow its spline. AdvanceTo takes
 * the absolute time in seconds, so the loops pass growing times in quarter-second steps.
 */
#include <cmath>
#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/physics/physics.h"
#include "server/bot_driver.h"
#include "server/payload_defaults.h"

namespace kvserver {
namespace {

// Reads a little-endian float: the bytes 00 00 80 3F give 0x3F800000, which is 1.0. The caller
// must make sure four bytes exist at the offset, as nothing here checks it.
float FloatAt(const eng::net::Bytes& b, std::size_t at) {
  std::uint32_t u = 0;
  // Each byte is widened to unsigned before the shift; as a plain int, a high top byte would be
  // shifted into the sign bit.
  for (int i = 0; i < 4; ++i) u |= std::uint32_t(b[at + i]) << (8 * i);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

TEST(BotDriverTest, BotCarsDriveTheirCircleWithTheVehiclePhysics) {
  BotDriver driver;
  int coupe = driver.AddCar("drift_coupe");
  int sedan = driver.AddCar("grip_sedan");
  ASSERT_GE(coupe, 0);
  ASSERT_GE(sedan, 0);
  EXPECT_EQ(driver.AddCar("no_such_car"), -1);
  eng::net::Bytes start = driver.State(coupe, 0);
  // A car starts 40 m from the centre along x, so the centre is found from the first state, before
  // any time has passed. Position x, y and z sit at offsets 0, 4 and 8.
  float cx = FloatAt(start, 0) - 40, cz = FloatAt(start, 8);
  for (int step = 1; step <= 160; ++step) driver.AdvanceTo(step * 0.25);  // 40 s, as the ticks would
  for (int id : {coupe, sedan}) {
    SCOPED_TRACE(id);
    eng::net::Bytes s = driver.State(id, 1234);
    ASSERT_EQ(s.size(), Protocol::CarStateArraySize);
    // 50 km/h over 40 s would be about 555 m; the lower bound leaves room for the start from rest.
    EXPECT_GT(driver.Distance(id), 350.0);  // about 50 km/h once up to speed
    float qx = FloatAt(s, 12), qy = FloatAt(s, 16), qz = FloatAt(s, 20), qw = FloatAt(s, 24);
    EXPECT_NEAR(qx * qx + qy * qy + qz * qz + qw * qw, 1.0f, 1e-3f);
    // Horizontal speed only: the vertical part at offset 32 is left out.
    float speed = std::hypot(FloatAt(s, 28), FloatAt(s, 36));
    EXPECT_GT(speed, 8.0f);
    EXPECT_GT(FloatAt(s, 44), 100.0f);  // the rear wheels turn
    EXPECT_GE(s[52], 1);                 // in a forward gear
    // The tick is stored low byte first: 1234 is 210 + 4 x 256, so the bytes are 210 and 4.
    EXPECT_EQ(s[53] | s[54] << 8, 1234);
  }
  // The coupe stays on its circle.
  eng::net::Bytes s = driver.State(coupe, 0);
  // The bounds are wide around the starting radius of 40 m, since the car is steered by physics
  // and not placed on the circle.
  float r = std::hypot(FloatAt(s, 0) - cx, FloatAt(s, 8) - cz);
  EXPECT_GT(r, 20.0f);
  EXPECT_LT(r, 70.0f);
  driver.RemoveCar(coupe);
  EXPECT_EQ(driver.carCount(), 1u);
  // A removed car yields no bytes, so a state's size has to be checked before FloatAt reads it.
  EXPECT_TRUE(driver.State(coupe, 0).empty());
}

TEST(BotDriverTest, BotsOnThePortTrackStayOnTheRoadAlongTheSpline) {
  BotDriver driver("track_port", "cfg_battle");
  ASSERT_TRUE(driver.onTrack());
  const int coupe = driver.AddCar("drift_coupe");
  const int sedan = driver.AddCar("grip_sedan");
  ASSERT_GE(coupe, 0);
  ASSERT_GE(sedan, 0);
  std::map<int, int> offRoad;
  for (int step = 1; step <= 32; ++step) {  // 8 s, as the ticks would
    driver.AdvanceTo(step * 0.25);
    for (int id : {coupe, sedan}) {
      eng::net::Bytes s = driver.State(id, 0);
      ASSERT_EQ(s.size(), Protocol::CarStateArraySize);
      eng::Vector3 p{FloatAt(s, 0), FloatAt(s, 4), FloatAt(s, 8)};
      // The ray starts 1 m above the car's position so that it does not begin below the road
      // surface. Hitting nothing counts as off the road too.
      auto hit = eng::Physics::Raycast(p + eng::Vector3(0, 1, 0), eng::Vector3::down, 10, eng::Layers::GetMask({"Default"}));
      if (!hit || hit->gameObject()->tag() != "surface_asphalt") ++offRoad[id];
    }
  }
  for (int id : {coupe, sedan}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(offRoad[id], 0);
    EXPECT_GT(driver.Distance(id), 40.0);  // m along the spline, from a standing start
  }
}

// A lap's length is the racing line's of the configuration asked for, whichever one the cars drive.
TEST(BotDriverTest, LapLengthsAreTheRacingLinesOfTheTracksConfigurations) {
  BotDriver port("track_port", "cfg_battle");
  ASSERT_TRUE(port.onTrack());
  const double battle = port.LapMeters("cfg_battle"), timeAttack = port.LapMeters("cfg_time_attack");
  EXPECT_GT(battle, 200.0);
  EXPECT_LT(battle, 20000.0);
  EXPECT_GT(timeAttack, 200.0);
  // Different lengths show that the argument decides, as this driver itself runs cfg_battle.
  EXPECT_NE(battle, timeAttack);
  // 0 means the length is unknown, and the lap check in the battle results then leaves laps
  // unchecked.
  EXPECT_EQ(port.LapMeters("cfg_none"), 0.0);
}

TEST(BotDriverTest, ATrackThatCannotBeLoadedFallsBackToTheCircle) {
  // A name that leads out of the scene directory must fail just like one that does not exist.
  for (const char* scene : {"no_such_track", "../track_canyon"}) {
    SCOPED_TRACE(scene);
    BotDriver driver(scene, "cfg_battle");
    EXPECT_FALSE(driver.onTrack());
    EXPECT_EQ(driver.LapMeters("cfg_battle"), 0.0);
    int car = driver.AddCar("grip_sedan");
    ASSERT_GE(car, 0);
    for (int step = 1; step <= 12; ++step) driver.AdvanceTo(step * 0.25);
    EXPECT_GT(driver.Distance(car), 3.0);  // m, from a standing start
  }
  // The track name is good here, but an unknown configuration alone is enough to lose the track.
  BotDriver wrongConfig("track_port", "no_such_config");
  EXPECT_FALSE(wrongConfig.onTrack());
}

}  // namespace
}  // namespace kvserver
