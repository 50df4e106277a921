/*
 * Drives two separate tutorials. The global one leads a new player from garage to first ride,
 * first battle and first chest: garage, panel and chest events are checked against the stored step
 * flags and currentState_, and each advance is saved before the next element is highlighted. The
 * ride one matches ride events against scripted steps and activates them after a delay. Start must
 * run first, since it loads the script and the flags and subscribes the handlers. Delayed
 * callbacks hold a Ref and check it, because the manager may be gone when they run.
 */
#include "game/progress/tutorial_manager.h"

#include <exception>

#include "engine/core/log.h"
#include "game/analytics/analytics_helper.h"
#include "game/analytics/analytics_neighbours.h"
#include "game/core/pref_keys.h"
#include "game/core/time_helper.h"
#include "game/core/try_catch_prefs.h"
#include "game/physics/extensions.h"
#include "game/progress/chests_controller.h"
#include "game/progress/garage_neighbours.h"
#include "game/progress/garage_stand_in.h"
#include "game/progress/gd_manager.h"
#include "game/progress/tutorial_script.h"

namespace game {

namespace {

void StoreSteps(const GlobalTutorialSteps& steps) { TryCatchPrefs::SaveObject(PrefKeys::kGlobalTutorialSteps, steps); }

}  // namespace

void TutorialManager::OnEnable() { DI::DependencyInjector::UpdateRegisteredObject(this); }

// Injection comes first because the two fallbacks read m_gdManager. chests and garage are taken
// from it only when they are not set already.
void TutorialManager::Start() {
  DI::DependencyInjector::MakeDependenciesInjected(this);
  if (!chests && m_gdManager) chests = m_gdManager->chestsController();
  if (!garage && m_gdManager) garage = m_gdManager->garageScreens();
  tutorialData_ = LoadTutorialScript(scriptResourcePath);
  steps_ = TryCatchPrefs::LoadObjectOrCreateDefault<GlobalTutorialSteps>(PrefKeys::kGlobalTutorialSteps);
  // The state starts at NONE in every run and is not stored with the flags, so the battle panels
  // react only in a run where the garage step has set FIRST_BATTLE.
  currentState_ = GlobalTutorialStates::NONE;
  policyWasConfirmed_ = std::make_unique<PrefsSavedDataBool>(std::string(PrefKeys::kPolicyWasConfirmed), false);
  started_ = true;
  // Analytics asks the live manager whether tutorial mode is on.
  eng::Ref<TutorialManager> self(this);
  // Once the manager is gone the source answers nullopt, which keeps "no manager" apart from
  // "tutorial mode off".
  AnalyticsNeighbours::standInGame().tutorialModeSource = [self]() -> std::optional<bool> {
    if (TutorialManager* m = self.get()) return m->IsTutorialModeActive();
    return std::nullopt;
  };
  if (!steps_.tutorialFinished()) Subscribe();
  eng::Log::Info(std::string("Tutorial is loaded! finished = ") + (steps_.tutorialFinished() ? "True" : "False"));
}

void TutorialManager::OnDestroy() { Unsubscribe(); }

void TutorialManager::Subscribe() {
  // Clearing first means that a repeated call leaves one handler per event, not two.
  Unsubscribe();
  if (garage) garage->onGarageGUILoaded().Add(key(), [this] { OnGarageGUILoaded(); });
  TutorialNeighbours::screens().onTutorialPanelShown().Add(key(),
                                                           [this](GlobalTutorialEvents e) { OnPanelShown(e); });
  if (chests)
    chests->onChestStateChanged.Add(key(), [this](std::shared_ptr<ChestInstance> c) { OnChestStateChanged(c); });
  subscribed_ = true;
}

// The flag makes repeated calls harmless: SkipTutorial or a garage load may have unsubscribed
// before OnDestroy does.
void TutorialManager::Unsubscribe() {
  if (!subscribed_) return;
  if (garage) garage->onGarageGUILoaded().Remove(key());
  TutorialNeighbours::screens().onTutorialPanelShown().Remove(key());
  if (chests) chests->onChestStateChanged.Remove(key());
  subscribed_ = false;
}

void TutorialManager::OnGarageGUILoaded() { CheckAndProcessGlobalTutorialSteps(GlobalTutorialEvents::GARAGE_GUI_LOADED); }

void TutorialManager::OnPanelShown(GlobalTutorialEvents event) { CheckAndProcessGlobalTutorialSteps(event); }

// Every change of steps_ goes through here, so the stored flags and the analytics step stay in
// line with memory.
void TutorialManager::SaveGlobalTutorialStepsData() {
  StoreSteps(steps_);
  AnalyticsHelper::SendGlobalTutorialStep(steps_);
}

void TutorialManager::Highlight(std::string_view elementId) {
  TutorialNeighbours::screens().ShowRestrict(std::string(elementId));
}

void TutorialManager::HighlightLater(std::string_view elementId) {
  eng::Ref<TutorialManager> self(this);
  // The id is copied into a string because the view's text may no longer exist when the delayed
  // callback runs.
  std::string id(elementId);
  TimeHelper::AddCallback(kHighlightDelay, [self, id] {
    if (TutorialManager* m = self.get()) m->Highlight(id);
  });
}

void TutorialManager::ShowRestrictPanel() { TutorialNeighbours::screens().ShowRestrict(std::nullopt); }

// Each handled case returns, so the error log after the switch is reached only by an event without
// a case. The cases test both the current stage and a step flag, so opening a panel again does not
// repeat a finished step.
void TutorialManager::CheckAndProcessGlobalTutorialSteps(GlobalTutorialEvents event) {
  if (!started_ || steps_.tutorialFinished() || !isTutorialEnabled) return;
  const bool firstBattle = currentState_ == GlobalTutorialStates::FIRST_BATTLE;
  switch (event) {
    case GlobalTutorialEvents::GARAGE_GUI_LOADED:
      ProcessGarageLoaded();
      return;
    case GlobalTutorialEvents::SELECT_RIDE_MODE_PANEL_SHOW:
      if (!firstBattle || steps_.firstBattleRideModeSelected) return;
      steps_.firstBattleRideModeSelected = true;
      SaveGlobalTutorialStepsData();
      HighlightLater(kMultiplayerButton);
      return;
    case GlobalTutorialEvents::SELECT_MULTIPLAYER_MODE_PANEL_SHOW:
      // This panel has no flag of its own: its button is highlighted at each opening until the
      // first battle has started to load.
      if (!firstBattle || steps_.firstBattleLoadStarted) return;
      HighlightLater(kMultiplayerLeaguesButton);
      return;
    case GlobalTutorialEvents::SELECT_LEAGUE_PANEL_SHOW:
      if (!firstBattle || steps_.firstBattleLeagueSelected) return;
      steps_.firstBattleLeagueSelected = true;
      SaveGlobalTutorialStepsData();
      HighlightLater(kMainPlayButton);
      return;
    case GlobalTutorialEvents::BATTLE_QUEUE_PANEL_SHOW: {
      // The queue panel counts only after the garage step has set firstBattlePressStart, and only
      // once, because firstBattleLoadStarted is set right below.
      if (!steps_.firstBattlePressStart || steps_.firstBattleLoadStarted || !firstBattle) return;
      steps_.firstBattleLoadStarted = true;
      SaveGlobalTutorialStepsData();
      TutorialNeighbours::screens().ShowBattleRules();
      TimeHelper::AddCallback(kHighlightDelay, [] { TutorialNeighbours::screens().SetBattleQueueTutorialState(); });
      return;
    }
    case GlobalTutorialEvents::CHEST_INFO_PANEL_SHOW:
      if (currentState_ != GlobalTutorialStates::FIRST_CHEST || steps_.firstChestStartUlockClicked) return;
      steps_.firstChestStartUlockClicked = true;
      SaveGlobalTutorialStepsData();
      HighlightLater(kStartUnlock);
      return;
  }
  std::string_view name = eng::EnumToString(event);
  eng::Log::Error((name.empty() ? std::to_string(static_cast<int>(event)) : std::string(name)) +
                  " not implemented yet!");
}

// Moves at most one stage per garage load. For a new player the first load starts the ride, the
// next one highlights the play button for the battle, and a later one looks for the starter chest.
// The flags are tested in that order, so the first one not set decides the stage.
void TutorialManager::ProcessGarageLoaded() {
  UserDataController* user = m_gdManager ? m_gdManager->userDataController() : nullptr;
  // A player with more than kReturningPlayerMatches matches is taken as experienced: the tutorial
  // is marked as skipped and the handlers are removed, so later garage loads do not come back
  // here.
  if (user && user->allTimeMatches > kReturningPlayerMatches) {
    if (!steps_.tutorialFinished()) {
      steps_.tutorialWasAutoSkipped = true;
      SaveGlobalTutorialStepsData();
    }
    Unsubscribe();
    return;
  }
  if (!steps_.firstRideLoadStarted) {
    ShowFirstStepTutorial();
    return;
  }
  if (!steps_.firstBattlePressStart) {
    // Set when the button is highlighted, not when it is pressed, so the next garage load moves on
    // even if the player did something else.
    steps_.firstBattlePressStart = true;
    currentState_ = GlobalTutorialStates::FIRST_BATTLE;
    SaveGlobalTutorialStepsData();
    Highlight(kMainPlayButton);
    return;
  }
  if (steps_.firstChestClicked) return;
  if (currentState_ == GlobalTutorialStates::FIRST_RIDE || static_cast<int>(currentState_) > 3) return;
  try {
    // The chest stage needs a chest in the first cell. An empty cell, or one whose reading throws,
    // marks the tutorial as skipped so that the player is not left waiting for a highlight.
    if (TutorialNeighbours::screens().FirstChestCellHoldsChest()) {
      currentState_ = GlobalTutorialStates::FIRST_CHEST;
      steps_.firstChestClicked = true;
      SaveGlobalTutorialStepsData();
      Highlight(kStarterChest);
    } else {
      steps_.tutorialWasAutoSkipped = true;
      SaveGlobalTutorialStepsData();
    }
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("Tutorial: the first chest cell could not be read: ") + e.what());
    steps_.tutorialWasAutoSkipped = true;
    SaveGlobalTutorialStepsData();
  }
}

void TutorialManager::ShowFirstStepTutorial() {
  currentState_ = GlobalTutorialStates::FIRST_RIDE;
  // Stored before the welcome is shown, so a later garage load does not show it again, whether or
  // not the ride was started.
  steps_.firstRideLoadStarted = true;
  SaveGlobalTutorialStepsData();
  eng::Ref<TutorialManager> self(this);
  // The ride starts from the welcome screen's callback. Both the manager and the game director are
  // looked up again at that moment, and if either is gone the error is logged instead.
  TutorialNeighbours::screens().ShowWelcome([self] {
    TutorialManager* m = self.get();
    if (GDManager* gd = m ? m->m_gdManager.get() : nullptr)
      gd->StartTutorialRide();
    else
      eng::Log::Error("Tutorial ride not started: no game director");
  });
}

// The chest passed in is not looked at: during the FIRST_CHEST stage the first state change of any
// chest counts as the unlock and completes the tutorial.
void TutorialManager::OnChestStateChanged(std::shared_ptr<ChestInstance> /*chest*/) {
  if (!started_ || steps_.tutorialFinished() || !isTutorialEnabled) return;
  if (currentState_ != GlobalTutorialStates::FIRST_CHEST || steps_.firstChestInstantUlockClicked) return;
  steps_.firstChestInstantUlockClicked = true;
  steps_.tutorialWasCompleted = true;
  SaveGlobalTutorialStepsData();
  HighlightLater(kInstantUnlock);
}

// Works apart from the global steps: neither their flags nor isTutorialEnabled are tested here.
// One event may schedule several steps.
void TutorialManager::CheckAndProcessTutorialRideEvent(ActivationConditionType event,
                                                       const TutorialEventParameters* parameters) {
  Extensions::SafeCall(onRideEventReceived, event, parameters);
  std::vector<TutorialStep>& steps = tutorialData_.tutorialRideDataHolder.tutorialRideSteps;
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (steps[i].CouldBeActivated(event, parameters, activatedTutorialSteps_))
      ActivateStepLater(i, parameters ? std::optional<TutorialEventParameters>(*parameters) : std::nullopt);
}

// The step is passed by index and checked against the size again after the delay, so no pointer
// into the vector is held in between.
void TutorialManager::ActivateStepLater(std::size_t index, std::optional<TutorialEventParameters> parameters) {
  eng::Ref<TutorialManager> self(this);
  TimeHelper::AddCallback(kStepActivationDelay, [self, index, parameters = std::move(parameters)] {
    TutorialManager* m = self.get();
    if (!m) return;
    std::vector<TutorialStep>& steps = m->tutorialData_.tutorialRideDataHolder.tutorialRideSteps;
    if (index >= steps.size()) return;
    TutorialStep& step = steps[index];
    // Two events within the delay may both have scheduled the step: it fires once.
    if (step.activated) return;
    step.Activate(parameters ? &*parameters : nullptr);
    // The list is handed to CouldBeActivated on later events, so a step's id enters it only after
    // the step has really fired, not when it is scheduled.
    m->activatedTutorialSteps_.push_back(step.id);
  });
}

void TutorialManager::SetTutorialFinished() {
  steps_.tutorialWasCompleted = true;
  SaveGlobalTutorialStepsData();
}

void TutorialManager::SkipTutorial() {
  steps_.tutorialWasManualSkipped = true;
  SaveGlobalTutorialStepsData();
  Unsubscribe();
}

// Like the two variants below, this writes only the stored copy. steps_ keeps its values until
// Start loads them again, and a save before that overwrites the reset.
void TutorialManager::ClearTutorialStepsData() { StoreSteps(GlobalTutorialSteps{}); }

// Stores the ride stage as done, so after the next Start a new player's first garage load begins
// with the battle stage.
void TutorialManager::ClearTutorialStepsDataN2() {
  GlobalTutorialSteps steps;
  steps.firstRideLoadStarted = steps.firstRideLoadCompleted = steps.firstRideCompleted = true;
  StoreSteps(steps);
}

void TutorialManager::ClearTutorialStepsDataN3() {
  GlobalTutorialSteps steps;
  steps.firstRideLoadStarted = steps.firstRideLoadCompleted = steps.firstRideCompleted = true;
  // With the ride and battle flags set, the garage check passes both stages and goes on to the
  // chest part.
  steps.firstBattlePressStart = steps.firstBattleRideModeSelected = steps.firstBattleLeagueSelected =
      steps.firstBattleLoadStarted = true;
  StoreSteps(steps);
}

}  // namespace game
