/*
 * Simulates playback on plain records, without sound. Voices and buffers live in maps under
 * handles from one shared counter. Play only changes a voice's state; Update alone moves playing
 * voices through their queues and counts the buffers they finish, which UnqueueProcessed then
 * hands back for streams. Commands on unknown handles are counted in `invalid_` and otherwise
 * leave the simulation as it is.
 */
#include "engine/audio/recording_audio_device.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace eng {

// Turning the list off leaves the simulation unchanged, but CountCalls then finds nothing new.
void RecordingAudioDevice::Record(const char* what, std::uint32_t handle, const AudioVoiceParams& params) {
  if (settings_.recordCalls) calls_.push_back(Call{what, handle, params});
}

RecordingAudioDevice::Voice* RecordingAudioDevice::Find(AudioVoiceHandle handle, const char* what) {
  auto it = voices_.find(handle);
  if (it != voices_.end()) return &it->second;
  ++invalid_;
  Log::Error(std::string("RecordingAudioDevice: ") + what + " on unknown voice " + std::to_string(handle));
  return nullptr;
}

int RecordingAudioDevice::CountCalls(std::string_view what, std::uint32_t handle) const {
  return int(std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) {
    return c.what == what && (handle == 0 || c.handle == handle);
  }));
}

const RecordingAudioDevice::Voice* RecordingAudioDevice::voice(AudioVoiceHandle handle) const {
  auto it = voices_.find(handle);
  return it == voices_.end() ? nullptr : &it->second;
}

int RecordingAudioDevice::playingVoiceCount() const {
  return int(std::count_if(voices_.begin(), voices_.end(),
                           [](const auto& v) { return v.second.state == AudioVoiceState::Playing; }));
}

AudioBufferHandle RecordingAudioDevice::CreateBuffer(std::span<const std::int16_t> samples, int channels,
                                                     int frequency) {
  if ((channels != 1 && channels != 2) || frequency <= 0 || samples.size() < std::size_t(channels)) {
    ++invalid_;
    return 0;
  }
  AudioBufferHandle h = nextHandle_++;
  buffers_[h] = Buffer{channels, frequency, std::int64_t(samples.size()) / channels};
  Record("CreateBuffer", h);
  return h;
}

void RecordingAudioDevice::DestroyBuffer(AudioBufferHandle buffer) {
  // Played buffers that were not yet unqueued also count as in use. The buffer is erased even so,
  // after one fault per voice holding it.
  for (const auto& [h, v] : voices_)
    if (std::find(v.queue.begin(), v.queue.end(), buffer) != v.queue.end()) {
      ++invalid_;
      Log::Error("RecordingAudioDevice: destroying buffer " + std::to_string(buffer) + " in use by voice " +
                 std::to_string(h));
    }
  if (buffers_.erase(buffer) == 0) ++invalid_;
  Record("DestroyBuffer", buffer);
}

AudioVoiceHandle RecordingAudioDevice::CreateVoice() {
  // Running out of voices is an ordinary answer, so it is neither recorded nor counted as invalid.
  if (int(voices_.size()) >= settings_.maxVoices) return 0;
  AudioVoiceHandle h = nextHandle_++;
  voices_[h] = Voice{};
  Record("CreateVoice", h);
  return h;
}

void RecordingAudioDevice::DestroyVoice(AudioVoiceHandle voice) {
  if (voices_.erase(voice) == 0) ++invalid_;
  Record("DestroyVoice", voice);
}

void RecordingAudioDevice::SetVoiceBuffer(AudioVoiceHandle voice, AudioBufferHandle buffer, bool loop,
                                          double offsetSeconds) {
  // Recorded before the checks, so a refused call shows in the list too.
  Record("SetVoiceBuffer", voice);
  Voice* v = Find(voice, "SetVoiceBuffer");
  auto b = buffers_.find(buffer);
  if (!v) return;
  if (b == buffers_.end()) {
    ++invalid_;
    return;
  }
  v->queue.assign(1, buffer);
  v->processed = 0;
  v->streaming = false;
  v->loop = loop;
  v->state = AudioVoiceState::Initial;
  // An offset of 0.5 s at 44100 Hz gives frame 22050; one past the end is held at the end, where
  // Update finds nothing left to play.
  v->framePos = std::clamp(offsetSeconds * b->second.frequency, 0.0, double(b->second.frames));
}

void RecordingAudioDevice::QueueBuffer(AudioVoiceHandle voice, AudioBufferHandle buffer) {
  Record("QueueBuffer", voice);
  Voice* v = Find(voice, "QueueBuffer");
  if (!v) return;
  if (!buffers_.count(buffer)) {
    ++invalid_;
    return;
  }
  // The first queued buffer replaces a static one. The voice's state is left alone, so a stream
  // that ran dry needs Play again.
  if (!v->streaming) {
    v->queue.clear();
    v->processed = 0;
    v->framePos = 0;
  }
  v->streaming = true;
  v->loop = false;
  v->queue.push_back(buffer);
}

int RecordingAudioDevice::UnqueueProcessed(AudioVoiceHandle voice, std::span<AudioBufferHandle> out) {
  Voice* v = Find(voice, "UnqueueProcessed");
  if (!v || !v->streaming) return 0;
  int n = 0;
  // Queue and count shrink together, so `processed` still points at the current buffer: queue 4,
  // 5, 6 with 2 played and room for 1 returns 4 and leaves 5, 6 with 1 played.
  while (n < int(out.size()) && v->processed > 0) {
    out[std::size_t(n++)] = v->queue.front();
    v->queue.pop_front();
    --v->processed;
  }
  return n;
}

void RecordingAudioDevice::ResetVoice(AudioVoiceHandle voice) {
  Record("ResetVoice", voice);
  Voice* v = Find(voice, "ResetVoice");
  if (!v) return;
  v->queue.clear();
  v->processed = 0;
  v->streaming = false;
  v->framePos = 0;
  v->state = AudioVoiceState::Initial;
}

void RecordingAudioDevice::SetVoiceParams(AudioVoiceHandle voice, const AudioVoiceParams& params) {
  Record("SetVoiceParams", voice, params);
  if (Voice* v = Find(voice, "SetVoiceParams")) v->params = params;
}

void RecordingAudioDevice::Play(AudioVoiceHandle voice) {
  Record("Play", voice);
  Voice* v = Find(voice, "Play");
  if (!v) return;
  // True for an empty queue and for a stream whose buffers have all been played.
  if (v->queue.size() <= v->processed) {
    v->state = AudioVoiceState::Stopped;  // nothing to play
    return;
  }
  if (v->state == AudioVoiceState::Stopped && !v->streaming) v->framePos = 0;  // a replay starts over
  v->state = AudioVoiceState::Playing;
}

void RecordingAudioDevice::Pause(AudioVoiceHandle voice) {
  Record("Pause", voice);
  Voice* v = Find(voice, "Pause");
  if (v && v->state == AudioVoiceState::Playing) v->state = AudioVoiceState::Paused;
}

AudioVoiceState RecordingAudioDevice::voiceState(AudioVoiceHandle voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? AudioVoiceState::Stopped : it->second.state;
}

void RecordingAudioDevice::SetListenerPose(const AudioListenerPose& pose) {
  // Only a changed pose is recorded, so setting the same one every frame does not fill the list.
  if (pose == listener_) return;
  listener_ = pose;
  Record("SetListenerPose", 0);
}

void RecordingAudioDevice::Update(float realDelta) {
  // Written this way round so that NaN is refused too.
  if (!(realDelta > 0)) return;
  for (auto& [h, v] : voices_) {
    if (v.state != AudioVoiceState::Playing) continue;
    double seconds = double(realDelta) * std::max(0.0f, v.params.pitch);
    // One step may cross several buffers: with two queued, each 0.5 s at 1000 Hz, 0.7 s finishes
    // the first and stops at frame 200 of the second.
    while (seconds > 0 && v.processed < v.queue.size()) {
      const Buffer& b = buffers_.at(v.queue[v.processed]);
      double left = (double(b.frames) - v.framePos) / b.frequency;
      if (seconds < left) {
        v.framePos += seconds * b.frequency;
        seconds = 0;
        break;
      }
      seconds -= left;
      v.framePos = 0;
      if (v.streaming) {
        ++v.processed;
      } else if (v.loop) {
        // Takes off whole passes at once: with 10.25 s left on a 1 s buffer, only 0.25 s is still
        // played.
        if (b.frames > 0) seconds = std::fmod(seconds, double(b.frames) / b.frequency);
      } else {
        v.processed = v.queue.size();
      }
    }
    // A stream that runs dry keeps `processed`, so its buffers can still be unqueued.
    if (v.processed >= v.queue.size()) {
      v.state = AudioVoiceState::Stopped;
      if (!v.streaming) v.processed = 0;  // a static voice keeps its buffer and can be replayed
    }
  }
}

}  // namespace eng
