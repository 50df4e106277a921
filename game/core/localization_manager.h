#pragma once
// The one table of localised texts of the chosen language, answering every text lookup by key.
//
// At start (when the object is first needed) the language is the stored choice, or the device's
// language when automatic choice is on or nothing was chosen; its table is the text resource
// "Locales/locales - " + the language's name in lower case ("Locales/locales - english"), read as
// described in locale_table.h. A missing table falls back to English, and to the previous table
// when English is missing too. onLanguageChanged is raised after every load.
//
// All state is static (one table for the app); main thread only.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/enum_table.h"
#include "engine/core/event.h"
#include "engine/data/text_case.h"
#include "game/core/dependency_injector.h"
#include "game/core/graphics_quality_settings.h"
#include "game/core/platform_codes.h"

namespace game {

class SettingsManager;

class LocalizationManager {
 public:
  /// Stores itself as the instance, fills its dependency and makes the start-up choice (the
  /// injector calls it; the static operations create it on first need).
  LocalizationManager();
  LocalizationManager(const LocalizationManager&) = delete;
  LocalizationManager& operator=(const LocalizationManager&) = delete;

  static constexpr SystemLanguage defaultLanguage = SystemLanguage::English;
  static constexpr std::string_view kTablePathPrefix = "Locales/locales - ";

  /// The text of the key (compared in lower case), or the key itself, as given, when absent.
  static std::string GetLocale(std::string_view key);
  /// Loads the language's table; Unknown loads English with the warning
  /// "SetLanguage cant set SystemLanguage.Unknown".
  static void SetLanguage(SystemLanguage language);
  /// The language whose table is loaded (or was last asked for).
  static SystemLanguage currentLanguage();
  static void SetCurrentLanguage(SystemLanguage language);
  /// Raised after a table has been loaded; handlers are called directly (an exception reaches the
  /// code that changed the language).
  static eng::Event<>& onLanguageChanged();

  /// The device's language when supported, else English.
  static SystemLanguage GetAutoLanguage();
  static bool IsSupported(SystemLanguage language);
  /// "common_rarity_" + the rarity's name in lower case (COMMON, RARE, EPIC).
  template <eng::TabledEnum Rarity>
  static std::string GetLocaleKeyForRarity(Rarity rarity) {
    return "common_rarity_" + eng::AsciiToLower(eng::EnumToString(rarity));
  }
  template <eng::TabledEnum Rarity>
  static std::string GetLocaleForRarity(Rarity rarity) {
    return GetLocale(GetLocaleKeyForRarity(rarity));
  }
  /// The text of "quality_settings_" + the quality's name in lower case.
  static std::string GetLocaleForGraphicsQuality(GraphicsQualitySettings quality);
  /// The language of a two-letter country code (any case); none for none, the empty code, or an
  /// unknown code (warning "Cant find language for country code: " + code).
  static std::optional<SystemLanguage> GetSystemLanguageByCountryCode(std::optional<std::string_view> countryCode);
  /// Asks the geo-IP service (geoIpServiceAddress) for the player's country and stores its
  /// language as the selected language. Nothing in the game calls it.
  static void InitializeLanguageByGeoIP();
  /// Handles the geo-IP answer (a country code, or none).
  static void OnGeoIpCountryCode(const std::optional<std::string>& countryCode);

  /// The supported languages with their display names, in the settings screen's order.
  static const std::vector<std::pair<SystemLanguage, std::string>>& supportedLanguages();
  /// Two-letter country codes (lower case) to a language.
  static const std::map<std::string, SystemLanguage, std::less<>>& countryCodeToSystemLanguge();
  /// The table: lower-case key -> text.
  static const std::map<std::string, std::string>& locales();
  /// The resource path of a language's table.
  static std::string TablePath(SystemLanguage language);
  /// The address InitializeLanguageByGeoIP asks (empty until the host list names one).
  static std::string& geoIpServiceAddress();

  static LocalizationManager* instance();
  /// Forgets the instance, the table and the handlers. The game never calls it; tests do.
  static void ResetForTests();

  template <class V>
  static void Fields(V& v) {
    v("m_settingsManager", &LocalizationManager::m_settingsManager);
  }

 private:
  static void EnsureInstance();
  static void LoadLanguage(SystemLanguage language);
  void ChooseStartLanguage();

  DI::Dependency<SettingsManager> m_settingsManager;
};

}  // namespace game
