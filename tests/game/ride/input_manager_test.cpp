// The player's driving input on the engine's frames: the steer rates of the desktop rule and of
// the phone rules by controls type, the release hold and its decay, tilt through the dead zone and
// the clamp, the snap below 0.02, the throttle easing and the two-calls rule, the handbrake
// counter-steer, the countdown reset, the handbrake buttons, and the accelerometer averaging.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/input.h"
#include "engine/input/device_bindings.h"
#include "engine/input/device_fold.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/core/dependency_injector.h"
#include "game/core/settings_manager.h"
#include "game/physics/car.h"
#include "game/ride/input_manager.h"
#include "game/ride/ride_neighbours.h"
#include "game/ride/stand_ins/ride_services_stand_in.h"
#include "tests/game/ride/ride_screens_log.h"
#include "tests/game/core/core_test_support.h"

namespace game {
namespace {

using eng::PlatformKind;
using eng::Vector3;

constexpr float kDt = 0.01f;

class InputManagerTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    world = std::make_unique<eng::World>();
    manager = world->CreateGameObject("InputManager")->AddComponent<InputManager>();
    settings = DI::DependencyInjector::Resolve<SettingsManager>();
  }
  void TearDown() override {
    Car::REVERSE_STEER_INPUT_DRIFT_MODE = false;
    world.reset();
    CoreTest::TearDown();
  }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) world->StepFrame(kDt, kDt);
  }
  eng::InputState& input() { return eng::Input::state(); }

  /// A car standing with the given drift angle (degrees, velocity turned about y) and drift state.
  Car* AddCar(float driftAngle, bool drifting) {
    eng::GameObject* body = world->CreateGameObject("Car");
    auto* rb = body->AddComponent<eng::Rigidbody>();
    rb->SetUseGravity(false);
    Car* car = body->AddComponent<Car>();
    car->SetSettings(std::make_shared<BodySettings>());
    const float a = driftAngle * 3.14159265f / 180.0f;
    rb->SetVelocity(Vector3(std::sin(a), 0, std::cos(a)) * 20.0f);
    car->SetRaceOrDriftParam(drifting ? 1.0f : 0.0f);
    manager->SetPlayerVehicle(car);
    return car;
  }

  std::unique_ptr<eng::World> world;
  InputManager* manager = nullptr;
  SettingsManager* settings = nullptr;
};

TEST_F(InputManagerTest, SteerRatesByPlatformControlsAndDriftState) {
  enum class CarState { None, Racing, Drifting };
  struct Case {
    const char* what;
    PlatformKind platform;
    ControlsType controls;
    CarState car;
    bool reverseSteer;
    float toTarget;  // rate toward a target of 1
    float toZero;    // rate back to 0
  };
  const auto arrows = ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS;
  const auto wheel = ControlsType::CONTROLS_TYPE_1_STEERING_WHEEL_AND_PEDALS;
  const Case cases[] = {
      {"desktop racing", PlatformKind::Desktop, arrows, CarState::Racing, false, 40, 4},
      {"desktop drifting", PlatformKind::Desktop, arrows, CarState::Drifting, false, 5, 0.9f},
      {"desktop drifting reverse steer", PlatformKind::Desktop, arrows, CarState::Drifting, true, 7, 7},
      {"desktop without a car counts as drifting", PlatformKind::Desktop, wheel, CarState::None, false, 5, 0.9f},
      {"phone arrows racing", PlatformKind::Phone, arrows, CarState::Racing, false, 40, 4},
      {"phone arrows drifting", PlatformKind::Phone, arrows, CarState::Drifting, false, 1000, 0.95f},
      {"phone wheel", PlatformKind::Phone, wheel, CarState::Racing, false, 4, 4},
  };
  for (const Case& c : cases) {
    SetUp();
    input().SetPlatform(c.platform);
    settings->SetControlsType(c.controls);
    Car::REVERSE_STEER_INPUT_DRIFT_MODE = c.reverseSteer;
    // No release hold in this table: its delay is tested on its own.
    manager->steerInputSettings.arrowsToZeroSteerDelay = -1;
    if (c.car != CarState::None) {
      Car* car = AddCar(0, c.car == CarState::Drifting);
      car->settings()->cheatPhysicsSettings.steerInputSettings.arrowsToZeroSteerDelay = -1;
    }
    manager->SetSteerTarget(1);
    Frame();
    const float s1 = std::fmin(1.0f, c.toTarget * kDt);
    EXPECT_FLOAT_EQ(manager->steer(), s1) << c.what;
    EXPECT_FLOAT_EQ(manager->inputData()->steer(), s1) << c.what;
    manager->SetSteerTarget(0);
    Frame();
    const float s2 = s1 - s1 * std::fmin(1.0f, c.toZero * kDt);
    EXPECT_FLOAT_EQ(manager->steer(), s2 < 0.02f ? 0.0f : s2) << c.what;
    TearDown();
  }
  SetUp();
}

TEST_F(InputManagerTest, ArrowsOnAPhoneHoldTheSteerForAQuarterSecondAfterRelease) {
  input().SetPlatform(PlatformKind::Phone);
  settings->SetControlsType(ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS);
  AddCar(0, true);
  manager->SetSteerTarget(-1);
  Frame();
  EXPECT_EQ(manager->steer(), -1.0f);  // k = 1000: at the target in one frame
  manager->SetSteerTarget(0);
  const float releasedAt = eng::Time::time();
  int held = 0;
  while (eng::Time::time() + kDt <= releasedAt + 0.25f) {
    Frame();
    ++held;
    ASSERT_EQ(manager->steer(), -1.0f) << "frame " << held;
  }
  EXPECT_GE(held, 24);
  Frame(2);  // past the hold: decays at 0.95 per second
  EXPECT_LT(manager->steer(), -0.97f);
  EXPECT_GT(manager->steer(), -1.0f);
  Frame(100);  // one more second
  EXPECT_NEAR(manager->steer(), -std::pow(1 - 0.95f * kDt, 102.0f), 0.003f);
}

TEST_F(InputManagerTest, TiltThroughTheDeadZoneAndTheClamp) {
  input().SetPlatform(PlatformKind::Phone);
  settings->SetControlsType(ControlsType::CONTROLS_TYPE_3_TILT_AND_PEDALS);
  ASSERT_FLOAT_EQ(settings->tiltSensivity().GetValue(), 2.6f);
  struct Case {
    float tilt;
    float target;
  };
  for (const Case& c : {Case{0.01f, 0}, Case{-0.01f, 0}, Case{0.3f, 0.78f}, Case{-0.3f, -0.78f}, Case{0.5f, 1}, Case{-2, -1}}) {
    // A steady reading: the smoothed value stays where it is.
    manager->lastRowAccelXValue = c.tilt;
    for (int i = 0; i < 8; ++i) input().SetAccelerationSamples({{Vector3(c.tilt, 0, 0), kDt}});
    input().SetAccelerationSamples({{Vector3(c.tilt, 0, 0), kDt}});
    manager->accelerationHelper()->msCountToAverage = 1;
    Frame();
    EXPECT_NEAR(manager->SteerTarget(), c.target, 1e-5f) << c.tilt;
  }
  // The debug cap keeps the sign.
  manager->maxSteerDebug = 0.5f;
  manager->lastRowAccelXValue = -0.3f;
  input().SetAccelerationSamples({{Vector3(-0.3f, 0, 0), kDt}});
  Frame();
  EXPECT_FLOAT_EQ(manager->SteerTarget(), -0.5f);
  // Other controls ignore the tilt and keep the target given to them.
  settings->SetControlsType(ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS);
  manager->SetSteerTarget(0.25f);
  Frame();
  EXPECT_FLOAT_EQ(manager->SteerTarget(), 0.25f);
  EXPECT_FALSE(manager->IsTiltControl());
}

TEST_F(InputManagerTest, SmallSteerSnapsToZero) {
  input().SetPlatform(PlatformKind::Phone);
  settings->SetControlsType(ControlsType::CONTROLS_TYPE_1_STEERING_WHEEL_AND_PEDALS);
  manager->steerInputSettings.m_wheelSteerSmoother = 1000;  // at the target in one frame
  for (auto [target, written] : {std::pair{0.015f, 0.0f}, {-0.0199f, 0.0f}, {0.021f, 0.021f}, {-0.02f, -0.02f}}) {
    manager->SetSteerTarget(target);
    Frame();
    EXPECT_FLOAT_EQ(manager->steer(), written) << target;
    EXPECT_FLOAT_EQ(manager->inputData()->steer(), written) << target;
  }
}

TEST_F(InputManagerTest, ThrottleTwoCallsRuleAndEasing) {
  struct Case {
    float first, second, target;
  };
  for (const Case& c : {Case{0.5f, 1, 1}, Case{1, 0.5f, 1}, Case{-1, 0.5f, -1}, Case{0.5f, -0.2f, -0.2f}, Case{-0.3f, -0.8f, -0.8f}}) {
    manager->SetThrottleTarget(c.first);
    manager->SetThrottleTarget(c.second);
    EXPECT_EQ(manager->throttleTarget(), c.target) << c.first << " then " << c.second;
    Frame();
  }
  // A new frame starts afresh; the throttle eases at 4 per second.
  manager->OnStartCountDown();
  manager->SetThrottleTarget(1);
  Frame();
  manager->SetThrottleTarget(0.5f);
  EXPECT_EQ(manager->throttleTarget(), 0.5f);
  EXPECT_FLOAT_EQ(manager->throttle(), 1 * 4 * kDt);
  EXPECT_FLOAT_EQ(manager->inputData()->throttle(), 4 * kDt);
}

TEST_F(InputManagerTest, RearHandbrakeInADriftForcesFullCounterSteer) {
  struct Case {
    const char* what;
    float driftAngle;
    float recordSteer;  // the previous frame's steer in the record
    float target;
    bool handbrake;
    float want;
  };
  const Case cases[] = {
      {"the worked case", 30, -0.3f, 0, true, -1},
      {"drift the other way", -30, 0.3f, 0, true, 1},
      {"no handbrake", 30, -0.3f, 0, false, 0},
      {"steering into the drift already", 30, 0.3f, 0, true, 0},
      {"drift angle below the limit", 9.9f, -0.3f, 0, true, 0},
      {"drift angle above the limit", 10.1f, -0.3f, 0, true, -1},
  };
  for (const Case& c : cases) {
    SetUp();
    Car* car = AddCar(c.driftAngle, true);
    ASSERT_NEAR(car->driftAngleDeg(), c.driftAngle, 1e-3f) << c.what;
    manager->SetSteerTarget(c.target);
    Frame(30);  // past the release hold, steer settled at 0
    manager->SetRearHandbrake(c.handbrake);
    manager->inputData()->SetSteer(c.recordSteer);
    Frame();
    EXPECT_EQ(manager->steer(), c.want) << c.what << " drift " << car->driftAngleDeg();
    TearDown();
  }
  SetUp();
}

TEST_F(InputManagerTest, CountdownZeroesSteerAndThrottleButKeepsThePedal) {
  manager->SetSteerTarget(1);
  manager->SetThrottleTarget(1);
  Frame(20);
  ASSERT_GT(manager->steer(), 0.5f);
  ASSERT_GT(manager->throttle(), 0.5f);
  manager->OnStartCountDown();
  EXPECT_EQ(manager->steer(), 0);
  EXPECT_EQ(manager->SteerTarget(), 0);
  EXPECT_EQ(manager->throttle(), 0);
  EXPECT_EQ(manager->throttleTarget(), 1);
  Frame();
  EXPECT_FLOAT_EQ(manager->throttle(), 4 * kDt);
  EXPECT_EQ(manager->steer(), 0);
}

TEST_F(InputManagerTest, HandbrakeButtonsReachTheRecord) {
  input().PushButton("RearHandbrake", true);
  Frame();
  EXPECT_TRUE(manager->inputData()->rearHandbrake());
  EXPECT_FALSE(manager->inputData()->frontHandbrake());
  input().PushButton("FrontHandbrake", true);
  input().PushButton("RearHandbrake", false);
  Frame();
  EXPECT_TRUE(manager->inputData()->frontHandbrake());
  EXPECT_FALSE(manager->inputData()->rearHandbrake());
  // Pressed and released within one frame: on, then off again.
  input().PushButton("FrontHandbrake", false);
  Frame();
  input().PushButton("RearHandbrake", true);
  input().PushButton("RearHandbrake", false);
  Frame();
  EXPECT_FALSE(manager->inputData()->rearHandbrake());
  EXPECT_FALSE(manager->inputData()->frontHandbrake());
}

/// The code of the table's row for that control and label ("Vertical", "Up").
int BoundCode(std::string_view control, std::string_view label) {
  for (const eng::Binding& b : eng::DeviceBindings())
    if (b.control == control && b.label == label) return b.code;
  ADD_FAILURE() << "no binding " << control << " " << label;
  return -1;
}

/// An on-screen pedal or steer zone held down: sets its targets in its own frame update, as the
/// touch controls do.
class HeldZone : public eng::Component {
 public:
  InputManager* manager = nullptr;
  std::optional<float> throttle, steer;
  void Update() override {
    if (throttle) manager->SetThrottleTarget(*throttle);
    if (steer) manager->SetSteerTarget(*steer);
  }
};

TEST_F(InputManagerTest, KeysAndPadsDriveThroughTheDeviceTable) {
  eng::DeviceFold fold(input());
  auto frame = [&](int n = 1) {
    for (int i = 0; i < n; ++i) {
      fold.EndFrame(kDt);
      Frame();
    }
  };
  auto key = [&](std::string_view control, std::string_view label, const char* name, bool down) {
    fold.Key(BoundCode(control, label), name, down);
  };
  // Up holds full throttle; Right steers; both go back to 0 when released.
  key("Vertical", "Up", "up", true);
  key("Horizontal", "Right", "right", true);
  frame(50);
  EXPECT_EQ(manager->throttleTarget(), 1);
  EXPECT_GT(manager->throttle(), 0.8f);
  EXPECT_GT(manager->inputData()->throttle(), 0.8f);
  EXPECT_EQ(manager->SteerTarget(), 1);
  EXPECT_GT(manager->inputData()->steer(), 0.9f);  // at the desktop's drifting rate (no car)
  key("Vertical", "Up", "up", false);
  key("Horizontal", "Right", "right", false);
  frame(100);
  EXPECT_EQ(manager->throttleTarget(), 0);
  EXPECT_LT(manager->throttle(), 0.05f);
  EXPECT_EQ(manager->SteerTarget(), 0);
  EXPECT_LT(manager->inputData()->steer(), 0.6f);  // held a quarter second, then easing back
  // S brakes, A steers left.
  key("Vertical", "S", "s", true);
  key("Horizontal", "A", "a", true);
  frame(5);
  EXPECT_EQ(manager->throttleTarget(), -1);
  EXPECT_EQ(manager->SteerTarget(), -1);
  key("Vertical", "S", "s", false);
  key("Horizontal", "A", "a", false);
  frame();
  // A pad: the right trigger is a pedal part-way, the left stick steers.
  fold.PadAxis(0, BoundCode("Vertical", "pad right trigger"), 0.6f);
  fold.PadAxis(0, BoundCode("Horizontal", "pad left stick x"), -0.5f);
  frame();
  EXPECT_FLOAT_EQ(manager->throttleTarget(), 0.6f);
  EXPECT_FLOAT_EQ(manager->SteerTarget(), -0.5f);
  fold.PadAxis(0, BoundCode("Vertical", "pad right trigger"), 0);
  fold.PadAxis(0, BoundCode("Horizontal", "pad left stick x"), 0);
  frame();
  EXPECT_EQ(manager->throttleTarget(), 0);
  EXPECT_EQ(manager->SteerTarget(), 0);
  // The handbrakes: Space and the pad's A.
  key("RearHandbrake", "Space", "space", true);
  frame();
  EXPECT_TRUE(manager->inputData()->rearHandbrake());
  key("RearHandbrake", "Space", "space", false);
  fold.PadButton(0, BoundCode("FrontHandbrake", "pad X"), "pad_x", true);
  frame();
  EXPECT_FALSE(manager->inputData()->rearHandbrake());
  EXPECT_TRUE(manager->inputData()->frontHandbrake());
  fold.PadButton(0, BoundCode("FrontHandbrake", "pad X"), "pad_x", false);
  frame();
  EXPECT_FALSE(manager->inputData()->frontHandbrake());
}

TEST_F(InputManagerTest, KeysCombineWithTheOnScreenControls) {
  eng::DeviceFold fold(input());
  auto frame = [&](int n = 1) {
    for (int i = 0; i < n; ++i) {
      fold.EndFrame(kDt);
      Frame();
    }
  };
  auto* zone = world->CreateGameObject("Zone")->AddComponent<HeldZone>();
  zone->manager = manager;
  // An on-screen pedal at half: resting keys leave it alone; Up beats it, Down too (a negative
  // target wins); released keys give it back.
  zone->throttle = 0.5f;
  frame(3);
  EXPECT_EQ(manager->throttleTarget(), 0.5f);
  fold.Key(BoundCode("Vertical", "Up"), "up", true);
  frame(2);
  EXPECT_EQ(manager->throttleTarget(), 1);
  fold.Key(BoundCode("Vertical", "Up"), "up", false);
  frame();
  EXPECT_EQ(manager->throttleTarget(), 0.5f);
  fold.Key(BoundCode("Vertical", "Down"), "down", true);
  frame(2);
  EXPECT_EQ(manager->throttleTarget(), -1);
  fold.Key(BoundCode("Vertical", "Down"), "down", false);
  frame(2);
  EXPECT_EQ(manager->throttleTarget(), 0.5f);
  // An on-screen steer set once, between frames, stands while the keys rest.
  zone->throttle.reset();
  manager->SetSteerTarget(0.4f);
  frame(3);
  EXPECT_EQ(manager->SteerTarget(), 0.4f);
  fold.Key(BoundCode("Horizontal", "Left"), "left", true);
  frame();
  EXPECT_EQ(manager->SteerTarget(), -1);
  fold.Key(BoundCode("Horizontal", "Left"), "left", false);
  frame();
  EXPECT_EQ(manager->SteerTarget(), 0);
}

TEST_F(InputManagerTest, TheMinimapButtonShowsAndHidesTheMinimap) {
  test::RideScreensLog screens;
  RideNeighbours::SetScreens(&screens);
  const struct Uninstall {
    ~Uninstall() { RideNeighbours::SetScreens(nullptr); }
  } uninstall;
  const std::size_t before = screens.calls.size();
  input().PushButton(InputManager::MINIMAP_BUTTON, true);
  Frame();
  input().PushButton(InputManager::MINIMAP_BUTTON, false);
  Frame();
  ASSERT_EQ(screens.calls.size(), before + 1);
  EXPECT_EQ(screens.calls.back(), "GUIManager.Show MiniMapPanel");
  EXPECT_TRUE(screens.IsActive(InputManager::MINIMAP_PANEL));
  input().PushButton(InputManager::MINIMAP_BUTTON, true);
  Frame();
  EXPECT_EQ(screens.calls.back(), "GUIManager.Hide MiniMapPanel");
}

TEST(AccelerationHelperTest, AveragesTheNewestEventsWeightedByTime) {
  AccelerationHelper h;
  h.UpdateState({});
  EXPECT_EQ(h.AccelerationXAverage(), 0);  // nothing yet: no time, divide by 1
  // Three events: the five empty slots add nothing.
  h.UpdateState({{Vector3(0.1f, 5, 5), 0.01f}, {Vector3(0.2f, 0, 0), 0.02f}});
  h.UpdateState({{Vector3(0.6f, 0, 0), 0.01f}});
  EXPECT_FLOAT_EQ(h.AccelerationXAverage(), (0.1f * 0.01f + 0.2f * 0.02f + 0.6f * 0.01f) / 0.04f);
  // 25 events in all: the ring keeps 20 and the average takes the newest 8 (x = 17..24).
  std::vector<eng::AccelerationSample> more;
  for (int i = 3; i < 25; ++i) more.push_back({Vector3(float(i), 0, 0), 0.5f});
  h.UpdateState(more);
  EXPECT_EQ(h.msCount, 25);
  EXPECT_FLOAT_EQ(h.AccelerationXAverage(), (17 + 18 + 19 + 20 + 21 + 22 + 23 + 24) / 8.0f);
  h.removeHigherAndLower = true;
  h.UpdateState({});
  EXPECT_FLOAT_EQ(h.AccelerationXAverage(), (18 + 19 + 20 + 21 + 22 + 23) / 6.0f);
  // Events without time: the plain sum.
  AccelerationHelper z;
  z.UpdateState({{Vector3(0.25f, 0, 0), 0}, {Vector3(0.5f, 0, 0), 0}});
  EXPECT_FLOAT_EQ(z.AccelerationXAverage(), 0);
}

}  // namespace
}  // namespace game
