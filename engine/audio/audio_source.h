#pragma once
// An audio source: a component that plays clips at its object's position (3D) or straight to the
// listener (2D). What it plays is voiced by the world's audio system (engine/audio/audio_system.h)
// once per frame, in the audio phase: calls made during a frame take effect at that frame's end.
//
// Playing: Play starts the clip from the beginning (again, when it is already playing); Stop ends
// it and every one-shot of the source; Pause holds it where it is and UnPause goes on from there.
// PlayOneShot plays a clip once on top of whatever the source plays, with the source's settings.
// A non-looping clip stops by itself at its end. Disabling the source or deactivating its object
// stops it; enabling it again plays the clip when playOnAwake is set.
//
// Loudness (all linear gains): volume × one-shot scale × distance gain × listener volume (unless
// ignoreListenerVolume). The distance gain is 1 for a 2D source (spatialBlend 0) and, for a 3D
// source (spatialBlend 1), with d the distance to the listener in metres:
//   Logarithmic: 1 within minDistance, then minDistance / min(d, maxDistance)
//   Linear:      1 within minDistance, falling linearly to 0 at maxDistance
// Between 0 and 1, spatialBlend mixes the two. A sound whose gain falls below the audio system's
// audible limit, or that loses out to louder ones when the device's voices are all taken, goes on
// silently (its time runs on) and is voiced again when it becomes loud enough.
//
// Units: seconds, metres. Main thread only. A copy (Instantiate) has the same settings and plays
// nothing until asked (or until enabled, with playOnAwake).
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/enum_table.h"
#include "engine/math/vector3.h"

namespace eng {

class AudioSystem;

enum class AudioRolloffMode { Logarithmic = 0, Linear = 1 };
KV_ENUM(AudioRolloffMode, Logarithmic, Linear)

/// The settings of an audio source (what a clone copies).
struct AudioSourceSettings {
  std::shared_ptr<AudioClip> clip;
  bool loop = false;
  bool playOnAwake = true;
  bool mute = false;
  float volume = 1.0f;        ///< 0..1
  float pitch = 1.0f;         ///< playback rate, 0..3 (1 = as recorded)
  float spatialBlend = 0.0f;  ///< 0 = 2D, 1 = 3D
  float minDistance = 1.0f;   ///< m
  float maxDistance = 500.0f; ///< m
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
  /// Not scaled by the listener's volume (music).
  bool ignoreListenerVolume = false;
  /// Keeps playing while the listener is paused (interface sounds, music).
  bool ignoreListenerPause = false;
};

class AudioSource final : public Component {
 public:
  AudioSource() = default;
  AudioSource(const AudioSource& other) : Component(other), settings_(other.settings_) {}

  const AudioSourceSettings& settings() const { return settings_; }

  const std::shared_ptr<AudioClip>& clip() const { return settings_.clip; }
  /// A different clip stops what the source plays (its one-shots go on).
  void SetClip(std::shared_ptr<AudioClip> clip);
  bool loop() const { return settings_.loop; }
  void SetLoop(bool loop) { settings_.loop = loop; }
  bool playOnAwake() const { return settings_.playOnAwake; }
  void SetPlayOnAwake(bool play) { settings_.playOnAwake = play; }
  bool mute() const { return settings_.mute; }
  void SetMute(bool mute) { settings_.mute = mute; }
  float volume() const { return settings_.volume; }
  /// Clamped to 0..1 (not-a-number becomes 0).
  void SetVolume(float volume);
  float pitch() const { return settings_.pitch; }
  /// Clamped to 0..3 (not-a-number becomes 1).
  void SetPitch(float pitch);
  float spatialBlend() const { return settings_.spatialBlend; }
  /// Clamped to 0..1.
  void SetSpatialBlend(float blend);
  /// m; at least 0.
  float minDistance() const { return settings_.minDistance; }
  void SetMinDistance(float metres);
  /// m; at least minDistance (and above 0).
  float maxDistance() const { return settings_.maxDistance; }
  void SetMaxDistance(float metres);
  AudioRolloffMode rolloffMode() const { return settings_.rolloffMode; }
  void SetRolloffMode(AudioRolloffMode mode) { settings_.rolloffMode = mode; }
  bool ignoreListenerVolume() const { return settings_.ignoreListenerVolume; }
  void SetIgnoreListenerVolume(bool ignore) { settings_.ignoreListenerVolume = ignore; }
  bool ignoreListenerPause() const { return settings_.ignoreListenerPause; }
  void SetIgnoreListenerPause(bool ignore) { settings_.ignoreListenerPause = ignore; }

  // Playing ------------------------------------------------------------------------------------
  /// Plays the clip from the start; nothing without a clip or while not active and enabled.
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  /// Plays `clip` once with volume × volumeScale (0..1), alongside the source's own clip.
  void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
  /// The clip is playing (also while the listener is paused; not while this source is paused).
  bool isPlaying() const;
  /// Seconds into the clip (0 when not playing).
  double time() const;
  /// Moves the playing clip to `seconds` (clamped to its length).
  void SetTime(double seconds);

  /// Plays a clip once at a world point (a 3D sound): a temporary object "One shot audio" with an
  /// audio source, destroyed when the clip ends. Returns the source (null without a clip or world).
  static AudioSource* PlayClipAtPoint(std::shared_ptr<AudioClip> clip, const Vector3& position, float volume = 1.0f);

  void OnEnable() override;
  void OnDisable() override;

  /// The settings as scene fields (the clip is an asset and is not among them).
  template <class V>
  static void Fields(V& v) {
    using S = AudioSourceSettings;
    v("loop", &AudioSource::settings_, &S::loop);
    v("playOnAwake", &AudioSource::settings_, &S::playOnAwake);
    v("mute", &AudioSource::settings_, &S::mute);
    v("volume", &AudioSource::settings_, &S::volume);
    v("pitch", &AudioSource::settings_, &S::pitch);
    v("spatialBlend", &AudioSource::settings_, &S::spatialBlend);
    v("minDistance", &AudioSource::settings_, &S::minDistance);
    v("maxDistance", &AudioSource::settings_, &S::maxDistance);
    v("rolloffMode", &AudioSource::settings_, &S::rolloffMode);
    v("ignoreListenerVolume", &AudioSource::settings_, &S::ignoreListenerVolume);
    v("ignoreListenerPause", &AudioSource::settings_, &S::ignoreListenerPause);
  }

 private:
  friend class AudioSystem;
  AudioSystem* System() const;

  AudioSourceSettings settings_;
  bool destroyWhenDone_ = false;
};

}  // namespace eng
