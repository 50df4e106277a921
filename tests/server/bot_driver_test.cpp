#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "server/bot_driver.h"
#include "server/payload_defaults.h"

namespace kvserver {
namespace {

float FloatAt(const eng::net::Bytes& b, std::size_t at) {
  std::uint32_t u = 0;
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
  float cx = FloatAt(start, 0) - 40, cz = FloatAt(start, 8);
  for (int step = 1; step <= 160; ++step) driver.AdvanceTo(step * 0.25);  // 40 s, as the ticks would
  for (int id : {coupe, sedan}) {
    SCOPED_TRACE(id);
    eng::net::Bytes s = driver.State(id, 1234);
    ASSERT_EQ(s.size(), Protocol::CarStateArraySize);
    EXPECT_GT(driver.Distance(id), 350.0);  // about 50 km/h once up to speed
    float qx = FloatAt(s, 12), qy = FloatAt(s, 16), qz = FloatAt(s, 20), qw = FloatAt(s, 24);
    EXPECT_NEAR(qx * qx + qy * qy + qz * qz + qw * qw, 1.0f, 1e-3f);
    float speed = std::hypot(FloatAt(s, 28), FloatAt(s, 36));
    EXPECT_GT(speed, 8.0f);
    EXPECT_GT(FloatAt(s, 44), 100.0f);  // the rear wheels turn
    EXPECT_GE(s[52], 1);                 // in a forward gear
    EXPECT_EQ(s[53] | s[54] << 8, 1234);
  }
  // The coupe stays on its circle.
  eng::net::Bytes s = driver.State(coupe, 0);
  float r = std::hypot(FloatAt(s, 0) - cx, FloatAt(s, 8) - cz);
  EXPECT_GT(r, 20.0f);
  EXPECT_LT(r, 70.0f);
  driver.RemoveCar(coupe);
  EXPECT_EQ(driver.carCount(), 1u);
  EXPECT_TRUE(driver.State(coupe, 0).empty());
}

}  // namespace
}  // namespace kvserver
