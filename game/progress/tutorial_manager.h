#pragma once
// `TutorialManager`: the new player's tutorial. A scene component that the rest of the game reaches
// through the dependency injector; it lives for the whole run.
//
// Garage tutorial: three first steps (the tutorial ride, the first online battle, the first chest).
// The progress (GlobalTutorialSteps) is kept in the device preferences under "globalTutorialSteps"
// and saved, followed by the analytics event of the step, after every change. The manager listens
// to the garage screens coming up, to the tutorial's screens being shown (TutorialNeighbours) and
// to the chest controller's state changes, and highlights the one control the player should press
// through the restrict screen, 0.1 s of real time after the event (the two highlights of the
// garage-loaded step come at once). `currentState` is not stored: after a restart it is NONE.
//
// Ride script: the tutorial ride script (tutorial_script.h) is loaded once at start; the tutorial
// ride mode feeds it ride events. Each qualifying step is activated 0.1 s of real time after its
// event, in script order; its id joins `activatedTutorialSteps` only then, so a step that requires
// a step fired by the same event waits for a later event. A step fires at most once while the
// manager lives, also when the tutorial ride is started again.
//
// A missing or unreadable script is logged; the manager then runs with no ride steps.
//
// Sources are set before the first frame (`garage`, `chests`); either may stay null. Main thread
// only; the delays are real time, so they run on while the game is paused.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/analytics/global_tutorial_steps.h"
#include "game/core/dependency_injector.h"
#include "game/core/prefs_saved_data.h"
#include "game/progress/tutorial_neighbours.h"
#include "game/progress/tutorial_step.h"

namespace game {

class ChestInstance;
class ChestsController;
class GDManager;
class IGarageScreens;

/// The garage tutorial step shown since the manager started.
enum class GlobalTutorialStates : int { NONE = 0, FIRST_RIDE = 1, FIRST_BATTLE = 2, FIRST_CHEST = 3 };
KV_ENUM(GlobalTutorialStates, NONE, FIRST_RIDE, FIRST_BATTLE, FIRST_CHEST)

class TutorialManager : public eng::Component {
 public:
  /// Element ids of the garage controls the tutorial highlights (TutorialGUIPointerAim).
  static constexpr std::string_view kMainPlayButton = "main_play_button";
  static constexpr std::string_view kMultiplayerButton = "multiplayer_button";
  static constexpr std::string_view kMultiplayerLeaguesButton = "multiplayer_leagues_button";
  static constexpr std::string_view kStarterChest = "starter_chest";
  static constexpr std::string_view kStartUnlock = "start_unlock";
  static constexpr std::string_view kInstantUnlock = "instant_unlock";
  static constexpr std::string_view kMoneyShop = "money_shop";
  /// Real seconds from an event to its highlight, and from a ride event to its steps' activation.
  static constexpr float kHighlightDelay = 0.1f;
  static constexpr float kStepActivationDelay = 0.1f;
  /// Matches after which a player counts as returning.
  static constexpr int kReturningPlayerMatches = 2;

  // ---- scene values ----
  /// The garage tutorial reacts to events only when set.
  bool isTutorialEnabled = true;
  /// The garage screens' "screens are up" source and the chest controller (the director's when
  /// none is set at start); either may stay null.
  IGarageScreens* garage = nullptr;
  ChestsController* chests = nullptr;
  /// The script's resource path.
  std::string scriptResourcePath = "Settings/tutorialSteps_korvessa";

  DI::Dependency<GDManager> m_gdManager;
  template <class V>
  static void Fields(V& v) {
    v("m_gdManager", &TutorialManager::m_gdManager);
  }

  // ---- state ----
  const TutorialDataHolder& tutorialData() const { return tutorialData_; }
  TutorialDataHolder& tutorialData() { return tutorialData_; }
  const GlobalTutorialSteps& globalTutorialStepsData() const { return steps_; }
  GlobalTutorialStates currentState() const { return currentState_; }
  const std::vector<int>& activatedTutorialSteps() const { return activatedTutorialSteps_; }
  /// Created at start (key "PolicyWasConfirmed", default false); null before.
  PrefsSavedDataBool* PolicyWasConfirmed() const { return policyWasConfirmed_.get(); }
  /// Start has run (the script and the progress are loaded).
  bool started() const { return started_; }
  /// The progress exists and is not finished.
  bool IsTutorialModeActive() const { return started_ && !steps_.tutorialFinished(); }

  /// Raised with every ride event fed in, before the script sees it (developer tools, tests).
  eng::Event<ActivationConditionType, const TutorialEventParameters*> onRideEventReceived;

  // ---- operations ----
  /// Feeds a garage event when the progress is not finished and the tutorial is enabled.
  void CheckAndProcessGlobalTutorialSteps(GlobalTutorialEvents event);
  /// Feeds a ride event to the script (`parameters` may be null; it is copied).
  void CheckAndProcessTutorialRideEvent(ActivationConditionType event, const TutorialEventParameters* parameters);
  /// The tutorial ride finished: completed, saved.
  void SetTutorialFinished();
  /// The player skipped the tutorial: saved, unsubscribed.
  void SkipTutorial();
  /// Stores the progress under "globalTutorialSteps", then sends its analytics event.
  void SaveGlobalTutorialStepsData();
  /// The restrict screen without a highlight.
  void ShowRestrictPanel();
  /// Developer resets: store an all-false progress (N2, N3: the first ride's, and the first
  /// battle's start flags set). The progress in memory stays until the next start.
  static void ClearTutorialStepsData();
  static void ClearTutorialStepsDataN2();
  static void ClearTutorialStepsDataN3();

  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Subscribe();
  void Unsubscribe();
  void OnGarageGUILoaded();
  void OnPanelShown(GlobalTutorialEvents event);
  void OnChestStateChanged(std::shared_ptr<ChestInstance> chest);
  void ProcessGarageLoaded();
  void ShowFirstStepTutorial();
  void Highlight(std::string_view elementId);
  void HighlightLater(std::string_view elementId);
  void ActivateStepLater(std::size_t index, std::optional<TutorialEventParameters> parameters);
  eng::HandlerKey key() const { return eng::HandlerKey::Of(1, this); }

  TutorialDataHolder tutorialData_;
  GlobalTutorialSteps steps_;
  GlobalTutorialStates currentState_ = GlobalTutorialStates::NONE;
  std::vector<int> activatedTutorialSteps_;
  std::unique_ptr<PrefsSavedDataBool> policyWasConfirmed_;
  bool started_ = false;
  bool subscribed_ = false;
};

}  // namespace game
