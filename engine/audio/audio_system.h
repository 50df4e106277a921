#pragma once
// The audio system of one world: it keeps what every audio source plays and voices it on the audio
// device, once per frame in the audio phase (the last one of the render hook, after the frame's
// updates, so the frame's changes of volume, pitch and position are heard together).
//
// One audio step (Step, with the frame's real delta in seconds):
//   1. the listener's pause: sources that do not ignore it pause (or resume) their voices
//   2. each playing sound advances by delta × pitch; a non-looping one that reached its end (or
//      whose voice the device reports stopped) finishes; a finished one-shot object is destroyed
//   3. every sound's gain is worked out (see audio_source.h); the loudest sounds above the audible
//      limit get the device's voices, up to its voice count (ties: the older sound first); the rest
//      go on silently, and a sound that gets a voice again starts it at its current time
//   4. voices get their gain, pitch and position; streamed clips get their buffers refilled
//   5. the device's Update
// Audio runs on real time: the game's time scale does not slow it; the listener's pause stops it.
//
// Devices: without one (SetDevice never called) every sound goes on silently with its time running,
// so games and tests behave the same without sound. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/world.h"

namespace eng {

class AudioSource;
class AudioListener;
class AudioClip;

struct AudioSettings {
  /// The most voices used at once (the device may allow fewer).
  int maxVoices = 32;
  /// A sound quieter than this linear gain (−60 dB) gets no voice.
  float audibleGain = 0.001f;
  /// Sample frames per buffer of a streamed clip, and buffers queued ahead.
  int streamBufferFrames = 8192;
  int streamBufferCount = 4;
};

class AudioSystem final : public WorldSystem {
 public:
  /// The audio system of the current world / of `world`, added on first use.
  static AudioSystem& Get();
  static AudioSystem& Of(World& world);

  explicit AudioSystem(World& world, AudioSettings settings = {});
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  /// Replaces the device (null: silent). Sounds playing go on, voiced on the new device.
  void SetDevice(std::unique_ptr<AudioDevice> device);
  AudioDevice* device() const { return device_.get(); }
  const AudioSettings& settings() const { return settings_; }

  /// One audio step; the world calls it every frame, tools and benchmarks may call it directly.
  void Step(float realDelta);

  /// The listener heard now (null: none, the origin is used).
  AudioListener* activeListener() const;

  struct Stats {
    int sounds = 0;   ///< playing or paused sounds (one-shots included)
    int voiced = 0;   ///< of them, holding a device voice
    int buffers = 0;  ///< device buffers held (clips and stream buffers)
  };
  Stats stats() const;
  /// The device voice of the source's own clip (0 when it has none); for tests and tools.
  AudioVoiceHandle voiceOf(const AudioSource* source) const;

  void OnRender() override;
  void OnComponentDestroyed(Component& component) override;

  // Used by AudioSource and AudioListener ------------------------------------------------------
  void Play(AudioSource* source);
  void PlayOneShot(AudioSource* source, std::shared_ptr<AudioClip> clip, float volumeScale);
  void Stop(AudioSource* source, bool oneShotsToo);
  void Pause(AudioSource* source, bool paused);
  bool IsPlaying(const AudioSource* source) const;
  double Time(const AudioSource* source) const;
  void SetTime(AudioSource* source, double seconds);
  void ListenerEnabled(AudioListener* listener);
  void ListenerDisabled(AudioListener* listener);

  struct Sound;
  struct ClipBuffer;

 private:
  Sound* MainSound(const AudioSource* source) const;
  void Finish(Sound& s);
  void ReleaseVoice(Sound& s);
  bool StartVoice(Sound& s);
  void FillStream(Sound& s);
  AudioBufferHandle StaticBuffer(const std::shared_ptr<AudioClip>& clip);
  void DropDeviceState();
  float GainOf(const Sound& s, const Vector3& listener) const;

  World* world_;
  AudioSettings settings_;
  std::unique_ptr<AudioDevice> device_;
  std::vector<std::unique_ptr<Sound>> sounds_;  // start order
  std::vector<AudioVoiceHandle> freeVoices_;
  int voiceCount_ = 0;
  std::map<std::uint64_t, std::unique_ptr<ClipBuffer>> clipBuffers_;
  std::vector<AudioListener*> listeners_;  // enable order
  std::uint64_t nextOrder_ = 1;
};

}  // namespace eng
