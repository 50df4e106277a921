#pragma once
// The few device facilities the application core sets or reads: the engine's quality level (which
// switches the renderer's table, eng::QualitySettings: level 0 is its LOW row, level 1 its HIGH row)
// and the device language, which headless runs and tests set here. (The listener's master volume
// is eng::AudioListener's.) Main thread only.
#include "game/core/platform_codes.h"

namespace game {

class PlatformServices {
 public:
  /// Number of the engine's quality levels (0 and 1).
  static constexpr int kQualityLevelCount = 2;
  /// The engine's current quality level index.
  static int qualityLevel();
  /// Switches the quality level; `applyExpensiveChanges` also re-applies settings that are costly
  /// to change (anti-aliasing and the like). An index outside 0..count-1 is ignored.
  static void SetQualityLevel(int level, bool applyExpensiveChanges);

  /// The device's language (Unknown when the device reports none the game knows).
  static SystemLanguage systemLanguage();
  static void SetSystemLanguage(SystemLanguage language);

  /// Back to the start values: quality level 1, language Unknown.
  static void Reset();
};

}  // namespace game
