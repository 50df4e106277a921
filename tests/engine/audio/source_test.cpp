// Audio sources on the recording device: what reaches the device, pauses, one-shots, voice limits
// and streaming.
#include <algorithm>
#include <functional>
#include <set>

#include "audio_test_support.h"

namespace eng::testing {
namespace {

// Each case runs on a source of its own. The first frame gives it a voice at full gain, the change
// is applied, and a second frame must carry the new values to the device. A source keeps playing
// even when the change makes it silent; only its voice is given up.
TEST_F(AudioTest, VolumePitchAndPlaceChangesReachTheDevice) {
  struct Case {
    const char* what;
    std::function<void(AudioSource&)> change;
    float gain;  ///< expected; 0: the sound loses its voice
    float pitch;
    // True for the cases that leave the spatial blend alone, false as soon as a case sets one,
    // even the half blend of the last case.
    bool headRelative;
  };
  const Case cases[] = {
      {"volume", [](AudioSource& s) { s.SetVolume(0.5f); }, 0.5f, 1.0f, true},
      {"pitch", [](AudioSource& s) { s.SetPitch(1.7f); }, 1.0f, 1.7f, true},
      {"volume above 1 is clamped", [](AudioSource& s) { s.SetVolume(2.0f); }, 1.0f, 1.0f, true},
      {"negative volume is silence", [](AudioSource& s) { s.SetVolume(-1.0f); }, 0.0f, 1.0f, true},
      {"pitch above 3 is clamped", [](AudioSource& s) { s.SetPitch(9.0f); }, 1.0f, 3.0f, true},
      {"listener volume", [](AudioSource& s) { AudioListener::SetVolume(0.25f); s.SetVolume(0.8f); }, 0.2f, 1.0f, true},
      {"ignoring the listener volume",
       [](AudioSource& s) {
         // The same two volumes as in the case before, where they multiply: 0.25 * 0.8 = 0.2. Here
         // the listener's factor drops out and the source's own 0.8 is left.
         AudioListener::SetVolume(0.25f);
         s.SetVolume(0.8f);
         s.SetIgnoreListenerVolume(true);
       },
       0.8f, 1.0f, true},
      {"mute", [](AudioSource& s) { s.SetMute(true); }, 0.0f, 1.0f, true},
      {"3D, logarithmic, 10 m",
       [](AudioSource& s) {
         // No rolloff mode is set, so this also pins logarithmic as the default. The gain is 1 /
         // distance beyond 1 m, hence 1 / 10 = 0.1.
         s.SetSpatialBlend(1);
         s.transform()->SetPosition({0, 0, 10});
       },
       0.1f, 1.0f, false},
      {"3D, logarithmic, beyond the maximum distance keeps its gain there",
       [](AudioSource& s) {
         s.SetSpatialBlend(1);
         // The distance is held at the maximum before the gain is worked out: 1 / 10 = 0.1 and not
         // 1 / 40. A logarithmic source therefore stays audible however far it is.
         s.SetMaxDistance(10);
         s.transform()->SetPosition({0, 0, 40});
       },
       0.1f, 1.0f, false},
      {"3D, linear, half way",
       [](AudioSource& s) {
         s.SetSpatialBlend(1);
         s.SetRolloffMode(AudioRolloffMode::Linear);
         // A minimum of 0 makes the fade a plain ratio. The position is 50 m away (30, 40, 50
         // triangle), so the gain is (100 - 50) / 100 = 0.5. Being off both axes, it also shows
         // that the full distance counts.
         s.SetMinDistance(0);
         s.SetMaxDistance(100);
         s.transform()->SetPosition({30, 0, 40});
       },
       0.5f, 1.0f, false},
      {"3D, linear, beyond the maximum distance is culled",
       [](AudioSource& s) {
         s.SetSpatialBlend(1);
         s.SetRolloffMode(AudioRolloffMode::Linear);
         // One metre past the end of the linear fade the gain is 0, so the voice goes, unlike the
         // logarithmic case above, which keeps its gain at the maximum.
         s.SetMaxDistance(20);
         s.transform()->SetPosition({0, 0, 21});
       },
       0.0f, 1.0f, false},
      {"half 3D", [](AudioSource& s) {
         // The blend mixes the flat gain with the distance gain: 0.5 * 1 + 0.5 * (1 / 10) = 0.55.
         s.SetSpatialBlend(0.5f);
         s.transform()->SetPosition({0, 10, 0});
       },
       0.55f, 1.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Listener volume is global and two of the cases lower it. Without this reset the next case
    // would fail its check for a starting gain of 1.
    AudioListener::ResetGlobals();
    AudioSource* s = MakeSource(Tone(1.0));
    s->SetLoop(true);
    s->Play();
    Frames(1);
    // The baseline: every case is voiced at gain 1 before its change, so a missing voice or
    // another gain afterwards comes from the change itself.
    const RecordingAudioDevice::Voice* before = VoiceOf(s);
    ASSERT_NE(before, nullptr);
    EXPECT_FLOAT_EQ(before->params.gain, 1.0f);
    c.change(*s);
    Frames(1);
    const RecordingAudioDevice::Voice* v = VoiceOf(s);
    EXPECT_TRUE(s->isPlaying()) << "a silent sound goes on";
    // With no voice there is nothing to read pitch or placement from, so the expected values of
    // those two columns are not checked for silent cases.
    if (c.gain == 0) {
      EXPECT_EQ(v, nullptr);
    } else {
      ASSERT_NE(v, nullptr);
      EXPECT_NEAR(v->params.gain, c.gain, 1e-5f);
      EXPECT_FLOAT_EQ(v->params.pitch, c.pitch);
      EXPECT_EQ(v->params.headRelative, c.headRelative);
      // The position is compared only for sounds placed in the world; for a head-relative one the
      // test makes no demand on it.
      if (!c.headRelative) {
        EXPECT_EQ(v->params.position, s->transform()->position());
      }
      EXPECT_EQ(v->state, AudioVoiceState::Playing);
    }
    // Removed at once, so that no two cases sound together and the count of sounds after the loop
    // can be 0.
    world.DestroyImmediate(s->gameObject());
  }
  EXPECT_EQ(device->invalidCalls(), 0);
  EXPECT_EQ(system->stats().sounds, 0);
}

// Four sources cover the ways a source can meet the listener's pause: one ignores it, one loops
// through it, one would have run out during it, and one was already paused by its own call.
TEST_F(AudioTest, ListenerPauseHoldsEveryPlayingSourceAndResumesIt) {
  AudioSource* music = MakeSource(Tone(0.5));
  music->SetIgnoreListenerPause(true);
  music->SetLoop(true);
  AudioSource* engine = MakeSource(Tone(0.5), {0, 0, 5}, true);
  engine->SetLoop(true);
  AudioSource* crash = MakeSource(Tone(0.5));  // not looping: must not end while paused
  AudioSource* held = MakeSource(Tone(0.5));
  held->SetLoop(true);
  for (AudioSource* s : {music, engine, crash, held}) s->Play();
  held->Pause();
  Frames(12);  // 0.2 s
  // Twelve frames of 1/60 s. This time is the reference that must not move during the pause and
  // must move on after it.
  const double crashAt = crash->time();
  EXPECT_NEAR(crashAt, 0.2, 0.02);

  AudioListener::SetPause(true);
  // Longer than the 0.3 s that the crash has left, so it would have ended here if its clock had
  // gone on.
  Frames(60);  // a whole second paused
  EXPECT_EQ(VoiceOf(engine)->state, AudioVoiceState::Paused);
  EXPECT_EQ(VoiceOf(crash)->state, AudioVoiceState::Paused);
  EXPECT_EQ(VoiceOf(music)->state, AudioVoiceState::Playing) << "music ignores the pause";
  EXPECT_TRUE(crash->isPlaying()) << "paused, not ended";
  EXPECT_DOUBLE_EQ(crash->time(), crashAt);
  EXPECT_FALSE(held->isPlaying());

  AudioListener::SetPause(false);
  // 0.1 s, short enough that the crash, now at about 0.3 s of 0.5 s, is still playing when its
  // voice is read.
  Frames(6);
  EXPECT_EQ(VoiceOf(engine)->state, AudioVoiceState::Playing);
  EXPECT_EQ(VoiceOf(crash)->state, AudioVoiceState::Playing);
  EXPECT_GT(crash->time(), crashAt);
  EXPECT_FALSE(held->isPlaying()) << "a source paused by itself stays paused";
  // The source's own pause and the listener's are kept apart: lifting the listener's did not start
  // this one, and it takes its own call to do so.
  held->UnPause();
  Frames(1);
  EXPECT_TRUE(held->isPlaying());
  // The crash has a little under 0.2 s left, and these 30 frames give it 0.5 s.
  Frames(30);
  EXPECT_FALSE(crash->isPlaying()) << "the rest of the clip played out after the pause";
  EXPECT_EQ(device->invalidCalls(), 0);
}

// Follows voices through three ways of ending: a temporary object whose clip runs out, one-shots
// cut off by Stop, and a source's own clip reaching its end.
TEST_F(AudioTest, OneShotsFreeTheirVoicesWhenTheyEndOrStop) {
  auto pop = Tone(0.2, 880, 22050, "pop");
  AudioSource* at = AudioSource::PlayClipAtPoint(pop, {3, 0, 4}, 0.5f);
  ASSERT_NE(at, nullptr);
  Frames(1);
  EXPECT_EQ(system->stats().voiced, 1);
  const RecordingAudioDevice::Voice* v = VoiceOf(at);
  ASSERT_NE(v, nullptr);
  // The offset (3, 0, 4) is 5 m long, so the gain is 0.5 * 1 / 5 = 0.1.
  EXPECT_NEAR(v->params.gain, 0.5f * 1.0f / 5.0f, 1e-5f) << "a 3D sound 5 m away";
  EXPECT_FALSE(v->params.headRelative);
  // The clip lasts 12 frames; the rest leaves time for the object to be destroyed after its sound
  // has ended.
  Frames(30);
  EXPECT_EQ(world.Find("One shot audio"), nullptr) << "the temporary object is gone";
  EXPECT_EQ(system->stats().sounds, 0);
  EXPECT_EQ(system->stats().voiced, 0);
  EXPECT_EQ(device->playingVoiceCount(), 0);

  // One-shots on a source: Stop ends them at once; their voice is taken again by the next sound.
  AudioSource* s = MakeSource(Tone(1.0));
  s->PlayOneShot(pop, 1.0f);
  s->PlayOneShot(pop, 0.5f);
  Frames(1);
  EXPECT_EQ(system->stats().voiced, 2);
  EXPECT_FALSE(s->isPlaying()) << "one-shots are not the source's own clip";
  s->Stop();
  // Read with no frame in between: Stop gives the voices back itself and does not leave that to
  // the next update.
  EXPECT_EQ(system->stats().voiced, 0);
  s->PlayOneShot(pop);
  Frames(1);
  // Four sounds have been started by now, but no more than two at the same time. The count covers
  // the whole test, so the first of the pair took over the voice of the clip played at a point,
  // and the last one took a voice that Stop had freed.
  EXPECT_EQ(device->CountCalls("CreateVoice"), 2) << "freed voices are used again";
  EXPECT_EQ(device->invalidCalls(), 0);

  // A source's own non-looping clip ends by itself.
  s->SetClip(pop);
  s->Play();
  Frames(1);
  EXPECT_TRUE(s->isPlaying());
  // 0.33 s for a clip of 0.2 s.
  Frames(20);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(system->stats().voiced, 0);
}

// Sources stand 3 m apart from 3 m to 192 m. From the origin all 32 logarithmic ones are audible
// (the farthest at 1 / 189), and so are the six linear ones within 40 m. That makes 38 contenders
// for 32 voices, so both the cut at silence and the voice limit come into play.
TEST_F(AudioTest, SixtyFourSourcesAreVoicedOrCulledByDistance) {
  // The number 32 is written out in the expectations below, so a changed default has to stop the
  // test here.
  ASSERT_EQ(system->settings().maxVoices, 32);
  auto hum = Tone(0.5);
  std::vector<AudioSource*> sources;
  for (int i = 0; i < 64; ++i) {
    AudioSource* s = MakeSource(hum, {0, 0, float(i + 1) * 3.0f}, true);
    s->SetLoop(true);
    if (i % 2 == 1) {  // every other one fades out linearly by 40 m
      // Index 1 at 6 m has a gain of (40 - 6) / 39 = 0.87, while index 13 at 42 m is already
      // silent.
      s->SetRolloffMode(AudioRolloffMode::Linear);
      s->SetMaxDistance(40);
    }
    s->Play();
    sources.push_back(s);
  }
  // Works out the gains anew from distance and rolloff, ranks them, and compares the set of voiced
  // indices, not only their number. The constants 1, 40 and 500 stand for the minimum distance,
  // the linear maximum set above and the logarithmic maximum, so they must change together with
  // the sources' settings.
  auto expectLoudestVoiced = [&](const Vector3& ear) {
    std::vector<std::pair<float, int>> gains;
    for (int i = 0; i < 64; ++i) {
      const AudioSourceSettings& st = sources[std::size_t(i)]->settings();
      float d = Vector3::Distance(ear, sources[std::size_t(i)]->transform()->position());
      float g = d <= 1 ? 1.0f
                       : st.rolloffMode == AudioRolloffMode::Linear ? std::clamp((40 - d) / 39.0f, 0.0f, 1.0f)
                                                                     : 1.0f / std::min(d, 500.0f);
      gains.push_back({g, i});
    }
    // Stable, so that equal gains stay in index order and the expected set is the same on every
    // run.
    std::stable_sort(gains.begin(), gains.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::set<int> expected;
    // A source below 0.001 gets no voice even when some are free, so the expected set can be
    // smaller than 32.
    for (auto& [g, i] : gains)
      if (int(expected.size()) < 32 && g >= 0.001f) expected.insert(i);
    std::set<int> voiced;
    for (int i = 0; i < 64; ++i)
      if (system->voiceOf(sources[std::size_t(i)])) voiced.insert(i);
    EXPECT_EQ(voiced, expected);
    // Losing a voice must not end a sound, or it could not come back when the listener gets near.
    for (AudioSource* s : sources) EXPECT_TRUE(s->isPlaying());
  };
  Frames(1);
  EXPECT_EQ(system->stats().sounds, 64);
  EXPECT_EQ(system->stats().voiced, 32);
  expectLoudestVoiced({});

  // Reverses the ranking: the source at 192 m is now 3 m away and the first one 192 m. Voices have
  // to move to other sources within a single frame.
  listener->transform()->SetPosition({0, 0, 195});  // now the far end is near
  Frames(1);
  expectLoudestVoiced({0, 0, 195});
  // Counts the voices the device holds, playing or not: the handover must reuse them and not
  // create more beyond the limit.
  EXPECT_LE(int(device->voices().size()), 32);
  EXPECT_EQ(device->playingVoiceCount(), system->stats().voiced);
  EXPECT_EQ(device->invalidCalls(), 0);
}

/// WAV bytes of 16-bit mono samples.
std::vector<std::uint8_t> Wav(const std::vector<std::int16_t>& pcm, int rate) {
  std::vector<std::uint8_t> b;
  // WAV fields are little-endian, so the low byte goes first: 1000 (0x3E8) is written as E8 03 00
  // 00.
  auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i))); };
  auto u16 = [&](std::uint16_t v) { b.push_back(std::uint8_t(v)); b.push_back(std::uint8_t(v >> 8)); };
  auto tag = [&](const char* t) { for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(t[i])); };
  // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk and 8 for
  // the data header make 36, plus two bytes a sample.
  tag("RIFF"); u32(std::uint32_t(36 + pcm.size() * 2)); tag("WAVE");
  // Format 1 is uncompressed PCM with one channel. The byte rate is rate * 2 and a frame takes 2
  // bytes, both because of 16-bit mono; another layout would have to change these fields together.
  tag("fmt "); u32(16); u16(1); u16(1); u32(std::uint32_t(rate)); u32(std::uint32_t(rate * 2)); u16(2); u16(16);
  tag("data"); u32(std::uint32_t(pcm.size() * 2));
  for (std::int16_t s : pcm) u16(std::uint16_t(s));
  return b;
}

// Plays the same half second looping and once with a queue much shorter than the clip, and checks
// in each frame that the queue neither runs dry nor outgrows its limit.
TEST(AudioStreamTest, StreamedClipsKeepTheirQueueFedAcrossTheLoopAndReleaseItAtTheEnd) {
  World world;
  AudioSettings settings;
  // Three buffers of 1000 frames hold about 0.14 s at 22050 Hz, while the clip needs 12 of them,
  // so it can't play through without refills.
  settings.streamBufferFrames = 1000;
  settings.streamBufferCount = 3;
  AudioSystem* system = world.AddSystem(std::make_unique<AudioSystem>(world, settings));
  auto dev = std::make_unique<RecordingAudioDevice>();
  // Taken before the move, since the unique pointer is empty afterwards. The system then owns the
  // device, and this pointer only looks at it.
  RecordingAudioDevice* device = dev.get();
  system->SetDevice(std::move(dev));

  std::vector<std::int16_t> pcm(11025);  // 0.5 s
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = std::int16_t(i % 200 * 100);
  for (bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "looping" : "once");
    auto clip = AudioClip::FromEncoded("music", Wav(pcm, 22050), AudioClipLoadType::Streaming);
    ASSERT_NE(clip, nullptr);
    // A streamed clip holds no decoded samples, yet its length is known before anything has
    // played.
    EXPECT_TRUE(clip->pcm().empty());
    EXPECT_DOUBLE_EQ(clip->length(), 0.5);
    GameObject* go = world.CreateGameObject("Music");
    auto* s = go->AddComponent<AudioSource>();
    s->SetPlayOnAwake(false);
    s->SetClip(clip);
    s->SetLoop(loop);
    s->Play();
    int frames = 0;
    // 90 frames are three passes of the clip, so the looping run crosses the seam more than once.
    for (; frames < 90 && s->isPlaying(); ++frames) {  // up to 1.5 s
      world.StepFrame(1 / 60.0f, 1 / 60.0f);
      // The step may have ended the sound, and then there is no voice left to look up.
      if (!s->isPlaying()) break;
      const RecordingAudioDevice::Voice* v = device->voice(system->voiceOf(s));
      ASSERT_NE(v, nullptr);
      // In the last 0.05 s of a single pass the voice may have played out its queue before the
      // source counts as ended, so its state is left open there.
      if (loop || s->time() < 0.45) {
        EXPECT_EQ(v->state, AudioVoiceState::Playing) << "frame " << frames;
      }
      EXPECT_GE(v->queue.size(), 1u);
      EXPECT_LE(v->queue.size(), 3u);
      EXPECT_LE(device->bufferCount(), 3u) << "played buffers are given back";
      EXPECT_LE(s->time(), 0.5);
    }
    if (loop) {
      EXPECT_TRUE(s->isPlaying());
      EXPECT_EQ(frames, 90);
      // A looping source doesn't end by itself. Destroying it must give back the queued buffers
      // just as reaching the end does, which the check below expects of both runs.
      world.DestroyImmediate(go);
    } else {
      EXPECT_FALSE(s->isPlaying());
      EXPECT_NEAR(frames / 60.0, 0.5, 0.1);
    }
    EXPECT_EQ(device->bufferCount(), 0u);
  }
  EXPECT_EQ(device->invalidCalls(), 0);
}

}  // namespace
}  // namespace eng::testing

namespace eng::testing {
namespace {

// Takes one source through its activations: a template that stays silent, a copy that starts by
// itself, a stop and a restart through SetActive, and the end by destruction.
TEST_F(AudioTest, PlayOnAwakeStartsWhenEnabledAndDeactivationStopsAndFreesTheVoice) {
  auto hum = Tone(0.5);
  // Play on awake isn't set here, so the copy starting by itself relies on it being on by default.
  world.RegisterTemplate("Audio/LoopingSource", [&] {
    GameObject* t = world.CreateGameObject("LoopingSource");
    auto* s = t->AddComponent<AudioSource>();
    s->SetClip(hum);
    s->SetLoop(true);
    s->SetVolume(0.7f);
    return t;
  });
  GameObject* copy = world.Instantiate(world.GetTemplate("Audio/LoopingSource"));
  auto* s = copy->GetComponent<AudioSource>();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->isPlaying()) << "playOnAwake plays the copy once it is enabled";
  EXPECT_FALSE(world.GetTemplate("Audio/LoopingSource")->GetComponent<AudioSource>()->isPlaying())
      << "templates never play";
  Frames(1);
  ASSERT_NE(VoiceOf(s), nullptr);
  EXPECT_FLOAT_EQ(VoiceOf(s)->params.gain, 0.7f);

  // Both checks follow without a frame: deactivation stops the sound and frees its voice right
  // away.
  copy->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(system->stats().voiced, 0);
  // Play on awake is still on, so activating starts the sound again without a call to Play.
  copy->SetActive(true);
  Frames(1);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(system->stats().voiced, 1);

  // A copy of a playing source that does not play on awake is silent until asked.
  s->SetPlayOnAwake(false);
  GameObject* quiet = world.Instantiate(copy);
  EXPECT_FALSE(quiet->GetComponent<AudioSource>()->isPlaying());
  // Takes effect at the end of the frame, hence the step. The count of 0 also shows that the quiet
  // copy has not started since.
  world.Destroy(copy);
  Frames(1);
  EXPECT_EQ(system->stats().sounds, 0) << "a destroyed source's sound ends with it";
  EXPECT_EQ(device->playingVoiceCount(), 0);
  EXPECT_EQ(device->invalidCalls(), 0);
}

}  // namespace
}  // namespace eng::testing
