/*
 * Holds the process-wide volume and pause, and reports listeners to their world's audio system as
 * they are enabled and disabled.
 */
#include "engine/audio/audio_listener.h"

#include "engine/core/type_registry.h"

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/services.h"

namespace eng {
namespace {
struct ListenerGlobals {
  float volume = 1.0f;
  bool paused = false;
};
// Built on first use, so it is ready even for calls made during static initialisation.
ListenerGlobals& G() {
  static ListenerGlobals g;
  return g;
}
}  // namespace

float AudioListener::volume() { return G().volume; }
// Not-a-number is the one value unequal to itself; it is caught first because clamp would let it
// through.
void AudioListener::SetVolume(float volume) { G().volume = volume != volume ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }
bool AudioListener::pause() { return G().paused; }
void AudioListener::SetPause(bool paused) { G().paused = paused; }
void AudioListener::ResetGlobals() { G() = ListenerGlobals{}; }

void AudioListener::OnEnable() {
  if (World* w = gameObject() ? gameObject()->world() : nullptr) AudioSystem::Of(*w).ListenerEnabled(this);
}

// Does nothing when the object has no world or the world has no audio system.
void AudioListener::OnDisable() {
  if (World* w = gameObject() ? gameObject()->world() : nullptr)
    if (auto* s = w->GetSystem<AudioSystem>()) s->ListenerDisabled(this);
}

}  // namespace eng

KV_JOIN_RESET("audio listener volume and pause", eng::ResetOrder::Engine, [] { eng::AudioListener::ResetGlobals(); });

KV_COMPONENT(eng::AudioListener, "AudioListener");
