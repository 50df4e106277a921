#pragma once
// Feedback of buttons and loads:
//   ButtonClickSound   once started, a click of the button on the same object plays a random clip of
//                      its list (or the sound manager's own click sound when the list is empty)
//   DownloadIndicator  every frame "common_loading_from_server" while assets come from the server,
//                      else "common_loading", in the current language
// Main thread only.
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/text.h"
#include "game/core/sound_manager.h"
#include "game/core/dependency_injector.h"

namespace game {

class ButtonClickSound : public eng::Component {
 public:
  DI::Dependency<SoundManager> m_soundManager;
  std::vector<std::shared_ptr<eng::AudioClip>> randomClickSound;
  bool initialized = false;

  ButtonClickSound() = default;
  /// A clone adds a click listener of its own at its Start: the source's listener is a run-time
  /// one, bound to the source and not copied with the button.
  ButtonClickSound(const ButtonClickSound& other)
      : eng::Component(other), m_soundManager(other.m_soundManager), randomClickSound(other.randomClickSound) {}

  void Start() override;

  template <class V>
  static void Fields(V& v) {
    v("m_soundManager", &ButtonClickSound::m_soundManager);
  }

 private:
  void OnClick();
};

class DownloadIndicator : public eng::Component {
 public:
  eng::Ref<eng::Text> loadingText;

  void Update() override;

  template <class V>
  static void Fields(V& v) {
    v("loadingText", &DownloadIndicator::loadingText);
  }
};

}  // namespace game
