#pragma once
// Reading the tutorial ride script: the JSON text resource "Settings/tutorialSteps_korvessa" read
// with the engine's record-text reader (exact key names; a missing key keeps the default) into a
// TutorialDataHolder (tutorial_step.h).
//
// The script is data from outside the program, so the reader is bounded: the text's size and
// nesting, the number of steps, of pages and actions per step, of required ids per condition and
// the length of every text are limited (TutorialScriptLimits); a script beyond a bound, malformed
// JSON or a value of the wrong type is refused as a whole with the reason. Numbers must be finite.
#include <cstddef>
#include <string_view>

#include "engine/data/outcome.h"
#include "game/progress/tutorial_step.h"

namespace game {

struct TutorialScriptLimits {
  std::size_t maxBytes = std::size_t(256) << 10;  ///< bytes of the whole text
  std::size_t maxDepth = 16;                      ///< nesting of objects and arrays
  std::size_t maxSteps = 256;
  std::size_t maxPagesPerStep = 32;
  std::size_t maxActionsPerStep = 16;
  std::size_t maxRequiredSteps = 64;
  std::size_t maxTextLength = 512;  ///< bytes of a key, id or path
};

/// The resource path of the shipped script.
inline constexpr std::string_view kTutorialScriptResource = "Settings/tutorialSteps_korvessa";

/// The script from its text; the reason when it is refused. Every step comes back not activated.
eng::Outcome<TutorialDataHolder> ParseTutorialScript(std::string_view text, const TutorialScriptLimits& limits = {});

/// The script of a built-in text resource. A missing or unreadable resource is logged as an error
/// ("Tutorial script <path> ...") and gives an empty script: no ride steps and no clipping zones.
TutorialDataHolder LoadTutorialScript(std::string_view resourcePath = kTutorialScriptResource);

}  // namespace game
