/*
 * Keeps one static state (language, texts, handlers) and answers text lookups from it. The first
 * lookup or language change makes the injector build the manager, whose constructor picks the
 * start-up language from the settings or the device. Every load runs from SetLanguage through
 * LoadLanguage and LocaleTable::Parse to the change event. The geo-IP path loads nothing itself:
 * it stores a language in the settings, whose change action does the loading. Plain getters such
 * as currentLanguage() and locales() do not create the manager, so they can return the initial
 * values.
 */
#include "game/core/localization_manager.h"

#include "engine/core/log.h"
#include "engine/data/resources.h"
#include "game/core/platform_services.h"
#include "game/core/settings_manager.h"
#include "game/core/locale_table.h"
#include "game/core/utils_common.h"
#include "engine/core/services.h"

namespace game {
namespace {

struct LocalizationState {
  LocalizationManager* instance = nullptr;
  SystemLanguage currentLanguage = SystemLanguage::English;
  std::map<std::string, std::string> locales;
  eng::Event<> onLanguageChanged;
  std::string geoIpServiceAddress;
};

// Built on the first call, so the state is ready even for code that runs during static
// initialisation.
LocalizationState& L() {
  static LocalizationState state;
  return state;
}

std::string LanguageName(SystemLanguage language) {
  std::string_view name = eng::EnumToString(language);
  // A value without a name in the enum table is shown as its number, so paths and log messages
  // never end in an empty name.
  return name.empty() ? std::to_string(static_cast<int>(language)) : std::string(name);
}

std::shared_ptr<eng::TextAsset> LoadTable(const std::string& path) {
  return eng::Resources::LoadText(path);
}

}  // namespace

const std::vector<std::pair<SystemLanguage, std::string>>& LocalizationManager::supportedLanguages() {
  static const std::vector<std::pair<SystemLanguage, std::string>> languages = {
      {SystemLanguage::English, "ENGLISH"},    {SystemLanguage::Russian, "РУССКИЙ"},
      {SystemLanguage::Portuguese, "PORTUGUÊS"}, {SystemLanguage::Spanish, "ESPAÑOL"},
      {SystemLanguage::German, "DEUTSCH"},     {SystemLanguage::French, "Français"},
      {SystemLanguage::Turkish, "TÜRKÇE"},     {SystemLanguage::Korean, "한국어"},
      {SystemLanguage::Japanese, "日本語"},
  };
  return languages;
}

const std::map<std::string, SystemLanguage, std::less<>>& LocalizationManager::countryCodeToSystemLanguge() {
  static const std::map<std::string, SystemLanguage, std::less<>> codes = [] {
    struct Row {
      SystemLanguage language;
      std::vector<const char*> codes;
    };
    const Row rows[] = {
        {SystemLanguage::English, {"en", "us", "au", "at", "ca"}},
        {SystemLanguage::Russian, {"ru", "by", "ua", "uz"}},
        {SystemLanguage::Spanish, {"ar", "es", "mx", "co", "pe", "ve", "cl", "cu", "ec", "do", "gt", "hn", "bo"}},
        {SystemLanguage::German, {"de"}},
        {SystemLanguage::Japanese, {"jp"}},
        {SystemLanguage::Korean, {"kp", "kr"}},
        {SystemLanguage::Portuguese, {"pt", "br", "ao", "cv", "tl", "gw", "mz", "st", "gq"}},
        {SystemLanguage::Turkish, {"tr"}},
        {SystemLanguage::French, {"fr", "lu", "mc", "be"}},
    };
    std::map<std::string, SystemLanguage, std::less<>> m;
    // Flattens the rows into one entry per code. emplace keeps the first entry, so a code listed
    // under two languages would go to the earlier row. These are country codes: "ar" is Argentina
    // and gives Spanish.
    for (const Row& r : rows)
      for (const char* c : r.codes) m.emplace(c, r.language);
    return m;
  }();
  return codes;
}

LocalizationManager::LocalizationManager() {
  // Must come first: SetLanguage, reached through ChooseStartLanguage, calls EnsureInstance, which
  // would otherwise ask the injector for a manager while this one is still being constructed.
  L().instance = this;
  // Fills m_settingsManager, which ChooseStartLanguage dereferences without a check.
  DI::DependencyInjector::InjectObjectsInto(this);
  ChooseStartLanguage();
}

void LocalizationManager::ChooseStartLanguage() {
  SettingsManager& settings = *m_settingsManager;
  SystemLanguage language = settings.selectedLanguage().GetValue();
  // With automatic choice on, a stored language is replaced by the device's at every start.
  if (language == SystemLanguage::Unknown || settings.autoSelectLanguage().GetValue()) {
    language = GetAutoLanguage();
    // Storing a different value runs the setting's change action, which loads that language.
    settings.selectedLanguage().SetValue(language);
  }
  // Needed even after SetValue: storing an equal value runs no change action, and a stored choice
  // with automatic selection off skips the branch above altogether.
  SetLanguage(language);
}

LocalizationManager* LocalizationManager::instance() { return L().instance; }

void LocalizationManager::EnsureInstance() {
  // The result can be dropped because the constructor stores the instance itself.
  if (!L().instance) DI::DependencyInjector::Resolve<LocalizationManager>();
}

std::string LocalizationManager::GetLocale(std::string_view key) {
  // The first lookup may therefore load a whole table and run the language handlers before it
  // answers.
  EnsureInstance();
  const auto& table = L().locales;
  auto it = table.find(eng::ToLowerInvariant(key));
  return it != table.end() ? it->second : std::string(key);
}

void LocalizationManager::SetLanguage(SystemLanguage language) {
  // Runs before the load because creating the manager loads the start-up language; done
  // afterwards, that would replace the language asked for here.
  EnsureInstance();
  if (language == SystemLanguage::Unknown) {
    eng::Log::Warning("SetLanguage cant set SystemLanguage.Unknown");
    language = SystemLanguage::English;
  }
  LoadLanguage(language);
}

std::string LocalizationManager::TablePath(SystemLanguage language) {
  return std::string(kTablePathPrefix) + eng::AsciiToLower(LanguageName(language));
}

void LocalizationManager::LoadLanguage(SystemLanguage language) {
  LocalizationState& s = L();
  // Set before the event below, so handlers that read currentLanguage() see the new language.
  s.currentLanguage = language;
  std::string path = TablePath(language);
  std::shared_ptr<eng::TextAsset> asset = LoadTable(path);
  if (!asset) {
    eng::Log::Error("Cant load locales: " + path);
    // The language follows the fallback, so it matches the English texts loaded next. If English
    // is missing as well, the old texts stay, no handler runs, and currentLanguage() reports
    // English.
    s.currentLanguage = defaultLanguage;
    path = TablePath(defaultLanguage);
    asset = LoadTable(path);
    if (!asset) {
      eng::Log::Error("Cant load locales: " + path);
      return;
    }
  }
  // Cleared only once a table is in hand, so a failed load keeps the old texts. The clear is
  // required: Parse keeps keys already present, so the previous language's texts would win. A
  // table refused for its size leaves the map empty, and the event is still raised.
  s.locales.clear();
  LocaleTable::Parse(asset->text(), s.locales);
  // Last, so handlers calling GetLocale get the new texts.
  s.onLanguageChanged.Invoke();
}

SystemLanguage LocalizationManager::currentLanguage() { return L().currentLanguage; }
// Changes only the reported language; the loaded texts stay and no event is raised.
void LocalizationManager::SetCurrentLanguage(SystemLanguage language) { L().currentLanguage = language; }
eng::Event<>& LocalizationManager::onLanguageChanged() { return L().onLanguageChanged; }
const std::map<std::string, std::string>& LocalizationManager::locales() { return L().locales; }
std::string& LocalizationManager::geoIpServiceAddress() { return L().geoIpServiceAddress; }

bool LocalizationManager::IsSupported(SystemLanguage language) {
  for (const auto& [l, name] : supportedLanguages())
    if (l == language) return true;
  return false;
}

SystemLanguage LocalizationManager::GetAutoLanguage() {
  SystemLanguage device = PlatformServices::systemLanguage();
  return IsSupported(device) ? device : defaultLanguage;
}

std::string LocalizationManager::GetLocaleForGraphicsQuality(GraphicsQualitySettings quality) {
  // HIGH looks up "quality_settings_high".
  return GetLocale("quality_settings_" + eng::AsciiToLower(eng::EnumToString(quality)));
}

std::optional<SystemLanguage> LocalizationManager::GetSystemLanguageByCountryCode(
    std::optional<std::string_view> countryCode) {
  if (!countryCode || countryCode->empty()) return std::nullopt;
  const auto& codes = countryCodeToSystemLanguge();
  // The map's keys are lower case, so "BR" is looked up as "br" and gives Portuguese.
  auto it = codes.find(eng::AsciiToLower(*countryCode));
  if (it == codes.end()) {
    eng::Log::Warning("Cant find language for country code: " + std::string(*countryCode));
    return std::nullopt;
  }
  return it->second;
}

void LocalizationManager::InitializeLanguageByGeoIP() {
  UtilsCommon::GetGeoIpUserCountryCode([](std::optional<std::string> code) { OnGeoIpCountryCode(code); },
                                       geoIpServiceAddress());
}

void LocalizationManager::OnGeoIpCountryCode(const std::optional<std::string>& countryCode) {
  eng::Log::Info("countryCode " + countryCode.value_or(""));
  std::optional<std::string_view> code;
  // The view borrows the characters of countryCode, which outlives the lookup below.
  if (countryCode) code = *countryCode;
  std::optional<SystemLanguage> language = GetSystemLanguageByCountryCode(code);
  // Both branches below set a language, so it can be dereferenced when it is stored.
  if (!language) {
    eng::Log::Warning("GetSystemLanguageByCountryCode return null");
    SystemLanguage device = PlatformServices::systemLanguage();
    if (IsSupported(device)) {
      language = device;
      eng::Log::Warning("systemLanguage was set. " + LanguageName(device));
    } else {
      language = defaultLanguage;
      eng::Log::Warning("Cant find user language. Set defailt to " + LanguageName(defaultLanguage));
    }
  }
  // Creating the manager may itself write the selected language, so it has to happen before the
  // country's language is stored, or it could overwrite it.
  EnsureInstance();
  if (SettingsManager* settings = DI::DependencyInjector::Resolve<SettingsManager>())
    settings->selectedLanguage().SetValue(*language);
}

void LocalizationManager::ResetForTests() {
  LocalizationState& s = L();
  // Only the pointer is dropped; the manager object is not destroyed here.
  s.instance = nullptr;
  s.currentLanguage = defaultLanguage;
  s.locales.clear();
  s.onLanguageChanged.Clear();
  s.geoIpServiceAddress.clear();
}

}  // namespace game

KV_JOIN_RESET("localisation", eng::ResetOrder::GameObjects, [] { game::LocalizationManager::ResetForTests(); });
