// The OpenAL Soft device for real, on its "wave" output: what it mixes is written to a WAV file,
// which is then checked for sound. The frames run in real time, as the output does; the checks
// look at stretches well inside each phase, so scheduling jitter does not matter.
#include <chrono>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "audio_test_support.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/openal_audio_device.h"
#include "engine/core/services.h"
#include "engine/data/files.h"
#include "engine/data/resources.h"

namespace eng::testing {
namespace {

using Clock = std::chrono::steady_clock;

/// The folder of the wave output, removed when the process ends.
struct WaveFolder {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kv_audio_wave_" + std::to_string(::getpid()));
  ~WaveFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

/// Points OpenAL Soft at its wave output once per process (it reads its configuration once).
std::string WaveFile() {
  static WaveFolder folder;
  static const std::string path = [] {
    const auto& dir = folder.dir;
    std::filesystem::create_directories(dir);
    std::string wav = (dir / "out.wav").string();
    std::ofstream conf(dir / "alsoft.conf");
    conf << "[general]\ndrivers = wave\nfrequency = 44100\nchannels = stereo\nsample-type = int16\nhrtf = false\n"
         << "[wave]\nfile = " << wav << "\n";
    conf.close();
    ::setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
    ::setenv("ALSOFT_DRIVERS", "wave", 1);
    return wav;
  }();
  return path;
}

/// The written file as mono samples in -1..1 (the two channels averaged).
std::vector<float> ReadOutput(int& rate) {
  std::ifstream in(WaveFile(), std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string error;
  auto clip = AudioClip::FromEncoded("out", std::move(bytes), AudioClipLoadType::DecompressOnLoad, &error);
  if (!clip) {
    ADD_FAILURE() << "no wave output: " << error;
    return {};
  }
  rate = clip->frequency();
  std::vector<float> mono(std::size_t(clip->samples()));
  const int ch = clip->channels();
  for (std::size_t i = 0; i < mono.size(); ++i) {
    float v = 0;
    for (int c = 0; c < ch; ++c) v += clip->pcm()[i * std::size_t(ch) + std::size_t(c)];
    mono[i] = v / (32768.0f * ch);
  }
  return mono;
}

double Rms(const std::vector<float>& x, std::size_t from, std::size_t to) {
  double s = 0;
  to = std::min(to, x.size());
  for (std::size_t i = from; i < to; ++i) s += double(x[i]) * x[i];
  return to > from ? std::sqrt(s / double(to - from)) : 0.0;
}

/// Spectral centroid (Hz) of x[from, to), averaged over Hann-windowed blocks of 4096.
double Centroid(const std::vector<float>& x, std::size_t from, std::size_t to, int rate) {
  const std::size_t n = 4096;
  double weighted = 0, total = 0;
  for (std::size_t at = from; at + n <= std::min(to, x.size()); at += n / 2) {
    std::vector<std::complex<double>> a(n);
    for (std::size_t i = 0; i < n; ++i) a[i] = x[at + i] * (0.5 - 0.5 * std::cos(2 * 3.141592653589793 * double(i) / (n - 1)));
    for (std::size_t i = 1, j = 0; i < n; ++i) {  // bit reversal, then butterflies
      std::size_t bit = n >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j ^= bit;
      if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
      std::complex<double> w = std::polar(1.0, -2 * 3.141592653589793 / double(len));
      for (std::size_t i = 0; i < n; i += len) {
        std::complex<double> wk = 1;
        for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
          auto u = a[i + k], v = a[i + k + len / 2] * wk;
          a[i + k] = u + v;
          a[i + k + len / 2] = u - v;
        }
      }
    }
    for (std::size_t k = 1; k < n / 2; ++k) {
      double m = std::abs(a[k]);
      weighted += m * double(k) * rate / double(n);
      total += m;
    }
  }
  return total > 0 ? weighted / total : 0.0;
}

/// Steps frames of 1/60 s in real time for `seconds`, running `each` before every frame.
void RunRealTime(World& world, double seconds, const std::function<void()>& each = {}) {
  const auto start = Clock::now();
  for (int k = 0; Clock::now() - start < std::chrono::duration<double>(seconds); ++k) {
    if (each) each();
    world.StepFrame(1 / 60.0f, 1 / 60.0f);
    std::this_thread::sleep_until(start + std::chrono::microseconds(16667 * (k + 1)));
  }
}

class OpenAlWaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WaveFile();
    Services::ResetAll();
    Files::SetDataPath(AssetsDir());
  }
  void TearDown() override { Services::ResetAll(); }
  /// Opens the device (the wave file starts now); returns the moment it opened.
  Clock::time_point Open(AudioSystem& system) {
    std::string error;
    auto dev = OpenAlAudioDevice::Open({}, &error);
    EXPECT_NE(dev, nullptr) << error;
    Clock::time_point t = Clock::now();
    system.SetDevice(std::move(dev));
    return t;
  }
};

TEST_F(OpenAlWaveTest, EngineSoundIsHeardAndItsPitchFollowsTheRpm) {
  World world;
  AudioSystem& system = AudioSystem::Of(world);
  const Clock::time_point opened = Open(system);
  ASSERT_NE(system.device(), nullptr);
  world.CreateGameObject("Camera")->AddComponent<AudioListener>();
  GameObject* car = world.CreateGameObject("Car");
  car->transform()->SetPosition({2, 0, 3});
  auto* engine = car->AddComponent<AudioSource>();
  engine->SetPlayOnAwake(false);
  engine->SetClip(AudioClips::Load("Audio/engine_on"));
  ASSERT_NE(engine->clip(), nullptr);
  engine->SetLoop(true);
  engine->SetSpatialBlend(1.0f);
  engine->SetMinDistance(5.0f);
  engine->Play();

  // The engine script: rpm held in three steps; pitch from 0.6 at 0 rpm to 2.0 at 7000 rpm.
  struct Step {
    float rpm;
    double start = 0;  // s after the device opened
  };
  Step steps[] = {{1500}, {3500}, {6000}};
  auto pitchOf = [](float rpm) { return 0.6f + rpm / 7000.0f * (2.0f - 0.6f); };
  for (Step& s : steps) {
    s.start = std::chrono::duration<double>(Clock::now() - opened).count();
    RunRealTime(world, 0.6, [&] { engine->SetPitch(pitchOf(s.rpm)); });
  }
  engine->Stop();
  world.StepFrame(1 / 60.0f, 1 / 60.0f);
  system.SetDevice(nullptr);  // closes the output file

  int rate = 0;
  std::vector<float> out = ReadOutput(rate);
  ASSERT_EQ(rate, 44100);
  std::vector<double> centroids;
  for (const Step& s : steps) {
    auto from = std::size_t((s.start + 0.2) * rate), to = std::size_t((s.start + 0.55) * rate);
    ASSERT_LT(to, out.size());
    EXPECT_GT(Rms(out, from, to), 0.05) << "the engine is heard at " << s.rpm << " rpm";
    centroids.push_back(Centroid(out, from, to, rate));
  }
  for (std::size_t i = 1; i < 3; ++i) {
    double expected = pitchOf(steps[i].rpm) / pitchOf(steps[i - 1].rpm);
    double measured = centroids[i] / centroids[i - 1];
    EXPECT_NEAR(measured, expected, 0.2 * expected) << steps[i - 1].rpm << " -> " << steps[i].rpm << " rpm: "
                                                    << centroids[i - 1] << " Hz -> " << centroids[i] << " Hz";
  }
}

TEST_F(OpenAlWaveTest, MusicStreamsAcrossBufferBoundariesAndItsLoopWithoutAGap) {
  World world;
  AudioSettings settings;
  settings.streamBufferFrames = 2048;  // ~93 ms per buffer: a dozen boundaries in the run
  settings.streamBufferCount = 4;
  AudioSystem* system = world.AddSystem(std::make_unique<AudioSystem>(world, settings));
  Open(*system);
  ASSERT_NE(system->device(), nullptr);
  auto music = AudioClips::Load("Audio/Music/music_garage_1", AudioClipLoadType::Streaming);
  auto whole = AudioClips::Load("Audio/Music/music_garage_1");
  ASSERT_NE(music, nullptr);
  ASSERT_NE(whole, nullptr);
  auto* src = world.CreateGameObject("Music")->AddComponent<AudioSource>();
  src->SetPlayOnAwake(false);
  src->SetClip(music);
  src->SetLoop(true);
  src->SetIgnoreListenerVolume(true);
  AudioListener::SetVolume(0.0f);  // music ignores the listener's volume
  src->Play();
  src->SetTime(7.0);  // crosses the loop's end after one second
  RunRealTime(world, 1.6);
  EXPECT_TRUE(src->isPlaying());
  src->Stop();
  world.StepFrame(1 / 60.0f, 1 / 60.0f);
  system->SetDevice(nullptr);

  // The quietest 5 ms of the music itself over the stretch that played (7 s to the end, then the start).
  const int clipRate = whole->frequency();
  std::vector<float> ref;
  for (double t = 7.0; t < 7.0 + 1.6; t += 1.0 / clipRate)
    ref.push_back(whole->pcm()[std::size_t(std::fmod(t, 8.0) * clipRate) % whole->pcm().size()] / 32768.0f);
  double refMin = 1;
  for (std::size_t at = 0; at + 110 <= ref.size(); at += 110) refMin = std::min(refMin, Rms(ref, at, at + 110));
  ASSERT_GT(refMin, 0.005) << "the music has no silent stretch of its own";

  int rate = 0;
  std::vector<float> out = ReadOutput(rate);
  std::size_t first = 0, last = 0;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (std::abs(out[i]) > 0.002f) {
      if (!first) first = i;
      last = i;
    }
  ASSERT_GT(last, first);
  EXPECT_NEAR(double(last - first) / rate, 1.6, 0.25) << "it played for the whole run";
  const std::size_t win = std::size_t(rate) / 200;  // 5 ms
  double outMin = 1;
  std::size_t where = 0;
  for (std::size_t at = first + std::size_t(rate) / 20; at + win < last - std::size_t(rate) / 20; at += win) {
    double r = Rms(out, at, at + win);
    if (r < outMin) {
      outMin = r;
      where = at;
    }
  }
  EXPECT_GT(outMin, 0.3 * refMin) << "a gap at " << double(where - first) / rate << " s into the music";
}

/// Every sample of the written file, both channels, as 16-bit codes.
std::vector<std::int16_t> ReadInterleaved() {
  std::ifstream in(WaveFile(), std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string error;
  auto clip = AudioClip::FromEncoded("out", std::move(bytes), AudioClipLoadType::DecompressOnLoad, &error);
  if (!clip) {
    ADD_FAILURE() << "no wave output: " << error;
    return {};
  }
  return {clip->pcm().begin(), clip->pcm().end()};
}

// A ride's loudest moment: the engine at full throttle, a skid and the ride music, each at full
// volume. Their sum would go far past full scale; the device keeps the mix under it, so no sample
// of either channel is clipped, and the mix is still loud.
TEST_F(OpenAlWaveTest, ARideMixOfEngineSkidAndMusicNeverClips) {
  World world;
  AudioSystem& system = AudioSystem::Of(world);
  Open(system);
  ASSERT_NE(system.device(), nullptr);
  world.CreateGameObject("Camera")->AddComponent<AudioListener>();
  AudioListener::SetVolume(1.0f);
  struct Voice {
    const char* clip;
    AudioClipLoadType load;
    float pitch;
  };
  const Voice voices[] = {{"Audio/engine_on", AudioClipLoadType::DecompressOnLoad, 1.8f},
                          {"Audio/skid_asphalt_1", AudioClipLoadType::DecompressOnLoad, 1.0f},
                          {"Audio/Music/music_ride_1", AudioClipLoadType::Streaming, 1.0f}};
  std::vector<AudioSource*> sources;
  float peakSum = 0;
  for (const Voice& v : voices) {
    auto* src = world.CreateGameObject(v.clip)->AddComponent<AudioSource>();
    src->SetPlayOnAwake(false);
    src->SetClip(AudioClips::Load(v.clip, v.load));
    ASSERT_NE(src->clip(), nullptr) << v.clip;
    src->SetLoop(true);
    src->SetPitch(v.pitch);
    src->SetVolume(1.0f);
    src->Play();
    sources.push_back(src);
    auto whole = AudioClips::Load(v.clip);
    int peak = 0;
    for (std::int16_t x : whole->pcm()) peak = std::max(peak, std::abs(int(x)));
    peakSum += float(peak) / 32768.0f;
  }
  ASSERT_GT(peakSum, 1.5f) << "the voices together could clip";
  RunRealTime(world, 2.0);
  for (AudioSource* src : sources) src->Stop();
  world.StepFrame(1 / 60.0f, 1 / 60.0f);
  system.SetDevice(nullptr);

  const std::vector<std::int16_t> out = ReadInterleaved();
  ASSERT_GT(out.size(), 44100u);
  int peak = 0, clipped = 0;
  double squares = 0;
  for (std::int16_t x : out) {
    peak = std::max(peak, std::abs(int(x)));
    clipped += x >= 32767 || x <= -32767;
    squares += double(x) * x;
  }
  EXPECT_EQ(clipped, 0) << "samples at full scale";
  EXPECT_LT(peak / 32768.0, 0.95) << "peak of the mix, full scale 1";
  EXPECT_GT(std::sqrt(squares / double(out.size())) / 32768.0, 0.05) << "the mix is still heard";
}

}  // namespace
}  // namespace eng::testing
