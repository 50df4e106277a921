/*
 * Keeps a source's settings and forwards playback to the audio system of its world, which is also
 * asked for the playing state and time. Starting a sound needs an active, enabled source; stopping
 * and pausing do not. Disabling the component stops it.
 */
#include "engine/audio/audio_source.h"

#include "engine/core/type_registry.h"

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace eng {

// Null while the source has no game object or world; the callers then skip the playback call.
AudioSystem* AudioSource::System() const {
  World* w = gameObject() ? gameObject()->world() : nullptr;
  return w ? &AudioSystem::Of(*w) : nullptr;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // Setting the same clip again leaves playback untouched; another clip stops the source before
  // the swap.
  if (clip == settings_.clip) return;
  if (AudioSystem* s = System()) s->Stop(this, false);
  settings_.clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) { settings_.volume = volume != volume ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }
void AudioSource::SetPitch(float pitch) { settings_.pitch = pitch != pitch ? 1.0f : std::clamp(pitch, 0.0f, 3.0f); }
void AudioSource::SetSpatialBlend(float blend) {
  settings_.spatialBlend = blend != blend ? 0.0f : std::clamp(blend, 0.0f, 1.0f);
}
// Raising the minimum drags the maximum along: with a maximum of 10, a minimum of 20 makes both
// 20. Not-a-number changes nothing.
void AudioSource::SetMinDistance(float metres) {
  if (metres != metres) return;
  settings_.minDistance = std::max(0.0f, metres);
  settings_.maxDistance = std::max(settings_.maxDistance, settings_.minDistance);
}
void AudioSource::SetMaxDistance(float metres) {
  if (metres != metres) return;
  // Never below the minimum, and never zero: with a minimum of 5, asking for 2 gives 5.
  settings_.maxDistance = std::max({metres, settings_.minDistance, 1e-6f});
}

void AudioSource::Play() {
  // A call on an inactive or disabled source is dropped, not remembered for later.
  if (!isActiveAndEnabled()) return;
  if (AudioSystem* s = System()) s->Play(this);
}

void AudioSource::Stop() {
  if (AudioSystem* s = System()) s->Stop(this, true);
}

void AudioSource::Pause() {
  if (AudioSystem* s = System()) s->Pause(this, true);
}

void AudioSource::UnPause() {
  if (AudioSystem* s = System()) s->Pause(this, false);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  if (!isActiveAndEnabled()) return;
  if (AudioSystem* s = System()) s->PlayOneShot(this, std::move(clip), volumeScale);
}

bool AudioSource::isPlaying() const {
  World* w = gameObject() ? gameObject()->world() : nullptr;
  AudioSystem* s = w ? w->GetSystem<AudioSystem>() : nullptr;
  return s && s->IsPlaying(this);
}

double AudioSource::time() const {
  World* w = gameObject() ? gameObject()->world() : nullptr;
  AudioSystem* s = w ? w->GetSystem<AudioSystem>() : nullptr;
  return s ? s->Time(this) : 0.0;
}

void AudioSource::SetTime(double seconds) {
  if (AudioSystem* s = System()) s->SetTime(this, seconds);
}

AudioSource* AudioSource::PlayClipAtPoint(std::shared_ptr<AudioClip> clip, const Vector3& position, float volume) {
  World* w = World::currentOrNull();
  if (!clip || !w) return nullptr;
  GameObject* go = w->CreateGameObject("One shot audio");
  go->transform()->SetPosition(position);
  auto* src = go->AddComponent<AudioSource>();
  // The sound starts once, from the explicit Play below: if OnEnable runs inside AddComponent it
  // finds no clip, and if it runs later it finds this flag off.
  src->SetPlayOnAwake(false);
  src->settings_.clip = std::move(clip);
  src->SetSpatialBlend(1.0f);
  src->SetVolume(volume);
  src->destroyWhenDone_ = true;
  // Comes last so that the clip, blend, volume and destroy flag are in place when the audio system
  // takes over the source.
  src->Play();
  return src;
}

// Runs on every enable, so a source that was disabled starts its clip again when this flag is set.
void AudioSource::OnEnable() {
  if (settings_.playOnAwake && settings_.clip) Play();
}

void AudioSource::OnDisable() {
  World* w = gameObject() ? gameObject()->world() : nullptr;
  if (AudioSystem* s = w ? w->GetSystem<AudioSystem>() : nullptr) s->Stop(this, true);
}

}  // namespace eng

KV_COMPONENT(eng::AudioSource, "AudioSource");
