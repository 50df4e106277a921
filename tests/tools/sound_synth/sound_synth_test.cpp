// The synthesised clips: the shipped files are exactly what the tool makes, and each is a sound of
// its stated length that decodes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/audio/audio_clip.h"
#include "tools/sound_synth/clip_table.h"

namespace kv::synth {
namespace {

// Walks the clip table by index and synthesises each entry twice to show that the result repeats.
// The bytes on disk are compared with that result, and those same bytes are then decoded to check
// rate, length, loudness and encoded size.
TEST(SoundSynthTest, ShippedClipsAreTheToolsOutputByteForByte) {
  const std::string dir = std::string(KV_SOURCE_DIR) + "/assets/Audio/";
  auto table = ClipTable();
  ASSERT_GE(table.size(), 20u);
  for (std::size_t i = 0; i < table.size(); ++i) {
    MadeClip made = MakeClip(i);
    SCOPED_TRACE(made.relativePath);
    MadeClip again = MakeClip(i);
    EXPECT_EQ(made.ogg, again.ogg) << "the synthesis repeats itself";
    std::ifstream in(dir + made.relativePath, std::ios::binary);
    // A file that cannot be opened reads as an empty vector.
    std::vector<std::uint8_t> shipped{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(shipped == made.ogg) << "regenerate with: kv_sound_synth --out assets/Audio";

    auto clip = eng::AudioClip::FromEncoded(made.relativePath, shipped, eng::AudioClipLoadType::DecompressOnLoad);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->frequency(), kRate);
    EXPECT_NEAR(clip->length(), table[i].seconds, 1.0 / kRate);
    // Root mean square with full scale as 1, so the 0.02 floor is about 655 in 16-bit sample
    // units.
    double sum = 0;
    for (std::int16_t s : clip->pcm()) sum += double(s) * s;
    double rms = std::sqrt(sum / double(clip->pcm().size())) / 32768.0;
    EXPECT_GT(rms, 0.02) << "audible";
    EXPECT_LT(made.ogg.size(), 40000u) << "small";
  }
}

}  // namespace
}  // namespace kv::synth
