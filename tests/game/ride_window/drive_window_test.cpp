// The player's car on the harbour track in a desktop window on a virtual X server started by the
// test, driven by X key events the way a person's keyboard reaches it: X server -> SDL -> the
// device pump and its key table -> the input queue -> InputManager -> the car's input record.
// Skipped, with a message, without Xvfb.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/sdl_input.h"
#include "engine/platform/sdl_video.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/vehicle_factory.h"
#include "game/ride/bezier_spline_nm.h"
#include "game/ride/input_manager.h"
#include "game/ride/spline_points_holder.h"
#include "game/ride/track_config_from_layout.h"
#include "game/ride/track_config_holder.h"
#include "tests/engine/render_window/virtual_display.h"
#include "tests/game/content/track/track_fixture.h"

// Last: the X11 headers define macros (None, Bool, ...) that clash with ordinary names.
#include "tests/engine/render_window/x_injector.h"

// The session bus library that SDL's video start-up loads keeps one buffer it never frees.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace game {
namespace {

using eng::Vector3;

constexpr int kWidth = 480, kHeight = 320;
// Frames of 0.1 s (five physics steps each): the window is drawn by software on the test machines.
constexpr float kDt = 0.1f;

/// Heading of a forward vector about y, degrees (0 along +z, positive to the right).
float Heading(const Vector3& forward) { return std::atan2(forward.x, forward.z) * 57.29578f; }

class DriveWindowTest : public testing::TrackFixture {};

TEST_F(DriveWindowTest, KeysDriveTheCarPast60KmhAndSteerIt) {
  const std::string xvfb = eng::testing::FindXvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it): window path not tested";
  eng::testing::VirtualDisplay display;
  std::string error;
  ASSERT_TRUE(display.Start(xvfb, error)) << error;
  display.UseForWindows();
  // SDL video stays started for the rest of the process (see the window test of the renderer).
  static eng::SdlVideoRef* keepVideo = new eng::SdlVideoRef;
  ASSERT_TRUE(keepVideo->ok()) << keepVideo->error();
  {
    eng::RenderDeviceSettings s;
    s.kind = eng::RenderDeviceKind::Window;
    s.width = kWidth;
    s.height = kHeight;
    s.vsync = false;
    s.resizable = false;
    std::unique_ptr<eng::RenderDevice> device;
    try {
      device = eng::CreateRenderDevice(s);
    } catch (const std::exception& e) {
      FAIL() << "no window device under Xvfb: " << e.what();
    }
    const std::uint32_t windowId = device->windowId();
    auto* render = world->AddSystem(std::make_unique<eng::RenderSystem>(std::move(device)));
    eng::SdlInput devices;
    ASSERT_TRUE(devices.ok());

    ASSERT_TRUE(LoadTrack(testing::kShippedTracks[0]));
    TrackConfigHolder* config = AttachTrackConfig(TrackLayout::FindConfig("cfg_time_attack"));
    ASSERT_NE(config, nullptr);
    // On the quay straight, 0.5 m over the road, facing along it.
    const Vector3 start = config->splinePointsHolderScript()->GetSpline()->GetPoint(0) + Vector3(0, 0.5f, 10);
    auto* input = world->CreateGameObject("InputManager")->AddComponent<InputManager>();
    GlobalOverallSettings();
    BaseVehicle* car = VehicleFactory::CreateVehicle(start, eng::Quaternion::identity, "grip_sedan");
    ASSERT_NE(car, nullptr);
    car->inputData = input->inputData();
    car->SetIsUserInputEnabled(true);
    input->SetPlayerVehicle(car);
    eng::GameObject* cam = world->CreateGameObject("ChaseCamera", car->transform());
    cam->transform()->SetLocalPosition({0, 2.6f, -6.5f});
    cam->transform()->SetLocalRotation(eng::Quaternion::Euler(12, 0, 0));
    cam->AddComponent<eng::Camera>();

    auto frames = [&](float seconds) {
      for (int i = 0; i < int(seconds / kDt + 0.5f); ++i) {
        devices.Pump(*world);
        world->StepFrame(kDt, kDt);
      }
    };
    frames(1.0f);  // the window is up, the car settles on its springs
    eng::testing::XInjector x = eng::testing::XInjector::ForSdlWindow(windowId, kHeight);
    ASSERT_TRUE(x.ok());
    auto kmh = [&] { return car->velocity().magnitude() * 3.6f; };

    // Up held: the car speeds up along the quay straight.
    const float startHeading = Heading(car->transform()->forward());
    x.Key(XK_Up, true);
    frames(6.0f);
    EXPECT_GT(kmh(), 60.0f);
    EXPECT_NEAR(Heading(car->transform()->forward()), startHeading, 5.0f);
    std::filesystem::create_directories("/tmp/kv_render");
    EXPECT_TRUE(render->CaptureScreenshot("/tmp/kv_render/livedrive_keys_up.png"));

    // Right as well: the car turns right; then A (left) turns it back the other way.
    x.Key(XK_Right, true);
    frames(0.8f);
    x.Key(XK_Right, false);
    const float afterRight = Heading(car->transform()->forward());
    EXPECT_GT(afterRight - startHeading, 10.0f);
    EXPECT_TRUE(render->CaptureScreenshot("/tmp/kv_render/livedrive_keys_right.png"));
    x.Key(XK_a, true);
    frames(0.8f);
    x.Key(XK_a, false);
    EXPECT_LT(Heading(car->transform()->forward()) - afterRight, -10.0f);

    // Released, then Down: the car slows.
    x.Key(XK_Up, false);
    const float released = kmh();
    x.Key(XK_Down, true);
    frames(1.5f);
    x.Key(XK_Down, false);
    EXPECT_LT(kmh(), released - 20.0f);
    frames(0.1f);
    EXPECT_EQ(input->throttleTarget(), 0);
    EXPECT_EQ(input->SteerTarget(), 0);
    world.reset();
  }
  eng::Services::ResetAll();
}

}  // namespace
}  // namespace game
