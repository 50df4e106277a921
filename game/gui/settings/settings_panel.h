#pragma once
// `SettingsPanel`: the player's settings screen. Every control shows one stored option of the
// settings (SettingsManager) and sets it when moved; the options' own change actions make the
// change take effect (music and master volume, quality level, traction control in a running ride,
// the language). Showing the screen sets the controls from the stored values without storing
// anything.
//
//   controls type buttons      controlsType ("controlsType_v2")
//   tilt sensitivity slider    tiltSensivity             music, sound sliders  musicVolume, soundVolume
//   quality dropdown, toggle   graphicsQuality, stored 0.1 s of real time after the last change
//   traction control toggle    isTracktionControlOn      smooth throttle       isSmoothThrottleEnabled
//   rivals' smoke toggle       isSmokeEnabled            dynamic camera        isDynamicCameraEnabled
//   cloud save toggle          UserIDHelper::userConfirmedCloudSave
//   language dropdown          selectedLanguage and autoSelectLanguage: the first entry is the
//                              automatic choice, then every supported language in table order
//
// The debug line cycles with each press through the user id and server type, the game mode and
// server cluster, and the build's version numbers; the count lives as long as the panel. The user
// id is the account's login, so it shows masked to its last four characters ("****" + them) unless
// the developer switch is on. While
// shown, a language change rebuilds the quality entries in the new language.
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/core/controls_type.h"
#include "game/core/graphics_quality_settings.h"
#include "game/core/platform_codes.h"
#include "game/gui/framework/base_gui_panel.h"

namespace game {

class ActionHolder;

class SettingsPanel : public BaseGUIPanel {
 public:
  SettingsPanel() { canReceiveGlobalBackButtonClick = true; }

  /// One controls type's button: its chosen and plain looks.
  struct ControlsTypeGUIHolder {
    eng::Ref<eng::GameObject> activeGO;
    eng::Ref<eng::GameObject> inactiveGO;
    ControlsType controlsType = ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS;
  };
  /// One entry of the language dropdown, in the dropdown's order.
  struct DropdownLangItem {
    SystemLanguage language = SystemLanguage::Unknown;
    std::string langName;
    /// The automatic choice (the first entry).
    bool autoSelectedItem = false;
  };

  /// Real seconds from the last quality change to its store.
  static constexpr float kQualityStoreDelay = 0.1f;

  eng::Ref<eng::Dropdown> graphicsQualityDropdown;
  eng::Ref<eng::Toggle> isHighQualityToggle;
  eng::Ref<eng::Toggle> isTractionControlToggle;
  eng::Ref<eng::Toggle> isSteeringAssistantToggle;
  eng::Ref<eng::Slider> tiltSensSlider;
  eng::Ref<eng::Slider> musicVolumeSlider;
  eng::Ref<eng::Slider> soundVolumeSlider;
  eng::Ref<eng::Toggle> smoothThrottleToggle;
  eng::Ref<eng::Toggle> rivalsSmokeToggle;
  eng::Ref<eng::Toggle> dynamicCameraToggle;
  eng::Ref<eng::Toggle> cloudSaveToggle;
  eng::Ref<eng::Dropdown> languageDropdown;
  /// The debug line.
  eng::Ref<eng::Text> udidText;

  std::vector<ControlsTypeGUIHolder> controlsTypes;
  std::vector<DropdownLangItem> langItems;
  int debugInfoClickCount = 0;

  void Show() override;
  void OnDisable() override;
  void OnDestroy() override;

  void OnControlType1ButtonClick() { SetControlType(ControlsType::CONTROLS_TYPE_1_STEERING_WHEEL_AND_PEDALS); }
  void OnControlType2ButtonClick() { SetControlType(ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS); }
  void OnControlType3ButtonClick() { SetControlType(ControlsType::CONTROLS_TYPE_3_TILT_AND_PEDALS); }
  /// Stores the type at once and redraws the holders with it chosen.
  void SetControlType(ControlsType type);
  void OnTiltSensivitySliderChanged(float value);
  void OnMusicVolumeSliderChanged(float value);
  void OnSoundVolumeSliderChanged(float value);
  void OnQualityDropdownValueChanged(int) { SetNewGraphicSettings(); }
  void OnQualityToggleChanged(bool) { SetNewGraphicSettings(); }
  void OnTractionControlToggleChanged(bool value);
  void OnSteeringAssistantToggleChanged(bool) {}
  void OnSmoothThrottleToggleChanged(bool value);
  void OnRivalsSmokeToggleChanged(bool value);
  void OnDynamicCameraToggleChanged(bool value);
  void OnCoudSaveToggleChanged(bool value);
  void OnSelectedLanguageChanged(int index);
  /// Shows the control layout editor, then hides this screen.
  void OnEditControlsButtonClick();
  void OnFBLikeButtonClick();
  void OnDebugInfoButtonClick();
  void OnApplyButtonClick() { Hide(); }

  /// Rebuilds the language entries and selects the stored choice.
  void UpdateLanguagesDropdownList();
  /// Rebuilds the quality entries in the current language and selects the stored quality.
  void UpdateGraphicsQualityDropdown();
  void UpdateDebugInfoText();
  /// The user id as the debug line shows it (masked without the developer switch).
  static std::string ShownUserId();
  /// The quality of each quality entry, in the dropdown's order.
  const std::vector<GraphicsQualitySettings>& qualityEntries() const { return qualityEntries_; }

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("graphicsQualityDropdown", &SettingsPanel::graphicsQualityDropdown);
    v("isHighQualityToggle", &SettingsPanel::isHighQualityToggle);
    v("isTractionControlToggle", &SettingsPanel::isTractionControlToggle);
    v("isSteeringAssistantToggle", &SettingsPanel::isSteeringAssistantToggle);
    v("tiltSensSlider", &SettingsPanel::tiltSensSlider);
    v("musicVolumeSlider", &SettingsPanel::musicVolumeSlider);
    v("soundVolumeSlider", &SettingsPanel::soundVolumeSlider);
    v("smoothThrottleToggle", &SettingsPanel::smoothThrottleToggle);
    v("rivalsSmokeToggle", &SettingsPanel::rivalsSmokeToggle);
    v("dynamicCameraToggle", &SettingsPanel::dynamicCameraToggle);
    v("cloudSaveToggle", &SettingsPanel::cloudSaveToggle);
    v("languageDropdown", &SettingsPanel::languageDropdown);
    v("udidText", &SettingsPanel::udidText);
  }

 private:
  /// Cancels a pending quality store and schedules a new one.
  void SetNewGraphicSettings();
  void StoreGraphicSettings();
  void UpdateControlsTypesVisual(ControlsType type);
  void StopListening();

  std::vector<GraphicsQualitySettings> qualityEntries_;
  std::shared_ptr<ActionHolder> pendingQualityStore_;
  bool listening_ = false;
};

}  // namespace game
