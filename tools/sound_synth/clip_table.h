#pragma once
// The game's synthesised clips: one table of what each clip is, how long, whether it loops and how it
// is made. The tool writes each as <folder>/<name>.ogg under the output folder (assets/Audio).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sound_synth/synth.h"

namespace kv::synth {

struct ClipSpec {
  std::string_view name;    ///< file name without extension; also the clip's name
  std::string_view folder;  ///< "" or a sub-folder ("Music")
  double seconds;           ///< length
  bool loop;                ///< made to loop seamlessly
  float quality;            ///< Vorbis quality
  std::string_view use;     ///< what the game plays it for
  void (*make)(Buffer& out, Rng& rng);
};

inline constexpr int kRate = 22050;  ///< Hz, mono

std::span<const ClipSpec> ClipTable();

struct MadeClip {
  std::string relativePath;  ///< "<folder>/<name>.ogg" or "<name>.ogg"
  std::vector<std::int16_t> pcm;
  std::vector<std::uint8_t> ogg;
};

/// Synthesises and encodes one clip (index = its row, which also fixes its seed and serial number).
MadeClip MakeClip(std::size_t index);

}  // namespace kv::synth
