// Music and sound on the silent recording device, with the music bundles (the shipped synthesised
// loops) on the local HTTPS server.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "app_test_support.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/recording_audio_device.h"
#include "engine/core/game_object.h"
#include "engine/web/bundle_writer.h"
#include "engine/web/web_system.h"
#include "engine/webserver/local_web_server.h"
#include "game/app/app_neighbours.h"
#include "game/app/garage_state.h"
#include "game/app/music_manager.h"
#include "game/app/ride_state.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/core/settings_manager.h"
#include "game/core/states/states.h"

namespace game {
namespace {

// Reads a whole file as raw bytes. A file that can't be opened gives an empty vector, which
// SetUp's check on the ogg data turns into a failure.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class MusicTest : public test::AppTest {
 protected:
  // Builds a fresh world with its own bundle server. The order matters: the server has to be
  // running before its certificate file and HTTPS address are handed to the web services and the
  // dictionaries.
  void SetUp() override {
    test::AppTest::SetUp();
    // The playlist test runs SetUp again on the same fixture object, so notes from the previous
    // case have to go.
    played.clear();
    lastClip = nullptr;
    eng::LocalWebServerSettings settings;
    settings.root = folder.path() / "server";
    std::filesystem::create_directories(settings.root / "bundles");
    for (const char* name : {"music_garage_1", "music_ride_1", "music_ride_2"}) {
      eng::BundleWriter writer(name);
      std::string error;
      auto ogg = ReadFile(std::string(KV_SOURCE_DIR) + "/assets/Audio/Music/" + name + ".ogg");
      ASSERT_FALSE(ogg.empty());
      // The clip carries the same name as its bundle, so the names collected in played can be
      // compared directly with playlist entries.
      ASSERT_TRUE(writer.Add(name, eng::AssetKind::AudioClip, ogg, error)) << error;
      ASSERT_TRUE(writer.WriteFile(settings.root / "bundles" / name, error)) << error;
    }
    server = std::make_unique<eng::LocalWebServer>(settings);
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
    eng::WebServicesSettings web;
    web.http.caBundlePath = server->caCertificateFile().string();
    web.bundleCacheFolder = folder.path() / "bundlecache";
    eng::WebSystem::Install(*world, std::make_unique<eng::WebServices>(web));
    auto device = std::make_unique<eng::RecordingAudioDevice>();
    eng::AudioSystem::Of(*world).SetDevice(std::move(device));
    ASSERT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(
        R"({"tracks": [{"id": 2, "sceneName": "track_port"}], "commonSettings": {"androidAssetBundlesURL": ")" +
        server->httpsUrl("/bundles/") + R"(", "assetBundlesVersion": 1}})"));
    AppNeighbours::scriptedConnection().connected = true;
    // Id 2 is the one track in the dictionary loaded above.
    AppNeighbours::storedGameDirector().SetLastSelectedTrackId(2);
  }
  // The world goes first, so its web services end while the server is still up. The null check
  // covers a SetUp that stopped before creating the server.
  void TearDown() override {
    world.reset();
    if (server) server->Stop();
    test::AppTest::TearDown();
  }
  MusicManager* music() { return world->FindObjectOfType<MusicManager>(); }
  /// Steps frames of 50 ms of real time (the bundle downloads run on the wall clock meanwhile),
  /// noting every clip the music source starts.
  bool PlayUntil(const std::function<bool()>& done, int maxFrames = 3000) {
    // The condition is tested before each frame, so one that already holds steps nothing. The
    // default limit of 3000 frames is 150 s of game time but needs only about 3 s or more of real
    // time.
    for (int i = 0; i < maxFrames && !done(); ++i) {
      world->StepFrame(0.05f, 0.05f);
      eng::AudioSource* source = music()->audioSource();
      // A start is noticed by a change of clip object, not of name, so a track that repeats counts
      // again when it comes back as a new clip. Holding lastClip as a shared pointer keeps the old
      // clip alive, so a new one can't reuse its address and pass for it.
      if (source->clip() && source->clip() != lastClip && source->isPlaying()) {
        lastClip = source->clip();
        played.push_back(lastClip->name());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more so that a condition met in the very last frame still counts.
    return done();
  }

  std::unique_ptr<eng::LocalWebServer> server;
  std::shared_ptr<eng::AudioClip> lastClip;
  std::vector<std::string> played;
};

TEST_F(MusicTest, ThePlaylistFollowsTheStateAndEnteringTheGarageAgainRestartsIt) {
  StartGame();
  ASSERT_TRUE(PlayUntil([&] { return played.size() == 1; }));
  EXPECT_EQ(played, std::vector<std::string>{"music_garage_1"});
  // Compares addresses: the manager must point at its own garage list, not at a copy with equal
  // contents.
  EXPECT_EQ(music()->currentPlayList(), &music()->garagePlayList);
  EXPECT_TRUE(music()->audioSource()->ignoreListenerVolume());
  // The bundle leaves memory once its clip plays; the clip stays.
  auto* loader = world->FindObjectOfType<AssetBundlesLoader>();
  EXPECT_TRUE(PlayUntil([&] { return loader->assetBundlesMemCache.empty(); }));

  States::Change<RideState>();
  ASSERT_TRUE(PlayUntil([&] { return played.size() == 2; }));
  // Either ride track may be picked first, so only the prefix is checked.
  EXPECT_EQ(played[1].rfind("music_ride_", 0), 0u) << played[1];
  States::Change<GarageState>();
  ASSERT_TRUE(PlayUntil([&] { return played.size() == 3; }));
  EXPECT_EQ(played[2], "music_garage_1");
  EXPECT_TRUE(music()->audioSource()->isPlaying());
}

// Runs each list in a fresh world with a fixed picker and compares the first three starts.
TEST_F(MusicTest, NoTrackPlaysTwiceInARowInAListOfTwoButAOneTrackListRepeats) {
  struct Case {
    std::string what;
    std::vector<std::string> garageList;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      // The picker always says 0: the track just played is skipped for the next one.
      {"two tracks", {"music_ride_1", "music_ride_2"}, {"music_ride_1", "music_ride_2", "music_ride_1"}},
      {"one track", {"music_garage_1"}, {"music_garage_1", "music_garage_1", "music_garage_1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The framework has already called SetUp before the test body, so each case first tears that
    // world down and builds another. The last one is left to the framework's own TearDown.
    TearDown();
    SetUp();
    StartGame();
    music()->garagePlayList = c.garageList;
    // With two tracks, index 0 gives music_ride_1, then music_ride_2 because the first is skipped,
    // then music_ride_1 again. With one track there is nothing else to choose, so it repeats.
    music()->pickIndex = [](int) { return 0; };
    ASSERT_TRUE(PlayUntil([&] { return played.size() == 3; }));
    EXPECT_EQ(played, c.expected);
  }
}

TEST_F(MusicTest, VolumesAndOneShots) {
  StartGame();
  Step();
  MusicManager* m = music();
  // Music on and off change the volume in effect only.
  m->SetMusicVolume(0);
  // A volume of zero counts as music being off.
  EXPECT_FALSE(m->isMusicOn());
  m->SwitchMusicOnOff();
  // Switching on from a volume of zero goes to full volume, as there is no audible level to return
  // to.
  EXPECT_EQ(m->musicVolume(), 1.0f);
  m->SetMusicVolume(0.4f);
  // Music is already on at 0.4 here, so turning it on again must leave the level alone.
  m->SetIsMusicOn(true);
  EXPECT_EQ(m->musicVolume(), 0.4f);
  EXPECT_FLOAT_EQ(m->audioSource()->volume(), 0.4f);
  // The settings' music volume reaches the manager.
  DI::DependencyInjector::Resolve<SettingsManager>()->musicVolume().SetValue(0.25f);
  // No frame is stepped after the setting changes, so the manager has to take the new value within
  // SetValue.
  EXPECT_EQ(m->musicVolume(), 0.25f);

  SoundManager* sound = world->FindObjectOfType<SoundManager>();
  // 4410 mono samples at 44100 Hz last 0.1 s, short enough to end within the frames stepped below.
  auto clip = eng::AudioClip::FromSamples("beep", std::vector<std::int16_t>(4410, 1000), 1, 44100);
  struct Case {
    float soundVolume;
    bool plays;
  };
  // The silent case runs first, so no object left by an audible shot can be mistaken for one of
  // its own.
  for (const Case& c : {Case{0.0f, false}, Case{1.0f, true}}) {
    SCOPED_TRACE(c.soundVolume);
    DI::DependencyInjector::Resolve<SettingsManager>()->soundVolume().SetValue(c.soundVolume);
    sound->PlayOneShot(clip, eng::Vector3(1, 0, 2), 0.8f);
    // The one-shot is recognised by the name of the object that plays it. At zero sound volume
    // that object isn't created at all.
    EXPECT_EQ(world->Find("One shot audio") != nullptr, c.plays);
    Step(30);  // the one-shot ends and its object goes
  }
  // A button click without a clip and without click sounds plays nothing.
  sound->PlayButtonClickSound();
  EXPECT_FALSE(sound->buttonClickAS->isPlaying());
}

}  // namespace
}  // namespace game
