#pragma once
// Encodes 16-bit mono or stereo samples as an Ogg Vorbis file in memory. The same samples, quality
// and serial number give the same bytes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kv::synth {

struct OggSettings {
  int channels = 1;
  int frequency = 22050;  ///< Hz
  float quality = 0.1f;   ///< Vorbis VBR quality, -0.1..1
  int serial = 1;         ///< the Ogg stream's serial number
};

/// The file's bytes; empty (with `error`) when the encoder refuses the settings.
std::vector<std::uint8_t> EncodeOggVorbis(std::span<const std::int16_t> samples, const OggSettings& settings,
                                          std::string* error = nullptr);

}  // namespace kv::synth
