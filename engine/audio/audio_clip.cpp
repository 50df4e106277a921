/*
 * Turns encoded bytes or ready samples into clips and hands out decoders over them. Both factories
 * check their input first, fill a private clip object and stamp it with a fresh id. A streaming
 * clip keeps just its encoded bytes, a decompressed one just its samples. OpenDecoder chooses by
 * which of the two is present, so callers read both kinds through one interface.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/audio/detail/decoders.h"

namespace eng {
namespace {

// Counting starts at 1, so the field's default of 0 never matches a finished clip.
std::uint64_t NextClipId() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1);
}

/// Reads a decoded clip's own samples.
class PcmDecoder final : public AudioClipDecoder {
 public:
  PcmDecoder(std::span<const std::int16_t> pcm, int channels) : pcm_(pcm), channels_(channels) {}
  std::int64_t Read(std::span<std::int16_t> out) override {
    std::int64_t frames = std::int64_t(pcm_.size()) / channels_;
    // Whole frames only: room for 5 samples of stereo takes 2 frames. At the end the remainder is
    // 0, which ends the read.
    std::int64_t n = std::min<std::int64_t>(std::int64_t(out.size()) / channels_, frames - pos_);
    if (n <= 0) return 0;
    std::memcpy(out.data(), pcm_.data() + pos_ * channels_, std::size_t(n * channels_) * sizeof(std::int16_t));
    pos_ += n;
    return n;
  }
  void Seek(std::int64_t frame) override {
    pos_ = std::clamp<std::int64_t>(frame, 0, std::int64_t(pcm_.size()) / channels_);
  }

 private:
  // A view, not a copy: the clip that owns the samples must outlive this decoder.
  std::span<const std::int16_t> pcm_;
  int channels_;
  std::int64_t pos_ = 0;
};

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromEncoded(std::string name, std::vector<std::uint8_t> bytes,
                                                  AudioClipLoadType loadType, std::string* error) {
  auto encoded = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  detail::SoundInfo info;
  std::string why;
  // Opened for streaming clips too, so bytes that cannot be opened fail here and not at the first
  // play.
  std::unique_ptr<AudioClipDecoder> decoder = detail::OpenClipDecoder(encoded, info, why);
  if (!decoder) {
    if (error) *error = why;
    return nullptr;
  }
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->name_ = std::move(name);
  clip->loadType_ = loadType;
  clip->channels_ = info.channels;
  clip->frequency_ = info.frequency;
  clip->id_ = NextClipId();
  if (loadType == AudioClipLoadType::Streaming) {
    clip->frames_ = info.frames;
    clip->encoded_ = std::move(encoded);
    return clip;
  }
  // Grown as the samples come rather than sized by the header's claim, so a file that claims more
  // than it holds costs only what it holds.
  constexpr std::int64_t kChunk = 65536;
  std::int64_t got = 0;
  while (got < info.frames) {
    std::int64_t want = std::min(kChunk, info.frames - got);
    // For 100000 stereo frames the vector grows to 131072 samples, then to 200000. Writing starts
    // at the frames really got, so a short read leaves no gap.
    clip->pcm_.resize(std::size_t((got + want) * info.channels));
    std::int64_t n = decoder->Read(std::span<std::int16_t>(clip->pcm_).subspan(std::size_t(got * info.channels)));
    if (n <= 0) break;
    got += n;
  }
  if (got == 0) {
    if (error) *error = "no sound";
    return nullptr;
  }
  // Cuts off the zeros left behind by a short last read; the clip's length is then what was
  // decoded.
  clip->pcm_.resize(std::size_t(got * info.channels));
  clip->frames_ = got;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<std::int16_t> samples, int channels,
                                                  int frequency) {
  if ((channels != 1 && channels != 2) || frequency < kMinFrequency || frequency > kMaxFrequency) return nullptr;
  std::int64_t frames = std::int64_t(samples.size()) / channels;
  if (frames == 0) return nullptr;
  // Drops a trailing partial frame: 5 stereo samples become 2 frames, or 4 samples.
  samples.resize(std::size_t(frames * channels));
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->name_ = std::move(name);
  clip->channels_ = channels;
  clip->frequency_ = frequency;
  clip->frames_ = frames;
  clip->pcm_ = std::move(samples);
  clip->id_ = NextClipId();
  return clip;
}

std::unique_ptr<AudioClipDecoder> AudioClip::OpenDecoder() const {
  // Each call opens a new decoder on the same shared bytes, so playing streams keep separate
  // positions. The error text is dropped; a failure shows as null.
  if (encoded_) {
    detail::SoundInfo info;
    std::string error;
    return detail::OpenClipDecoder(encoded_, info, error);
  }
  if (pcm_.empty()) return nullptr;
  return std::make_unique<PcmDecoder>(pcm_, channels_);
}

}  // namespace eng
