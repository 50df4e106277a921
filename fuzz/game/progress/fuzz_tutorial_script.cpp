// The tutorial ride script on arbitrary bytes: a read either fails with a reason or gives a script
// within the bounds whose written text reads back to the same script.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/log.h"
#include "engine/data/json.h"
#include "game/progress/tutorial_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (eng::Log::SetEchoToStderr(false), true);
  (void)quiet;
  const game::TutorialScriptLimits limits;
  auto script = game::ParseTutorialScript(std::string_view(reinterpret_cast<const char*>(data), size), limits);
  if (!script) {
    if (script.error().empty()) std::abort();
    return 0;
  }
  const auto& steps = script.value().tutorialRideDataHolder.tutorialRideSteps;
  if (steps.size() > limits.maxSteps) std::abort();
  for (const auto& step : steps)
    if (step.activated || step.dialogsHolder.dialogs.size() > limits.maxPagesPerStep) std::abort();
  const std::string text = eng::WriteRecordText(script.value());
  auto again = game::ParseTutorialScript(text, limits);
  if (!again || eng::WriteRecordText(again.value()) != text) std::abort();
  return 0;
}
