#pragma once
// An audio clip: a sound that audio sources play. Clips come from Ogg Vorbis or WAV bytes (a file
// of the built-in resources, an asset inside a bundle) or from samples made in code.
//
// Two load types:
//   DecompressOnLoad  the whole sound is decoded at once into 16-bit samples (effects, loops)
//   Streaming         the encoded bytes are kept and decoded piece by piece while the clip plays
//                     (music); each playing source decodes with its own decoder
//
// Limits (the bytes may come from the network): 1 or 2 channels, 8000..192000 Hz and at most
// kMaxSeconds of sound; anything else is refused with an error, never decoded.
//
// Threading: a clip is immutable once made and may be shared and read from any thread; decoders
// belong to the thread that opened them. Units: seconds, samples per second (Hz), sample frames
// (one sample per channel).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace eng {

enum class AudioClipLoadType { DecompressOnLoad = 0, Streaming = 1 };

class AudioClipDecoder;

class AudioClip {
 public:
  static constexpr int kMinFrequency = 8000;     ///< Hz
  static constexpr int kMaxFrequency = 192000;   ///< Hz
  static constexpr double kMaxSeconds = 900.0;   ///< s

  /// Decodes (or, for Streaming, checks and keeps) Ogg Vorbis or WAV bytes. Null with `error` set
  /// when the bytes are not a sound within the limits.
  static std::shared_ptr<AudioClip> FromEncoded(std::string name, std::vector<std::uint8_t> bytes,
                                                AudioClipLoadType loadType, std::string* error = nullptr);
  /// A clip of interleaved 16-bit samples made in code (tests, tools). Null for an empty block,
  /// a channel count other than 1 or 2, or a frequency outside the limits.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<std::int16_t> samples, int channels,
                                                int frequency);

  const std::string& name() const { return name_; }
  AudioClipLoadType loadType() const { return loadType_; }
  int channels() const { return channels_; }
  /// Hz.
  int frequency() const { return frequency_; }
  /// Sample frames.
  std::int64_t samples() const { return frames_; }
  /// s.
  double length() const { return frequency_ > 0 ? double(frames_) / frequency_ : 0.0; }

  /// The decoded samples, interleaved (empty for Streaming clips).
  std::span<const std::int16_t> pcm() const { return pcm_; }
  /// A fresh decoder positioned at the start (Streaming and DecompressOnLoad clips alike); null
  /// when the clip holds no encoded bytes and no samples.
  std::unique_ptr<AudioClipDecoder> OpenDecoder() const;

  /// A serial number unique in the process (device buffers are cached by it).
  std::uint64_t id() const { return id_; }

 private:
  AudioClip() = default;
  std::string name_;
  AudioClipLoadType loadType_ = AudioClipLoadType::DecompressOnLoad;
  int channels_ = 0;
  int frequency_ = 0;
  std::int64_t frames_ = 0;
  std::vector<std::int16_t> pcm_;
  std::shared_ptr<const std::vector<std::uint8_t>> encoded_;
  std::uint64_t id_ = 0;
};

/// Decodes a clip piece by piece. Not thread safe; one per playing stream.
class AudioClipDecoder {
 public:
  virtual ~AudioClipDecoder() = default;
  /// Fills up to out.size() / channels frames of interleaved samples; returns the frames written
  /// (0 at the end).
  virtual std::int64_t Read(std::span<std::int16_t> out) = 0;
  /// Moves to a frame (clamped to the clip).
  virtual void Seek(std::int64_t frame) = 0;
};

}  // namespace eng
