#include "game/gui/settings/settings_panel.h"

#include "game/gui/ride/edit_controls_panel.h"

#include <exception>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/core/current_bundle_version.h"
#include "game/core/dependency_injector.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"
#include "game/core/settings_manager.h"
#include "game/core/time_helper.h"
#include "game/core/utils_common.h"
#include "game/gui/framework/developer_switch.h"
#include "game/gui/framework/gui_manager.h"
#include "game/identity/user_id_helper.h"
#include "game/online/connection/server_manager.h"

KV_COMPONENT(game::SettingsPanel, "SettingsPanel");

namespace game {
namespace {

SettingsManager* Settings() { return DI::DependencyInjector::Resolve<SettingsManager>(); }

const char* HostTypeName(HostType type) {
  switch (type) {
    case HostType::DEV: return "DEV";
    case HostType::DEV_EU: return "DEV_EU";
    case HostType::RC: return "RC";
    case HostType::PROD: return "PROD";
  }
  return "DEV";
}

std::string LanguageName(SystemLanguage language) {
  for (const auto& [lang, name] : LocalizationManager::supportedLanguages())
    if (lang == language) return name;
  return {};
}

template <class T>
void SetSilently(eng::Slider* slider, T value) {
  if (slider) slider->SetValueWithoutNotify(float(value));
}
void SetSilently(eng::Toggle* toggle, bool on) {
  if (toggle) toggle->SetIsOnWithoutNotify(on);
}

}  // namespace

void SettingsPanel::Show() {
  BaseGUIPanel::Show();
  SettingsManager* settings = Settings();
  if (settings) {
    UpdateControlsTypesVisual(settings->controlsType());
    SetSilently(tiltSensSlider.get(), settings->tiltSensivity().GetValue());
    SetSilently(musicVolumeSlider.get(), settings->musicVolume().GetValue());
    SetSilently(soundVolumeSlider.get(), settings->soundVolume().GetValue());
    SetSilently(isTractionControlToggle.get(), settings->isTracktionControlOn().GetValue());
    SetSilently(smoothThrottleToggle.get(), settings->isSmoothThrottleEnabled().GetValue());
    SetSilently(rivalsSmokeToggle.get(), settings->isSmokeEnabled().GetValue());
    SetSilently(dynamicCameraToggle.get(), settings->isDynamicCameraEnabled().GetValue());
  }
  UpdateGraphicsQualityDropdown();
  if (eng::Toggle* cloud = cloudSaveToggle.get()) {
    cloud->gameObject()->SetActive(true);
    if (PrefsSavedDataBool* confirmed = UserIDHelper::userConfirmedCloudSave())
      cloud->SetIsOnWithoutNotify(confirmed->GetValue());
  }
  UpdateDebugInfoText();
  UpdateLanguagesDropdownList();

  const eng::HandlerKey key = eng::HandlerKey::Of(1, this);
  LocalizationManager::onLanguageChanged().Remove(key);
  LocalizationManager::onLanguageChanged().Add(key,
                                               [this] {
                                                 UpdateGraphicsQualityDropdown();
                                                 UpdateLanguagesDropdownList();  // the automatic entry's text
                                               },
                                               this);
  listening_ = true;
}

void SettingsPanel::StopListening() {
  if (!listening_) return;
  listening_ = false;
  LocalizationManager::onLanguageChanged().Remove(eng::HandlerKey::Of(1, this));
}

void SettingsPanel::OnDisable() { StopListening(); }

void SettingsPanel::OnDestroy() {
  StopListening();
  if (pendingQualityStore_) TimeHelper::RemoveCallback(pendingQualityStore_);
  pendingQualityStore_.reset();
  BaseGUIPanel::OnDestroy();
}

void SettingsPanel::UpdateControlsTypesVisual(ControlsType type) {
  for (const ControlsTypeGUIHolder& h : controlsTypes) {
    if (h.activeGO) h.activeGO->SetActive(h.controlsType == type);
    if (h.inactiveGO) h.inactiveGO->SetActive(h.controlsType != type);
  }
}

void SettingsPanel::SetControlType(ControlsType type) {
  if (SettingsManager* settings = Settings()) settings->SetControlsType(type);
  UpdateControlsTypesVisual(type);
}

void SettingsPanel::OnTiltSensivitySliderChanged(float value) {
  if (SettingsManager* s = Settings()) s->tiltSensivity().SetValue(value);
}
void SettingsPanel::OnMusicVolumeSliderChanged(float value) {
  if (SettingsManager* s = Settings()) s->musicVolume().SetValue(value);
}
void SettingsPanel::OnSoundVolumeSliderChanged(float value) {
  if (SettingsManager* s = Settings()) s->soundVolume().SetValue(value);
}
void SettingsPanel::OnTractionControlToggleChanged(bool value) {
  if (SettingsManager* s = Settings()) s->isTracktionControlOn().SetValue(value);
}
void SettingsPanel::OnSmoothThrottleToggleChanged(bool value) {
  if (SettingsManager* s = Settings()) s->isSmoothThrottleEnabled().SetValue(value);
}
void SettingsPanel::OnRivalsSmokeToggleChanged(bool value) {
  if (SettingsManager* s = Settings()) s->isSmokeEnabled().SetValue(value);
}
void SettingsPanel::OnDynamicCameraToggleChanged(bool value) {
  if (SettingsManager* s = Settings()) s->isDynamicCameraEnabled().SetValue(value);
}
void SettingsPanel::OnCoudSaveToggleChanged(bool value) {
  if (PrefsSavedDataBool* confirmed = UserIDHelper::userConfirmedCloudSave()) confirmed->SetValue(value);
}

void SettingsPanel::UpdateGraphicsQualityDropdown() {
  eng::Dropdown* dropdown = graphicsQualityDropdown.get();
  if (!dropdown) return;
  qualityEntries_.clear();
  dropdown->options.clear();
  for (GraphicsQualitySettings quality :
       {GraphicsQualitySettings::LOW, GraphicsQualitySettings::HIGH, GraphicsQualitySettings::ULTRA}) {
    try {
      dropdown->options.push_back(
          ExtensionsCommon::ToUpperLocalized(LocalizationManager::GetLocaleForGraphicsQuality(quality)));
      qualityEntries_.push_back(quality);
    } catch (const std::exception& e) {
      eng::Log::Exception(e);
    }
  }
  SettingsManager* settings = Settings();
  const GraphicsQualitySettings stored = settings ? settings->graphicsQuality().GetValue() : GraphicsQualitySettings::ULTRA;
  int selected = 0;
  for (std::size_t i = 0; i < qualityEntries_.size(); ++i)
    if (qualityEntries_[i] == stored) selected = int(i);
  dropdown->SetValueWithoutNotify(selected);
  dropdown->RefreshShownValue();
}

void SettingsPanel::SetNewGraphicSettings() {
  if (pendingQualityStore_) TimeHelper::RemoveCallback(pendingQualityStore_);
  eng::Ref<SettingsPanel> self(this);
  pendingQualityStore_ = TimeHelper::AddCallback(kQualityStoreDelay, [self] {
    if (SettingsPanel* panel = self.get()) panel->StoreGraphicSettings();
  });
}

void SettingsPanel::StoreGraphicSettings() {
  pendingQualityStore_.reset();
  try {
    eng::Dropdown* dropdown = graphicsQualityDropdown.get();
    SettingsManager* settings = Settings();
    if (!dropdown || !settings) return;
    const int index = dropdown->value();
    if (index < 0 || index >= int(qualityEntries_.size())) {
      eng::Log::Error("SetNewGraphicSettings: no quality entry " + std::to_string(index));
      return;
    }
    settings->graphicsQuality().SetValue(qualityEntries_[std::size_t(index)]);
  } catch (const std::exception& e) {
    eng::Log::Exception(e);
  }
}

void SettingsPanel::UpdateLanguagesDropdownList() {
  langItems.clear();
  const SystemLanguage autoLanguage = LocalizationManager::GetAutoLanguage();
  langItems.push_back({autoLanguage,
                       ExtensionsCommon::TryFormat("{0} ({1})",
                                                   ExtensionsCommon::ToUpperLocalized(LocalizationManager::GetLocale("settings_auto_lang")),
                                                   LanguageName(autoLanguage)),
                       true});
  for (const auto& [language, name] : LocalizationManager::supportedLanguages()) langItems.push_back({language, name, false});

  int selected = 0;
  if (SettingsManager* settings = Settings()) {
    const SystemLanguage stored = settings->selectedLanguage().GetValue();
    if (stored != SystemLanguage::Unknown && !settings->autoSelectLanguage().GetValue())
      for (std::size_t i = 0; i < langItems.size(); ++i)
        if (!langItems[i].autoSelectedItem && langItems[i].language == stored) {
          selected = int(i);
          break;
        }
  }
  eng::Dropdown* dropdown = languageDropdown.get();
  if (!dropdown) return;
  dropdown->options.clear();
  for (const DropdownLangItem& item : langItems) dropdown->options.push_back(item.langName);
  dropdown->SetValueWithoutNotify(selected);
  dropdown->RefreshShownValue();
}

void SettingsPanel::OnSelectedLanguageChanged(int index) {
  if (index < 0 || index >= int(langItems.size())) return;
  const DropdownLangItem item = langItems[std::size_t(index)];
  if (SettingsManager* settings = Settings()) {
    settings->selectedLanguage().SetValue(item.language);
    settings->autoSelectLanguage().SetValue(item.autoSelectedItem);
  }
  UpdateLanguagesDropdownList();
}

void SettingsPanel::OnEditControlsButtonClick() {
  GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
  if (gui) gui->Show<EditControlsPanel>();
  Hide();
}

void SettingsPanel::OnFBLikeButtonClick() {
  eng::Log::Info("OnFBLikeButtonClick");
  UtilsCommon::OpenFBLink();
}

void SettingsPanel::OnDebugInfoButtonClick() {
  ++debugInfoClickCount;
  UpdateDebugInfoText();
}

std::string SettingsPanel::ShownUserId() {
  const std::string id = UserIDHelper::GetUserID().value_or("");
  return DeveloperSwitch::enabled() ? id : MaskUserIdForLog(id);
}

void SettingsPanel::UpdateDebugInfoText() {
  eng::Text* text = udidText.get();
  if (!text) return;
  const ServerManager* server = DI::DependencyInjector::Resolve<ServerManager>();
  switch (debugInfoClickCount % 3) {
    case 0:
      // The id is the account's login: players see only its end, developers all of it.
      text->SetText("uID: " + ShownUserId() + "    s: " +
                    HostTypeName(server ? server->settings().hostType : HostType::DEV));
      break;
    case 1:
      text->SetText(ExtensionsCommon::TryFormat("gameMode:{0}, cluster:{1}", std::string("KV"),
                                             server ? server->selectedClusterName() : std::string()));
      break;
    default:
      text->SetText(ExtensionsCommon::TryFormat(CurrentBundleVersion::kDebugLineFormat, std::string(CurrentBundleVersion::version),
                                               std::string(CurrentBundleVersion::iOSBuildNumber),
                                               std::string(CurrentBundleVersion::androidBundleVersionCode)));
      break;
  }
}

}  // namespace game
