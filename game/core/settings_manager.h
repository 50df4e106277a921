#pragma once
// The player's options, each a stored preference that survives restarts: controls type, tilt
// sensitivity, music and sound volume, graphics quality, traction control, smooth throttle, rival
// smoke, dynamic camera, language choice and the network player name. One instance for the run,
// made by the dependency injector on first request.
//
// Changes with an immediate effect (each runs only when a different value is stored): the music
// volume goes to the music manager, the sound volume to the audio listener (clamped to 0..1), the
// quality to the engine's quality level, traction control to the player's car during a ride, the
// language to the localisation.
//
// Stored keys, defaults: "tiltSensivity" 2.6, "musicVolume" 1, "soundVolume" 1, "graphicsQuality"
// ULTRA, "isTracktionControlOn" false, "isSmoothThrottleEnabled" false, "isRivalsSmokeEnabled" true,
// "isDynamicCameraEnabled" true, "selectedLanguage" Unknown (43), "autoSelectLanguage" true,
// "controlsType_v2" 1 (arrows), "networkPlayerName" "".
//
// Main thread only.
#include <map>
#include <memory>
#include <string>

#include "engine/core/event.h"
#include "game/core/controls_type.h"
#include "game/core/graphics_quality_settings.h"
#include "game/core/platform_codes.h"
#include "game/core/prefs_saved_data.h"
#include "game/core/settings_links.h"

namespace game {

class SettingsManager {
 public:
  /// Reads every stored option (the injector calls it).
  SettingsManager();
  SettingsManager(const SettingsManager&) = delete;
  SettingsManager& operator=(const SettingsManager&) = delete;

  // Ride camera tilt (read by the ride camera).
  /// The camera rolls by the tilt parameter times this, degrees.
  static constexpr float CAMERA_TILT_COEF_FOR_ACCELEROMETER = 65.0f;
  /// With it set, the tilt is first limited to ±1 / tiltSensivity.
  static constexpr bool CAMERA_CLAMP_MAX_TILT_ANGLE = false;
  /// A tilt whose magnitude is at most this counts as 0.
  static constexpr float CAMERA_ACCELEROMETER_DEAD_ZONE = 0.0f;

  // The stored options; callers use GetValue and SetValue.
  PrefsSavedDataFloat& tiltSensivity() { return *tiltSensivity_; }
  /// 0..1.
  PrefsSavedDataFloat& musicVolume() { return *musicVolume_; }
  /// 0..1.
  PrefsSavedDataFloat& soundVolume() { return *soundVolume_; }
  PrefsSavedDataGraphicsQaulitySettings& graphicsQuality() { return *graphicsQuality_; }
  PrefsSavedDataBool& isTracktionControlOn() { return *isTracktionControlOn_; }
  PrefsSavedDataBool& isSmoothThrottleEnabled() { return *isSmoothThrottleEnabled_; }
  /// Smoke of other cars; stored as "isRivalsSmokeEnabled".
  PrefsSavedDataBool& isSmokeEnabled() { return *isSmokeEnabled_; }
  PrefsSavedDataBool& isDynamicCameraEnabled() { return *isDynamicCameraEnabled_; }
  PrefsSavedDataSystemLanguage& selectedLanguage() { return *selectedLanguage_; }
  PrefsSavedDataBool& autoSelectLanguage() { return *autoSelectLanguage_; }

  ControlsType controlsType();
  /// A different type is stored at once and raises onControlsTypeChanged; an equal one does nothing.
  void SetControlsType(ControlsType type);
  eng::Event<ControlsType>& onControlsTypeChanged() { return onControlsTypeChanged_; }

  std::string networkPlayerName();
  /// A different name is stored at once.
  void SetNetworkPlayerName(std::string name);

  /// The sound volume is above 0.
  bool isSoundOn();
  /// Sets the engine's quality level to the map entry of the stored quality (expensive changes
  /// too); a value without an entry is logged and changes nothing.
  void ApplyQualitySettings();
  bool NeedToUseXFrame() const { return false; }
  bool initialized() const { return initialized_; }
  /// The engine quality level of each choice: LOW and HIGH 0, ULTRA 1.
  const std::map<GraphicsQualitySettings, int>& graphicsQualitySettingsToEngineQualitySettings() const {
    return qualityMap_;
  }

  /// The outside services the change actions reach.
  static SettingsLinks& links();

 private:
  void LoadPlainOptionsIfNeeded();

  std::unique_ptr<PrefsSavedDataFloat> tiltSensivity_;
  std::unique_ptr<PrefsSavedDataFloat> musicVolume_;
  std::unique_ptr<PrefsSavedDataFloat> soundVolume_;
  std::unique_ptr<PrefsSavedDataGraphicsQaulitySettings> graphicsQuality_;
  std::unique_ptr<PrefsSavedDataBool> isTracktionControlOn_;
  std::unique_ptr<PrefsSavedDataBool> isSmoothThrottleEnabled_;
  std::unique_ptr<PrefsSavedDataBool> isSmokeEnabled_;
  std::unique_ptr<PrefsSavedDataBool> isDynamicCameraEnabled_;
  std::unique_ptr<PrefsSavedDataSystemLanguage> selectedLanguage_;
  std::unique_ptr<PrefsSavedDataBool> autoSelectLanguage_;

  ControlsType controlsType_ = ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS;
  std::string networkPlayerName_;
  eng::Event<ControlsType> onControlsTypeChanged_;
  std::map<GraphicsQualitySettings, int> qualityMap_;
  bool initialized_ = false;
};

}  // namespace game
