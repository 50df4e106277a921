#pragma once
// The clip decoders, reading from bytes in memory: WAV through libsndfile, Ogg Vorbis through
// libvorbisfile.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace eng::detail {

struct SoundInfo {
  int channels = 0;
  int frequency = 0;
  std::int64_t frames = 0;
};

/// Opens the bytes when they start like a WAV ("RIFF....WAVE") or an Ogg ("OggS") file and the
/// sound is within the clip limits; null with `error` set otherwise.
std::unique_ptr<AudioClipDecoder> OpenClipDecoder(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                                     SoundInfo& info, std::string& error);

}  // namespace eng::detail
