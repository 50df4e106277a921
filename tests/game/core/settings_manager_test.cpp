// Player settings: first-start defaults, stored values, change actions and their reach.
#include "game/core/settings_manager.h"

#include <gtest/gtest.h>

#include "core_test_support.h"
#include "engine/audio/audio_listener.h"
#include "engine/render/quality_settings.h"
#include "game/core/dependency_injector.h"
#include "game/core/platform_services.h"

namespace game {
namespace {

class SettingsManagerTest : public test::CoreTest {
 protected:
  // Goes through the injector, so repeated calls share one manager until the injector is reset.
  // Tests that need stored values write them to TryCatchPrefs before the first call.
  SettingsManager& settings() { return *DI::DependencyInjector::Resolve<SettingsManager>(); }
};

// Keeps each call in order, so a test can check how often the car was told as well as what it was
// told.
struct FakeCar : IPlayerCarOptions {
  std::vector<bool> tractionControl;
  void SetTractionControlEnabled(bool enabled) override { tractionControl.push_back(enabled); }
};

TEST_F(SettingsManagerTest, FirstStartDefaults) {
  // The listener's own start-up volume is also 1.0, so it is moved away first. Reading 1.0 further
  // down then shows that the settings wrote it.
  eng::AudioListener::SetVolume(0.3f);
  SettingsManager& s = settings();
  EXPECT_EQ(s.controlsType(), ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS);
  EXPECT_EQ(s.graphicsQuality().GetValue(), GraphicsQualitySettings::ULTRA);
  s.ApplyQualitySettings();
  EXPECT_EQ(PlatformServices::qualityLevel(), 1);
  EXPECT_FLOAT_EQ(s.musicVolume().GetValue(), 1.0f);
  EXPECT_FLOAT_EQ(s.soundVolume().GetValue(), 1.0f);
  EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 1.0f) << "set from the stored sound volume";
  EXPECT_FLOAT_EQ(s.tiltSensivity().GetValue(), 2.6f);
  EXPECT_FALSE(s.isTracktionControlOn().GetValue());
  EXPECT_FALSE(s.isSmoothThrottleEnabled().GetValue());
  EXPECT_TRUE(s.isSmokeEnabled().GetValue());
  EXPECT_TRUE(s.isDynamicCameraEnabled().GetValue());
  EXPECT_EQ(s.selectedLanguage().GetValue(), SystemLanguage::Unknown);
  EXPECT_TRUE(s.autoSelectLanguage().GetValue());
  EXPECT_EQ(s.networkPlayerName(), "");
  EXPECT_TRUE(s.isSoundOn());
  EXPECT_FALSE(s.NeedToUseXFrame());
  EXPECT_TRUE(s.initialized());
  EXPECT_FALSE(TryCatchPrefs::HasKey("controlsType_v2")) << "reading defaults stores nothing";
}

TEST_F(SettingsManagerTest, StoredOptionsFromAnEarlierRunAreRead) {
  // Stored numbers count from zero while the names count from one: 2 reads back as type 3, and
  // type 1 is stored as 0.
  TryCatchPrefs::SetInt("controlsType_v2", 2);
  TryCatchPrefs::SetString("networkPlayerName", "Nika");
  TryCatchPrefs::SetFloat("soundVolume", 0.4f);
  // The smoke option is stored under this key, which differs from its accessor's name. Changing
  // the key would lose the choice players have already stored.
  TryCatchPrefs::SetInt("isRivalsSmokeEnabled", 0);
  TryCatchPrefs::SetInt("graphicsQuality", 1);
  SettingsManager& s = settings();
  EXPECT_EQ(s.controlsType(), ControlsType::CONTROLS_TYPE_3_TILT_AND_PEDALS);
  EXPECT_EQ(s.networkPlayerName(), "Nika");
  EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 0.4f);
  EXPECT_FALSE(s.isSmokeEnabled().GetValue());
  EXPECT_EQ(s.graphicsQuality().GetValue(), GraphicsQualitySettings::HIGH);
}

TEST_F(SettingsManagerTest, ControlsTypeIsStoredAndAnnouncedOnlyWhenItChanges) {
  SettingsManager& s = settings();
  std::vector<ControlsType> seen;
  s.onControlsTypeChanged().Add(eng::HandlerKey::Of("seen"), [&](ControlsType t) { seen.push_back(t); });
  // Type 2 is already the default, so this is no change: no handler runs and no key is written.
  s.SetControlsType(ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS);
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(TryCatchPrefs::HasKey("controlsType_v2"));
  s.SetControlsType(ControlsType::CONTROLS_TYPE_1_STEERING_WHEEL_AND_PEDALS);
  EXPECT_EQ(seen, (std::vector<ControlsType>{ControlsType::CONTROLS_TYPE_1_STEERING_WHEEL_AND_PEDALS}));
  // The fallback of -1 tells a missing key from type 1, whose stored value is 0.
  EXPECT_EQ(TryCatchPrefs::GetInt("controlsType_v2", -1), 0);
  s.SetNetworkPlayerName("Drifter");
  EXPECT_EQ(TryCatchPrefs::GetString("networkPlayerName"), "Drifter");
}

TEST_F(SettingsManagerTest, QualityChoicesMapToTheEngineLevels) {
  SettingsManager& s = settings();
  // HIGH and LOW share level 0, and only ULTRA reaches level 1, which the renderer draws as its
  // HIGH row. The player's names and the renderer's names therefore do not line up.
  struct Case {
    GraphicsQualitySettings quality;
    int level;
    eng::QualityLevel drawn;  // the renderer's row
  };
  // The order matters. Settings start at ULTRA with level 1, and the cases expect 0, 1 and 0, so
  // each one has to move the level and a skipped update would show.
  for (const Case& c : {Case{GraphicsQualitySettings::LOW, 0, eng::QualityLevel::LOW},
                        Case{GraphicsQualitySettings::ULTRA, 1, eng::QualityLevel::HIGH},
                        Case{GraphicsQualitySettings::HIGH, 0, eng::QualityLevel::LOW}}) {
    s.graphicsQuality().SetValue(c.quality);  // the change action applies it
    EXPECT_EQ(PlatformServices::qualityLevel(), c.level) << int(c.quality);
    EXPECT_EQ(eng::QualitySettings::level(), c.drawn) << int(c.quality);
  }
  // A stored value without a map entry is logged and changes nothing.
  TryCatchPrefs::SetInt("graphicsQuality", 7);
  // Drops the cached manager, so the next settings() call builds one that reads the stored 7. The
  // reference s is not used after this.
  DI::DependencyInjector::Reset();
  eng::LogCapture log;
  settings().ApplyQualitySettings();
  // Level 0 is left over from the last case, HIGH. The unmapped value must neither raise it nor
  // fall back to the default's level 1.
  EXPECT_EQ(PlatformServices::qualityLevel(), 0);
  EXPECT_EQ(log.Count("ApplyQualitySettings", eng::LogType::Error), 1);
}

TEST_F(SettingsManagerTest, AQualityLevelPinnedOnTheCommandLineOutlivesTheStoredChoice) {
  // Pinned before the manager is resolved, as a command-line option would be in place before the
  // stored settings are applied.
  ASSERT_TRUE(eng::QualitySettings::Pin("LOW"));
  SettingsManager& s = settings();
  s.ApplyQualitySettings();  // start-up: the stored ULTRA would draw at HIGH
  s.graphicsQuality().SetValue(GraphicsQualitySettings::ULTRA);
  EXPECT_EQ(PlatformServices::qualityLevel(), 1) << "the player's choice is still kept";
  // The two levels part here: the platform value follows the player's ULTRA, while the renderer
  // stays on the pinned row.
  EXPECT_EQ(eng::QualitySettings::level(), eng::QualityLevel::LOW);
}

TEST_F(SettingsManagerTest, ChangeActionsReachTheListenerTheMusicAndThePlayersCar) {
  SettingsManager& s = settings();
  s.soundVolume().SetValue(0.0f);
  EXPECT_FALSE(s.isSoundOn());
  EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 0.0f);
  s.soundVolume().SetValue(3.0f);
  EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 1.0f) << "clamped";

  std::vector<float> music;
  SettingsManager::links().setMusicVolume = [&](float v) { music.push_back(v); };
  s.musicVolume().SetValue(0.5f);
  // A difference of 0.00001 counts as the same value, so the music link hears 0.5 once and is not
  // called again.
  s.musicVolume().SetValue(0.50001f);
  EXPECT_EQ(music, (std::vector<float>{0.5f}));

  // Traction control reaches the car only while a ride has one.
  s.isTracktionControlOn().SetValue(true);  // no link: only stored
  FakeCar car;
  // Captured by reference in the link, so pointing it at the car later is enough to start a ride;
  // null stands for no ride.
  FakeCar* current = nullptr;
  SettingsManager::links().playerCar = [&]() -> IPlayerCarOptions* { return current; };
  // The link exists now but returns null, so this change must pass without a call. The recorded
  // list holds only the later true.
  s.isTracktionControlOn().SetValue(false);
  current = &car;
  s.isTracktionControlOn().SetValue(true);
  EXPECT_EQ(car.tractionControl, (std::vector<bool>{true}));
  EXPECT_EQ(TryCatchPrefs::GetInt("isTracktionControlOn", -1), 1);
}

}  // namespace
}  // namespace game
