// The on-screen driving controls on a ride: the layouts of the controls types, fingers on the
// pedals and steer buttons, the steering wheel dragged with the mouse, and the tutorial's blink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/core/settings_manager.h"
#include "game/gui/framework/gui_style.h"
#include "game/gui/ride/input_panel.h"
#include "game/gui/ride/touch_controls.h"
#include "game/gui/tutorial/gui_tutorial_screens.h"
#include "game/physics/base_vehicle.h"
#include "ride_hud_test_support.h"

namespace game::test {
namespace {

using ControlType = EditableControlItem::ControlType;

// Starts a ride with chosen controls and finds the zones by object name, so the tests press where
// a player would. Zone rectangles are read on each call and therefore follow the layout that is
// current at that moment. Results are checked both in the input values the car receives and in
// what the controls look like.
class InputPanelTest : public RideScreensTestBase {
 protected:
  void Ride(ControlsType type, bool smooth = false) {
    // Both settings are stored before the ride starts, so the panel comes up with them instead of
    // having to react to a change.
    settings()->SetControlsType(type);
    settings()->isSmoothThrottleEnabled().SetValue(smooth);
    ReachGarage();
    StartRiding(RideMode::TIME_ATTACK, 2);
    ASSERT_NE(Panel<InputPanel>(), nullptr);
    ASSERT_TRUE(Panel<InputPanel>()->gameObject()->activeInHierarchy());
  }
  SettingsManager* settings() const { return DI::DependencyInjector::Resolve<SettingsManager>(); }
  eng::GameObject* root() const { return Panel<InputPanel>()->gameObject(); }
  PointerEventsCatcher* Zone(const std::string& name) const { return On<PointerEventsCatcher>(root(), name); }
  /// A point of the zone at a height 0..1 from its bottom, in its middle across.
  eng::Vector2 At(const std::string& name, float height = 0.5f) const {
    const eng::Rect r = Zone(name)->screenRect();
    // Screen y grows upward here: for a zone with its bottom at 40 and a height of 200, a height
    // of 0.25 gives y = 40 + 50 = 90.
    return {r.center().x, r.yMin() + r.height * height};
  }
  /// Holds the car above 20 km/h (or at rest) for the blink rules.
  void CarSpeed(float metresPerSecond) {
    BaseVehicle* car = ride()->playerVehicleInst();
    // Sets the velocity once and doesn't keep it: physics may change it in the next frame, so the
    // tests call this again before each speed-dependent step. 10 m/s is 36 km/h, well above the
    // limit of 20.
    car->rigidbody()->SetVelocity({0, 0, metresPerSecond});
  }
};

TEST_F(InputPanelTest, EachControlsTypeShowsItsLayoutAndFollowsAChangeWhileRiding) {
  Ride(ControlsType::CONTROLS_TYPE_1_STEERING_WHEEL_AND_PEDALS);
  const std::vector<std::string> layouts = {"WheelAndPedals", "ArrowsAndPedals", "TiltAndPedals"};
  auto shown = [&] {
    std::vector<std::string> out;
    // activeSelf is the layout's own flag, so the list stays meaningful while the whole panel is
    // hidden. Comparing full lists also proves that no second layout is left on.
    for (const auto& l : Panel<InputPanel>()->controlsTypePanels)
      if (l->activeSelf()) out.push_back(l->name());
    return out;
  };
  EXPECT_EQ(shown(), std::vector<std::string>{"WheelAndPedals"});
  settings()->SetControlsType(ControlsType::CONTROLS_TYPE_3_TILT_AND_PEDALS);
  EXPECT_EQ(shown(), std::vector<std::string>{"TiltAndPedals"});
  // Hidden, the panel still follows the stored type.
  RideNeighbours::screens().Hide("InputPanel");
  settings()->SetControlsType(ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS);
  EXPECT_EQ(shown(), std::vector<std::string>{"ArrowsAndPedals"});
  // The smooth-throttle setting swaps the gas pedal.
  RideNeighbours::screens().Show("InputPanel");
  EXPECT_TRUE(Named(root(), "GasDigital"));
  settings()->isSmoothThrottleEnabled().SetValue(true);
  EXPECT_TRUE(Named(root(), "GasSmooth"));
  // Takes the path from the arrows layout because other layouts have a pedal of the same name. The
  // swap has to switch off the pedal's own flag, not merely cover it.
  EXPECT_FALSE(Named(root(), "ArrowsAndPedals")->transform()->Find("Pedals/GasDigital")->gameObject()->activeSelf());
}

TEST_F(InputPanelTest, PedalsSetTheThrottleTargetAndTwoFingersOnGasAndBrakeBrake) {
  Ride(ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS);
  struct Case {
    const char* what;
    std::vector<std::string> zones;
    float target;
  };
  // Gas and brake are pressed in both orders, so a rule such as "the last finger wins" would fail
  // one of the two cases.
  const Case cases[] = {{"gas", {"GasDigital"}, 1},
                        {"brake", {"Brake"}, -1},
                        {"gas and brake in one frame", {"GasDigital", "Brake"}, -1},
                        {"brake and gas in one frame", {"Brake", "GasDigital"}, -1}};
  for (const Case& c : cases) {
    // Each zone gets its own finger id, and all fingers go down before the one Step, so the
    // presses arrive in the same frame.
    for (std::size_t i = 0; i < c.zones.size(); ++i) FingerDown(int(i), At(c.zones[i]));
    Step();
    EXPECT_FLOAT_EQ(input()->throttleTarget(), c.target) << c.what;
    // Braking overrides the gas only in the throttle target; the gas zone still counts as pressed.
    for (std::size_t i = 0; i < c.zones.size(); ++i) EXPECT_TRUE(Zone(c.zones[i])->pressed()) << c.what;
    for (std::size_t i = 0; i < c.zones.size(); ++i) FingerUp(int(i), At(c.zones[i]));
    // The target must be back at 0 before the next case, or that case would start with the
    // previous one's throttle.
    Step(2);
    EXPECT_FLOAT_EQ(input()->throttleTarget(), 0) << c.what << ": released";
  }
  // The pressed pedal shows the pressed colour, and its own again when released.
  FingerDown(0, At("Brake"));
  Step();
  EXPECT_EQ(Named(root(), "Brake")->GetComponent<eng::Image>()->color(), GuiStyle::kControlPressed);
  FingerUp(0, At("Brake"));
  Step(2);
  EXPECT_EQ(Named(root(), "Brake")->GetComponent<eng::Image>()->color(), GuiStyle::kControlBrake);
  // The handbrake pedal holds the rear handbrake.
  FingerDown(0, At("Handbrake"));
  Step();
  EXPECT_TRUE(input()->inputData()->rearHandbrake());
  FingerUp(0, At("Handbrake"));
  Step(2);
  EXPECT_FALSE(input()->inputData()->rearHandbrake());
}

TEST_F(InputPanelTest, TheSmoothGasFollowsTheFingersHeightAndItsTopBandIsFullThrottle) {
  Ride(ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS, true);
  // Level is the bar inside the pedal that shows how much gas is given; it has to agree with the
  // throttle target.
  eng::RectTransform* level = static_cast<eng::RectTransform*>(Named(root(), "GasSmooth")->transform()->Find("Level"));
  const float full = Zone("GasSmooth")->screenRect().height;
  // With a zone of zero height, At would return the same point for every case.
  ASSERT_GT(full, 0);
  struct Case {
    float height, target;
  };
  // Below the top band the target equals the height, as 0.96 shows; at 0.975 it has jumped to 1.
  // The band therefore begins somewhere between these two heights.
  for (const Case c : {Case{0.25f, 0.25f}, Case{0.5f, 0.5f}, Case{0.96f, 0.96f}, Case{0.975f, 1}, Case{0.995f, 1}}) {
    FingerDown(0, At("GasSmooth", c.height));
    Step();
    EXPECT_NEAR(input()->throttleTarget(), c.target, 2e-3f) << "at " << c.height;
    // The bar is 370 units high at full throttle: 0.25 gives 92.5, and 0.975 gives the full 370
    // because the bar follows the target, not the finger.
    EXPECT_NEAR(level->sizeDelta().y, 370 * c.target, 1.0f) << "level bar at " << c.height;
    FingerUp(0, At("GasSmooth", c.height));
    Step(2);
    EXPECT_FLOAT_EQ(level->sizeDelta().y, 0);
  }
}

TEST_F(InputPanelTest, ASteerButtonStartsFromThePresentSteerAndMovesTowardItsSide) {
  Ride(ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS);
  // The car steers right on the keys first.
  world->input().PushAxis("Horizontal", 1);
  Step(30);
  const float before = input()->steer();
  ASSERT_GT(before, 0.2f);
  // Keys let go and the left button pressed in the same frame: no jump to 0 first.
  world->input().PushAxis("Horizontal", 0);
  FingerDown(0, At("SteerLeft"));
  Step();
  // The share of the remaining way covered in one frame. The clamp to 1 keeps a long frame from
  // carrying the target past full left.
  const float k = std::clamp(eng::Time::deltaTime() * PointerEventsCatcher::SteerButtonsCoef, 0.0f, 1.0f);
  const float steer = input()->steer();
  // For example, with a steer of 0.6 and k = 0.1 the first target is 0.6 + (-1.6) * 0.1 = 0.44.
  EXPECT_NEAR(input()->SteerTarget(), steer + (-1 - steer) * k, 1e-5f);
  // Starting from 0 would give 0 + (-1 - 0) * k = -k, which is negative, so a positive target
  // rules that out.
  EXPECT_GT(input()->SteerTarget(), 0.1f) << "the target starts at the present steer, not at 0";
  // Held, the target keeps moving toward full left from where it was.
  float target = input()->SteerTarget();
  for (int i = 0; i < 120; ++i) {
    Step();
    // Each frame shortens the distance to -1 by the factor 1 - k, so the target nears full left
    // without passing it. k is computed once, which relies on every Step having the same frame
    // time.
    ASSERT_NEAR(input()->SteerTarget(), target + (-1 - target) * k, 1e-5f) << "frame " << i;
    target = input()->SteerTarget();
  }
  // The steer itself trails behind the target, so only a clear swing to the left is asked of it.
  EXPECT_LT(input()->steer(), -0.5f);
  FingerUp(0, At("SteerLeft"));
  Step(2);
  EXPECT_FLOAT_EQ(input()->SteerTarget(), 0);
}

TEST_F(InputPanelTest, TheMouseTurnsTheWheelByTheAngleFromUpAndFullyAtOrBelowTheCentre) {
  Ride(ControlsType::CONTROLS_TYPE_1_STEERING_WHEEL_AND_PEDALS);
  eng::GameObject* wheelGo = Named(root(), "SteeringWheel");
  auto* wheel = wheelGo->GetComponent<SteeringWheelGUIController>();
  const eng::Vector3 c3 = wheelGo->transform()->position();
  // The offsets in the table are screen pixels from this point, with y upward.
  const eng::Vector2 centre(c3.x, c3.y);
  struct Case {
    eng::Vector2 offset;
    float angle;
  };
  // Angles are measured clockwise from straight up, so (150, 150) gives 45. From the centre's
  // height downward the wheel is held at full lock on the pointer's side: (60, -120) lies about
  // 153 degrees from up but gives 90. At the exact centre there's no direction, and the angle is
  // 0.
  const Case cases[] = {{{0, 150}, 0},    {{150, 150}, 45}, {{-150, 150}, -45}, {{150, 0}, 90},
                        {{-150, 0}, -90}, {{60, -120}, 90}, {{-60, -120}, -90}, {{0, 0}, 0}};
  eng::UiTestDriver ui(*world);
  for (const Case& c : cases) {
    const eng::Vector2 at = centre + c.offset;
    // The mouse presses inside the wheel's square, then drags to the point.
    const eng::Vector2 press = centre + eng::Vector2(0, 150);
    // Straight above the centre means an angle of 0, so any turn measured below comes from the
    // drag.
    world->input().SetMousePosition(press);
    world->input().SetMouseButton(0, true);
    Step();
    world->input().SetMousePosition(at);
    Step(2);
    EXPECT_NEAR(wheel->angle(), c.angle, 0.05f) << c.offset;
    // Full lock is 90 degrees, so an angle of 45 gives a steer target of 0.5.
    EXPECT_NEAR(input()->SteerTarget(), c.angle / 90, 1e-3f) << c.offset;
    // The transform's z angle runs counter-clockwise within 0..360, so a wheel angle of 45 reads
    // 315 and -45 reads 405 - 360 = 45. The fmod also turns 360 into 0 for the upright wheel.
    EXPECT_NEAR(wheel->steeringWheelTransform->localEulerAngles().z, std::fmod(360 - c.angle, 360.0f), 0.05f)
        << c.offset;
    // The release brings wheel and target back to 0, so every case starts from an upright wheel.
    world->input().SetMouseButton(0, false);
    Step();
    EXPECT_FLOAT_EQ(input()->SteerTarget(), 0) << c.offset << ": released";
    EXPECT_FLOAT_EQ(wheel->angle(), 0);
  }
}

TEST_F(InputPanelTest, TheTutorialBlinksTheVisibleControlsOfAKindAndTheHandbrakeOnlyAbove20Kmh) {
  Ride(ControlsType::CONTROLS_TYPE_3_TILT_AND_PEDALS);
  auto items = [&](ControlType type) {
    std::vector<EditableControlItem*> out;
    // Passing true includes inactive objects, so the counts below would also reveal a control
    // marked by mistake in a hidden layout.
    for (auto* item : root()->GetComponentsInChildren<EditableControlItem>(true))
      if (item->type == type) out.push_back(item);
    return out;
  };
  auto blinking = [&](ControlType type) {
    int n = 0;
    for (auto* item : items(type)) n += item->isTutorialIlluminationEnabled;
    return n;
  };
  // The tilt layout has no steer control: nothing changes, also in the hidden layouts.
  EXPECT_TRUE(GuiTutorialScreens::instance().IlluminateControl(int(ControlType::STEER)));
  EXPECT_EQ(blinking(ControlType::STEER), 0);
  // The visible gas blinks (only the tilt layout's), in the blink's green.
  EXPECT_TRUE(GuiTutorialScreens::instance().IlluminateControl(int(ControlType::THROTTLE)));
  EXPECT_EQ(blinking(ControlType::THROTTLE), 1);
  Step();
  eng::Image* gas = Named(root(), "GasDigital")->GetComponent<eng::Image>();
  // The alpha swings between 0.2 and 1 around 0.6. The time is read after the Step and before
  // another one, so it's the time the blink was drawn with.
  const float a = 0.6f + 0.4f * std::sin(eng::Time::time() * 2);
  EXPECT_NEAR(gas->color().g, 1, 1e-6f);
  EXPECT_NEAR(gas->color().a, a, 1e-4f);

  // The handbrake at rest neither blinks nor stops blinking when pressed.
  GuiTutorialScreens::instance().IlluminateControl(int(ControlType::HANDBRAKE));
  auto* handbrake = On<EditableControlItem>(root(), "Handbrake");
  eng::Image* handbrakeImage = handbrake->mainImage.get();
  CarSpeed(0);
  Step();
  // The colour is checked here and the flag below: at rest the handbrake remains marked for the
  // tutorial but keeps its normal look.
  EXPECT_NE(handbrakeImage->color().g, 1.0f) << "no blink at rest";
  eng::UiTestDriver ui(*world);
  ui.Tap(handbrake->gameObject());
  EXPECT_TRUE(handbrake->isTutorialIlluminationEnabled);
  // Above 20 km/h it blinks; a press while paused keeps it, a press while riding ends it.
  CarSpeed(10);
  Step();
  // Set again because the Step may have slowed the car, and the tap further down depends on the
  // speed too.
  CarSpeed(10);
  EXPECT_FLOAT_EQ(handbrakeImage->color().g, 1.0f);
  gd->SetPause(true);
  // The speed is above the limit again, so the pause is the only thing left that can keep the
  // blink going.
  CarSpeed(10);
  ui.Tap(handbrake->gameObject());
  EXPECT_TRUE(handbrake->isTutorialIlluminationEnabled) << "not while paused";
  gd->SetPause(false);
  CarSpeed(10);
  // The same tap at the same speed as in the paused case, now with the ride running, ends the
  // blink.
  ui.Tap(handbrake->gameObject());
  EXPECT_FALSE(handbrake->isTutorialIlluminationEnabled);
  // The gas's press ends its blink at any speed.
  ui.Tap(Named(root(), "GasDigital"));
  EXPECT_EQ(blinking(ControlType::THROTTLE), 0);
}

TEST_F(InputPanelTest, EveryLayoutLiesInsideTheScreenAtBothSizesOverTheRide) {
  Ride(ControlsType::CONTROLS_TYPE_1_STEERING_WHEEL_AND_PEDALS);
  const std::pair<ControlsType, const char*> layouts[] = {
      {ControlsType::CONTROLS_TYPE_1_STEERING_WHEEL_AND_PEDALS, "ride_controls_wheel"},
      {ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS, "ride_controls_arrows"},
      {ControlsType::CONTROLS_TYPE_3_TILT_AND_PEDALS, "ride_controls_tilt"}};
  eng::UiTestDriver ui(*world);
  for (auto [type, name] : layouts) {
    // The type is switched in the running ride, so one ride serves all three layouts.
    settings()->SetControlsType(type);
    for (const std::string& path : CaptureBoth(name)) {
      EXPECT_FALSE(path.empty());
      const float w = float(eng::Screen::width()), h = float(eng::Screen::height());
      // Passing false leaves out inactive objects, so only the controls of the layout on screen
      // are measured.
      for (auto* item : root()->GetComponentsInChildren<EditableControlItem>(false)) {
        const eng::Rect r = ui.ScreenRect(item->gameObject());
        // The edges are compared without the half pixel of slack that InsideScreen allows.
        EXPECT_TRUE(r.xMin() >= 0 && r.yMin() >= 0 && r.xMax() <= w && r.yMax() <= h)
            << name << " " << item->gameObject()->name() << " at " << w << "x" << h;
      }
    }
  }
}

}  // namespace
}  // namespace game::test
