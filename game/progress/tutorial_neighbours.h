#pragma once
// What the tutorial calls of code that other parts of the game own, as small interfaces:
//   - the screens (ITutorialScreens): the garage tutorial's welcome, battle-rules and restrict
//     screens, the queue screen's tutorial state, the first chest cell, the ride's tutorial
//     dialogue screen and controls-type screen, the ride input screen's control illumination, and
//     the "a screen was shown" source the garage tutorial listens to;
//   - the tutorial ride (ITutorialRide): showing its clipping zones and leaving it for the garage.
// The screen framework implements the screens for the game (game/gui/tutorial), the tutorial ride
// mode registers its ride while it lives, and the recording stand-ins below answer until then and
// in tests. Whatever was set here is dropped by the one services reset. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/enum_table.h"
#include "engine/core/event.h"

namespace game {

struct TutorialRideStepDialogue;

/// The garage screens the garage tutorial reacts to (a screen of that type or derived from it).
enum class GlobalTutorialEvents : int {
  GARAGE_GUI_LOADED = 0,
  BATTLE_QUEUE_PANEL_SHOW = 1,
  SELECT_RIDE_MODE_PANEL_SHOW = 2,
  SELECT_LEAGUE_PANEL_SHOW = 3,
  CHEST_INFO_PANEL_SHOW = 4,
  SELECT_MULTIPLAYER_MODE_PANEL_SHOW = 5,
};
KV_ENUM(GlobalTutorialEvents, GARAGE_GUI_LOADED, BATTLE_QUEUE_PANEL_SHOW, SELECT_RIDE_MODE_PANEL_SHOW,
        SELECT_LEAGUE_PANEL_SHOW, CHEST_INFO_PANEL_SHOW, SELECT_MULTIPLAYER_MODE_PANEL_SHOW)

class ITutorialScreens {
 public:
  virtual ~ITutorialScreens() = default;
  /// Raised with BATTLE_QUEUE_PANEL_SHOW, SELECT_RIDE_MODE_PANEL_SHOW, SELECT_LEAGUE_PANEL_SHOW or
  /// CHEST_INFO_PANEL_SHOW when such a screen is shown.
  virtual eng::Event<GlobalTutorialEvents>& onTutorialPanelShown() = 0;

  /// The welcome screen; its continue button runs `onContinue` and hides it.
  virtual void ShowWelcome(std::function<void()> onContinue) = 0;
  virtual void ShowBattleRules() = 0;
  /// The shown queue screen hides its leave button.
  virtual void SetBattleQueueTutorialState() = 0;
  /// The restrict screen over the marker with that element id (none: no highlight, the screen
  /// alone). Without such a marker the screen hides itself.
  virtual void ShowRestrict(const std::optional<std::string>& elementId) = 0;
  /// Whether the first chest cell of the main chest screen holds a chest; throws when there is
  /// no chest screen or no cell.
  virtual bool FirstChestCellHoldsChest() = 0;

  /// The tutorial dialogue screen, shown at that page.
  virtual void ShowDialogue(const std::vector<TutorialRideStepDialogue>& pages, int startIndex) = 0;
  virtual bool IsDialogueActive() const = 0;
  virtual void ShowSelectControlsType() = 0;
  virtual bool IsSelectControlsTypeActive() const = 0;
  /// The ride input screen's controls of that type blink until pressed; false without an input
  /// screen.
  virtual bool IlluminateControl(int controlType) = 0;
};

class ITutorialRide {
 public:
  virtual ~ITutorialRide() = default;
  /// False when the ride's mode is not the tutorial ride mode.
  virtual bool ShowClippingZones() = 0;
  virtual void ExitFromRaceToGarage() = 0;
};

/// Records every call as a line: "GUIManager.Show TutorialWelcomePanel",
/// "GUIManager.Show TutorialBattleRulesPanel", "BattleQueuePanel.SetTutorialState",
/// "TutorialRestrictPanel.ShowUpElement <id>" (after "GUIManager.Show TutorialRestrictPanel"),
/// "TutorialDialoguePanel.SetupDialogue <header> <index>" (after "GUIManager.Show
/// TutorialDialoguePanel"), "GUIManager.Show SelectControlsTypePanel",
/// "InputPanel.IlluminateControl <type>". The welcome's continue, the first chest cell, the
/// dialogue's activity and the input screen's presence are scripted.
class RecordingTutorialScreens final : public ITutorialScreens {
 public:
  std::vector<std::string> calls;
  std::function<void()> welcomeContinue;
  /// The first chest cell: none plays a failed lookup.
  std::optional<bool> firstChestCellHoldsChest = true;
  bool dialogueActive = false;
  bool selectControlsTypeActive = false;
  bool hasInputPanel = true;

  eng::Event<GlobalTutorialEvents>& onTutorialPanelShown() override { return shown_; }
  void ShowWelcome(std::function<void()> onContinue) override;
  void ShowBattleRules() override;
  void SetBattleQueueTutorialState() override;
  void ShowRestrict(const std::optional<std::string>& elementId) override;
  bool FirstChestCellHoldsChest() override;
  void ShowDialogue(const std::vector<TutorialRideStepDialogue>& pages, int startIndex) override;
  bool IsDialogueActive() const override { return dialogueActive; }
  void ShowSelectControlsType() override;
  bool IsSelectControlsTypeActive() const override { return selectControlsTypeActive; }
  bool IlluminateControl(int controlType) override;

  /// The welcome screen's continue button.
  void PressWelcomeContinue();

 private:
  eng::Event<GlobalTutorialEvents> shown_;
};

/// Records "RideModeTutorialController.ShowClippingZones" and "RideManager.ExitFromRaceToGarage".
class RecordingTutorialRide final : public ITutorialRide {
 public:
  std::vector<std::string> calls;
  bool isTutorialRide = true;
  bool ShowClippingZones() override;
  void ExitFromRaceToGarage() override;
};

class TutorialNeighbours {
 public:
  /// The services in use: those set, else the stand-ins. The ride is none while no tutorial ride runs.
  static ITutorialScreens& screens();
  static ITutorialRide* ride();
  /// Replace a service (not owned); none goes back to the stand-in.
  static void SetScreens(ITutorialScreens* screens);
  static void SetRide(ITutorialRide* ride);
  /// Clears the ride only when it is still `ride`.
  static void ClearRide(ITutorialRide* ride);
  static RecordingTutorialScreens& recordingScreens();
  static void Reset();
};

}  // namespace game
