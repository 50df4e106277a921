// The settings screen: every control shows and sets its stored option, showing stores nothing, the
// quality is stored once 0.1 s after the last change, the language entries and their choice, the
// debug line's cycle, the edit-controls and apply buttons; both sizes rendered.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/core/localization_manager.h"
#include "game/core/platform_services.h"
#include "game/core/settings_manager.h"
#include "game/core/time_helper.h"
#include "game/core/try_catch_prefs.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/settings/settings_panel.h"
#include "game/gui/settings/settings_templates.h"
#include "game/identity/user_id_helper.h"
#include "game/gui/ride/edit_controls_panel.h"
#include "game/gui/ride/input_panel.h"
#include "game/gui/ride/ride_panel_templates.h"
#include "gui_test_kit.h"

namespace game {
namespace {

class SettingsPanelTest : public test::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    TimeHelper::Spawn();
    RegisterSettingsPanelTemplates(*world);
    RegisterRidePanelTemplates(*world);  // the layout editor and the controls it edits
    LoadScreensScene<BaseCanvas>();
    Step();
  }
  SettingsManager& settings() const { return *DI::DependencyInjector::Resolve<SettingsManager>(); }
  std::vector<std::string> Chosen(SettingsPanel* p) const {
    std::vector<std::string> out;
    for (const auto& h : p->controlsTypes) {
      EXPECT_NE(h.activeGO->activeSelf(), h.inactiveGO->activeSelf());
      if (h.activeGO->activeSelf()) out.push_back(std::string(eng::EnumToString(h.controlsType)));
    }
    return out;
  }
  void Seconds(float s) { Step(int(s * 60.0f + 0.5f)); }
};

TEST_F(SettingsPanelTest, ShowingSetsTheControlsFromTheStoredOptionsAndEachControlStoresItsOwn) {
  // An earlier run's options.
  TryCatchPrefs::SetInt("controlsType_v2", 2);
  TryCatchPrefs::SetFloat("tiltSensivity", 3.5f);
  TryCatchPrefs::SetFloat("musicVolume", 0.25f);
  TryCatchPrefs::SetFloat("soundVolume", 0.5f);
  TryCatchPrefs::SetInt("isTracktionControlOn", 1);
  TryCatchPrefs::SetInt("isRivalsSmokeEnabled", 0);
  UserIDHelper::Initialize();
  UserIDHelper::userConfirmedCloudSave()->SetValue(false);
  int stores = 0;
  settings().tiltSensivity().onValueChangedAction().Add(eng::HandlerKey::Of("t"), [&](float) { ++stores; });
  settings().musicVolume().onValueChangedAction().Add(eng::HandlerKey::Of("m"), [&](float) { ++stores; });
  settings().isSmokeEnabled().onValueChangedAction().Add(eng::HandlerKey::Of("s"), [&](bool) { ++stores; });

  auto* panel = manager->Show<SettingsPanel>();
  EXPECT_EQ(Chosen(panel), std::vector<std::string>{"CONTROLS_TYPE_3_TILT_AND_PEDALS"});
  EXPECT_FLOAT_EQ(panel->tiltSensSlider->value(), 3.5f);
  EXPECT_FLOAT_EQ(panel->musicVolumeSlider->value(), 0.25f);
  EXPECT_FLOAT_EQ(panel->soundVolumeSlider->value(), 0.5f);
  EXPECT_TRUE(panel->isTractionControlToggle->isOn());
  EXPECT_FALSE(panel->smoothThrottleToggle->isOn());
  EXPECT_FALSE(panel->rivalsSmokeToggle->isOn());
  EXPECT_TRUE(panel->dynamicCameraToggle->isOn());
  EXPECT_TRUE(panel->cloudSaveToggle->gameObject()->activeSelf());
  EXPECT_FALSE(panel->cloudSaveToggle->isOn());
  EXPECT_EQ(stores, 0) << "setting the controls stores nothing";

  // Each control, moved as a player moves it, stores its own option.
  ClickNamed(panel->gameObject(), "ControlType1Button");
  EXPECT_EQ(settings().controlsType(), ControlsType::CONTROLS_TYPE_1_STEERING_WHEEL_AND_PEDALS);
  EXPECT_EQ(TryCatchPrefs::GetInt("controlsType_v2", -1), 0);
  EXPECT_EQ(Chosen(panel), std::vector<std::string>{"CONTROLS_TYPE_1_STEERING_WHEEL_AND_PEDALS"});
  ClickNamed(panel->gameObject(), "ControlType2Button");
  EXPECT_EQ(TryCatchPrefs::GetInt("controlsType_v2", -1), 1);

  struct SliderCase {
    eng::Slider* slider;
    float value;
    const char* key;
  };
  for (const SliderCase& c : {SliderCase{panel->tiltSensSlider.get(), 1.5f, "tiltSensivity"},
                              SliderCase{panel->musicVolumeSlider.get(), 0.75f, "musicVolume"},
                              SliderCase{panel->soundVolumeSlider.get(), 0.1f, "soundVolume"}}) {
    SCOPED_TRACE(c.key);
    c.slider->SetValue(c.value);
    EXPECT_FLOAT_EQ(TryCatchPrefs::GetFloat(c.key, -1), c.value);
  }
  struct ToggleCase {
    const char* name;
    const char* key;
    std::function<bool()> option;
  };
  const ToggleCase toggles[] = {
      {"isTractionControlToggle", "isTracktionControlOn", [&] { return settings().isTracktionControlOn().GetValue(); }},
      {"smoothThrottleToggle", "isSmoothThrottleEnabled", [&] { return settings().isSmoothThrottleEnabled().GetValue(); }},
      {"rivalsSmokeToggle", "isRivalsSmokeEnabled", [&] { return settings().isSmokeEnabled().GetValue(); }},
      {"dynamicCameraToggle", "isDynamicCameraEnabled", [&] { return settings().isDynamicCameraEnabled().GetValue(); }},
      {"cloudSaveToggle", "userConfirmedCloudSave", [] { return UserIDHelper::userConfirmedCloudSave()->GetValue(); }},
  };
  for (const ToggleCase& c : toggles) {
    SCOPED_TRACE(c.name);
    const bool before = c.option();
    ClickNamed(panel->gameObject(), c.name);
    EXPECT_EQ(c.option(), !before);
    EXPECT_EQ(TryCatchPrefs::GetInt(c.key, -1), before ? 0 : 1);
  }
}

TEST_F(SettingsPanelTest, TheQualityIsStoredOnceATenthOfASecondAfterTheLastChangeAndFollowsTheLanguage) {
  auto* panel = manager->Show<SettingsPanel>();
  eng::Dropdown* quality = panel->graphicsQualityDropdown.get();
  EXPECT_EQ(quality->options, (std::vector<std::string>{"LOW", "HIGH", "ULTRA"}));
  EXPECT_EQ(quality->value(), 2) << "the stored ULTRA";
  std::vector<GraphicsQualitySettings> stored;
  settings().graphicsQuality().onValueChangedAction().Add(eng::HandlerKey::Of("q"),
                                                          [&](GraphicsQualitySettings q) { stored.push_back(q); });
  quality->SetValue(0);
  Step(2);
  quality->SetValue(2);
  Step(2);
  quality->SetValue(1);
  Seconds(0.05f);
  EXPECT_TRUE(stored.empty()) << "still within 0.1 s of the last change";
  Seconds(0.1f);
  EXPECT_EQ(stored, std::vector<GraphicsQualitySettings>{GraphicsQualitySettings::HIGH});
  EXPECT_EQ(TryCatchPrefs::GetInt("graphicsQuality", -1), 1);
  Seconds(0.5f);
  EXPECT_EQ(stored.size(), 1u);

  // While shown, a language change rebuilds the entries; once hidden it no longer does.
  quality->options = {"stale"};
  LocalizationManager::SetLanguage(SystemLanguage::English);
  EXPECT_EQ(quality->options, (std::vector<std::string>{"LOW", "HIGH", "ULTRA"}));
  EXPECT_EQ(quality->value(), 1);
  panel->OnApplyButtonClick();
  EXPECT_FALSE(manager->IsActive<SettingsPanel>());
  quality->options = {"stale"};
  LocalizationManager::SetLanguage(SystemLanguage::English);
  EXPECT_EQ(quality->options, std::vector<std::string>{"stale"});
}

TEST_F(SettingsPanelTest, TheLanguageEntriesStartWithTheAutomaticChoiceAndAChoiceIsStored) {
  PlatformServices::SetSystemLanguage(SystemLanguage::German);
  std::vector<std::string> names;
  for (const auto& [language, name] : LocalizationManager::supportedLanguages()) names.push_back(name);

  struct Case {
    const char* what;
    SystemLanguage stored;
    bool autoSelect;
    int selected;
  };
  const Case cases[] = {
      {"nothing chosen", SystemLanguage::Unknown, true, 0},
      {"automatic", SystemLanguage::German, true, 0},
      {"chosen: not the automatic entry", SystemLanguage::German, false, 5},
      {"chosen, no longer supported", SystemLanguage::Italian, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings().selectedLanguage().currentValue = c.stored;
    settings().autoSelectLanguage().currentValue = c.autoSelect;
    auto* panel = manager->Show<SettingsPanel>();
    ASSERT_EQ(panel->langItems.size(), names.size() + 1);
    EXPECT_EQ(panel->langItems[0].langName, "AUTO (DEUTSCH)");
    EXPECT_EQ(panel->langItems[0].language, SystemLanguage::German);
    EXPECT_TRUE(panel->langItems[0].autoSelectedItem);
    for (std::size_t i = 1; i < panel->langItems.size(); ++i) {
      EXPECT_EQ(panel->langItems[i].langName, names[i - 1]);
      EXPECT_FALSE(panel->langItems[i].autoSelectedItem);
    }
    EXPECT_EQ(panel->languageDropdown->options.front(), "AUTO (DEUTSCH)");
    EXPECT_EQ(panel->languageDropdown->value(), c.selected);
    panel->Hide();
  }

  // Picking the automatic entry stores the device language and the automatic choice; the same
  // language picked by name only clears the automatic choice and loads no texts again.
  settings().selectedLanguage().SetValue(SystemLanguage::English);
  settings().autoSelectLanguage().SetValue(false);
  auto* panel = manager->Show<SettingsPanel>();
  int loads = 0;
  LocalizationManager::onLanguageChanged().Add(eng::HandlerKey::Of("loads"), [&] { ++loads; });
  panel->languageDropdown->SetValue(0);
  EXPECT_EQ(settings().selectedLanguage().GetValue(), SystemLanguage::German);
  EXPECT_TRUE(settings().autoSelectLanguage().GetValue());
  EXPECT_EQ(TryCatchPrefs::GetInt("selectedLanguage", -1), int(SystemLanguage::German));
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(panel->languageDropdown->value(), 0);
  panel->languageDropdown->SetValue(5);
  EXPECT_EQ(settings().selectedLanguage().GetValue(), SystemLanguage::German);
  EXPECT_FALSE(settings().autoSelectLanguage().GetValue());
  EXPECT_EQ(loads, 1) << "the same language is not loaded again";
  EXPECT_EQ(panel->languageDropdown->value(), 5);
  // Another language loaded while the screen shows: the automatic entry is in its words at once.
  LocalizationManager::SetLanguage(SystemLanguage::Russian);
  EXPECT_EQ(panel->languageDropdown->options.front(), "АВТО (DEUTSCH)");
  EXPECT_EQ(panel->languageDropdown->value(), 5);
  LocalizationManager::SetLanguage(SystemLanguage::English);
}

TEST_F(SettingsPanelTest, TheLanguageListOpensByAClickAndARowChoosesItsLanguage) {
  auto* panel = manager->Show<SettingsPanel>();
  Step();
  ui().Click(panel->languageDropdown->gameObject());
  Step();
  ASSERT_TRUE(panel->languageDropdown->isExpanded()) << "the list opened";
  const std::string list = canvasGO()->name() + "/Dropdown List/Item 5";
  eng::GameObject* german = ui().Find(list);
  ASSERT_NE(german, nullptr) << list;
  ui().Click(german);
  Step();
  EXPECT_FALSE(panel->languageDropdown->isExpanded());
  EXPECT_EQ(settings().selectedLanguage().GetValue(), SystemLanguage::German);
  EXPECT_EQ(LocalizationManager::currentLanguage(), SystemLanguage::German);
  LocalizationManager::SetLanguage(SystemLanguage::English);
}

TEST_F(SettingsPanelTest, TheDebugLineCyclesAndTheButtonsLeadOnAndBothSizesLookRight) {
  auto* panel = manager->Show<SettingsPanel>();
  const std::string idLine = panel->udidText->text();
  EXPECT_EQ(idLine.rfind("uID: ", 0), 0u) << idLine;
  EXPECT_NE(idLine.find("    s: DEV"), std::string::npos) << idLine;
  EXPECT_TRUE(test::AllTextKeysInEnglishTable(panel->gameObject()));
  ExpectScreensMatchReferences("settings");

  const std::vector<std::string> expected = {"gameMode:KV, cluster:", "version:1.88, iOSBuildNumber:40,androidBundleVersionCode:130",
                                             idLine};
  for (const std::string& line : expected) {
    ClickNamed(panel->gameObject(), "DebugInfoButton");
    EXPECT_EQ(panel->udidText->text(), line);
  }
  panel->Hide();
  panel = manager->Show<SettingsPanel>();
  ClickNamed(panel->gameObject(), "DebugInfoButton");
  EXPECT_EQ(panel->udidText->text(), expected[0]) << "the count lives with the panel";

  eng::LogCapture log;
  ClickNamed(panel->gameObject(), "EditControlsButton");
  EXPECT_FALSE(manager->IsActive<SettingsPanel>());
  EXPECT_TRUE(manager->IsActive<EditControlsPanel>());
  EXPECT_TRUE(manager->GetPanelFromInstances<InputPanel>()->isEditableModeOn());
  manager->GetPanelFromInstances<EditControlsPanel>()->OnCloseButtonClick();
  panel = manager->Show<SettingsPanel>();
  ClickNamed(panel->gameObject(), "FBLikeButton");
  EXPECT_EQ(log.Count("OnFBLikeButtonClick", eng::LogType::Log), 1);
  PressBack();
  EXPECT_FALSE(manager->IsActive<SettingsPanel>());
}

}  // namespace
}  // namespace game
