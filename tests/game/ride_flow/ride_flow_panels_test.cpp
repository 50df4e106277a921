// The screens that frame the driving, on whole rides: the loading cover starts the countdown per
// mode (at once, after the mission briefing, on the server's race start) and only once; the pause
// menu pauses, cancels a resume still pending, resumes after its delay in real time (at once when the
// ride has finished) and leaves an offline ride or concedes an online one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/content/car_mission_meta.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/ride/mission_brief_panel.h"
#include "game/gui/ride/ride_pause_menu_panel.h"
#include "game/gui/ride/track_loading_info_panel.h"
#include "game/gui/settings/settings_panel.h"
#include "game/ride/ride_neighbours.h"
#include "online_ride_test_support.h"
#include "ride_flow_test_support.h"

namespace game::test {
namespace {

using RideState = RideManager::RideState;

GUIManager* Gui() { return DI::DependencyInjector::Resolve<GUIManager>(); }

template <class T>
T* Shown() {
  T* panel = Gui() ? Gui()->GetPanelFromInstances<T>() : nullptr;
  return panel && panel->gameObject()->activeInHierarchy() ? panel : nullptr;
}

int CountdownStarts(const RideEventLog& events) {
  return int(std::count(events.lines.begin(), events.lines.end(), "stateChanged startCountDown"));
}

class RideFlowPanelsTest : public RideTest {
 protected:
  void PressBack() {
    world->input().PushButton("Cancel", true);
    world->input().PushButton("Cancel", false);
    Step();
  }
};

TEST_F(RideFlowPanelsTest, AnOfflineRideCountsDownOnceTheTrackIsLoadedAndAMissionAfterItsBriefing) {
  ReachGarage();
  RideEventLog events;
  EnterRide(RideMode::TIME_ATTACK, 2);
  ASSERT_NE(Shown<TrackLoadingInfoPanel>(), nullptr) << "the cover while the track loads";
  ASSERT_TRUE(StepUntil([&] { return ride()->currentRideState() == RideState::startCountDown; }));
  EXPECT_EQ(Shown<TrackLoadingInfoPanel>(), nullptr);
  EXPECT_EQ(Shown<MissionBriefPanel>(), nullptr);
  // The tap button is never shown; pressing it once the ride counts down starts nothing more.
  Gui()->GetPanelFromInstances<TrackLoadingInfoPanel>()->OnTapToContinueButtonClick();
  EXPECT_EQ(CountdownStarts(events), 1);
  ride()->ExitFromRaceToGarage();
  ASSERT_TRUE(StepUntil([&] { return InGarage(); }));

  // A car mission: the briefing holds the countdown until the back key closes it.
  auto mission = std::make_shared<CarMissionMeta>();
  mission->id = 42;
  mission->tasksDescription = "mission_desc_zones";
  gd->lastSelectedMission = mission;
  EnterRide(RideMode::CAR_MISSION, 2);
  ASSERT_TRUE(StepUntil([&] { return Shown<MissionBriefPanel>() != nullptr; }));
  MissionBriefPanel* brief = Shown<MissionBriefPanel>();
  EXPECT_EQ(brief->missionDescriptionText->text(), mission->GetTasksDescriptionFinal());
  Step(120);
  EXPECT_EQ(ride()->currentRideState(), RideState::loading);
  EXPECT_NE(Shown<TrackLoadingInfoPanel>(), nullptr);
  PressBack();
  EXPECT_EQ(Shown<MissionBriefPanel>(), nullptr);
  EXPECT_EQ(Shown<TrackLoadingInfoPanel>(), nullptr);
  EXPECT_EQ(ride()->currentRideState(), RideState::startCountDown);
  EXPECT_EQ(CountdownStarts(events), 2);
}

TEST_F(RideFlowPanelsTest, ThePauseMenuHoldsThePauseThroughItsResumeDelayAndShowsTheModesButtons) {
  ReachGarage();
  StartRiding(RideMode::TIME_ATTACK, 2);
  RidePauseMenuPanel* menu = ShowPauseMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(gd->isPaused());
  EXPECT_EQ(screens().calls.back(), "GUIManager.Hide InputPanel");
  EXPECT_EQ(Count("GUIManager.Hide RideTopPanel"), 1);
  EXPECT_TRUE(menu->singleSubpanel->activeSelf());
  EXPECT_FALSE(menu->multiplayerLeaguesSubpanel->activeSelf());

  // Resumed by the back key: the HUD is back at once, the game a second later.
  const int hudShows = Count("GUIManager.Show RideTopPanel");
  PressBack();
  EXPECT_EQ(Shown<RidePauseMenuPanel>(), nullptr);
  EXPECT_EQ(Count("GUIManager.Show RideTopPanel"), hudShows + 1);
  StepSeconds(0.5f);
  EXPECT_TRUE(gd->isPaused());
  // Paused again within the delay: the first resume's unpause is cancelled.
  ShowPauseMenu();
  StepSeconds(1.5f);
  EXPECT_TRUE(gd->isPaused());
  menu->OnResumeButtonClick();
  StepSeconds(0.9f);
  EXPECT_TRUE(gd->isPaused());
  StepSeconds(0.2f);
  EXPECT_FALSE(gd->isPaused());

  // A respawn resumes after 0.1 s.
  ShowPauseMenu();
  menu->OnRespawnButtonClick();
  StepSeconds(0.15f);
  EXPECT_FALSE(gd->isPaused());

  // Once the ride has finished a resume unpauses at once and brings no HUD back.
  ShowPauseMenu();
  ride()->SetState(RideState::rideFinished);
  const int hudAfter = Count("GUIManager.Show RideTopPanel");
  menu->OnResumeButtonClick();
  EXPECT_FALSE(gd->isPaused());
  EXPECT_EQ(Count("GUIManager.Show RideTopPanel"), hudAfter);

  // Each mode group shows its own buttons.
  struct Case {
    RideMode mode;
    eng::GameObject* subpanel;
  };
  const Case cases[] = {{RideMode::DRIFT_KNOCKOUT, menu->singleSubpanel.get()},
                        {RideMode::CAR_MISSION, menu->singleSubpanel.get()},
                        {RideMode::TUTORIAL, menu->tutorialSubpanel.get()},
                        {RideMode::MULTIPLAYER_DRIFT_KING, menu->multiplayerLeaguesSubpanel.get()},
                        {RideMode::MULTIPLAYER_FREEROAM, menu->multiplayerFreeroamSubpanel.get()},
                        {RideMode::GRIND, menu->grindSubpanel.get()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    gd->SetLastSelectedRideMode(c.mode);
    ShowPauseMenu();
    int shown = 0;
    for (eng::GameObject* sub : {menu->singleSubpanel.get(), menu->tutorialSubpanel.get(),
                                 menu->multiplayerLeaguesSubpanel.get(), menu->multiplayerFreeroamSubpanel.get(),
                                 menu->grindSubpanel.get()})
      shown += sub->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(c.subpanel->activeSelf());
    menu->OnResumeButtonClick();
  }
}

TEST_F(RideFlowPanelsTest, ThePauseMenusSettingsButtonOpensTheSettingsOverTheStillPausedMenu) {
  ReachGarage();
  StartRiding(RideMode::TIME_ATTACK, 2);
  RidePauseMenuPanel* menu = ShowPauseMenu();
  ASSERT_NE(menu, nullptr);
  eng::Button* settings = nullptr;
  for (eng::Button* b : menu->singleSubpanel->GetComponentsInChildren<eng::Button>())
    if (b->gameObject()->name() == "SettingsButton") settings = b;
  ASSERT_NE(settings, nullptr);
  settings->onClick.Invoke();
  Step();
  ASSERT_NE(Shown<SettingsPanel>(), nullptr);
  EXPECT_NE(Shown<RidePauseMenuPanel>(), nullptr) << "the menu stays under the settings";
  EXPECT_GT(Shown<SettingsPanel>()->transform()->GetSiblingIndex(), menu->transform()->GetSiblingIndex());
  EXPECT_TRUE(gd->isPaused());
  // The back key closes the settings first, then resumes from the menu.
  PressBack();
  EXPECT_EQ(Shown<SettingsPanel>(), nullptr);
  EXPECT_NE(Shown<RidePauseMenuPanel>(), nullptr);
  EXPECT_TRUE(gd->isPaused());
  PressBack();
  EXPECT_EQ(Shown<RidePauseMenuPanel>(), nullptr);
}

class OnlineFlowPanelsTest : public OnlineRideTest {};

TEST_F(OnlineFlowPanelsTest, AnOnlineRideStartsOnTheServersRaceStartOnceAndItsLeaveButtonConcedes) {
  for (RideMode mode : {RideMode::MULTIPLAYER_DRIFT_KING, RideMode::GRIND}) {
    SCOPED_TRACE(int(mode));
    RideEventLog events;
    LogCapture log;
    EnterOnline(mode, Battle({Player(0, false), Player(1, true)}));
    TrackLoadingInfoPanel* cover = Shown<TrackLoadingInfoPanel>();
    ASSERT_NE(cover, nullptr);
    if (mode == RideMode::MULTIPLAYER_DRIFT_KING) cover->OnTapToContinueButtonClick();
    Step(30);
    EXPECT_EQ(ride()->currentRideState(), RideState::loading) << "the duel waits for the server (the tap too)";
    // In grind the race start also finishes the loading, so the start comes twice in one delivery.
    StartRace();
    EXPECT_EQ(CountdownStarts(events), 1);
    EXPECT_EQ(Shown<TrackLoadingInfoPanel>(), nullptr);
    if (mode == RideMode::GRIND) {
      EXPECT_EQ(log.Count(eng::LogType::Warning, "TrackLoadingInfoPanel.StartRace ignored: the ride is not loading"), 1);
    }

    RidePauseMenuPanel* menu = ShowPauseMenu();
    EXPECT_EQ(menu->grindSubpanel->activeSelf(), mode == RideMode::GRIND);
    menu->OnToGarageButtonClick();
    EXPECT_FALSE(gd->isPaused());
    EXPECT_NE(Shown<RidePauseMenuPanel>(), nullptr) << "the menu stays until the server ends the ride";
    EXPECT_EQ(RideNeighbours::recordingServices().calls.back(), "battleConcedeRequest");
    ride()->ExitFromRaceToGarage();
    ASSERT_TRUE(StepUntil([&] { return InGarage(); }));
  }
}

}  // namespace
}  // namespace game::test
