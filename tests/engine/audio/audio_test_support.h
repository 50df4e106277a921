#pragma once
// Shared pieces of the audio tests: a world whose audio system plays on the recording device, tone
// clips, and the shipped clips.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/recording_audio_device.h"
#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace eng::testing {

/// A sine tone (mono, 16-bit).
inline std::shared_ptr<AudioClip> Tone(double seconds, double hz = 440, int rate = 22050, std::string name = "tone") {
  std::vector<std::int16_t> s(std::size_t(seconds * rate));
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = std::int16_t(12000 * std::sin(6.283185307179586 * hz * double(i) / rate));
  return AudioClip::FromSamples(std::move(name), std::move(s), 1, rate);
}

inline std::string AssetsDir() { return std::string(KV_SOURCE_DIR) + "/assets"; }

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::ResetAll();
    auto dev = std::make_unique<RecordingAudioDevice>(RecordingAudioDeviceSettings{64});
    device = dev.get();
    system = &AudioSystem::Of(world);
    system->SetDevice(std::move(dev));
    GameObject* ear = world.CreateGameObject("Listener");
    listener = ear->AddComponent<AudioListener>();
  }
  void TearDown() override { Services::ResetAll(); }

  /// A source on a new object at `position`, not playing on awake.
  AudioSource* MakeSource(std::shared_ptr<AudioClip> clip, Vector3 position = {}, bool spatial = false) {
    GameObject* go = world.CreateGameObject("Source");
    go->transform()->SetPosition(position);
    auto* s = go->AddComponent<AudioSource>();
    s->SetPlayOnAwake(false);
    s->SetClip(std::move(clip));
    s->SetSpatialBlend(spatial ? 1.0f : 0.0f);
    return s;
  }

  /// The last parameters the device got for the voice playing `source`'s clip (null when unvoiced).
  const RecordingAudioDevice::Voice* VoiceOf(const AudioSource* source) const;

  void Frames(int n, float dt = 1.0f / 60.0f) { world.StepFrames(n, dt); }

  World world;
  AudioSystem* system = nullptr;
  RecordingAudioDevice* device = nullptr;
  AudioListener* listener = nullptr;
};

}  // namespace eng::testing
