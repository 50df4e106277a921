#pragma once
// The tutorial ride's script records: the steps, each with the condition that activates it, the
// dialogue pages it shows and the actions it performs. The script is a JSON text (see
// tutorial_script.h); JSON keys are the field names, enumerations are written as their numbers,
// a missing key keeps the default (0, empty text, an empty record or list).
//
// Ride events reach the script through TutorialManager::CheckAndProcessTutorialRideEvent with a
// parameter table (TutorialEventParameters): "pointId" (text) for POINT_TRIGGER, "driftPoints"
// (float) for ACTIVE_DRIFT_POINTS, "currentSpeed" (km/h, float) for ACTIVE_MIN_SPEED.
//
// A step fires at most once: `activated` is set when it fires and never cleared. The actions and
// the dialogue pages reach the screens and the ride through TutorialNeighbours. Main thread only.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/enum_table.h"

namespace game {

/// The ride event that can fire a step.
enum class ActivationConditionType : int {
  RIDE_START = 0,
  POINT_TRIGGER = 1,
  ACTIVE_DRIFT_POINTS = 2,
  RIDE_FINISHED = 3,
  RIDE_FINISHED_BY_TIMEOUT = 4,
  ACTIVE_MIN_SPEED = 5,
};
KV_ENUM(ActivationConditionType, RIDE_START, POINT_TRIGGER, ACTIVE_DRIFT_POINTS, RIDE_FINISHED,
        RIDE_FINISHED_BY_TIMEOUT, ACTIVE_MIN_SPEED)

/// What a step or a page's continue button does.
enum class TutorialActionType : int {
  NONE = 0,
  THROTTLE_ILLUMINATION = 1,
  HANDBRAKE_ILLUMINATION = 2,
  SHOW_CLIPPING_ZONES = 3,
  EXIT_FROM_FINISHED_RIDE = 4,
  SHOW_SELECT_CONTROLS_TYPE_PANEL = 5,
};
KV_ENUM(TutorialActionType, NONE, THROTTLE_ILLUMINATION, HANDBRAKE_ILLUMINATION, SHOW_CLIPPING_ZONES,
        EXIT_FROM_FINISHED_RIDE, SHOW_SELECT_CONTROLS_TYPE_PANEL)

/// The on-screen control types the illumination actions name.
enum class EditableControlType : int { THROTTLE = 1, HANDBRAKE = 3 };

/// The name of a value for the logs: its table name, else its number.
std::string TutorialEnumName(ActivationConditionType value);
std::string TutorialEnumName(TutorialActionType value);

/// The key-value table a ride event carries.
class TutorialEventParameters {
 public:
  using Value = std::variant<float, std::string>;
  void Set(const std::string& key, Value value) { values_[key] = std::move(value); }
  /// The number under the key; none when absent or a text.
  std::optional<float> GetFloat(std::string_view key) const;
  /// The text under the key; none when absent or a number.
  std::optional<std::string> GetString(std::string_view key) const;
  bool Contains(std::string_view key) const { return values_.find(key) != values_.end(); }

 private:
  std::map<std::string, Value, std::less<>> values_;
};

struct TutorialStepAction {
  using ActionType = TutorialActionType;
  ActionType actionType = ActionType::NONE;

  /// Performs the action (see the table in tutorial_step.cpp); an unknown value is logged.
  void Execute() const;

  template <class V>
  static void Fields(V& v) {
    v("actionType", &TutorialStepAction::actionType);
  }
};

struct TutorialRideStepDialogue {
  std::string header;  ///< localisation key of the page title
  std::string body;    ///< localisation key of the page text
  /// Run when the player leaves this page (NONE: nothing).
  TutorialStepAction continueButtonAction;

  template <class V>
  static void Fields(V& v) {
    v("header", &TutorialRideStepDialogue::header);
    v("body", &TutorialRideStepDialogue::body);
    v("continueButtonAction", &TutorialRideStepDialogue::continueButtonAction);
  }
};

struct TutorialRideStepDialogsHolder {
  std::vector<TutorialRideStepDialogue> dialogs;

  template <class V>
  static void Fields(V& v) {
    v("dialogs", &TutorialRideStepDialogsHolder::dialogs);
  }
};

struct ActivationCondition {
  ActivationConditionType activationType = ActivationConditionType::RIDE_START;
  std::string triggerId;          ///< POINT_TRIGGER: the point's id
  int minActiveDriftPoints = 0;   ///< ACTIVE_DRIFT_POINTS: points the running drift must reach
  int minActiveSpeedKmPH = 0;     ///< ACTIVE_MIN_SPEED: km/h the car must reach
  std::vector<int> activatedSteps;  ///< ids that must all have fired before

  /// The event is this condition's, every required id has fired and the event's value reaches
  /// the threshold (see tutorial_step.cpp). `parameters` may be null.
  bool CouldBeSatisfied(ActivationConditionType event, const TutorialEventParameters* parameters,
                        const std::vector<int>& activatedIds) const;

  template <class V>
  static void Fields(V& v) {
    v("activationType", &ActivationCondition::activationType);
    v("triggerId", &ActivationCondition::triggerId);
    v("minActiveDriftPoints", &ActivationCondition::minActiveDriftPoints);
    v("minActiveSpeedKmPH", &ActivationCondition::minActiveSpeedKmPH);
    v("activatedSteps", &ActivationCondition::activatedSteps);
  }
};

struct TutorialStep {
  int id = 0;
  ActivationCondition activationCondition;
  TutorialRideStepDialogsHolder dialogsHolder;
  std::vector<TutorialStepAction> stepActions;
  /// Run-time: set when the step fires, never cleared (not part of the JSON).
  bool activated = false;

  /// False once fired; otherwise the condition's test.
  bool CouldBeActivated(ActivationConditionType event, const TutorialEventParameters* parameters,
                        const std::vector<int>& activatedIds) const;
  /// Fires the step: activated, the first page shown (when there are pages), every action in
  /// order, then the analytics event "RideTutorialStepActivated".
  void Activate(const TutorialEventParameters* parameters);
  /// Shows the tutorial dialogue screen at that page.
  static void ShowDialog(const std::vector<TutorialRideStepDialogue>& pages, int startIndex);

  template <class V>
  static void Fields(V& v) {
    v("id", &TutorialStep::id);
    v("activationCondition", &TutorialStep::activationCondition);
    v("dialogsHolder", &TutorialStep::dialogsHolder);
    v("stepActions", &TutorialStep::stepActions);
  }
};

struct TutorialRideDataHolder {
  /// In the order in which they are tested.
  std::vector<TutorialStep> tutorialRideSteps;
  /// Resource path of the clipping-zone template the tutorial ride loads hidden.
  std::string tutorialClippingZonePrefabPath;

  template <class V>
  static void Fields(V& v) {
    v("tutorialRideSteps", &TutorialRideDataHolder::tutorialRideSteps);
    v("tutorialClippingZonePrefabPath", &TutorialRideDataHolder::tutorialClippingZonePrefabPath);
  }
};

/// The script's root object.
struct TutorialDataHolder {
  TutorialRideDataHolder tutorialRideDataHolder;

  template <class V>
  static void Fields(V& v) {
    v("tutorialRideDataHolder", &TutorialDataHolder::tutorialRideDataHolder);
  }
};

}  // namespace game
