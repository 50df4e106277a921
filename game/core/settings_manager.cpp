/*
 * Keeps the player's options and passes changes on to the audio listener, the quality level, the
 * localisation or the connected links. The constructor creates the stored values, each of which
 * reads the store, and then loads the controls type, the player name and the quality map. Those
 * two plain options live in members here and are written through TryCatchPrefs when they differ.
 * The links are static, so they can be connected before or after construction.
 */
#include "game/core/settings_manager.h"

#include <algorithm>

#include "engine/audio/audio_listener.h"
#include "engine/core/log.h"
#include "game/core/localization_manager.h"
#include "game/core/platform_services.h"
#include "game/core/pref_keys.h"
#include "engine/core/services.h"

namespace game {

SettingsLinks& SettingsManager::links() {
  static SettingsLinks l;
  return l;
}

// Reading a stored value runs no change handler, so the sound volume is handed to the listener
// explicitly; otherwise the stored volume would take effect only after the next change. The music,
// quality and language handlers wait for a change.
SettingsManager::SettingsManager() {
  using namespace PrefKeys;
  // 1. Volumes and tilt.
  tiltSensivity_ = std::make_unique<PrefsSavedDataFloat>(std::string(kTiltSensivity), 2.6f);
  // The link is looked up at each change, so a setter connected after construction is still
  // reached.
  musicVolume_ = std::make_unique<PrefsSavedDataFloat>(std::string(kMusicVolume), 1.0f, nullptr, [](float v) {
    if (auto& set = links().setMusicVolume) set(v);
  });
  soundVolume_ = std::make_unique<PrefsSavedDataFloat>(std::string(kSoundVolume), 1.0f, nullptr, [](float v) {
    eng::AudioListener::SetVolume(std::clamp(v, 0.0f, 1.0f));
  });
  // 2.
  eng::AudioListener::SetVolume(soundVolume_->GetValue());
  // 3.
  graphicsQuality_ = std::make_unique<PrefsSavedDataGraphicsQaulitySettings>(
      std::string(kGraphicsQuality), GraphicsQualitySettings::ULTRA, nullptr,
      [this](GraphicsQualitySettings) { ApplyQualitySettings(); });
  isTracktionControlOn_ =
      std::make_unique<PrefsSavedDataBool>(std::string(kIsTracktionControlOn), false, nullptr, [](bool on) {
        if (auto& lookup = links().playerCar)
          if (IPlayerCarOptions* car = lookup()) car->SetTractionControlEnabled(on);
      });
  isSmoothThrottleEnabled_ = std::make_unique<PrefsSavedDataBool>(std::string(kIsSmoothThrottleEnabled), false);
  isSmokeEnabled_ = std::make_unique<PrefsSavedDataBool>(std::string(kIsRivalsSmokeEnabled), true);
  isDynamicCameraEnabled_ = std::make_unique<PrefsSavedDataBool>(std::string(kIsDynamicCameraEnabled), true);
  selectedLanguage_ = std::make_unique<PrefsSavedDataSystemLanguage>(
      std::string(kSelectedLanguage), SystemLanguage::Unknown, nullptr,
      [](SystemLanguage language) { LocalizationManager::SetLanguage(language); });
  autoSelectLanguage_ = std::make_unique<PrefsSavedDataBool>(std::string(kAutoSelectLanguage), true);
  // 4.
  LoadPlainOptionsIfNeeded();
}

void SettingsManager::LoadPlainOptionsIfNeeded() {
  if (initialized_) return;
  controlsType_ = static_cast<ControlsType>(
      TryCatchPrefs::GetInt(PrefKeys::kControlsType, static_cast<int>(ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS)));
  networkPlayerName_ = TryCatchPrefs::GetString(PrefKeys::kNetworkPlayerName, "");
  // Three choices share two engine levels: HIGH gives 0, which PlatformServices turns into the
  // renderer's LOW row, and ULTRA gives 1, its HIGH row.
  qualityMap_ = {{GraphicsQualitySettings::LOW, 0}, {GraphicsQualitySettings::HIGH, 0}, {GraphicsQualitySettings::ULTRA, 1}};
  initialized_ = true;
}

ControlsType SettingsManager::controlsType() {
  LoadPlainOptionsIfNeeded();
  return controlsType_;
}

void SettingsManager::SetControlsType(ControlsType type) {
  LoadPlainOptionsIfNeeded();
  if (type == controlsType_) return;
  controlsType_ = type;
  TryCatchPrefs::SetInt(PrefKeys::kControlsType, static_cast<int>(type));
  onControlsTypeChanged_.SafeInvoke(type);
}

std::string SettingsManager::networkPlayerName() {
  LoadPlainOptionsIfNeeded();
  return networkPlayerName_;
}

void SettingsManager::SetNetworkPlayerName(std::string name) {
  LoadPlainOptionsIfNeeded();
  if (name == networkPlayerName_) return;
  networkPlayerName_ = std::move(name);
  TryCatchPrefs::SetString(PrefKeys::kNetworkPlayerName, networkPlayerName_);
}

bool SettingsManager::isSoundOn() { return soundVolume_->GetValue() > 0.0f; }

void SettingsManager::ApplyQualitySettings() {
  try {
    // at() throws for a quality missing from the map, which skips the call and leaves the level as
    // it was.
    PlatformServices::SetQualityLevel(qualityMap_.at(graphicsQuality_->GetValue()), true);
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("ApplyQualitySettings: ") + e.what());
  }
}

}  // namespace game

// Drops the connected functions, so a change after the reset no longer calls the earlier owners.
KV_JOIN_RESET("settings links", eng::ResetOrder::Game, [] { game::SettingsManager::links() = game::SettingsLinks{}; });
