#pragma once
// The audio device on OpenAL Soft. Which output it uses is OpenAL Soft's own choice (its config
// file and environment: ALSOFT_DRIVERS, ALSOFT_CONF); tests run it on the "wave" output, which
// writes what it mixes into a WAV file, or on "null".
//
// Voices are OpenAL sources with distance attenuation and Doppler off (the audio system attenuates
// itself), so positions only pan. Mono buffers are panned; stereo buffers play as they are.
// Positions are converted from the engine's left-handed axes (z forward) to OpenAL's right-handed
// ones (z backward). Main thread only; OpenAL Soft mixes on its own thread.
//
// The mix never clips: every buffer's peak is measured when it is made, and the sum over sounding
// voices of gain × peak of what they play is kept under `mixCeiling` by the listener's gain. It
// drops at once when a voice starts or grows louder (before the change is heard) and comes back
// towards 1 at `mixReleaseDbPerSecond` in Update once the sum allows. A single voice at full gain
// of a full-scale buffer thus plays at the ceiling; quieter mixes are left as they are.
#include <memory>
#include <string>

#include "engine/audio/audio_device.h"

namespace eng {

struct OpenAlAudioDeviceSettings {
  /// The OpenAL device to open; empty for the default one.
  std::string deviceName;
  /// Upper bound of voices (the device may offer fewer).
  int maxVoices = 64;
  /// Largest sum of voice peaks, linear full scale (0.89: about -1 dBFS, room for resampling).
  float mixCeiling = 0.89f;
  /// How fast the mix comes back up after it was turned down, dB/s.
  float mixReleaseDbPerSecond = 6.0f;
};

class OpenAlAudioDevice final : public AudioDevice {
 public:
  /// Opens the device and makes a context current; null with `error` set when there is none.
  static std::unique_ptr<OpenAlAudioDevice> Open(const OpenAlAudioDeviceSettings& settings = {},
                                                 std::string* error = nullptr);
  ~OpenAlAudioDevice() override;
  OpenAlAudioDevice(const OpenAlAudioDevice&) = delete;
  OpenAlAudioDevice& operator=(const OpenAlAudioDevice&) = delete;

  std::string name() const override;
  int maxVoices() const override;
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

  struct Impl;

 private:
  explicit OpenAlAudioDevice(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
