#include "engine/audio/openal_audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace eng {

struct OpenAlAudioDevice::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::string name;
  int maxVoices = 0;
  int voices = 0;
  bool errorLogged = false;

  // The mix ceiling (see the header).
  struct VoiceMix {
    // Stays 0, and the voice counts for nothing in the sum, until SetVoiceParams stores a gain.
    float gain = 0;
    float staticPeak = 0;
    std::deque<float> queuedPeaks;  ///< peaks of the queued buffers, oldest first
    bool sounding = false;
    // A queued buffer counts from the moment it is queued, not from its turn: queued peaks 0.2 and
    // 0.9 give 0.9 at once.
    float peak() const {
      float p = staticPeak;
      for (float q : queuedPeaks) p = std::max(p, q);
      return p;
    }
  };
  std::unordered_map<ALuint, float> bufferPeaks;
  std::unordered_map<ALuint, VoiceMix> mix;
  float mixCeiling = 0.89f;
  float mixReleaseDbPerSecond = 6.0f;
  float mixScale = 1.0f;  ///< the listener's gain

  float BufferPeak(ALuint buffer) const {
    auto it = bufferPeaks.find(buffer);
    return it == bufferPeaks.end() ? 0.0f : it->second;
  }
  /// The scale that keeps the sum of sounding peaks under the ceiling.
  float TargetScale() const {
    float sum = 0;
    for (const auto& [voice, m] : mix)
      if (m.sounding) sum += m.gain * m.peak();
    // Assumes that the peaks may all coincide: two voices of gain 1 and peak 0.8 sum to 1.6, and
    // 0.89 / 1.6 gives about 0.56.
    return sum > mixCeiling ? mixCeiling / sum : 1.0f;
  }
  void ApplyScale(float scale) {
    if (scale == mixScale) return;
    mixScale = scale;
    alListenerf(AL_GAIN, mixScale);
  }
  /// Turns the mix down at once when it would go over the ceiling.
  void Attack() {
    const float target = TargetScale();
    // Only lowers: a rise is left to Update, which spreads it over time.
    if (target < mixScale) ApplyScale(target);
  }

  /// Logs the first OpenAL error (once per device, so a broken output cannot flood the log).
  void Check(const char* what) {
    // Reading the error also clears it, so this comes before the early return; CreateBuffer and
    // CreateVoice would take a leftover error for their own.
    ALenum e = alGetError();
    if (e == AL_NO_ERROR || errorLogged) return;
    errorLogged = true;
    Log::Error(std::string("OpenAL: ") + what + " failed: " + (alGetString(e) ? alGetString(e) : "?"));
  }
};

namespace {
/// Engine axes (z forward, left-handed) to OpenAL's (z backward, right-handed).
void ToAl(const Vector3& v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  // Flipping one axis changes both direction and handedness: forward (0, 0, 1) becomes (0, 0, -1).
  out[2] = -v.z;
}
}  // namespace

OpenAlAudioDevice::OpenAlAudioDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::Open(const OpenAlAudioDeviceSettings& settings,
                                                           std::string* error) {
  auto impl = std::make_unique<Impl>();
  impl->device = alcOpenDevice(settings.deviceName.empty() ? nullptr : settings.deviceName.c_str());
  if (!impl->device) {
    if (error) *error = "no audio output device";
    return nullptr;
  }
  impl->context = alcCreateContext(impl->device, nullptr);
  if (!impl->context || !alcMakeContextCurrent(impl->context)) {
    if (impl->context) alcDestroyContext(impl->context);
    alcCloseDevice(impl->device);
    if (error) *error = "cannot create an audio context";
    return nullptr;
  }
  const ALCchar* n = alcGetString(impl->device, ALC_DEVICE_SPECIFIER);
  impl->name = n ? n : "OpenAL";
  ALCint mono = 0;
  alcGetIntegerv(impl->device, ALC_MONO_SOURCES, 1, &mono);
  // A device that reports no mono source count leaves the setting as the limit; 32 against a
  // setting of 64 gives 32.
  impl->maxVoices = mono > 0 ? std::min(mono, settings.maxVoices) : settings.maxVoices;
  // The lower bound keeps the scale above 0; Update raises it by multiplying, which could never
  // lift it from 0.
  impl->mixCeiling = std::clamp(settings.mixCeiling, 0.01f, 1.0f);
  impl->mixReleaseDbPerSecond = std::max(settings.mixReleaseDbPerSecond, 0.0f);
  alListenerf(AL_GAIN, 1.0f);
  alDistanceModel(AL_NONE);
  alDopplerFactor(0.0f);
  // Drops errors left by the setup, which CreateBuffer would otherwise take for its own.
  alGetError();
  return std::unique_ptr<OpenAlAudioDevice>(new OpenAlAudioDevice(std::move(impl)));
}

OpenAlAudioDevice::~OpenAlAudioDevice() {
  // The context must stop being current before it is destroyed, and be gone before its device is
  // closed.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(impl_->context);
  alcCloseDevice(impl_->device);
}

std::string OpenAlAudioDevice::name() const { return impl_->name; }
int OpenAlAudioDevice::maxVoices() const { return impl_->maxVoices; }

AudioBufferHandle OpenAlAudioDevice::CreateBuffer(std::span<const std::int16_t> samples, int channels,
                                                  int frequency) {
  if ((channels != 1 && channels != 2) || frequency <= 0 || samples.size() < std::size_t(channels)) return 0;
  ALuint b = 0;
  alGenBuffers(1, &b);
  std::size_t frames = samples.size() / std::size_t(channels);
  alBufferData(b, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
               ALsizei(frames * std::size_t(channels) * sizeof(std::int16_t)), frequency);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &b);
    return 0;
  }
  int peak = 0;
  // Widened to int first because -32768 has no positive 16-bit counterpart; it gives a peak of
  // exactly 1.0.
  for (std::size_t i = 0; i < frames * std::size_t(channels); ++i) peak = std::max(peak, std::abs(int(samples[i])));
  impl_->bufferPeaks[b] = float(peak) / 32768.0f;
  return b;
}

void OpenAlAudioDevice::DestroyBuffer(AudioBufferHandle buffer) {
  ALuint b = buffer;
  // OpenAL refuses to delete a buffer that a source still holds, so it must be detached or
  // unqueued first.
  alDeleteBuffers(1, &b);
  impl_->bufferPeaks.erase(b);
  impl_->Check("deleting a buffer");
}

AudioVoiceHandle OpenAlAudioDevice::CreateVoice() {
  if (impl_->voices >= impl_->maxVoices) return 0;
  ALuint s = 0;
  alGenSources(1, &s);
  if (alGetError() != AL_NO_ERROR || s == 0) return 0;
  alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
  ++impl_->voices;
  return s;
}

void OpenAlAudioDevice::DestroyVoice(AudioVoiceHandle voice) {
  ALuint s = voice;
  alSourceStop(s);
  alSourcei(s, AL_BUFFER, 0);
  alDeleteSources(1, &s);
  impl_->mix.erase(s);
  --impl_->voices;
  impl_->Check("deleting a source");
}

void OpenAlAudioDevice::SetVoiceBuffer(AudioVoiceHandle voice, AudioBufferHandle buffer, bool loop,
                                       double offsetSeconds) {
  // OpenAL rejects a new buffer on a playing or paused source, so the stop comes first.
  alSourceStop(voice);
  alSourcei(voice, AL_BUFFER, ALint(buffer));
  alSourcei(voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  if (offsetSeconds > 0) alSourcef(voice, AL_SEC_OFFSET, float(offsetSeconds));
  Impl::VoiceMix& m = impl_->mix[voice];
  m.sounding = false;  // stopped above
  m.staticPeak = impl_->BufferPeak(buffer);
  m.queuedPeaks.clear();
  impl_->Check("attaching a buffer");
}

void OpenAlAudioDevice::QueueBuffer(AudioVoiceHandle voice, AudioBufferHandle buffer) {
  ALint type = 0;
  alGetSourcei(voice, AL_SOURCE_TYPE, &type);
  // A source with a static buffer cannot take a queue; detaching the buffer makes its type
  // undetermined again.
  if (type == AL_STATIC) alSourcei(voice, AL_BUFFER, 0);
  // Buffers in a looping queue are never reported as processed, so UnqueueProcessed would get none
  // back.
  alSourcei(voice, AL_LOOPING, AL_FALSE);
  Impl::VoiceMix& m = impl_->mix[voice];
  if (type == AL_STATIC) m.staticPeak = 0;
  m.queuedPeaks.push_back(impl_->BufferPeak(buffer));
  // Comes before the queue call, so a voice already playing is turned down before the new buffer
  // can be heard.
  impl_->Attack();
  ALuint b = buffer;
  alSourceQueueBuffers(voice, 1, &b);
  impl_->Check("queueing a buffer");
}

int OpenAlAudioDevice::UnqueueProcessed(AudioVoiceHandle voice, std::span<AudioBufferHandle> out) {
  ALint processed = 0;
  alGetSourcei(voice, AL_BUFFERS_PROCESSED, &processed);
  int n = std::min<int>(processed, int(out.size()));
  if (n <= 0) return 0;
  std::vector<ALuint> done(static_cast<std::size_t>(n));
  alSourceUnqueueBuffers(voice, n, done.data());
  impl_->Check("unqueueing buffers");
  std::deque<float>& queued = impl_->mix[voice].queuedPeaks;
  // OpenAL unqueues oldest first, so as many peaks leave the front: 0.2, 0.9, 0.3 with one buffer
  // done leaves 0.9, 0.3.
  queued.erase(queued.begin(), queued.begin() + std::min<std::ptrdiff_t>(n, std::ptrdiff_t(queued.size())));
  for (int i = 0; i < n; ++i) out[std::size_t(i)] = done[std::size_t(i)];
  return n;
}

void OpenAlAudioDevice::ResetVoice(AudioVoiceHandle voice) {
  alSourceStop(voice);
  alSourceRewind(voice);
  alSourcei(voice, AL_BUFFER, 0);
  Impl::VoiceMix fresh;
  fresh.gain = impl_->mix[voice].gain;
  impl_->mix[voice] = std::move(fresh);
  impl_->Check("resetting a source");
}

void OpenAlAudioDevice::SetVoiceParams(AudioVoiceHandle voice, const AudioVoiceParams& p) {
  const float gain = std::clamp(p.gain, 0.0f, 1.0f);
  impl_->mix[voice].gain = gain;
  impl_->Attack();  // the mix goes down before the louder voice is heard
  alSourcef(voice, AL_GAIN, gain);
  // OpenAL takes only pitches above 0, so 0 and negative ones become a near standstill.
  alSourcef(voice, AL_PITCH, std::max(p.pitch, 0.0001f));
  alSourcei(voice, AL_SOURCE_RELATIVE, p.headRelative ? AL_TRUE : AL_FALSE);
  ALfloat pos[3] = {0, 0, 0};
  if (!p.headRelative) ToAl(p.position, pos);
  alSourcefv(voice, AL_POSITION, pos);
  impl_->Check("setting source parameters");
}

void OpenAlAudioDevice::Play(AudioVoiceHandle voice) {
  impl_->mix[voice].sounding = true;
  impl_->Attack();
  alSourcePlay(voice);
  impl_->Check("playing a source");
}

void OpenAlAudioDevice::Pause(AudioVoiceHandle voice) {
  impl_->mix[voice].sounding = false;
  alSourcePause(voice);
  impl_->Check("pausing a source");
}

AudioVoiceState OpenAlAudioDevice::voiceState(AudioVoiceHandle voice) const {
  ALint state = AL_STOPPED;
  alGetSourcei(voice, AL_SOURCE_STATE, &state);
  switch (state) {
    case AL_INITIAL: return AudioVoiceState::Initial;
    case AL_PLAYING: return AudioVoiceState::Playing;
    case AL_PAUSED: return AudioVoiceState::Paused;
    default: return AudioVoiceState::Stopped;
  }
}

void OpenAlAudioDevice::SetListenerPose(const AudioListenerPose& pose) {
  ALfloat pos[3];
  ToAl(pose.position, pos);
  ALfloat orientation[6];
  ToAl(pose.forward, orientation);
  ToAl(pose.up, orientation + 3);
  alListenerfv(AL_POSITION, pos);
  alListenerfv(AL_ORIENTATION, orientation);
  impl_->Check("placing the listener");
}

void OpenAlAudioDevice::Update(float realDelta) {
  const float target = impl_->TargetScale();
  if (target <= impl_->mixScale) return impl_->ApplyScale(target);
  const float dt = realDelta > 0 ? realDelta : 0.0f;
  // Decibels become a factor: at 6 dB/s, 0.5 s is 3 dB, about 1.41, so a scale of 0.5 rises to
  // about 0.71 unless the target is lower.
  impl_->ApplyScale(std::min(target, impl_->mixScale * std::pow(10.0f, impl_->mixReleaseDbPerSecond * dt / 20.0f)));
}

}  // namespace eng
