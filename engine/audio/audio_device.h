#pragma once
// The audio device: where the audio system's voices sound. OpenAlAudioDevice is the real one;
// RecordingAudioDevice is silent and records every call (tests).
//
// The model is a small set of voices (playing channels) and sample buffers. A voice plays either
// one buffer (optionally looping) or a queue of buffers that the audio system keeps filled
// (streaming). The audio system does all attenuation itself: a voice's gain is final (source
// volume, distance and listener volume folded in) and its position only places it for panning.
//
// Coordinates are the engine's (y up, z forward, x right, metres); a device converts to its own.
// Handles are never 0; 0 means "none". Threading: main thread only (the device may mix on a thread
// of its own).
#include <cstdint>
#include <span>
#include <string>

#include "engine/math/vector3.h"

namespace eng {

using AudioBufferHandle = std::uint32_t;
using AudioVoiceHandle = std::uint32_t;

enum class AudioVoiceState { Initial = 0, Playing = 1, Paused = 2, Stopped = 3 };

/// What a voice sounds like right now.
struct AudioVoiceParams {
  float gain = 1.0f;    ///< final linear gain, 0..1
  float pitch = 1.0f;   ///< playback rate factor, > 0
  /// World position (m); ignored for panning when headRelative (then the voice sits at the listener).
  Vector3 position;
  bool headRelative = true;
  bool operator==(const AudioVoiceParams&) const = default;
};

/// The listener's pose (world axes; forward and up are unit vectors).
struct AudioListenerPose {
  Vector3 position;
  Vector3 forward{0, 0, 1};
  Vector3 up{0, 1, 0};
  bool operator==(const AudioListenerPose&) const = default;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  /// A name for logs ("recording", or the OpenAL device's name).
  virtual std::string name() const = 0;
  /// The most voices that may exist at once.
  virtual int maxVoices() const = 0;

  /// A buffer of interleaved 16-bit samples (1 or 2 channels, Hz); 0 on failure.
  virtual AudioBufferHandle CreateBuffer(std::span<const std::int16_t> samples, int channels, int frequency) = 0;
  /// The buffer must not be attached to or queued on any voice.
  virtual void DestroyBuffer(AudioBufferHandle buffer) = 0;

  /// A silent, stopped voice; 0 when no more can be made.
  virtual AudioVoiceHandle CreateVoice() = 0;
  virtual void DestroyVoice(AudioVoiceHandle voice) = 0;

  /// Plays one buffer from `offsetSeconds` (static voice). Replaces any queue.
  virtual void SetVoiceBuffer(AudioVoiceHandle voice, AudioBufferHandle buffer, bool loop, double offsetSeconds) = 0;
  /// Appends a buffer to the voice's queue (streaming voice).
  virtual void QueueBuffer(AudioVoiceHandle voice, AudioBufferHandle buffer) = 0;
  /// Removes up to out.size() buffers the voice has finished with from the front of its queue;
  /// returns how many were written to `out`.
  virtual int UnqueueProcessed(AudioVoiceHandle voice, std::span<AudioBufferHandle> out) = 0;
  /// Stops the voice and detaches its buffer and whole queue (they may be destroyed afterwards).
  virtual void ResetVoice(AudioVoiceHandle voice) = 0;

  virtual void SetVoiceParams(AudioVoiceHandle voice, const AudioVoiceParams& params) = 0;
  virtual void Play(AudioVoiceHandle voice) = 0;
  virtual void Pause(AudioVoiceHandle voice) = 0;
  virtual AudioVoiceState voiceState(AudioVoiceHandle voice) const = 0;

  virtual void SetListenerPose(const AudioListenerPose& pose) = 0;

  /// Once per frame after the audio system's changes; `realDelta` real seconds since the last call
  /// (the recording device advances its simulated playback by it; a real device ignores it).
  virtual void Update(float realDelta) = 0;
};

}  // namespace eng
