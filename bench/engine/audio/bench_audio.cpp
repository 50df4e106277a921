// The audio system's cost per frame: 32 playing 3D sources moving around the listener, on the
// recording device (the system's own work) and on OpenAL Soft's null output (with the OpenAL calls).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/openal_audio_device.h"
#include "engine/audio/recording_audio_device.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace {

// One second of mono sound: 22050 samples at 22050 Hz. The phase moves 0.05 rad per sample, which
// gives a tone of about 175 Hz, and the peak of 8000 fits in 16 bits.
std::shared_ptr<eng::AudioClip> Hum() {
  std::vector<std::int16_t> s(22050);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = std::int16_t(8000 * std::sin(double(i) * 0.05));
  return eng::AudioClip::FromSamples("hum", std::move(s), 1, 22050);
}

// Takes ownership of the device, so both benchmarks drive the same scene and differ just in the
// output behind it.
void Run(benchmark::State& state, std::unique_ptr<eng::AudioDevice> device) {
  eng::World world;
  eng::AudioSystem& audio = eng::AudioSystem::Of(world);
  audio.SetDevice(std::move(device));
  world.CreateGameObject("Ear")->AddComponent<eng::AudioListener>();
  auto clip = Hum();
  std::vector<eng::AudioSource*> sources;
  for (int i = 0; i < 32; ++i) {
    auto* s = world.CreateGameObject("Car")->AddComponent<eng::AudioSource>();
    // With play on awake off, the explicit Play below starts the sound after clip, loop and
    // distance are set.
    s->SetPlayOnAwake(false);
    s->SetClip(clip);
    s->SetLoop(true);
    s->SetSpatialBlend(1);
    s->SetMaxDistance(100);
    s->Play();
    sources.push_back(s);
  }
  float t = 0;
  for (auto _ : state) {
    t += 1.0f / 60.0f;
    for (int i = 0; i < 32; ++i) {  // what a car's sound does every frame: move, pitch, volume
      // Each source circles the origin at radius 20, inside the maximum distance of 100, one
      // radian ahead of the one before.
      sources[std::size_t(i)]->transform()->SetPosition({20 * std::sin(t + float(i)), 0, 20 * std::cos(t + float(i))});
      // Pitch swings between 0.5 and 1.5, and volume below between 0 and 1.
      sources[std::size_t(i)]->SetPitch(1.0f + 0.5f * std::sin(t * 3 + float(i)));
      sources[std::size_t(i)]->SetVolume(0.5f + 0.5f * std::cos(t + float(i)));
    }
    audio.Step(1.0f / 60.0f);
  }
  state.counters["voiced"] = audio.stats().voiced;
}

void BM_Audio32Sources3D_Recording(benchmark::State& state) {
  Run(state, std::make_unique<eng::RecordingAudioDevice>(eng::RecordingAudioDeviceSettings{64, false}));
}
BENCHMARK(BM_Audio32Sources3D_Recording);

// The variable is set before Open because OpenAL Soft reads it while initialising; the last
// argument, 0, keeps a value the user has already set.
void BM_Audio32Sources3D_OpenAlNull(benchmark::State& state) {
  ::setenv("ALSOFT_DRIVERS", "null", 0);
  std::string error;
  auto dev = eng::OpenAlAudioDevice::Open({}, &error);
  if (!dev) {
    state.SkipWithError(error.c_str());
    return;
  }
  Run(state, std::move(dev));
}
BENCHMARK(BM_Audio32Sources3D_OpenAlNull);

}  // namespace
