#pragma once
// The few device facilities the application core sets or reads that the engine layer has no
// module for yet: the audio listener's master volume, the engine's quality level and the device
// language. Headless runs and tests set them here; the platform layer takes them over later.
// Main thread only.
#include "game/core/platform_codes.h"

namespace game {

class PlatformServices {
 public:
  /// Master volume of every sound heard through the audio listener, 0..1 (values are clamped).
  static float audioListenerVolume();
  static void SetAudioListenerVolume(float volume);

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

  /// Back to the start values: volume 1, quality level 1, language Unknown.
  static void Reset();
};

}  // namespace game
