/*
 * Decides whether a ride event fires a step and carries out what a fired step does.
 * CouldBeActivated rules out a step that has fired and leaves the rest to its condition, which
 * tests the event type, the required ids and then the event's value. Activate shows the dialogue
 * and runs the actions through TutorialNeighbours. An action that finds no ride or input panel
 * logs an error and returns, so the actions after it still run. The list of fired ids belongs to
 * the caller; nothing here adds to it.
 */
#include "game/progress/tutorial_step.h"

#include <algorithm>
#include <memory>

#include "engine/core/log.h"
#include "game/analytics/analytics_helper.h"
#include "game/core/time_helper.h"
#include "game/progress/tutorial_neighbours.h"

namespace game {
namespace {

// A value without a table name comes out as its number, so an action type of 9 is logged as "9".
template <class E>
std::string NameOf(E value) {
  std::string_view name = eng::EnumToString(value);
  return name.empty() ? std::to_string(static_cast<int>(value)) : std::string(name);
}

/// Real seconds between two looks at the dialogue screen before the controls-type screen.
constexpr float kControlsTypeCheckPeriod = 0.1f;

void IlluminateOnInputPanel(EditableControlType type) {
  if (!TutorialNeighbours::screens().IlluminateControl(static_cast<int>(type))) eng::Log::Error("inputPanel = null!");
}

// Polls until the dialogue is no longer active. Activate shows a step's pages before it runs the
// actions, so the panel waits for them; without an active dialogue it opens at the first check.
void ShowSelectControlsTypeWhenDialogueCloses() {
  // The holder of the repetition is known only after it was added; the check reads it from here.
  auto holder = std::make_shared<std::shared_ptr<ActionHolder>>();
  *holder = TimeHelper::CallFromMainThreadRepeat(
      [holder] {
        // Looked up on each check, as the screens may have been replaced since the last one.
        ITutorialScreens& screens = TutorialNeighbours::screens();
        if (screens.IsDialogueActive()) return;
        // The repetition is removed before the panel opens, so a later check cannot open it again.
        TimeHelper::RemoveRepeatCallback(*holder);
        // The callback shares ownership of `holder`, which refers back to the repetition; clearing
        // it drops that reference.
        holder->reset();
        screens.ShowSelectControlsType();
      },
      kControlsTypeCheckPeriod, kControlsTypeCheckPeriod);
}

}  // namespace

std::string TutorialEnumName(ActivationConditionType value) { return NameOf(value); }
std::string TutorialEnumName(TutorialActionType value) { return NameOf(value); }

std::optional<float> TutorialEventParameters::GetFloat(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  // A value of the other type reads as absent; there is no conversion between text and number.
  if (const float* f = std::get_if<float>(&it->second)) return *f;
  return std::nullopt;
}

std::optional<std::string> TutorialEventParameters::GetString(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  if (const std::string* s = std::get_if<std::string>(&it->second)) return *s;
  return std::nullopt;
}

void TutorialStepAction::Execute() const {
  switch (actionType) {
    case ActionType::NONE:
      return;
    case ActionType::THROTTLE_ILLUMINATION:
      IlluminateOnInputPanel(EditableControlType::THROTTLE);
      return;
    case ActionType::HANDBRAKE_ILLUMINATION:
      IlluminateOnInputPanel(EditableControlType::HANDBRAKE);
      return;
    case ActionType::SHOW_CLIPPING_ZONES: {
      ITutorialRide* ride = TutorialNeighbours::ride();
      // One message covers two cases: no ride is registered, or the ride is not in the tutorial
      // mode.
      if (!ride || !ride->ShowClippingZones()) eng::Log::Error("rmTutorialController == null!");
      return;
    }
    case ActionType::EXIT_FROM_FINISHED_RIDE:
      if (ITutorialRide* ride = TutorialNeighbours::ride())
        ride->ExitFromRaceToGarage();
      else
        eng::Log::Error("rideManager == null!");
      return;
    case ActionType::SHOW_SELECT_CONTROLS_TYPE_PANEL:
      ShowSelectControlsTypeWhenDialogueCloses();
      return;
  }
  // Each case above returns, so only a number outside the enumeration gets here.
  eng::Log::Error("Action is not implevented yet! " + NameOf(actionType));
}

bool ActivationCondition::CouldBeSatisfied(ActivationConditionType event, const TutorialEventParameters* parameters,
                                           const std::vector<int>& activatedIds) const {
  if (event != activationType) return false;
  // Every required id must be in the list, in no particular order; an empty requirement passes at
  // once.
  for (int required : activatedSteps)
    if (std::find(activatedIds.begin(), activatedIds.end(), required) == activatedIds.end()) return false;
  switch (event) {
    case ActivationConditionType::RIDE_START:
    case ActivationConditionType::RIDE_FINISHED:
    case ActivationConditionType::RIDE_FINISHED_BY_TIMEOUT:
      return true;
    case ActivationConditionType::POINT_TRIGGER: {
      // Null parameters, a missing key and a value of the wrong type all end as no value, and the
      // condition then fails.
      std::optional<std::string> point = parameters ? parameters->GetString("pointId") : std::nullopt;
      return point && *point == triggerId;
    }
    case ActivationConditionType::ACTIVE_DRIFT_POINTS: {
      std::optional<float> points = parameters ? parameters->GetFloat("driftPoints") : std::nullopt;
      // The threshold itself counts: with a minimum of 500, 500.0 points pass and 499.5 do not.
      // The speed test below works the same way.
      return points && *points >= float(minActiveDriftPoints);
    }
    case ActivationConditionType::ACTIVE_MIN_SPEED: {
      std::optional<float> speed = parameters ? parameters->GetFloat("currentSpeed") : std::nullopt;
      return speed && *speed >= float(minActiveSpeedKmPH);
    }
  }
  eng::Log::Error("Activation type not implemented yet! " + NameOf(event));
  return false;
}

bool TutorialStep::CouldBeActivated(ActivationConditionType event, const TutorialEventParameters* parameters,
                                    const std::vector<int>& activatedIds) const {
  if (activated) return false;
  return activationCondition.CouldBeSatisfied(event, parameters, activatedIds);
}

void TutorialStep::Activate(const TutorialEventParameters* /*parameters*/) {
  // Set before the dialogue and the actions run, so an event they cause already finds this step
  // fired. Activate does not test the flag itself: a second call would run everything again, so
  // callers ask CouldBeActivated first.
  activated = true;
  if (!dialogsHolder.dialogs.empty()) ShowDialog(dialogsHolder.dialogs, 0);
  for (const TutorialStepAction& action : stepActions) action.Execute();
  AnalyticsHelper::SendRideTutorialStepActivated(id);
}

void TutorialStep::ShowDialog(const std::vector<TutorialRideStepDialogue>& pages, int startIndex) {
  TutorialNeighbours::screens().ShowDialogue(pages, startIndex);
}

}  // namespace game
