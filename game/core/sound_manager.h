#pragma once
// `SoundManager`: one-shot sounds and the button-click sound. One-shots play only while the sound
// volume is above 0; button clicks play always (the listener volume silences them).
// A component of the start-up scene, kept for the whole run; main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/math/vector3.h"
#include "game/core/dependency_injector.h"
#include "game/core/settings_manager.h"

namespace game {

class SoundManager : public eng::Component {
 public:
  DI::Dependency<SettingsManager> m_settingsManager;
  std::vector<std::shared_ptr<eng::AudioClip>> buttonClicks;
  eng::Ref<eng::AudioSource> buttonClickAS;
  /// Picks an index in 0..count-1 (uniform by default).
  std::function<int(int count)> pickIndex;

  template <class V>
  static void Fields(V& v) {
    v("m_settingsManager", &SoundManager::m_settingsManager);
  }

  /// Plays the clip once at a world point (m) with that volume (0..1), when sound is on.
  void PlayOneShot(std::shared_ptr<eng::AudioClip> clip, const eng::Vector3& position, float volume);
  void PlayOneShot(std::shared_ptr<eng::AudioClip> clip, float volume);
  /// Plays the clip (or, with none, a random one of buttonClicks) on the button-click source.
  void PlayButtonClickSound(std::shared_ptr<eng::AudioClip> clip = nullptr);

  void Start() override;
};

}  // namespace game
