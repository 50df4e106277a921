/*
 * Keeps one list of sounds for the sources of a world and, step by step, moves their time on, ends
 * them and gives the device's voices to the loudest. Calls from sources mostly just add, mark or
 * remove entries of that list; voices are started in Step alone, though a stop or a seek gives its
 * voice back at once. Used voices are parked in freeVoices_ and taken again. The buffer of a
 * decoded clip is shared through clipBuffers_, while stream buffers belong to a single sound. A
 * voice can be lost and regained at any step because the sound itself, not the device, holds the
 * current time.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace eng {

/// One playing (or paused) clip of a source: its own clip, or a one-shot.
struct AudioSystem::Sound {
  // Not owned. OnComponentDestroyed removes the sounds of a destroyed source, so the pointer must
  // not be kept anywhere that call does not reach.
  AudioSource* source = nullptr;
  // Holding the clip here also keeps its ClipBuffer from expiring, so Step cannot destroy a static
  // buffer that a voice still plays.
  std::shared_ptr<AudioClip> clip;
  bool main = true;
  float volumeScale = 1.0f;
  double time = 0;  ///< s into the clip
  bool pausedBySource = false;
  // The state at the last step; Step compares it with the new one to call the device only on a
  // change.
  bool held = false;  ///< paused, by the source or the listener
  bool finished = false;
  std::uint64_t order = 0;
  // Worked out afresh in each step for sounds that are not held; it is both the sort key and the
  // voice's gain.
  float gain = 0;
  // Voice
  AudioVoiceHandle voice = 0;
  // The loop setting the voice was started with. When loop() no longer agrees, Step releases the
  // voice and starts another.
  bool voiceLoop = false;
  // The parameters the device was last given, so that unchanged ones are not sent again.
  AudioVoiceParams sent;
  // Stream (Streaming clips while voiced)
  std::unique_ptr<AudioClipDecoder> decoder;
  // Buffers owned by this sound and queued on its voice; they are destroyed when the device has
  // played them or when the voice is released.
  std::vector<AudioBufferHandle> queued;
  // Nothing more will be queued; buffers queued earlier may still be playing.
  bool eof = false;

  // A one-shot never loops, even when its source does.
  bool loop() const { return main && source->settings().loop; }
  bool streaming() const { return clip->loadType() == AudioClipLoadType::Streaming; }
};

/// The device buffer of a decoded clip, kept while the clip lives.
struct AudioSystem::ClipBuffer {
  // Weak, so that this cache does not keep a clip alive; Step destroys the buffer once the clip is
  // gone.
  std::weak_ptr<AudioClip> clip;
  AudioBufferHandle buffer = 0;
};

AudioSystem& AudioSystem::Get() { return Of(World::current()); }

AudioSystem& AudioSystem::Of(World& world) {
  if (auto* s = world.GetSystem<AudioSystem>()) return *s;
  return *world.AddSystem(std::make_unique<AudioSystem>(world));
}

AudioSystem::AudioSystem(World& world, AudioSettings settings)
    : WorldSystem(SystemPhase::Audio), world_(&world), settings_(settings) {
  // At least two buffers, so that one can play while another is refilled. A voice limit of 0 is
  // allowed and leaves every sound silent.
  settings_.streamBufferFrames = std::max(256, settings_.streamBufferFrames);
  settings_.streamBufferCount = std::max(2, settings_.streamBufferCount);
  settings_.maxVoices = std::max(0, settings_.maxVoices);
}

AudioSystem::~AudioSystem() { DropDeviceState(); }

void AudioSystem::SetDevice(std::unique_ptr<AudioDevice> device) {
  // Must run while the old device is still in place, as the handles belong to it. The sounds keep
  // their time and are voiced on the new device in the next step.
  DropDeviceState();
  device_ = std::move(device);
}

void AudioSystem::DropDeviceState() {
  if (!device_) return;
  // Releasing moves the voices in use to freeVoices_, so the next loop destroys those and the idle
  // ones together.
  for (auto& s : sounds_) ReleaseVoice(*s);
  for (AudioVoiceHandle v : freeVoices_) device_->DestroyVoice(v);
  freeVoices_.clear();
  voiceCount_ = 0;
  for (auto& [id, b] : clipBuffers_) device_->DestroyBuffer(b->buffer);
  clipBuffers_.clear();
}

// --- sources ------------------------------------------------------------------------------------

AudioSystem::Sound* AudioSystem::MainSound(const AudioSource* source) const {
  // There is at most one match, because Play ends the source's earlier main sound before adding a
  // new one.
  for (auto& s : sounds_)
    if (s->source == source && s->main && !s->finished) return s.get();
  return nullptr;
}

void AudioSystem::Play(AudioSource* source) {
  if (!source->clip()) return;
  // A restart replaces the source's own clip but leaves its one-shots playing.
  Stop(source, false);
  auto s = std::make_unique<Sound>();
  s->source = source;
  s->clip = source->clip();
  s->order = nextOrder_++;
  sounds_.push_back(std::move(s));
}

void AudioSystem::PlayOneShot(AudioSource* source, std::shared_ptr<AudioClip> clip, float volumeScale) {
  if (!clip) return;
  auto s = std::make_unique<Sound>();
  s->source = source;
  s->clip = std::move(clip);
  s->main = false;
  // Only not-a-number differs from itself; std::clamp would let it through and it would spoil the
  // gain.
  s->volumeScale = volumeScale != volumeScale ? 0.0f : std::clamp(volumeScale, 0.0f, 1.0f);
  s->order = nextOrder_++;
  sounds_.push_back(std::move(s));
}

void AudioSystem::Stop(AudioSource* source, bool oneShotsToo) {
  for (auto& s : sounds_)
    if (s->source == source && (s->main || oneShotsToo)) {
      ReleaseVoice(*s);
      // Marked here and erased after the loop, since erasing inside it would invalidate the
      // iteration.
      s->finished = true;
    }
  std::erase_if(sounds_, [](const auto& s) { return s->finished; });
}

void AudioSystem::Pause(AudioSource* source, bool paused) {
  // Only a mark: IsPlaying changes at once, but the voice is paused by the next Step. One-shots
  // are not affected.
  if (Sound* s = MainSound(source)) s->pausedBySource = paused;
}

bool AudioSystem::IsPlaying(const AudioSource* source) const {
  Sound* s = MainSound(source);
  return s && !s->pausedBySource;
}

double AudioSystem::Time(const AudioSource* source) const {
  Sound* s = MainSound(source);
  // A voiced sound's time can run a little past the end while the device finishes, so it is capped
  // here.
  return s ? std::min(s->time, s->clip->length()) : 0.0;
}

void AudioSystem::SetTime(AudioSource* source, double seconds) {
  Sound* s = MainSound(source);
  if (!s) return;
  s->time = std::clamp(seconds != seconds ? 0.0 : seconds, 0.0, s->clip->length());
  ReleaseVoice(*s);  // voiced again at the new time in the next step
}

void AudioSystem::ListenerEnabled(AudioListener* listener) {
  // Removing it first keeps a listener from being listed twice and moves it to the end, where
  // activeListener looks. When it is disabled, the one enabled before it takes over.
  std::erase(listeners_, listener);
  listeners_.push_back(listener);
}

void AudioSystem::ListenerDisabled(AudioListener* listener) { std::erase(listeners_, listener); }

AudioListener* AudioSystem::activeListener() const { return listeners_.empty() ? nullptr : listeners_.back(); }

void AudioSystem::OnComponentDestroyed(Component& component) {
  if (auto* src = dynamic_cast<AudioSource*>(&component)) Stop(src, true);
  if (auto* l = dynamic_cast<AudioListener*>(&component)) ListenerDisabled(l);
}

AudioSystem::Stats AudioSystem::stats() const {
  Stats st;
  st.sounds = int(sounds_.size());
  for (auto& s : sounds_) {
    if (s->voice) ++st.voiced;
    st.buffers += int(s->queued.size());
  }
  st.buffers += int(clipBuffers_.size());
  return st;
}

AudioVoiceHandle AudioSystem::voiceOf(const AudioSource* source) const {
  Sound* s = MainSound(source);
  return s ? s->voice : 0;
}

// --- voices -------------------------------------------------------------------------------------

void AudioSystem::ReleaseVoice(Sound& s) {
  // Does nothing harmful to a sound without a voice, so callers need not check.
  if (!s.voice || !device_) {
    s.voice = 0;
    return;
  }
  // The voice is reset before its queued buffers are destroyed, because it may still be using
  // them. The sound's time is left alone, so it can be voiced again from there.
  device_->ResetVoice(s.voice);
  for (AudioBufferHandle b : s.queued) device_->DestroyBuffer(b);
  s.queued.clear();
  s.decoder.reset();
  s.eof = false;
  freeVoices_.push_back(s.voice);
  s.voice = 0;
}

AudioBufferHandle AudioSystem::StaticBuffer(const std::shared_ptr<AudioClip>& clip) {
  // One buffer serves all sounds of a clip. A failed creation is not remembered, so the next start
  // tries again.
  auto it = clipBuffers_.find(clip->id());
  if (it != clipBuffers_.end()) return it->second->buffer;
  AudioBufferHandle b = device_->CreateBuffer(clip->pcm(), clip->channels(), clip->frequency());
  if (!b) return 0;
  auto cb = std::make_unique<ClipBuffer>();
  cb->clip = clip;
  cb->buffer = b;
  clipBuffers_[clip->id()] = std::move(cb);
  return b;
}

void AudioSystem::FillStream(Sound& s) {
  std::vector<std::int16_t> pcm;
  const int channels = s.clip->channels();
  // With the default 4 buffers of 8192 frames, a 48000 Hz clip is kept about 0.68 s ahead (32768 /
  // 48000).
  while (int(s.queued.size()) < settings_.streamBufferCount && !s.eof) {
    pcm.assign(std::size_t(settings_.streamBufferFrames * channels), 0);
    std::int64_t frames = 0;
    bool rewound = false;
    while (frames < settings_.streamBufferFrames) {
      // Reads on behind what is already there, so a loop has no gap: a 3000-frame looping clip
      // fills 8192 frames as 3000 + 3000 + 2192.
      std::int64_t n = s.decoder->Read(std::span<std::int16_t>(pcm).subspan(std::size_t(frames * channels)));
      if (n > 0) {
        frames += n;
        rewound = false;
        continue;
      }
      if (!s.loop() || rewound) {  // the end (or a clip that reads nothing even from its start)
        s.eof = true;
        break;
      }
      s.decoder->Seek(0);
      rewound = true;
    }
    if (frames == 0) break;
    // The last buffer is cut to what was read, so no silence is added at the end.
    pcm.resize(std::size_t(frames * channels));
    AudioBufferHandle b = device_->CreateBuffer(pcm, channels, s.clip->frequency());
    if (!b) {
      s.eof = true;
      break;
    }
    device_->QueueBuffer(s.voice, b);
    s.queued.push_back(b);
  }
}

bool AudioSystem::StartVoice(Sound& s) {
  AudioVoiceHandle v = 0;
  if (!freeVoices_.empty()) {
    // Idle voices are reused first; new ones are created only up to the lower of the two limits,
    // with voiceCount_ counting idle and used ones alike.
    v = freeVoices_.back();
    freeVoices_.pop_back();
  } else if (voiceCount_ < std::min(settings_.maxVoices, device_->maxVoices())) {
    v = device_->CreateVoice();
    if (v) ++voiceCount_;
  }
  if (!v) return false;
  s.voice = v;
  s.voiceLoop = s.loop();
  if (s.streaming()) {
    s.decoder = s.clip->OpenDecoder();
    s.eof = false;
    if (s.decoder) {
      // Continues where the silent sound has got to: 2.5 s at 44100 Hz is frame 110250.
      s.decoder->Seek(std::int64_t(s.time * s.clip->frequency()));
      FillStream(s);
    }
    if (s.queued.empty()) {  // nothing left to play from here (or the bytes no longer decode)
      ReleaseVoice(s);
      if (!s.loop()) Finish(s);
      return false;
    }
  } else {
    AudioBufferHandle b = StaticBuffer(s.clip);
    if (!b) {
      ReleaseVoice(s);
      return false;
    }
    device_->SetVoiceBuffer(v, b, s.voiceLoop, s.time);
  }
  s.sent = AudioVoiceParams{};
  s.sent.gain = -1;  // forces the first SetVoiceParams
  return true;
}

float AudioSystem::GainOf(const Sound& s, const Vector3& listener) const {
  const AudioSourceSettings& st = s.source->settings();
  if (st.mute) return 0.0f;
  float g = st.volume * s.volumeScale;
  if (!st.ignoreListenerVolume) g *= AudioListener::volume();
  if (st.spatialBlend > 0) {
    float d = Vector3::Distance(listener, s.source->transform()->position());
    // Guards against a maximum below the minimum, which would turn the linear falloff around.
    float minD = st.minDistance, maxD = std::max(st.maxDistance, minD);
    float att = 1.0f;
    if (d > minD) {
      if (st.rolloffMode == AudioRolloffMode::Linear)
        att = maxD > minD ? std::clamp((maxD - d) / (maxD - minD), 0.0f, 1.0f) : 0.0f;
      else
        att = minD > 0 ? minD / std::min(d, maxD) : 0.0f;
    }
    // Blends from 1 towards the distance gain: at 10 m with minDistance 1, logarithmic att is 0.1,
    // and a spatialBlend of 0.5 gives 1 - 0.9 × 0.5 = 0.55.
    g *= 1.0f + (att - 1.0f) * st.spatialBlend;
  }
  return std::clamp(g, 0.0f, 1.0f);
}

// --- the step -----------------------------------------------------------------------------------

void AudioSystem::OnRender() { Step(world_->clocks().realDeltaTime); }

void AudioSystem::Finish(Sound& s) {
  ReleaseVoice(s);
  // The entry stays in the list until Step erases it, so references held by Step's loops remain
  // valid.
  s.finished = true;
  if (s.main && s.source->destroyWhenDone_ && s.source->gameObject()) world_->Destroy(s.source->gameObject());
}

void AudioSystem::Step(float realDelta) {
  // A negative or not-a-number delta counts as 0, so time never runs backwards.
  const double dt = realDelta > 0 ? realDelta : 0.0;
  const bool listenerPaused = AudioListener::pause();

  AudioListenerPose pose;
  if (AudioListener* l = activeListener(); l && l->transform()) {
    pose.position = l->transform()->position();
    pose.forward = l->transform()->forward();
    pose.up = l->transform()->up();
  }

  // 1-2: pauses, time, ends.
  for (auto& sp : sounds_) {
    Sound& s = *sp;
    if (s.finished) continue;
    bool held = s.pausedBySource || (listenerPaused && !s.source->settings().ignoreListenerPause);
    if (held != s.held && s.voice && device_) {
      if (held) device_->Pause(s.voice);
      else device_->Play(s.voice);
    }
    s.held = held;
    if (held) continue;
    const double length = s.clip->length();
    bool deviceEnded = false;
    if (s.voice && device_) {
      if (s.streaming()) {
        // Played buffers are taken back up to 16 at a time until none is left, which makes room
        // for FillStream below.
        AudioBufferHandle done[16];
        int n;
        while ((n = device_->UnqueueProcessed(s.voice, done)) > 0)
          for (int i = 0; i < n; ++i) {
            device_->DestroyBuffer(done[i]);
            std::erase(s.queued, done[i]);
          }
        FillStream(s);
        // Still empty after refilling means that the decoder has no more and everything queued was
        // played.
        if (s.queued.empty()) deviceEnded = true;
        else if (device_->voiceState(s.voice) == AudioVoiceState::Stopped) device_->Play(s.voice);  // an underrun
      } else if (!s.voiceLoop && device_->voiceState(s.voice) == AudioVoiceState::Stopped) {
        deviceEnded = true;
      }
    }
    s.time += dt * double(s.source->settings().pitch);
    if (s.loop()) {
      // Keeps the overshoot: 2.03 s in a 2 s clip becomes 0.03 s. The length check avoids fmod by
      // zero, which gives not-a-number.
      if (length > 0 && s.time >= length) s.time = std::fmod(s.time, length);
    } else if (deviceEnded || (!s.voice && s.time >= length) || s.time >= length + 0.5) {
      // A silent sound ends by its time, a voiced one when the device has played it out. The extra
      // 0.5 s ends a voice that never reports a stop: a 3 s clip lasts until 3.5 s at most.
      Finish(s);
    }
  }
  std::erase_if(sounds_, [](const auto& s) { return s->finished; });

  // Static buffers of clips nobody holds any more.
  if (device_)
    for (auto it = clipBuffers_.begin(); it != clipBuffers_.end();) {
      if (it->second->clip.expired()) {
        device_->DestroyBuffer(it->second->buffer);
        it = clipBuffers_.erase(it);
      } else {
        ++it;
      }
    }

  if (!device_) return;
  device_->SetListenerPose(pose);

  // 3: who gets a voice.
  std::vector<Sound*> candidates;
  // Paused sounds keep their voices, so these come off the budget: with a limit of 32 and 5 held,
  // 27 are left to share.
  int heldVoices = 0;
  for (auto& sp : sounds_) {
    Sound& s = *sp;
    if (s.held) {
      if (s.voice) ++heldVoices;
      continue;
    }
    s.gain = GainOf(s, pose.position);
    if (s.voice && s.voiceLoop != s.loop()) ReleaseVoice(s);  // the loop switch changed: voiced afresh
    candidates.push_back(&s);
  }
  // The sort must be stable: sounds_ is in start order, so equal gains leave the older sound in
  // front.
  std::stable_sort(candidates.begin(), candidates.end(), [](const Sound* a, const Sound* b) { return a->gain > b->gain; });
  int budget = std::max(0, std::min(settings_.maxVoices, device_->maxVoices()) - heldVoices);
  std::vector<Sound*> chosen;
  // Losers give up their voices here, before any sound is started below, so that the winners can
  // take them over.
  for (Sound* s : candidates) {
    if (int(chosen.size()) < budget && s->gain >= settings_.audibleGain) chosen.push_back(s);
    else ReleaseVoice(*s);
  }

  // 4: start and update the voiced ones.
  for (Sound* s : chosen) {
    bool fresh = false;
    if (!s->voice) {
      if (!StartVoice(*s)) continue;
      fresh = true;
    }
    const AudioSourceSettings& st = s->source->settings();
    AudioVoiceParams p;
    p.gain = s->gain;
    p.pitch = st.pitch;
    // The gain blends smoothly, but the position switches at 0.5: below that the sound stays at
    // the listener.
    p.headRelative = st.spatialBlend < 0.5f;
    if (!p.headRelative) p.position = s->source->transform()->position();
    if (!(p == s->sent)) {
      device_->SetVoiceParams(s->voice, p);
      s->sent = p;
    }
    // Started only after its parameters are set, so the first samples already have the right gain,
    // pitch and place.
    if (fresh) device_->Play(s->voice);
  }
  // StartVoice may have finished streamed sounds that had nothing left to play.
  std::erase_if(sounds_, [](const auto& s) { return s->finished; });

  device_->Update(float(dt));
}

}  // namespace eng
