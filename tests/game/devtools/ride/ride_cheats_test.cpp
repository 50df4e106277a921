// The ride cheats and the pose replay on a ride's player car: the HUD's cheats button only with the
// developer switch, the buttons by ride mode, the steering assistant's control type, and the replay
// with no frames, frame steps at both ends, the slider, and stop giving the car back to the physics.
#include "game/devtools/ride/ride_cheats_panel.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_test_driver.h"
#include "game/devtools/ride/replay_panel.h"
#include "game/gui/framework/developer_switch.h"
#include "game/gui/ride/ride_top_panel.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/settings/settings_proxy.h"
#include "game/progress/gd_manager.h"
#include "game/ride/ride_manager.h"
#include "developer_ride_test.h"

namespace game::test {
namespace {

using State = ReplayManager::ReplayState;

class RideCheatsTest : public DeveloperRideTest {
 protected:
  RideCheatsPanel* cheats() const { return Panel<RideCheatsPanel>(); }
  ReplayPanel* replay() const { return Panel<ReplayPanel>(); }
  bool Shown(eng::GameObject* root, const std::string& name) const {
    eng::GameObject* go = eng::UiTestDriver::FindByName(root, name);
    return go && go->activeInHierarchy();
  }
  void Click(eng::GameObject* root, const std::string& name) {
    eng::GameObject* go = Named(root, name);
    ASSERT_NE(go, nullptr) << name;
    ASSERT_TRUE(go->activeInHierarchy()) << name;
    eng::UiTestDriver(*world).Click(go);
    Step();
  }
  /// F9 opens the HUD's developer subpanel; its cheats button is clicked with the mouse.
  void ClickCheatsButton() {
    PressF9();
    eng::GameObject* button = eng::UiTestDriver::FindByName(hud()->gameObject(), "CheatsButton");
    if (button && button->activeInHierarchy()) eng::UiTestDriver(*world).Click(button);
    Step(2);
  }
  /// 100 frames along x, 1 m apart, 5 m up.
  static std::vector<MotoPosData> Frames() {
    std::vector<MotoPosData> frames;
    for (int i = 0; i < 100; ++i) frames.emplace_back(eng::Vector3(float(i), 5, 0), eng::Quaternion(0, 0, 0, 1));
    return frames;
  }
  float CarX() const { return car()->transform()->position().x; }
  bool Frozen() const { return !car()->enabled() && car()->rigidbody()->isKinematic(); }
};

TEST_F(RideCheatsTest, TheHudOpensTheCheatsOnlyWithTheSwitchAndTheButtonsFollowTheRideMode) {
  DeveloperSwitch::SetEnabled(false);
  ClickCheatsButton();
  EXPECT_TRUE(cheats() == nullptr || !cheats()->gameObject()->activeSelf());

  DeveloperSwitch::SetEnabled(true);
  ClickCheatsButton();
  ASSERT_NE(cheats(), nullptr);
  ASSERT_TRUE(cheats()->gameObject()->activeSelf());
  CaptureBoth("ride_cheats_panel");

  struct Case {
    RideMode mode;
    bool finish, winLose;
  };
  const Case cases[] = {
      {RideMode::TIME_ATTACK, true, false},
      {RideMode::MULTIPLAYER_DRIFT_KING, false, true},
      {RideMode::CAR_MISSION, true, true},
      {RideMode::GRIND, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    gd->SetLastSelectedRideMode(c.mode);
    cheats()->Show();
    EXPECT_EQ(Shown(cheats()->gameObject(), "finishSingleButtonGO"), c.finish);
    EXPECT_EQ(Shown(cheats()->gameObject(), "winMultButtonGO"), c.winLose);
    EXPECT_EQ(Shown(cheats()->gameObject(), "loseMultButtonGO"), c.winLose);
    // The finish handler itself does nothing in a drift-king battle.
    eng::LogCapture log;
    cheats()->OnCheatFinishButtonClick();
    EXPECT_EQ(log.Count("CheatReachFinish"), c.mode == RideMode::MULTIPLAYER_DRIFT_KING ? 0 : 1);
  }
}

TEST_F(RideCheatsTest, TheControlTypeFlipsInTheCarsRecordAndTheDoorsCloseTheCheats) {
  DeveloperSwitch::SetEnabled(true);
  ClickCheatsButton();
  OverallSettings* overall = car()->gameObject()->GetComponent<SettingsProxy>()->settings.overallSettings.get();
  ASSERT_NE(overall, nullptr);
  overall->controlType = OverallSettings::ControlType::Digital;
  cheats()->Show();
  EXPECT_EQ(cheats()->saModeButtonText->text(), "Digital");
  Click(cheats()->gameObject(), "SAModeButton");
  EXPECT_EQ(overall->controlType, OverallSettings::ControlType::Analog);
  EXPECT_EQ(cheats()->saModeButtonText->text(), "Analog");
  Click(cheats()->gameObject(), "SAModeButton");
  EXPECT_EQ(overall->controlType, OverallSettings::ControlType::Digital);

  Click(cheats()->gameObject(), "ReplayButton");
  EXPECT_FALSE(cheats()->gameObject()->activeSelf());
  ASSERT_NE(replay(), nullptr);
  EXPECT_TRUE(replay()->gameObject()->activeSelf());
}

TEST_F(RideCheatsTest, ReplayWithoutFramesHoldsTheCarUntilStop) {
  DeveloperSwitch::SetEnabled(true);
  gui()->Show<ReplayPanel>();
  Step();
  ReplayManager* player = replay()->replayManager.get();
  ASSERT_NE(player, nullptr);
  // Stepping while stopped does nothing.
  Click(replay()->gameObject(), "NextFrameButton");
  EXPECT_EQ(player->currentState(), State::STOP);
  // The car has no recorder: play replays nothing and holds the car.
  Click(replay()->gameObject(), "PlayButton");
  EXPECT_EQ(player->currentState(), State::PLAY);
  EXPECT_EQ(replay()->playButtonText->text(), "Pause");
  EXPECT_TRUE(Frozen());
  const eng::Vector3 held = car()->transform()->position();
  Step(10);
  EXPECT_EQ(car()->transform()->position(), held);
  EXPECT_EQ(player->currentState(), State::PLAY);
  Click(replay()->gameObject(), "PlayButton");
  EXPECT_EQ(player->currentState(), State::PAUSE);
  EXPECT_EQ(replay()->playButtonText->text(), "Play");
  Click(replay()->gameObject(), "StopButton");
  EXPECT_EQ(player->currentState(), State::STOP);
  EXPECT_TRUE(car()->enabled());
  EXPECT_FALSE(car()->rigidbody()->isKinematic());
}

TEST_F(RideCheatsTest, ReplayStepsStopAtBothEndsTheSliderJumpsAndHidingStops) {
  DeveloperSwitch::SetEnabled(true);
  gui()->Show<ReplayPanel>();
  Step();
  ReplayManager* player = replay()->replayManager.get();
  player->StartReplay(Frames());
  // One frame per rendered frame.
  Step(3);
  EXPECT_FLOAT_EQ(CarX(), 2);
  EXPECT_EQ(player->currentFrame(), 3);
  // Back from frame 0 keeps frame 0.
  player->SetFrameNumberByPercent(0);
  Click(replay()->gameObject(), "PrevFrameButton");
  EXPECT_EQ(player->currentState(), State::PAUSE);
  EXPECT_EQ(player->currentFrame(), 0);
  EXPECT_FLOAT_EQ(CarX(), 0);
  // The slider at 0.5 of 100 frames: frame 50 at the next step.
  Named(replay()->gameObject(), "FrameSlider")->GetComponent<eng::Slider>()->SetValue(0.5f);
  EXPECT_EQ(player->currentFrame(), 50);
  Click(replay()->gameObject(), "NextFrameButton");
  EXPECT_FLOAT_EQ(CarX(), 51);
  // Forward past the end applies nothing.
  player->SetFrameNumberByPercent(100);
  Click(replay()->gameObject(), "NextFrameButton");
  EXPECT_EQ(player->currentFrame(), 100);
  EXPECT_FLOAT_EQ(CarX(), 51);
  EXPECT_FLOAT_EQ(player->currentFrameData().position_x, 51);
  player->ContinuePlay();
  Step(2);
  EXPECT_EQ(player->currentState(), State::PLAY);
  EXPECT_FLOAT_EQ(CarX(), 51);
  CaptureBoth("replay_panel");
  // Hiding the panel stops the replay and gives the car back.
  Click(replay()->gameObject(), "CloseButton");
  EXPECT_EQ(player->currentState(), State::STOP);
  EXPECT_FALSE(Frozen());
}

}  // namespace
}  // namespace game::test
