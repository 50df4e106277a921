// The car's sound on the silent device: the engine layers heard and pitched by the engine speed of
// a driving car, the layer crossfade and the redline window, the blow-off timing and its share, the
// crash thresholds and loudness, the skid sources by body type and surface, mute and pause.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "engine/audio/audio_system.h"
#include "engine/audio/recording_audio_device.h"
#include "engine/core/log.h"
#include "engine/data/files.h"
#include "game/core/dependency_injector.h"
#include "game/core/settings_manager.h"
#include "game/physics/vehicle_random.h"
#include "game/progress/gd_manager.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/ride/car_sound.h"
#include "game/ride/car_sound_templates.h"
#include "tests/game/core/core_test_support.h"
#include "tests/game/physics/vehicle/test_scene.h"

namespace game {
namespace {

// Frame length for the tests that feed frames by hand. The driving test steps the scene and uses
// the scene's own frame length.
constexpr float kDt = 1.0f / 50.0f;

// Each test gets a fresh scene whose audio goes to a recording device, so a test can read either
// the volume set on a source or the parameters that reached the device voice. Tests feed CarSound
// hand-made frames through Tick, except the driving test, which runs the real car.
class CarSoundTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    eng::Files::SetDataPath(std::string(KV_SOURCE_DIR) + "/assets");
    VehicleRandom::SetSeed(35);
    scene = std::make_unique<testing::Scene>();
    scene->AddGround();
    auto recording = std::make_unique<eng::RecordingAudioDevice>();
    // The raw pointer has to be taken here: the next line moves ownership to the world's audio
    // system and leaves `recording` null. It is valid only while the scene lives.
    device = recording.get();
    eng::AudioSystem::Of(scene->world).SetDevice(std::move(recording));
    settings = DI::DependencyInjector::Resolve<SettingsManager>();
    gd = eng::GameObject::Create("GDManager")->AddComponent<GDManager>();
  }
  void TearDown() override {
    // Torn down in reverse order of creation, so the car goes while the scene it was built in
    // still exists.
    car.reset();
    scene.reset();
    eng::Files::SetDataPath("");
    CoreTest::TearDown();
  }

  /// A car resting on the ground with its sound bound; `motorcycle` relabels the body type first.
  CarSound* AddCarWithSound(bool motorcycle = false, bool withAsphaltSkids = true) {
    // On a repeated call the new car is built before the assignment destroys the old one. Use only
    // the most recently returned sound, since earlier ones hung on the previous car's body.
    car = std::make_unique<testing::TestCar>(testing::SimpleCarSettings(), eng::Vector3{0, 0.6f, 0});
    EXPECT_TRUE(car->initialized);
    // Only the label changes; the car is already built. It must be set before SetupScript, because
    // the sound picks its skid sources by body type.
    if (motorcycle) car->settings->bodySettings->type = BodySettings::BodyType::Motorcycle;
    eng::GameObject* go = eng::GameObject::Create("CarSound", car->body->transform());
    auto* sound = go->AddComponent<CarSound>();
    ApplyDefaultCarSoundClips(*sound);
    // An empty list leaves the car without any skid sources. It is cleared after the default clips
    // are applied, which would otherwise fill it again.
    if (!withAsphaltSkids) sound->asphaltSkids.clear();
    // This pitch range is what the driving test's formula relies on: 0.5 at standstill plus 1.5
    // times the share of top engine speed, so half of maxRpm gives 1.25.
    sound->minEngineSoundPitch = 0.5f;
    sound->maxEngineSoundPitch = 2.0f;
    sound->SetManagers(settings, gd);
    sound->SetupScript(car->car);
    return sound;
  }

  /// A frame of a car rolling at `speed` km/h with `rpm` of 10000 and `throttle`.
  static CarSoundFrame Frame(float throttle, float rpm = 5000, float speed = 60) {
    CarSoundFrame f;
    f.throttle = throttle;
    f.engineRpm = rpm;
    f.maxRpm = 10000;
    f.speedometerSpeedKmH = speed;
    f.wheels.resize(4);
    return f;
  }

  std::unique_ptr<testing::Scene> scene;
  std::unique_ptr<testing::TestCar> car;
  // Not owned; the audio system holds the device.
  eng::RecordingAudioDevice* device = nullptr;
  SettingsManager* settings = nullptr;
  GDManager* gd = nullptr;
};

TEST_F(CarSoundTest, ADrivingCarIsHeardWithItsEnginePitchFollowingTheEngineSpeed) {
  CarSound* sound = AddCarWithSound();
  car->input.SetThrottle(1);
  auto& audio = eng::AudioSystem::Of(scene->world);
  struct Sample {
    float rpm, pitch, gain;
  };
  std::vector<Sample> samples;
  for (int frame = 0; frame < 200; ++frame) {
    // The scene steps first and the audio system second, so the voice read below carries the
    // parameters of this frame.
    scene->Step();
    audio.Step(scene->dt());
    const auto* voice = device->voice(audio.voiceOf(sound->engineOnSound));
    ASSERT_NE(voice, nullptr) << "the on-throttle layer holds a device voice";
    samples.push_back({car->engine->rpm(), voice->params.pitch, voice->params.gain});
  }
  const float maxRpm = car->settings->engineSettings->maxRpm;
  // The baseline is the 21st frame, which leaves the first moments after spawning out of the
  // comparison.
  const Sample& first = samples[20];
  const Sample& last = samples.back();
  ASSERT_GT(last.rpm, first.rpm + 1000) << "the car's engine revs up under full throttle";
  EXPECT_GT(last.pitch, first.pitch);
  // The ratio is clamped to 1, so an engine running past maxRpm is still expected at a pitch of
  // 2.0 and no higher.
  EXPECT_NEAR(last.pitch, 0.5f + 1.5f * std::min(1.0f, last.rpm / maxRpm), 0.05f)
      << "the pitch has caught up with the engine speed";
  EXPECT_GT(last.gain, 0.5f) << "full throttle is heard";
  const auto* wind = device->voice(audio.voiceOf(sound->windSound));
  ASSERT_NE(wind, nullptr);
  EXPECT_GT(wind->params.gain, 0) << "the wind follows the speed";
  EXPECT_EQ(device->invalidCalls(), 0);
}

TEST_F(CarSoundTest, EngineLayersCrossfadeAndTheRedlineWindowExcludesItsBounds) {
  CarSound* sound = AddCarWithSound();
  sound->enableRedlineSoundEffects = true;
  // The on-throttle layer normally plays at the throttle, 0.8 here. It is cut to 0 only when the
  // redline flag is set and the drift angle, ignoring its sign, lies strictly between 55 and 65
  // degrees: 60 and -60 are cut, 55 and 65 are not.
  struct Case {
    float drift;
    bool redline;
    float expectedOnVolume;
  } cases[] = {{60, true, 0}, {-60, true, 0}, {55, true, 0.8f}, {65, true, 0.8f}, {60, false, 0.8f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drift);
    CarSoundFrame f = Frame(0.8f);
    f.driftAngleDeg = c.drift;
    f.isOnRedline = c.redline;
    sound->Tick(f, kDt);
    EXPECT_FLOAT_EQ(sound->engineOnSound->volume(), c.expectedOnVolume);
  }
  // Idle fades out by half the engine's top speed; the off layer takes the rest.
  struct Idle {
    // Idle volume is 0.5 x (1 - rpm / 5000), not below 0. At 2500 rpm that is 0.25, and the off
    // layer gets 1 - 0.25 / 0.5 = 0.5; from 5000 rpm up idle is 0 and the off layer plays at 1.
    float rpm, idleVolume;
  } idles[] = {{0, 0.5f}, {2500, 0.25f}, {5000, 0}, {9000, 0}};
  for (const Idle& c : idles) {
    SCOPED_TRACE(c.rpm);
    // The same frame is fed twice, so the volumes are read after a second tick on unchanged input
    // and not straight after the jump from the previous case.
    sound->Tick(Frame(0, c.rpm), kDt);
    sound->Tick(Frame(0, c.rpm), kDt);
    EXPECT_NEAR(sound->engineIdleSound->volume(), c.idleVolume, 1e-5f);
    EXPECT_NEAR(sound->engineOffSound->volume(), 1 - c.idleVolume / 0.5f, 1e-5f);
  }
}

TEST_F(CarSoundTest, BlowOffAfterFiveSecondsAtFullThrottleInItsShareOfReleases) {
  CarSound* sound = AddCarWithSound();
  ASSERT_NE(sound->zututuSound, nullptr);
  // 40 frames at full throttle of 1/8 s (exactly 5 s) or of 0.1225 s (4.9 s).
  auto pull = [&](float frameSeconds, float releaseTo) {
    // 0.125 is exact in binary, so 40 additions reach 5 s without rounding error and test the
    // limit itself.
    for (int i = 0; i < 40; ++i) sound->Tick(Frame(1), frameSeconds);
    // Stops a blow-off left over from the previous release, so isPlaying below answers for this
    // release alone.
    sound->zututuSound->Stop();
    sound->Tick(Frame(releaseTo), 0.1f);
    EXPECT_FLOAT_EQ(sound->currentTimeForZututu, 0) << "the timer restarts after any release";
    return sound->zututuSound->isPlaying();
  };
  int played = 0;
  const int releases = 2000;
  for (int i = 0; i < releases; ++i) played += pull(0.125f, 0.5f);
  // With a chance of 0.3 the share over 2000 releases has a standard deviation of about 0.01, so
  // the tolerance is roughly three deviations: 540 to 660 plays pass.
  EXPECT_NEAR(double(played) / releases, 0.3, 0.03);
  // Fifty tries rule out luck: at a chance of 0.3, fifty silent releases in a row would be next to
  // impossible.
  for (int i = 0; i < 50; ++i) EXPECT_FALSE(pull(0.1225f, 0.5f)) << "4.9 s is not long enough";
}

TEST_F(CarSoundTest, CrashesSoundFromFifteenKmHAtTheLoudnessOfTheAveragedSpeed) {
  CarSound* sound = AddCarWithSound();
  // Thirty equal frames settle the speed average. The speed is negative to show that reversing
  // counts by its magnitude.
  for (int i = 0; i < 30; ++i) sound->Tick(Frame(0.5f, 3000, -37.5f), kDt);
  EXPECT_FLOAT_EQ(sound->averageSpeed(), 37.5f);
  // OnCollision takes metres per second, hence the division by 3.6. The limit is inclusive: 14.9
  // km/h is silent and 15 km/h sounds.
  sound->OnCollision(14.9f / 3.6f, false);
  EXPECT_FALSE(sound->crashSound->isPlaying()) << "below 15 km/h";
  sound->OnCollision(15.0f / 3.6f, true);
  EXPECT_FALSE(sound->crashSound->isPlaying()) << "the other object is on the NoCrashSound layer";
  sound->OnCollision(15.0f / 3.6f, false);
  ASSERT_TRUE(sound->crashSound->isPlaying());
  // Loudness comes from the car's averaged speed, not from the impact speed, which was only 15
  // km/h here.
  EXPECT_FLOAT_EQ(sound->crashSound->volume(), 0.5f) << "half of full loudness at 37.5 of 75 km/h";
  // A marker volume that a new crash would overwrite. It survives a hit of 40 m/s, which shows the
  // second crash was ignored.
  sound->crashSound->SetVolume(0.1f);
  sound->OnCollision(40, false);
  EXPECT_FLOAT_EQ(sound->crashSound->volume(), 0.1f) << "silent while the crash still plays";
}

TEST_F(CarSoundTest, SkidSourcesByBodyTypeAndSurface) {
  struct Case {
    bool motorcycle, asphalt;
    std::size_t skidSources;
  } cases[] = {{false, true, 4}, {true, true, 2}, {false, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.motorcycle << c.asphalt);
    CarSound* sound = AddCarWithSound(c.motorcycle, c.asphalt);
    EXPECT_EQ(sound->wheelsSounds().size(), c.skidSources);
    car->car->onExhaustExplosion.Invoke();
    EXPECT_EQ(sound->exhaustSound->isPlaying(), !c.motorcycle) << "a motorcycle has no backfire sound";
  }
  CarSound* sound = AddCarWithSound();
  CarSoundFrame f = Frame(1);
  // The first value says whether the wheel touches the ground and the last is the skid strength,
  // which becomes the source's volume. The surface picks the clip: GRASS plays grassSkid and MUD
  // plays sandSkid.
  f.wheels[0] = {true, true, SkidSmokeType::GRASS, 0.6f};
  f.wheels[1] = {true, true, SkidSmokeType::MUD, 0.1f};  // not above the squeal limit
  f.wheels[2] = {false, true, SkidSmokeType::ASPHALT, 0.9f};  // in the air
  f.wheels[3] = {true, true, SkidSmokeType::MUD, 0.9f};
  sound->Tick(f, kDt);
  auto source = [&](int i) { return sound->wheelsSounds()[std::size_t(i)].second; };
  EXPECT_TRUE(source(0)->isPlaying());
  EXPECT_EQ(source(0)->clip(), sound->grassSkid);
  EXPECT_FLOAT_EQ(source(0)->volume(), 0.6f);
  EXPECT_FALSE(source(1)->isPlaying());
  EXPECT_FALSE(source(2)->isPlaying());
  EXPECT_EQ(source(3)->clip(), sound->sandSkid);
  sound->Tick(f, 0);
  EXPECT_FALSE(source(0)->isPlaying()) << "skids are silent while the frame duration is 0";
}

TEST_F(CarSoundTest, MuteWithoutStopAndPauseZeroTheSourcesOnce) {
  CarSound* sound = AddCarWithSound();
  sound->Tick(Frame(1, 5000, 120), kDt);
  ASSERT_GT(sound->windSound->volume(), 0);
  sound->Mute(true, false);
  // Checked before any further Tick, so Mute itself has to zero the volumes.
  for (eng::AudioSource* s : sound->allAudioSources()) EXPECT_EQ(s->volume(), 0);
  EXPECT_TRUE(sound->engineOnSound->isPlaying()) << "muting without stop keeps the sources running";
  sound->Tick(Frame(1, 5000, 120), kDt);
  EXPECT_EQ(sound->engineOnSound->volume(), 0);
  sound->Mute(false, false);
  sound->Tick(Frame(1, 5000, 120), kDt);
  EXPECT_FLOAT_EQ(sound->engineOnSound->volume(), 1);
  EXPECT_FLOAT_EQ(sound->windSound->volume(), 0.3f);

  gd->SetPause(true);
  for (eng::AudioSource* s : sound->allAudioSources()) EXPECT_EQ(s->volume(), 0);
  // The game is still paused here. The pause zeroes the volumes only once, so a frame of zero
  // duration already sets the on-throttle layer back to the throttle.
  sound->Tick(Frame(1, 5000, 120), 0);
  EXPECT_FLOAT_EQ(sound->engineOnSound->volume(), 1) << "the continuous layers come back on the next frame";
  gd->SetPause(false);

  sound->Mute(true, true);
  EXPECT_FALSE(sound->engineOnSound->isPlaying());
}

TEST_F(CarSoundTest, TheFactoryHookBindsTheSoundToTheCarAndItsCollisions) {
  car = std::make_unique<testing::TestCar>(testing::SimpleCarSettings(), eng::Vector3{0, 0.6f, 0});
  auto* script = car->body->AddComponent<MainVehicleScript>();
  script->SetBaseVehicle(car->car);
  GDVehicleFactoryHooks hooks;
  InstallCarSoundHook(hooks);
  eng::GameObject* soundObject = eng::GameObject::Create("Sound", car->body->transform());
  // The object carries no CarSound, so the hook has to add one, bind it to the car and subscribe
  // it to the script's collisions.
  hooks.setupSound(*soundObject, *car->car, *script);
  auto* sound = soundObject->GetComponent<CarSound>();
  ASSERT_NE(sound, nullptr) << "a plain sound object gets a sound with the default clips";
  sound->SetManagers(settings, gd);
  EXPECT_EQ(sound->ownerVehicle(), car->car);
  EXPECT_EQ(sound->wheelsSounds().size(), 4u);
  ASSERT_NE(sound->crashSound, nullptr);
  eng::Collision hit;
  // 10 m/s is 36 km/h, well above the 15 km/h crash limit.
  hit.relativeVelocity = {0, 0, 10};
  script->onCollisionEnter.Invoke(hit);
  EXPECT_TRUE(sound->crashSound->isPlaying()) << "the car component's collisions reach the sound";
}

TEST_F(CarSoundTest, EveryShippedCarsEngineSoundIsBuiltInAndHeardOnItsCar) {
  // The sound templates every car of the shipped dictionary names.
  std::ifstream in(KV_SOURCE_DIR "/assets/Dictionary/dictionaries_korvessa.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string dictionary = text.str();
  std::set<std::string> named;
  // Group 1 captures the value up to the next quote. The file is searched as plain text, and the
  // set keeps one entry for templates shared by several cars.
  const std::regex field("\"soundPrefabName\"\\s*:\\s*\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(dictionary.begin(), dictionary.end(), field); it != std::sregex_iterator(); ++it)
    named.insert((*it)[1].str());
  // Without this check a missing or unreadable dictionary would leave the loop below with nothing
  // to do and the test would pass.
  ASSERT_FALSE(named.empty());

  eng::World& world = scene->world;
  CarSoundTemplates::Register(world);
  CarSoundTemplates::Register(world);  // a second ride scene registers nothing new
  for (const std::string& path : named) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(world.HasTemplate(path));
    car = std::make_unique<testing::TestCar>(testing::SimpleCarSettings(), eng::Vector3{0, 0.6f, 0});
    auto* script = car->body->AddComponent<MainVehicleScript>();
    script->SetBaseVehicle(car->car);
    eng::GameObject* copy = GDVehicleFactory::LoadAndInstantiateTemplate(path, car->body->transform());
    ASSERT_NE(copy, nullptr);
    GDVehicleFactoryHooks hooks;
    InstallCarSoundHook(hooks);
    hooks.setupSound(*copy, *car->car, *script);
    auto* sound = copy->GetComponent<CarSound>();
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->engineOnClip, nullptr) << "the shipped clips are loaded";
    sound->SetManagers(settings, gd);
    CarSoundFrame frame;
    frame.throttle = 1;
    // Half of the top engine speed, so the pitch must land strictly between the template's own
    // minimum and maximum.
    frame.engineRpm = 4000;
    frame.maxRpm = 8000;
    frame.speedometerSpeedKmH = 40;
    frame.wheels.resize(sound->wheelsSounds().size());
    for (int i = 0; i < 10; ++i) sound->Tick(frame, kDt);
    ASSERT_NE(sound->engineOnSound, nullptr);
    EXPECT_TRUE(sound->engineOnSound->isPlaying());
    EXPECT_GT(sound->engineOnSound->volume(), 0.0f);
    EXPECT_GT(sound->engineOnSound->pitch(), sound->minEngineSoundPitch);
    EXPECT_LT(sound->engineOnSound->pitch(), sound->maxEngineSoundPitch);
    // Removes this car before the next one is built at the same spot; plain reassignment would
    // have both in the scene for a moment.
    car.reset();
  }
}

}  // namespace
}  // namespace game
