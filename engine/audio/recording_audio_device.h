#pragma once
// The silent audio device: it plays nothing and records every call, and simulates playback so that
// voices reach their end, loop and consume their queues as a real device would. Playback advances
// only in Update, by the real seconds given, times each voice's pitch. For tests.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"

namespace eng {

struct RecordingAudioDeviceSettings {
  int maxVoices = 64;
  /// Keep the call list (off for long runs and benchmarks: only the simulated state is kept).
  bool recordCalls = true;
};

class RecordingAudioDevice final : public AudioDevice {
 public:
  /// One recorded call: its name ("CreateVoice", "SetVoiceParams", "Play", ...), the voice or
  /// buffer it was about (0 for none) and, for SetVoiceParams, the parameters.
  struct Call {
    std::string what;
    std::uint32_t handle = 0;
    AudioVoiceParams params;
  };

  /// The simulated state of a voice.
  struct Voice {
    AudioVoiceState state = AudioVoiceState::Initial;
    AudioVoiceParams params;
    bool loop = false;
    bool streaming = false;
    std::deque<AudioBufferHandle> queue;  ///< the static buffer, or the queue in order
    std::size_t processed = 0;            ///< buffers at the queue's front that have been played
    double framePos = 0;                  ///< sample frames into the current buffer
  };

  struct Buffer {
    int channels = 0;
    int frequency = 0;
    std::int64_t frames = 0;
  };

  explicit RecordingAudioDevice(RecordingAudioDeviceSettings settings = {}) : settings_(settings) {}

  std::string name() const override { return "recording"; }
  int maxVoices() const override { return settings_.maxVoices; }
  AudioBufferHandle CreateBuffer(std::span<const std::int16_t> samples, int channels, int frequency) override;
  void DestroyBuffer(AudioBufferHandle buffer) override;
  AudioVoiceHandle CreateVoice() override;
  void DestroyVoice(AudioVoiceHandle voice) override;
  void SetVoiceBuffer(AudioVoiceHandle voice, AudioBufferHandle buffer, bool loop, double offsetSeconds) override;
  void QueueBuffer(AudioVoiceHandle voice, AudioBufferHandle buffer) override;
  int UnqueueProcessed(AudioVoiceHandle voice, std::span<AudioBufferHandle> out) override;
  void ResetVoice(AudioVoiceHandle voice) override;
  void SetVoiceParams(AudioVoiceHandle voice, const AudioVoiceParams& params) override;
  void Play(AudioVoiceHandle voice) override;
  void Pause(AudioVoiceHandle voice) override;
  AudioVoiceState voiceState(AudioVoiceHandle voice) const override;
  void SetListenerPose(const AudioListenerPose& pose) override;
  void Update(float realDelta) override;

  // Inspection ---------------------------------------------------------------------------------
  const std::vector<Call>& calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  /// Calls named `what` (about `handle`, when not 0).
  int CountCalls(std::string_view what, std::uint32_t handle = 0) const;
  const Voice* voice(AudioVoiceHandle handle) const;
  const std::map<AudioVoiceHandle, Voice>& voices() const { return voices_; }
  int playingVoiceCount() const;
  std::size_t bufferCount() const { return buffers_.size(); }
  /// The buffer of that handle; none when there is no such buffer (or it was destroyed).
  const Buffer* buffer(AudioBufferHandle handle) const {
    auto it = buffers_.find(handle);
    return it == buffers_.end() ? nullptr : &it->second;
  }
  const AudioListenerPose& listenerPose() const { return listener_; }
  /// Calls on handles that do not exist (a fault of the caller).
  int invalidCalls() const { return invalid_; }

 private:
  Voice* Find(AudioVoiceHandle handle, const char* what);
  void Record(const char* what, std::uint32_t handle, const AudioVoiceParams& params = {});

  RecordingAudioDeviceSettings settings_;
  std::map<AudioVoiceHandle, Voice> voices_;
  std::map<AudioBufferHandle, Buffer> buffers_;
  std::vector<Call> calls_;
  AudioListenerPose listener_;
  std::uint32_t nextHandle_ = 1;
  int invalid_ = 0;
};

}  // namespace eng
