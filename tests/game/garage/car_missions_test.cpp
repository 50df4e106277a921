// The car missions screen: the owned cars stepped through cyclically, a car's missions with their
// locks, the required-level note and the repeat reward, selection by tap (a locked mission ignores
// it), play starting the selected open mission and refused while it is locked, the empty screen
// without an owned car, the way in from the ride-mode screen and back. Pictures at both sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/selectable.h"
#include "game/content/car_mission_meta.h"
#include "game/garage/cars/car_missions_panel.h"
#include "game/gui/ridechoice/select_ride_mode_panel.h"
#include "game/progress/director_neighbours.h"
#include "game/progress/gd_manager.h"
#include "garage_test_support.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

struct OwnedCar {
  int id;
  int level;
  int lastCompletedMissionId;
};

class CarMissionsTest : public GarageTest {
 protected:
  /// Logs in with these cars, `selected` chosen, and opens the screen from the ride-mode screen.
  void Open(const std::vector<OwnedCar>& owned, int selected) {
    auto state = UserState();
    state->cars.clear();
    for (const OwnedCar& c : owned) {
      auto car = Car(c.id, c.level);
      car->lastCompletedMissionId = c.lastCompletedMissionId;
      state->cars.push_back(car);
    }
    Login(state);
    EnterGarage();
    if (selected) gd->SetLastSelectedCarId(selected);
    manager->Show<SelectRideModePanel>()->OnMissionsButtonClick();
    Step();
    panel = manager->GetPanelFromInstances<CarMissionsPanel>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->gameObject()->activeSelf());
    list = panel->carMissionsSubpanel->carMissionsListGUIItem.get();
  }
  std::string Index() const { return panel->carMissionsSubpanel->carIndexText->text(); }
  std::vector<int> Missions() const {
    std::vector<int> ids;
    for (CarMissionGUIItem* cell : list->missionItems()) ids.push_back(cell->dataItem());
    return ids;
  }
  std::vector<bool> Locks() const {
    std::vector<bool> locks;
    for (CarMissionGUIItem* cell : list->missionItems()) locks.push_back(cell->locked());
    return locks;
  }
  bool Note() const { return list->requiredCarLevelPanel->activeSelf(); }
  std::vector<std::string> NoteLevel() const { return list->requiredCarLevelTextLocParams->parameters.value_or(std::vector<std::string>{}); }
  bool PlayEnabled() const { return list->playButton->interactable(); }

  CarMissionsPanel* panel = nullptr;
  CarMissionsListGUIItem* list = nullptr;
};

TEST_F(CarMissionsTest, TheArrowsStepThroughTheOwnedCarsCyclically) {
  eng::LogCapture log;
  Open({{1, 1, 0}, {2, 1, 0}, {3, 1, 0}}, 2);
  EXPECT_EQ(Index(), "#2 / 3");
  EXPECT_EQ(Missions(), (std::vector<int>{21, 22}));
  EXPECT_EQ(list->carNameText->text(), "Vantor GX");
  panel->carMissionsSubpanel->OnRightArrowButtonClick();
  EXPECT_EQ(Index(), "#3 / 3");
  // Car 3 has no missions of its own: the dictionary's first list, logged.
  EXPECT_TRUE(log.Count("Canr find missionList for carId=3", eng::LogType::Error) > 0);
  EXPECT_EQ(Missions(), (std::vector<int>{11, 12, 13}));
  panel->carMissionsSubpanel->OnRightArrowButtonClick();
  EXPECT_EQ(Index(), "#1 / 3");
  panel->carMissionsSubpanel->OnLeftArrowButtonClick();
  EXPECT_EQ(Index(), "#3 / 3");
  // The selected car not owned: the first owned car.
  panel->Hide();
  gd->SetLastSelectedCarId(6);
  manager->Show<CarMissionsPanel>();
  EXPECT_EQ(Index(), "#1 / 3");
  EXPECT_TRUE(AllTextKeysInEnglishTable(panel->gameObject()));
}

TEST_F(CarMissionsTest, LocksTheNoteAndTheRewardFollowTheCarRecord) {
  struct Case {
    OwnedCar car;
    std::vector<bool> locks;
    bool note;
    std::string noteLevel;
    std::vector<int> rewardPanels;  // car 0, chest 1, hard 2, soft 3
    std::string firstReward;
    bool play;
  } cases[] = {
      // A new car: mission 2 needs level 2 and mission 1 first.
      {{1, 1, 0}, {false, true, true}, true, "2", {2, 2, 1}, "+5", true},
      // Missions 1 and 2 done, mission 3 needs level 3: locked by the level, repeat rewards before it.
      {{1, 2, 12}, {false, false, true}, true, "3", {3, 3, 1}, "+300", true},
      // Everything open.
      {{1, 3, 12}, {false, false, false}, false, "", {3, 3, 1}, "+300", true},
      // A first mission the car's level keeps closed: still selected, the note, play disabled.
      {{1, 0, 0}, {true, true, true}, true, "1", {2, 2, 1}, "+5", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.car.level) + " " + std::to_string(c.car.lastCompletedMissionId));
    Open({c.car}, 1);
    EXPECT_EQ(Locks(), c.locks);
    EXPECT_EQ(Note(), c.note);
    if (c.note) {
      EXPECT_EQ(NoteLevel(), std::vector<std::string>{c.noteLevel});
    }
    std::vector<int> shown;
    for (CarMissionGUIItem* cell : list->missionItems()) {
      shown.push_back(cell->shownRewardPanel());
      int active = 0;
      for (const auto& p : cell->rewardsPanels) active += p->activeSelf() ? 1 : 0;
      EXPECT_EQ(active, 1) << "exactly one reward panel";
    }
    EXPECT_EQ(shown, c.rewardPanels);
    CarMissionGUIItem* first = list->missionItems().at(0);
    EXPECT_EQ(first->shownRewardPanel() == 2 ? first->hardMoneyRewardValText->text() : first->softMoneyRewardValText->text(),
              c.firstReward);
    EXPECT_EQ(list->selectedMissionItem(), first);
    EXPECT_TRUE(first->selectedBorder->activeSelf());
    EXPECT_EQ(PlayEnabled(), c.play);
    EXPECT_EQ(list->trackNameText->text(), "Harbour Missions");
    panel->Hide();
    Step();
  }
}

TEST_F(CarMissionsTest, ATapSelectsAnOpenMissionAndPlayStartsIt) {
  eng::LogCapture log;
  Open({{1, 2, 11}}, 1);
  auto cells = list->missionItems();
  ASSERT_EQ(cells.size(), 3u);
  const std::string firstTasks = list->missionDescriptionText->text();
  // A locked mission ignores the tap.
  ClickNamed(cells[2]->gameObject(), "CarMissionCell");
  EXPECT_EQ(list->selectedMissionItem(), cells[0]);
  EXPECT_FALSE(cells[2]->selectedBorder->activeSelf());
  // An open one becomes the selection, its tasks and track shown.
  ClickNamed(cells[1]->gameObject(), "CarMissionCell");
  EXPECT_EQ(list->selectedMissionItem(), cells[1]);
  EXPECT_TRUE(cells[1]->selectedBorder->activeSelf());
  EXPECT_FALSE(cells[0]->selectedBorder->activeSelf());
  EXPECT_NE(list->missionDescriptionText->text(), firstTasks);
  EXPECT_EQ(list->missionDescriptionText->text(), cells[1]->missionMeta()->GetTasksDescriptionFinal());
  ExpectScreensMatchReferences("car_missions");
  ClickNamed(panel->gameObject(), "PlayButton");
  EXPECT_TRUE(log.Contains("OnPlayButtonClick missionId=12"));
  EXPECT_EQ(gd->lastSelectedRideMode(), RideMode::CAR_MISSION);
  ASSERT_NE(gd->lastSelectedMission, nullptr);
  EXPECT_EQ(gd->lastSelectedMission->id, 12);
  EXPECT_EQ(DirectorNeighbours::recordingApp().calls.back(), "Change RideState");
}

TEST_F(CarMissionsTest, ALockedSelectionOrNoCarStartsNothing) {
  eng::LogCapture log;
  Open({{1, 0, 0}}, 1);
  list->OnPlayButtonClick();
  EXPECT_TRUE(log.Count("is locked", eng::LogType::Error) > 0);
  EXPECT_EQ(gd->lastSelectedMission, nullptr);
  panel->Hide();
  // No owned car: an empty screen, play disabled.
  Open({}, 0);
  EXPECT_EQ(Index(), "#0 / 0");
  EXPECT_TRUE(Missions().empty());
  EXPECT_FALSE(PlayEnabled());
  list->OnPlayButtonClick();
  EXPECT_TRUE(log.Count("selectedMissionItem == null!", eng::LogType::Error) > 0);
  panel->carMissionsSubpanel->OnRightArrowButtonClick();
  EXPECT_EQ(Index(), "#0 / 0");
  EXPECT_EQ(gd->lastSelectedMission, nullptr);
  ExpectScreensMatchReferences("car_missions_empty");
}

TEST_F(CarMissionsTest, BackAndTheBackKeyReturnToTheSinglePlayerModes) {
  Open({{1, 1, 0}}, 1);
  auto* modes = manager->GetPanelFromInstances<SelectRideModePanel>();
  EXPECT_FALSE(modes->gameObject()->activeSelf());
  PressBack();
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_TRUE(modes->gameObject()->activeSelf());
  EXPECT_EQ(modes->activePanel(), modes->singleplayerPanel.get());
  modes->OnMissionsButtonClick();
  ClickNamed(panel->gameObject(), "BackButton");
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_EQ(modes->activePanel(), modes->singleplayerPanel.get());
}

}  // namespace
}  // namespace game::test
