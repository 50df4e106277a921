// The garage tutorial: the stored progress, the three first steps with their highlights, the
// auto-skips, the manual skip, the developer resets and the analytics after every save.
#include <gtest/gtest.h>

#include "game/analytics/analytics_neighbours.h"
#include "tests/game/progress/tutorial_test_support.h"

namespace game {
namespace {

using Ev = GlobalTutorialEvents;

// The tests drive a manager through two inputs, the garage's loaded event and the screens' shown
// event, and judge it by three outputs: the recorded screen calls, the stored progress and the
// analytics sink.
class TutorialFlowTest : public test::TutorialTest {
 protected:
  // This goes through the manager's subscription, so it has no effect once the manager has
  // unsubscribed, unlike a direct call to CheckAndProcessGlobalTutorialSteps.
  void Shown(Ev e) { screens().onTutorialPanelShown().Invoke(e); }
  std::vector<std::string> Calls() const { return screens().calls; }
  static std::string Highlight(std::string_view id) {
    return "TutorialRestrictPanel.ShowUpElement " + std::string(id);
  }
  // Searching backwards from position 0 can match only at the start, so this is a prefix test, and
  // each match adds 1. The completion event has another prefix and is not counted.
  int StepEvents() const {
    int n = 0;
    for (const auto& e : sink->entries()) n += e.name.rfind("GlobalTutorialStep_", 0) == 0;
    return n;
  }
  /// A new run of the game: the manager gone, a fresh one started on the same preferences.
  TutorialManager* Restart(TutorialManager* old) {
    // The frame lets the destruction take effect before the next manager starts. The old pointer
    // must not be used afterwards; callers take the returned one. The calls are cleared so that
    // what follows shows the new run alone.
    eng::Destroy(old->gameObject());
    Frame();
    screens().calls.clear();
    return StartManager();
  }
};

// The ride's start is saved as soon as the welcome is shown, before any ride is played. A player
// who leaves at that point is therefore not welcomed again, and the next garage load moves on to
// the battle step.
TEST_F(TutorialFlowTest, ANewPlayerSeesTheWelcomeAndARestartBeforeTheRideGoesOnToTheFirstBattle) {
  TutorialManager* m = StartManager();
  EXPECT_TRUE(log.Contains("Tutorial is loaded! finished = False"));
  EXPECT_TRUE(m->IsTutorialModeActive());
  EXPECT_FALSE(TryCatchPrefs::HasKey(PrefKeys::kGlobalTutorialSteps));  // nothing stored before the first save
  EXPECT_EQ(AnalyticsNeighbours::game().IsTutorialModeActive(), std::optional<bool>(true));
  garage.GarageGUILoaded();
  EXPECT_EQ(m->currentState(), GlobalTutorialStates::FIRST_RIDE);
  EXPECT_TRUE(Stored().firstRideLoadStarted);
  EXPECT_EQ(Calls(), std::vector<std::string>{"GUIManager.Show TutorialWelcomePanel"});
  EXPECT_EQ(StepEvents(), 1);
  screens().PressWelcomeContinue();
  // The continue button starts the tutorial ride on track 0.
  EXPECT_EQ(gd->lastSelectedRideMode(), RideMode::TUTORIAL);
  EXPECT_EQ(gd->lastSelectedTrackId(), 0);

  m = Restart(m);
  // The state itself is not stored: a new manager begins at NONE and works out its step from the
  // saved flags when the garage loads.
  EXPECT_EQ(m->currentState(), GlobalTutorialStates::NONE);
  garage.GarageGUILoaded();
  // The play button at once, without the 0.1 s delay.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"GUIManager.Show TutorialRestrictPanel",
                                               Highlight(TutorialManager::kMainPlayButton)}));
  EXPECT_EQ(m->currentState(), GlobalTutorialStates::FIRST_BATTLE);
  EXPECT_TRUE(Stored().firstBattlePressStart);
  // The sink outlives the restart, so the count runs on: one save for the ride and one for the
  // battle's start.
  EXPECT_EQ(StepEvents(), 2);
}

// The limit lies between 2 and 3 matches played: 3 skips the tutorial and stores that fact, 2
// still shows the welcome.
TEST_F(TutorialFlowTest, AReturningPlayerIsAutoSkippedOnTheFirstGarageLoad) {
  gd->userDataController()->allTimeMatches = 3;
  TutorialManager* m = StartManager();
  garage.GarageGUILoaded();
  EXPECT_TRUE(Stored().tutorialWasAutoSkipped);
  EXPECT_FALSE(m->IsTutorialModeActive());
  EXPECT_TRUE(Calls().empty());
  // Unsubscribed: nothing reacts any more.
  EXPECT_EQ(garage.onGarageGUILoaded().count(), 0u);
  EXPECT_EQ(screens().onTutorialPanelShown().count(), 0u);
  // Two matches still get the tutorial.
  TryCatchPrefs::SetString(PrefKeys::kGlobalTutorialSteps, "");
  gd->userDataController()->allTimeMatches = 2;
  m = Restart(m);
  garage.GarageGUILoaded();
  EXPECT_EQ(Calls(), std::vector<std::string>{"GUIManager.Show TutorialWelcomePanel"});
}

TEST_F(TutorialFlowTest, TheFirstBattleHighlightsEachScreenOnceAndTheMultiplayerPageUntilTheQueue) {
  // The preset has to be stored before the manager starts, because a running manager keeps its own
  // copy of the progress and does not follow later resets.
  TutorialManager::ClearTutorialStepsDataN2();  // the ride's start behind, as after a restart
  TutorialManager* m = StartManager();
  garage.GarageGUILoaded();
  // Drops the play button highlight that the garage load has just recorded.
  screens().calls.clear();
  Shown(Ev::SELECT_RIDE_MODE_PANEL_SHOW);
  EXPECT_TRUE(Calls().empty());  // 0.1 s later
  // Just past the 0.1 s delay, so the highlight is seen as soon as it is due.
  Wait(0.11);
  EXPECT_EQ(Calls().back(), Highlight(TutorialManager::kMultiplayerButton));
  // The ride-mode screen reports its multiplayer page itself, each time it is shown.
  for (int i = 0; i < 2; ++i) {
    // Called directly and not through the shown event, as this page belongs to a screen that is
    // already open. Unlike the other screens it is highlighted on both rounds.
    m->CheckAndProcessGlobalTutorialSteps(Ev::SELECT_MULTIPLAYER_MODE_PANEL_SHOW);
    Wait(0.11);
  }
  EXPECT_EQ(CountCalls(Highlight(TutorialManager::kMultiplayerLeaguesButton)), 2);
  Shown(Ev::SELECT_LEAGUE_PANEL_SHOW);
  Wait(0.11);
  EXPECT_EQ(Calls().back(), Highlight(TutorialManager::kMainPlayButton));
  Shown(Ev::BATTLE_QUEUE_PANEL_SHOW);
  // The rules panel comes at once and the queue's own tutorial state after the delay, so the last
  // call is checked both before and after the wait.
  EXPECT_EQ(Calls().back(), "GUIManager.Show TutorialBattleRulesPanel");
  Wait(0.11);
  EXPECT_EQ(Calls().back(), "BattleQueuePanel.SetTutorialState");
  const GlobalTutorialSteps stored = Stored();
  EXPECT_TRUE(stored.firstBattleRideModeSelected && stored.firstBattleLeagueSelected && stored.firstBattleLoadStarted);
  // Once the queue was reached, the screens are not highlighted again.
  const std::size_t before = Calls().size();
  // Reaching the queue closes this step for every screen in the list. The chest event is ignored
  // as well, since the chest step begins with a garage load.
  for (Ev e : {Ev::SELECT_RIDE_MODE_PANEL_SHOW, Ev::SELECT_MULTIPLAYER_MODE_PANEL_SHOW,
                   Ev::SELECT_LEAGUE_PANEL_SHOW, Ev::BATTLE_QUEUE_PANEL_SHOW, Ev::CHEST_INFO_PANEL_SHOW})
    Shown(e);
  // Twice the delay, so a highlight that was wrongly scheduled would have arrived before the count
  // is compared.
  Wait(0.2);
  EXPECT_EQ(Calls().size(), before);
  // Saves: the play button, ride mode, league, queue.
  EXPECT_EQ(StepEvents(), 4);
}

// The garage load starts the step, the chest info screen leads to the unlock button, and the first
// change of a chest's state finishes the whole tutorial.
TEST_F(TutorialFlowTest, TheChestStepHighlightsTheStarterChestAndItsUnlocksThenCompletes) {
  TutorialManager::ClearTutorialStepsDataN3();  // the first battle behind
  TutorialManager* m = StartManager();
  Shown(Ev::CHEST_INFO_PANEL_SHOW);  // not in the chest step yet
  Wait(0.11);
  EXPECT_TRUE(Calls().empty());
  garage.GarageGUILoaded();
  EXPECT_EQ(m->currentState(), GlobalTutorialStates::FIRST_CHEST);
  EXPECT_EQ(Calls().back(), Highlight(TutorialManager::kStarterChest));
  Shown(Ev::CHEST_INFO_PANEL_SHOW);
  Wait(0.11);
  EXPECT_EQ(Calls().back(), Highlight(TutorialManager::kStartUnlock));
  // The null chest shows that the event alone completes the step, whichever chest has changed.
  chests.onChestStateChanged.Invoke(nullptr);
  EXPECT_TRUE(Stored().tutorialWasCompleted);
  EXPECT_TRUE(Stored().firstChestInstantUlockClicked);
  EXPECT_FALSE(m->IsTutorialModeActive());
  // The last highlight comes after the tutorial is already marked complete, so ending the tutorial
  // must not cancel it.
  Wait(0.11);
  EXPECT_EQ(Calls().back(), Highlight(TutorialManager::kInstantUnlock));
  const std::vector<std::string> names = [&] {
    std::vector<std::string> out;
    for (const auto& e : sink->entries()) out.push_back(e.name);
    return out;
  }();
  EXPECT_EQ(names.back(), "GlobalTutorialWasCompleted");
}

// The cell has three answers: true for a chest, false for an empty cell, and no value when it
// could not be read. The last two both skip the tutorial, and just the unreadable one logs an
// error.
TEST_F(TutorialFlowTest, AnEmptyOrUnreadableFirstChestCellAutoSkips) {
  struct Case {
    std::string what;
    std::optional<bool> cell;
    bool errorLogged;
  };
  for (const Case& c : {Case{"empty cell", false, false}, Case{"no chest screen", std::nullopt, true}}) {
    SCOPED_TRACE(c.what);
    GlobalTutorialSteps s;
    // These two flags are enough for the next garage load to try the chest step.
    s.firstRideLoadStarted = s.firstBattlePressStart = true;
    // Saving again in each round also overwrites the auto-skip that the round before left in the
    // preferences.
    TryCatchPrefs::SaveObject(PrefKeys::kGlobalTutorialSteps, s);
    screens().firstChestCellHoldsChest = c.cell;
    log.Clear();
    TutorialManager* m = StartManager();
    garage.GarageGUILoaded();
    EXPECT_TRUE(Stored().tutorialWasAutoSkipped);
    EXPECT_FALSE(m->IsTutorialModeActive());
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(log.Count("the first chest cell could not be read", eng::LogType::Error) > 0, c.errorLogged);
    // Without this the first round's manager would still be there when the second round loads the
    // garage.
    eng::Destroy(m->gameObject());
    Frame();
  }
}

// The end of the tutorial ride completes the garage part too, although no battle or chest step was
// done. Neither the running manager nor a restarted one highlights anything afterwards.
TEST_F(TutorialFlowTest, AFinishedTutorialRideStopsTheGarageHighlights) {
  TutorialManager* m = StartManager();
  garage.GarageGUILoaded();  // the welcome; the ride starts
  m->SetTutorialFinished();
  EXPECT_TRUE(Stored().tutorialWasCompleted);
  EXPECT_FALSE(m->IsTutorialModeActive());
  screens().calls.clear();
  garage.GarageGUILoaded();
  for (Ev e : {Ev::SELECT_RIDE_MODE_PANEL_SHOW, Ev::SELECT_LEAGUE_PANEL_SHOW, Ev::CHEST_INFO_PANEL_SHOW})
    Shown(e);
  Wait(0.2);
  EXPECT_TRUE(Calls().empty());
  m = Restart(m);
  EXPECT_TRUE(log.Contains("Tutorial is loaded! finished = True"));
  EXPECT_EQ(garage.onGarageGUILoaded().count(), 0u);  // a finished progress never subscribes
}

// The switch is turned off after the manager has started and still takes effect, and the ignored
// garage load stores nothing, so no step is lost while it is off.
TEST_F(TutorialFlowTest, TheSkipAndTheDisabledSwitch) {
  TutorialManager* m = StartManager();
  m->isTutorialEnabled = false;
  // Disabled: nothing reacts, but the progress, the script and the mode flag work as usual.
  garage.GarageGUILoaded();
  Shown(Ev::SELECT_RIDE_MODE_PANEL_SHOW);
  Wait(0.2);
  EXPECT_TRUE(Calls().empty());
  EXPECT_FALSE(TryCatchPrefs::HasKey(PrefKeys::kGlobalTutorialSteps));
  EXPECT_TRUE(m->IsTutorialModeActive());
  EXPECT_FALSE(m->tutorialData().tutorialRideDataHolder.tutorialRideSteps.empty());
  ASSERT_NE(m->PolicyWasConfirmed(), nullptr);
  EXPECT_EQ(m->PolicyWasConfirmed()->PREF_NAME(), "PolicyWasConfirmed");
  EXPECT_FALSE(m->PolicyWasConfirmed()->GetValue());
  m->isTutorialEnabled = true;
  m->SkipTutorial();
  EXPECT_TRUE(Stored().tutorialWasManualSkipped);
  EXPECT_FALSE(m->IsTutorialModeActive());
  EXPECT_EQ(garage.onGarageGUILoaded().count(), 0u);
  // Showing the panel by hand still works after the skip has ended the tutorial.
  m->ShowRestrictPanel();
  EXPECT_EQ(Calls(), std::vector<std::string>{"GUIManager.Show TutorialRestrictPanel"});
}

// The resets write to the preferences alone. The running manager keeps its manual skip through all
// three, so a new preset counts from the next start.
TEST_F(TutorialFlowTest, DeveloperResetsStoreTheirPresetsAndLeaveTheRunningProgress) {
  TutorialManager* m = StartManager();
  m->SkipTutorial();
  struct Case {
    void (*reset)();
    std::vector<bool GlobalTutorialSteps::*> set;
  };
  using S = GlobalTutorialSteps;
  // The presets build on each other: none, then the 3 ride flags, then those plus 4 battle flags,
  // 7 in all.
  const std::vector<bool S::*> ride = {&S::firstRideLoadStarted, &S::firstRideLoadCompleted, &S::firstRideCompleted};
  std::vector<bool S::*> battle = ride;
  for (auto f : {&S::firstBattlePressStart, &S::firstBattleRideModeSelected, &S::firstBattleLeagueSelected,
                 &S::firstBattleLoadStarted})
    battle.push_back(f);
  for (const Case& c : {Case{&TutorialManager::ClearTutorialStepsData, {}},
                        Case{&TutorialManager::ClearTutorialStepsDataN2, ride},
                        Case{&TutorialManager::ClearTutorialStepsDataN3, battle}}) {
    c.reset();
    S expected;
    for (auto f : c.set) expected.*f = true;
    // Comparing the whole records as text also catches a flag that a reset sets beyond its preset,
    // not just one it forgets.
    EXPECT_EQ(eng::WriteRecordText(Stored()), eng::WriteRecordText(expected));
    EXPECT_TRUE(m->globalTutorialStepsData().tutorialWasManualSkipped);
  }
}

}  // namespace
}  // namespace game
