#pragma once
// The audio listener: the ears of the scene, usually on the camera. One listener is heard at a time:
// the one enabled most recently among the active and enabled listeners of the world (without any,
// the listener sits at the world origin looking along +z).
//
// The listener's volume and pause are global, as the player's sound settings are: the volume
// (0..1) scales every source that does not ignore it; while paused, every source that does not
// ignore the pause holds where it is and goes on when the pause ends. The game pauses the listener
// when the game pauses. Main thread only; ResetGlobals (part of the one services reset) puts both
// back (volume 1, not paused).
#include "engine/core/component.h"

namespace eng {

class AudioListener final : public Component {
 public:
  AudioListener() = default;
  AudioListener(const AudioListener& other) : Component(other) {}

  /// The master volume, 0..1.
  static float volume();
  /// Clamped to 0..1; not-a-number becomes 0.
  static void SetVolume(float volume);
  static bool pause();
  static void SetPause(bool paused);
  /// Volume 1, not paused.
  static void ResetGlobals();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace eng
