// A riding ride's own car driven by the keys of the device table, folded the way the window's
// device pump folds them: Up drives it past 60 km/h, Right turns it, Space holds the rear handbrake.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "engine/core/input.h"
#include "engine/core/transform.h"
#include "engine/input/device_bindings.h"
#include "engine/input/device_fold.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/input_data_holder.h"
#include "ride_flow_test_support.h"

namespace game {
namespace {

int KeyCode(std::string_view control, std::string_view label) {
  for (const eng::Binding& b : eng::DeviceBindings())
    if (b.control == control && b.label == label) return b.code;
  ADD_FAILURE() << "no key " << label;
  return -1;
}

class KeysDriveRideTest : public test::RideTest {};

TEST_F(KeysDriveRideTest, UpDrivesTheRideCarPast60KmhAndRightTurnsIt) {
  ReachGarage();
  StartRiding(RideMode::TIME_ATTACK, 2);
  BaseVehicle* car = ride()->playerVehicleInst();
  ASSERT_NE(car, nullptr);
  eng::DeviceFold fold(eng::Input::state());
  auto seconds = [&](float s) {
    for (int i = 0; i < int(s * 60); ++i) {
      fold.EndFrame(1.0f / 60);
      Step();
    }
  };
  const float heading = std::atan2(car->transform()->forward().x, car->transform()->forward().z);
  fold.Key(KeyCode("Vertical", "Up"), "up", true);
  seconds(6);
  EXPECT_GT(ride()->GetCurrentSpeedKMpH(), 60.0f);
  fold.Key(KeyCode("Horizontal", "Right"), "right", true);
  seconds(0.6f);
  fold.Key(KeyCode("Horizontal", "Right"), "right", false);
  const float turned = std::atan2(car->transform()->forward().x, car->transform()->forward().z) - heading;
  EXPECT_GT(turned * 57.29578f, 5.0f);
  fold.Key(KeyCode("RearHandbrake", "Space"), "space", true);
  seconds(0.1f);
  EXPECT_TRUE(car->inputData->rearHandbrake());
}

}  // namespace
}  // namespace game
