/*
 * Turns the script's JSON text into step records. The reader enforces size and nesting while it
 * parses, then Checked tests counts and text lengths on the finished records. ParseTutorialScript
 * hands a refusal back with its reason, while LoadTutorialScript logs it and returns an empty
 * script, so its caller has no error to handle.
 */
#include "game/progress/tutorial_script.h"

#include <string>

#include "engine/core/log.h"
#include "engine/data/json.h"
#include "engine/data/resources.h"

namespace game {
namespace {

// Returns the first bound found broken, or an empty text when all hold. The bounds are inclusive:
// with the default limits 256 steps pass and 257 are refused.
std::string Checked(const TutorialDataHolder& script, const TutorialScriptLimits& limits) {
  const TutorialRideDataHolder& ride = script.tutorialRideDataHolder;
  auto tooLong = [&](const std::string& text) { return text.size() > limits.maxTextLength; };
  if (ride.tutorialRideSteps.size() > limits.maxSteps)
    return "more than " + std::to_string(limits.maxSteps) + " steps";
  if (tooLong(ride.tutorialClippingZonePrefabPath)) return "tutorialClippingZonePrefabPath is too long";
  for (std::size_t i = 0; i < ride.tutorialRideSteps.size(); ++i) {
    const TutorialStep& step = ride.tutorialRideSteps[i];
    // Names the step by its position from 0, not by its id, since an id left out of the JSON reads
    // as 0.
    const std::string where = "step " + std::to_string(i) + ": ";
    if (step.dialogsHolder.dialogs.size() > limits.maxPagesPerStep) return where + "too many dialogue pages";
    if (step.stepActions.size() > limits.maxActionsPerStep) return where + "too many actions";
    if (step.activationCondition.activatedSteps.size() > limits.maxRequiredSteps)
      return where + "too many required steps";
    if (tooLong(step.activationCondition.triggerId)) return where + "triggerId is too long";
    for (const TutorialRideStepDialogue& page : step.dialogsHolder.dialogs)
      if (tooLong(page.header) || tooLong(page.body)) return where + "a dialogue key is too long";
  }
  return {};
}

}  // namespace

eng::Outcome<TutorialDataHolder> ParseTutorialScript(std::string_view text, const TutorialScriptLimits& limits) {
  eng::JsonReadOptions options = eng::RecordTextOptions();
  // These two limits must act inside the reader, because Checked runs only once the whole text has
  // been turned into records.
  options.limits.maxBytes = limits.maxBytes;
  options.limits.maxDepth = limits.maxDepth;
  options.finiteNumbers = true;
  eng::Outcome<TutorialDataHolder> parsed = eng::ReadJson<TutorialDataHolder>(text, options);
  if (!parsed) return parsed;
  std::string refused = Checked(parsed.value(), limits);
  if (!refused.empty()) return eng::Outcome<TutorialDataHolder>::Failure(refused);
  // `activated` is not among the step's Fields, so the JSON cannot set it; the loop makes the
  // starting state explicit.
  for (TutorialStep& step : parsed.value().tutorialRideDataHolder.tutorialRideSteps) step.activated = false;
  return parsed;
}

TutorialDataHolder LoadTutorialScript(std::string_view resourcePath) {
  const std::string path(resourcePath);
  std::shared_ptr<eng::TextAsset> asset = eng::Resources::LoadText(path);
  if (!asset) {
    eng::Log::Error("Tutorial script " + path + " is missing; the tutorial ride runs without steps");
    return {};
  }
  eng::Outcome<TutorialDataHolder> script = ParseTutorialScript(asset->text());
  if (!script) {
    eng::Log::Error("Tutorial script " + path + " is unreadable (" + script.error() +
                    "); the tutorial ride runs without steps");
    return {};
  }
  return std::move(script).value();
}

}  // namespace game
