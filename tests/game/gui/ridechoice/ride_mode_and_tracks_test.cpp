// The ride mode screen (counters with and without membership, the selected car, the grind reward,
// the sub-panels, each button's selection, the back key) and the training and drift track list
// (each track once in guiSort order, locks and unlock texts, the counter, tap outcomes by mode).
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_test_driver.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/text_localization.h"
#include "game/garage/home/main_chest_panel.h"
#include "game/gui/ridechoice/select_league_panel.h"
#include "game/gui/ridechoice/select_ride_mode_panel.h"
#include "game/gui/ridechoice/select_training_track_panel.h"
#include "game/progress/director_neighbours.h"
#include "game/progress/gd_manager.h"
#include "ride_choice_test_support.h"

namespace game::test {
namespace {

std::string TextOf(const eng::Ref<eng::Text>& t) { return t ? t->text() : "<none>"; }

class RideModeTest : public RideChoiceTest {
 protected:
  // Three frames pass before the panel is handed back, so the tests read texts that have been
  // filled in.
  SelectRideModePanel* ShowModes() {
    auto* panel = manager->Show<SelectRideModePanel>();
    Step(3);
    return panel;
  }
};

TEST_F(RideModeTest, CountersFollowTheLeagueTheMembershipAndTheDictionary) {
  struct Case {
    const char* what;
    int league;
    bool member;
    std::string leagues, tracks, reward;
  };
  // Three enabled DRIFT_KING tracks; league 1 lists 3, 5 and 3 again; league 2 a disabled track and
  // one the dictionary lacks, which count all the same.
  const Case cases[] = {{"league 1", 1, false, "1/4", "2/3", "12"},
                        {"league 2", 2, false, "2/4", "4/3", "12"},
                        {"a member in league 1", 1, true, "1/4", "3/3", "24"}};
  EnterAs(Player(1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new login without entering the garage again is enough, because the panel reads the player
    // when it is shown.
    Login(Player(c.league, 0, 1, c.member));
    SelectRideModePanel* panel = ShowModes();
    for (const auto& t : panel->availableLeaguesValueTexts) EXPECT_EQ(TextOf(t), c.leagues);
    for (const auto& t : panel->tracksUnlockedValueTexts) EXPECT_EQ(TextOf(t), c.tracks);
    // The player owns car 1, and of the dictionary's three cars the disabled one is left out of
    // the total.
    for (const auto& t : panel->carsUnlockedValueTexts) EXPECT_EQ(TextOf(t), "1 / 2");
    EXPECT_EQ(TextOf(panel->grindModeRewardPer1000DPValueText), c.reward);
    EXPECT_EQ(TextOf(panel->perDPText), "x 1000 <color=#db8264>DP</color>");
    // Hidden so that the next case goes through a full Show and its texts are filled again.
    panel->Hide();
  }
}

TEST_F(RideModeTest, TheSelectedCarShowsItsOwnedLevelOrOneAndTheScreenOpensOnSinglePlayer) {
  EnterAs(Player(1, 0, 3));
  struct Case {
    int car;
    std::string name, level;
  };
  for (const Case& c : {Case{1, "Kestrel", "LEVEL 3"}, Case{2, "Vanta", "LEVEL 1"}}) {
    SCOPED_TRACE(c.name);
    // Car 1 is owned at level 3. Car 2 is not owned, so there is no level to read and 1 is shown.
    gd->SetLastSelectedCarId(c.car);
    SelectRideModePanel* panel = ShowModes();
    EXPECT_EQ(TextOf(panel->selectedCarNameValueText), c.name);
    EXPECT_EQ(TextOf(panel->selectedCarLevelValueText), c.level);
    // The first pass leaves the panel on its chooser without hiding it, so in the second pass this
    // also checks that showing the screen again returns it to single player.
    EXPECT_EQ(panel->activePanel(), panel->singleplayerPanel.get());
    ClickNamed(panel->singleplayerPanel.get(), "MultiplayerButton");
    EXPECT_EQ(panel->activePanel(), panel->multiplayerPanel.get());
    ClickNamed(panel->multiplayerPanel.get(), "BackButton");
    EXPECT_EQ(panel->activePanel(), panel->multOrSinglePanel.get());
  }
}

TEST_F(RideModeTest, EachButtonWritesItsSelectionAndOpensItsScreen) {
  EnterAs(Player(1));
  struct Case {
    const char* button;
    bool training;
    RideMode mode;
    std::string header;
  };
  for (const Case& c : {Case{"TrainingButton", true, RideMode::DRIFT_KING, "TRAINING"},
                        Case{"DriftButton", false, RideMode::GRIND, "DRIFT"}}) {
    SCOPED_TRACE(c.button);
    // Both values are set to something the button must change: the opposite training flag and a
    // mode that neither case expects. A button that wrote nothing would otherwise pass.
    gd->SetLastSelectedIsTraningRide(!c.training);
    gd->SetLastSelectedRideMode(RideMode::TIME_ATTACK);
    SelectRideModePanel* modes = ShowModes();
    ClickNamed(modes->gameObject(), c.button);
    Step();
    EXPECT_EQ(gd->lastSelectedIsTraningRide(), c.training);
    EXPECT_EQ(gd->lastSelectedRideMode(), c.mode);
    EXPECT_FALSE(manager->IsPanelActive<SelectRideModePanel>());
    auto* list = manager->GetPanelFromInstances<SelectTrainingTrackPanel>();
    ASSERT_TRUE(list && list->isActiveAndEnabled());
    EXPECT_EQ(list->rideMode, c.mode);
    EXPECT_EQ(TextOf(list->headerText), c.header);
    // The mode has to reach each cell and not just the list, since the outcome of a tap differs
    // between training and grind.
    for (const auto& cell : list->tracksGUIList.items)
      EXPECT_EQ(static_cast<SingleplayerTrackGUIItem*>(cell.get())->rideMode, c.mode);
    // Back to the single-player family.
    PressBack();
    Step();
    EXPECT_FALSE(list->isActiveAndEnabled());
    EXPECT_EQ(manager->GetPanelFromInstances<SelectRideModePanel>()->activePanel(), modes->singleplayerPanel.get());
  }
  // Leagues, then change car.
  SelectRideModePanel* modes = ShowModes();
  // The leagues button belongs to the multiplayer family, while the screen opens on single player.
  modes->ShowMultiplayerModes();
  ClickNamed(modes->gameObject(), "LeaguesButton");
  Step();
  EXPECT_TRUE(manager->IsPanelActive<SelectLeaguePanel>());
  EXPECT_FALSE(manager->IsPanelActive<SelectRideModePanel>());
  // Closed by hand so that the next part starts without the leagues on screen.
  manager->Hide<SelectLeaguePanel>();
  modes = ShowModes();
  ClickNamed(modes->gameObject(), "ChangeCarButton");
  EXPECT_FALSE(manager->IsPanelActive<SelectRideModePanel>());
  // Changing the car is left to the bottom bar: the mode screen closes and the bar's customize
  // button becomes the selected one.
  EXPECT_EQ(manager->GetPanelFromInstances<GarageBottomPanel>()->selectedButton(), GarageBottomPanel::kCustomizeButton);
  // The back key goes home through the bottom bar.
  ShowModes();
  PressBack();
  Step();
  EXPECT_FALSE(manager->IsPanelActive<SelectRideModePanel>());
  EXPECT_TRUE(manager->IsPanelActive<MainChestPanel>());
}

TEST_F(RideModeTest, TheBackKeyDoesNothingWithoutTheGarageBottomBar) {
  // Loads a scene with the base canvas and logs in without entering the garage, so there is no
  // bottom bar. The back key normally goes home through that bar, and without it the screen must
  // stay open instead of closing onto nothing.
  LoadScreensScene<BaseCanvas>();
  Login(Player(1));
  ShowModes();
  PressBack();
  Step();
  EXPECT_TRUE(manager->IsPanelActive<SelectRideModePanel>());
}

class TrackListTest : public RideChoiceTest {
 protected:
  // The mode is set after the panel is shown, and three frames then pass so that the cells exist
  // and are laid out before a test indexes or clicks them.
  SelectTrainingTrackPanel* ShowList(RideMode mode) {
    auto* list = manager->Show<SelectTrainingTrackPanel>();
    list->SetRideMode(mode);
    Step(3);
    return list;
  }
  // The cast is unchecked and relies on the list holding track cells only; at() throws if the
  // index is past the end.
  static SingleplayerTrackGUIItem* Cell(SelectTrainingTrackPanel* list, std::size_t i) {
    return static_cast<SingleplayerTrackGUIItem*>(list->tracksGUIList.items.at(i).get());
  }
};

TEST_F(TrackListTest, EveryLeagueTrackOnceInGuiSortOrderLockedByTheLeague) {
  EnterAs(Player(1));
  // Started after the garage is up, so that only the errors from building this list are counted.
  eng::LogCapture log;
  SelectTrainingTrackPanel* list = ShowList(RideMode::DRIFT_KING);
  // Track 99 is not in the dictionary, so it is reported once and gets no cell; the remaining
  // leagues are still read.
  EXPECT_EQ(log.Count("Cant find track with id = 99 of league 2", eng::LogType::Error), 1);
  ASSERT_EQ(list->tracksGUIList.items.size(), 4u);
  struct Expect {
    int id;
    bool unlocked;
    std::string text;  // best points, or the unlock condition
  };
  // 5 is listed by the open league 1 and the locked league 3: unlocked; 9 only by locked leagues 3
  // and 4: the first of them names the condition.
  const Expect expected[] = {{5, true, "BEST: 0 DP"},
                             {7, false, "REACH AMATEUR LEAGUE TO UNLOCK"},
                             {3, true, "BEST: 0 DP"},
                             {9, false, "REACH PRO LEAGUE TO UNLOCK"}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].id);
    SingleplayerTrackGUIItem* cell = Cell(list, i);
    EXPECT_EQ(cell->dataItem(), expected[i].id);
    EXPECT_EQ(cell->isTrackUnlocked, expected[i].unlocked);
    EXPECT_EQ(cell->lockPanelGO->activeSelf(), !expected[i].unlocked);
    EXPECT_EQ(cell->mainButton->interactable(), expected[i].unlocked);
    EXPECT_EQ((expected[i].unlocked ? cell->bestDPText : cell->unlockConditionText)->text(), expected[i].text);
    // The two texts exclude each other: an open cell hides the unlock condition, a locked one
    // hides the best points.
    EXPECT_FALSE((expected[i].unlocked ? cell->unlockConditionText : cell->bestDPText)->gameObject()->activeSelf());
  }
  // The total here is the number of cells, so it includes the disabled track 7 and is 4, where the
  // mode screen counts enabled tracks and shows 3.
  EXPECT_EQ(list->unlockedTracksTextLocParam->GetTextComponent()->text(), "TRACKS UNLOCKED: 2/4");
}

TEST_F(TrackListTest, MembershipOrTheDeveloperFlagUnlockEveryTrack) {
  EnterAs(Player(1));
  for (bool member : {true, false}) {
    SCOPED_TRACE(member ? "member" : "developer flag");
    Login(Player(1, 0, 1, member));
    // One cause at a time: the member runs with the flag off, the second pass has the flag on
    // without membership. Either must open every track, including those of leagues the player has
    // not reached.
    gd->allMissionsUnlocked = !member;
    SelectTrainingTrackPanel* list = ShowList(RideMode::DRIFT_KING);
    for (const auto& item : list->tracksGUIList.items) EXPECT_TRUE(static_cast<SingleplayerTrackGUIItem*>(item.get())->isTrackUnlocked);
    EXPECT_EQ(list->unlockedTracksTextLocParam->GetTextComponent()->text(), "TRACKS UNLOCKED: 4/4");
    // Hidden so that the next pass builds its list for the new login.
    list->Hide();
    Step();
  }
}

TEST_F(TrackListTest, ATapStartsATrainingRideOrAsksForAGrindRide) {
  EnterAs(Player(1));
  auto& app = DirectorNeighbours::recordingApp();
  // Training: the selection and the ride state at once, nothing sent.
  SelectTrainingTrackPanel* list = ShowList(RideMode::DRIFT_KING);
  // Index 2 is track 3, the second open cell in the sorted list.
  ui().Click(Cell(list, 2)->gameObject());
  EXPECT_TRUE(gd->lastSelectedIsTraningRide());
  EXPECT_EQ(gd->lastSelectedRideMode(), RideMode::DRIFT_KING);
  EXPECT_EQ(gd->lastSelectedTrackId(), 3);
  // The change of state is only recorded by the test's app, so no ride starts and the test can go
  // on with the list.
  EXPECT_EQ(app.calls.back(), "Change RideState");
  EXPECT_EQ(SentCount("create_custom_battle_request"), 0);
  // A locked cell cannot be tapped.
  const std::size_t changes = app.calls.size();
  ui().Click(Cell(list, 1)->gameObject());
  EXPECT_EQ(app.calls.size(), changes);
  list->Hide();
  Step();
  // Drift: the private grind request; the server's battle start will start the ride.
  list = ShowList(RideMode::GRIND);
  ui().Click(Cell(list, 0)->gameObject());
  EXPECT_EQ(SentCount("create_custom_battle_request"), 1);
  // Unlike training, the grind tap leaves the state alone after sending its request.
  EXPECT_EQ(app.calls.size(), changes);
}

TEST_F(TrackListTest, ArrowKeysStepOverLockedCellsAndScrollTheListAndTheWheelScrollsIt) {
  EnterAs(Player(1));
  SelectTrainingTrackPanel* list = ShowList(RideMode::DRIFT_KING);
  // The scroll component sits on the parent of the object that holds the cells.
  auto* scroll = list->trackConfigItemsParent->transform()->parent()->gameObject()->GetComponent<eng::ScrollRect>();
  eng::EventSystem& events = eng::UiSystem::ForWorld(*world).eventSystem();
  // Cells in order: 5 (open), 7 (locked), 3 (open), 9 (locked); the first open one is selected.
  events.SetSelected(Cell(list, 0)->gameObject());
  ui().PressKey("right");
  Step();
  EXPECT_EQ(events.currentSelected(), Cell(list, 2)->gameObject()) << "the locked cell is skipped";
  // The list scrolls in proportion to the selected cell's index: index 2 of four cells gives 2 /
  // (4 - 1) = 2/3. The same rule puts index 0 at 0.
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 2.0f / 3, 0.01f);
  // No open cell further right: the list moves on to its end, the selection stays.
  ui().PressKey("right");
  Step();
  EXPECT_EQ(events.currentSelected(), Cell(list, 2)->gameObject());
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1.0f, 0.01f);
  ui().PressKey("left");
  Step();
  // Going left also passes over the locked cell at index 1.
  EXPECT_EQ(events.currentSelected(), Cell(list, 0)->gameObject());
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.0f, 0.01f);
  // The wheel over the list scrolls it.
  ui().Scroll(dynamic_cast<eng::RectTransform*>(scroll->transform())->worldRect().center(), 3);
  Step();
  // The list was back at 0 after the left key, so a positive position can only come from the
  // wheel.
  EXPECT_GT(scroll->horizontalNormalizedPosition(), 0.0f);
}

}  // namespace
}  // namespace game::test
