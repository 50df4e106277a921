// Clips: decoding WAV and Ogg Vorbis, the limits on outside bytes, the resources by path and the
// audio assets of bundles.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio_test_support.h"
#include "engine/audio/audio_clips.h"
#include "engine/data/files.h"
#include "engine/web/asset_bundle.h"
#include "engine/web/bundle_writer.h"
#include "tools/sound_synth/ogg_writer.h"

namespace eng::testing {
namespace {

/// A WAV file: `channels` channels of 16-bit PCM (format 1) or 32-bit float (format 3).
std::vector<std::uint8_t> WavFile(int channels, int rate, int frames, bool floats = false) {
  // Builds the 44-byte header by hand and then the samples. With frames = 0 the file is well
  // formed but holds no sound, which the refusal test uses.
  std::vector<std::uint8_t> b;
  // Shifting out the low byte first gives the little-endian order of WAV on any host.
  auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i))); };
  auto u16 = [&](std::uint16_t v) { b.push_back(std::uint8_t(v)); b.push_back(std::uint8_t(v >> 8)); };
  auto tag = [&](const char* t) { for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(t[i])); };
  const int bytesPer = floats ? 4 : 2;
  const std::uint32_t data = std::uint32_t(frames * channels * bytesPer);
  // The RIFF size leaves out its own 8 bytes: 36 covers "WAVE" (4), the fmt chunk (24) and the
  // data chunk's header (8). For 1000 mono 16-bit frames, data is 2000 and the size 2036.
  tag("RIFF"); u32(36 + data); tag("WAVE");
  tag("fmt "); u32(16); u16(floats ? 3 : 1); u16(std::uint16_t(channels)); u32(std::uint32_t(rate));
  u32(std::uint32_t(rate * channels * bytesPer)); u16(std::uint16_t(channels * bytesPer)); u16(std::uint16_t(bytesPer * 8));
  tag("data"); u32(data);
  for (int i = 0; i < frames * channels; ++i) {
    // The counter runs over samples, not frames, so the channels of a stereo file differ. Half
    // amplitude keeps the 16-bit conversion below well inside its range.
    float v = 0.5f * std::sin(float(i) * 0.05f);
    if (floats) {
      std::uint32_t bits;
      std::memcpy(&bits, &v, 4);
      u32(bits);
    } else {
      u16(std::uint16_t(std::int16_t(v * 32767)));
    }
  }
  return b;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AudioClipTest, DecodesWavAndOggWholeOrStreamed) {
  // One second at 22050 Hz, hence the 22050 frames expected of the Ogg case.
  std::vector<std::int16_t> tone(22050);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = std::int16_t(10000 * std::sin(double(i) * 0.1));
  const auto ogg = kv::synth::EncodeOggVorbis(tone, {1, 22050, 0.1f, 7});
  ASSERT_FALSE(ogg.empty());
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    int channels, frequency;
    std::int64_t frames;
  };
  const Case cases[] = {
      {"WAV mono 16-bit", WavFile(1, 22050, 1000), 1, 22050, 1000},
      {"WAV stereo 16-bit", WavFile(2, 44100, 4410), 2, 44100, 4410},
      {"WAV float", WavFile(1, 48000, 480, true), 1, 48000, 480},
      {"Ogg Vorbis", ogg, 1, 22050, 22050},
  };
  for (const Case& c : cases)
    for (AudioClipLoadType type : {AudioClipLoadType::DecompressOnLoad, AudioClipLoadType::Streaming}) {
      SCOPED_TRACE(std::string(c.what) + (type == AudioClipLoadType::Streaming ? ", streamed" : ", whole"));
      std::string error;
      auto clip = AudioClip::FromEncoded("c", c.bytes, type, &error);
      ASSERT_NE(clip, nullptr) << error;
      EXPECT_EQ(clip->channels(), c.channels);
      EXPECT_EQ(clip->frequency(), c.frequency);
      EXPECT_EQ(clip->samples(), c.frames);
      // A streamed clip holds no decoded samples. A whole one holds frames times channels, such as
      // 4410 * 2 = 8820 for the stereo case.
      EXPECT_EQ(clip->pcm().size(), type == AudioClipLoadType::Streaming ? 0u : std::size_t(c.frames * c.channels));
      // The decoder gives every frame, and a seek starts over at the frame asked for.
      auto dec = clip->OpenDecoder();
      ASSERT_NE(dec, nullptr);
      // The buffer takes 512 frames. Read counts in frames, so each insert copies n * channels
      // samples, and 0 ends the loop.
      std::vector<std::int16_t> all, buf(std::size_t(512 * c.channels));
      for (std::int64_t n; (n = dec->Read(buf)) > 0;) all.insert(all.end(), buf.begin(), buf.begin() + n * c.channels);
      EXPECT_EQ(std::int64_t(all.size()), c.frames * c.channels);
      // For the stereo case this is frame 2205, whose first sample sits at index 4410 of the whole
      // run. Comparing with the earlier pass shows that the seek lands on that very frame.
      dec->Seek(c.frames / 2);
      ASSERT_GT(dec->Read(buf), 0);
      EXPECT_EQ(buf[0], all[std::size_t(c.frames / 2 * c.channels)]);
      // A decoder that gave the right number of zeros would pass every check above.
      EXPECT_NE(*std::max_element(all.begin(), all.end()), 0) << "not silence";
    }
}

TEST(AudioClipTest, RefusesBytesThatAreNotASoundWithinTheLimits) {
  // The right first four bytes followed by filler: a look at the signature alone would take this
  // for Ogg.
  std::vector<std::uint8_t> ogg = {'O', 'g', 'g', 'S'};
  ogg.resize(200, 0x5A);
  auto truncated = WavFile(1, 22050, 1000);
  // 30 bytes end inside the fmt chunk, which runs from byte 12 to byte 36.
  truncated.resize(30);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  // Three channels, 4000 Hz and no samples are well-formed WAV files, refused for what they
  // declare. The other rows cannot be read as a sound at all.
  const Case cases[] = {
      {"empty", {}},
      {"text", std::vector<std::uint8_t>(64, 'a')},
      {"Ogg header and rubbish", ogg},
      {"three channels", WavFile(3, 22050, 100)},
      {"4000 Hz", WavFile(1, 4000, 100)},
      {"no samples", WavFile(1, 22050, 0)},
      {"cut inside its header", truncated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_EQ(AudioClip::FromEncoded("x", c.bytes, AudioClipLoadType::DecompressOnLoad, &error), nullptr);
    EXPECT_FALSE(error.empty());
    // No error pointer is passed here, so a refusal must also work for a caller that does not ask
    // for the reason.
    EXPECT_EQ(AudioClip::FromEncoded("x", c.bytes, AudioClipLoadType::Streaming), nullptr);
  }
  // Raw samples meet limits too: an empty list is refused, and so are three channels.
  EXPECT_EQ(AudioClip::FromSamples("x", {}, 1, 22050), nullptr);
  EXPECT_EQ(AudioClip::FromSamples("x", {1, 2}, 3, 22050), nullptr);
}

TEST(AudioClipTest, ShippedClipsLoadByPathAndMusicFromItsBundle) {
  // The data path is shared by the process, so the test puts it back at its end.
  Files::SetDataPath(AssetsDir());
  auto engine = AudioClips::Load("Audio/engine_on");
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->name(), "engine_on");
  EXPECT_EQ(engine->loadType(), AudioClipLoadType::DecompressOnLoad);
  EXPECT_NEAR(engine->length(), 1.0, 1e-3);
  // Compares the pointers: the second load must give the same clip, not an equal copy.
  EXPECT_EQ(AudioClips::Load("Audio/engine_on"), engine) << "a loaded resource is handed out again";
  EXPECT_EQ(AudioClips::Load("Audio/no_such_clip"), nullptr);
  // This path leads back to the file that loaded above, so the refusal is due to the ".." and not
  // to a file that is absent.
  EXPECT_EQ(AudioClips::Load("../assets/Audio/engine_on"), nullptr);
  auto streamed = AudioClips::Load("Audio/Music/music_garage_1", AudioClipLoadType::Streaming);
  ASSERT_NE(streamed, nullptr);
  EXPECT_EQ(streamed->loadType(), AudioClipLoadType::Streaming);

  // A music bundle holds the track under its own name; the clip outlives the bundle.
  BundleWriter writer("music_garage_1");
  std::string error;
  ASSERT_TRUE(writer.Add("music_garage_1", AssetKind::AudioClip,
                         ReadFile(AssetsDir() + "/Audio/Music/music_garage_1.ogg"), error)) << error;
  // A second asset of another kind, to show that FromBundle checks the kind and not just the name.
  ASSERT_TRUE(writer.Add("cover", AssetKind::Text, {'t'}, error));
  auto bundle = AssetBundle::LoadFromMemory(writer.ToBytes(), &error);
  ASSERT_NE(bundle, nullptr) << error;
  auto music = AudioClips::FromBundle(*bundle, "music_garage_1");
  EXPECT_EQ(AudioClips::FromBundle(*bundle, "cover"), nullptr) << "not an audio asset";
  // The bundle is unloaded and destroyed before the clip is used, so the decoder opened below must
  // not depend on the bundle's memory.
  bundle->Unload(false);
  bundle.reset();
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->name(), "music_garage_1");
  EXPECT_EQ(music->loadType(), AudioClipLoadType::Streaming);
  EXPECT_NEAR(music->length(), 8.0, 1e-3);
  auto dec = music->OpenDecoder();
  std::vector<std::int16_t> buf(4096);
  // As many frames as the buffer has samples, which holds because the track is mono.
  EXPECT_EQ(dec->Read(buf), 4096);
  // Drops the loaded clips so that later tests do not find them already in the cache.
  Resources::UnloadAll();
  Files::SetDataPath("");
}

}  // namespace
}  // namespace eng::testing
