// Localisation: the table reader, lookups, language choice at start, fallbacks and the country
// codes; and the shipped tables: English, and every other language against it.
#include "game/core/localization_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "engine/core/log.h"
#include "engine/data/files.h"
#include "engine/data/resources.h"
#include "game/core/locale_table.h"
#include "game/core/platform_services.h"
#include "game/core/settings_manager.h"

namespace game {
namespace {

// Runs one text through the whole reader, with one special case on nearly every line.
TEST(LocaleTableTest, ReadsQuotesCommentsLineBreaksAndDuplicates) {
  const std::string text =
      "# header comment, with a comma\n"
      "Common_OK,OK\n"
      "\n"
      "dialogs_buy_item,\"Buy \"\"{0}\"\", really?\",ignored third field\n"
      "message_body,First line\\nSecond line\n"
      "single_field_only\n"
      ",empty key\n"
      "common_ok,second text is ignored\n"
      "windows_line,ends with CR\r\n"
      "after_quote,\"quoted\" and more\n"
      "broken,ab\"c,d\"e\n"
      "last_line,no line feed at the end";
  std::map<std::string, std::string> table;
  eng::LogCapture log;
  LocaleTable::Parse(text, table);

  // Keys come out in lower case, so Common_OK and the later common_ok collide and the first text
  // stays. The comment, the blank line, the line with a single field and the line with an empty
  // key give no entry. A quote in the middle of a field also switches quoting on and off: ab"c,d"e
  // keeps its comma and becomes abc,de. A carriage return before the line feed stays in the text.
  const std::map<std::string, std::string> expected = {
      {"common_ok", "OK"},
      {"dialogs_buy_item", "Buy \"{0}\", really?"},
      {"message_body", "First line\nSecond line"},
      {"windows_line", "ends with CR\r"},
      {"after_quote", "quoted and more"},
      {"broken", "abc,de"},
      {"last_line", "no line feed at the end"},
  };
  EXPECT_EQ(table, expected);
  EXPECT_EQ(log.Count("Cant add key=common_ok and value=second text is ignored Exception = ", eng::LogType::Error), 1);
  // One report in total, although both the single-field line and the line with the empty key are
  // left out of the table.
  EXPECT_EQ(log.Count("Looks like some error!", eng::LogType::Error), 1);
}

TEST(LocaleTableTest, SplitsFieldsAtUnquotedCommasOnly) {
  struct Case {
    const char* line;
    std::vector<std::string> fields;
  };
  // After k, four quotes open the field, give one literal quote for the inner pair and close it
  // again, while two quotes are just an empty field. A quote that is never closed runs to the end
  // of the line, and a comma at the end still yields an empty last field.
  const Case cases[] = {
      {"a,b", {"a", "b"}},
      {"a,", {"a", ""}},
      {"\"x,y\",z", {"x,y", "z"}},
      {"k,\"\"\"\"", {"k", "\""}},              // a quoted pair stands for one quote
      {"k,\"open to the end", {"k", "open to the end"}},
      {"k,\"\"", {"k", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(LocaleTable::SplitLine(c.line), c.fields) << c.line;
}

class LocalizationTest : public test::CoreTest {
 protected:
  // The base set-up comes first because it resets the services. The handler is added before any
  // lookup, so the counter includes the load done at start.
  void SetUp() override {
    test::CoreTest::SetUp();
    eng::Files::SetDataPath(folder.path().string());
    folder.Write("Locales/locales - english.csv", "# English\ncommon_ok,OK\nGreeting,Hello\n");
    folder.Write("Locales/locales - turkish.csv", "common_ok,TAMAM\ngreeting,Merhaba\n");
    LocalizationManager::onLanguageChanged().Add(eng::HandlerKey::Of("count"), [this] { ++loads; });
  }
  // The injector shares one settings object, so a value changed through this reference is seen by
  // the localisation code too.
  SettingsManager& settings() { return *DI::DependencyInjector::Resolve<SettingsManager>(); }
  int loads = 0;
};

// The tables are loaded by the first lookup, without an explicit start call. Greeting is written
// with a capital in the file and is still found in lower case.
TEST_F(LocalizationTest, LookupsIgnoreCaseAndMissingKeysComeBackUnchanged) {
  EXPECT_EQ(LocalizationManager::GetLocale("COMMON_ok"), "OK");
  EXPECT_EQ(LocalizationManager::GetLocale("greeting"), "Hello");
  EXPECT_EQ(LocalizationManager::GetLocale("No_Such_Key"), "No_Such_Key");
  EXPECT_EQ(LocalizationManager::currentLanguage(), SystemLanguage::English);
}

TEST_F(LocalizationTest, FirstStartWithAutomaticChoiceTakesTheDeviceLanguageAndStoresIt) {
  PlatformServices::SetSystemLanguage(SystemLanguage::Turkish);
  EXPECT_EQ(LocalizationManager::GetLocale("common_ok"), "TAMAM");
  EXPECT_EQ(LocalizationManager::currentLanguage(), SystemLanguage::Turkish);
  // Turkish is stored as the number 37. The default of -1 makes the check fail if nothing was
  // written.
  EXPECT_EQ(TryCatchPrefs::GetInt("selectedLanguage", -1), 37);
  EXPECT_EQ(loads, 2) << "once by the stored choice's change action, once by the start-up SetLanguage";
}

TEST_F(LocalizationTest, UnsupportedDeviceLanguageGivesEnglishAndAStoredChoiceWinsWithoutAuto) {
  PlatformServices::SetSystemLanguage(SystemLanguage::Thai);
  // Thai is not among the supported languages, so the automatic choice gives English.
  EXPECT_EQ(LocalizationManager::GetAutoLanguage(), SystemLanguage::English);
  TryCatchPrefs::SetInt("selectedLanguage", 37);
  // With the automatic choice off, the stored 37 decides and the Thai device language is not used.
  TryCatchPrefs::SetInt("autoSelectLanguage", 0);
  EXPECT_EQ(LocalizationManager::GetLocale("greeting"), "Merhaba");
  // The stored choice does not change here, so only the start-up load is announced, against two
  // announcements when the device language is first stored.
  EXPECT_EQ(loads, 1);
}

TEST_F(LocalizationTest, UnknownAndMissingLanguagesFallBackToEnglish) {
  // Forces the start-up load now, so that the counts below come from the explicit calls alone.
  LocalizationManager::GetLocale("x");
  eng::LogCapture log;
  int before = loads;
  LocalizationManager::SetLanguage(SystemLanguage::Unknown);
  EXPECT_EQ(log.Count("SetLanguage cant set SystemLanguage.Unknown", eng::LogType::Warning), 1);
  EXPECT_EQ(LocalizationManager::currentLanguage(), SystemLanguage::English);

  LocalizationManager::SetLanguage(SystemLanguage::Japanese);
  EXPECT_EQ(log.Count("Cant load locales: Locales/locales - japanese", eng::LogType::Error), 1);
  EXPECT_EQ(LocalizationManager::currentLanguage(), SystemLanguage::English);
  EXPECT_EQ(LocalizationManager::GetLocale("common_ok"), "OK");
  // Both calls end in English, and each of them announces a load even though the current language
  // was English already.
  EXPECT_EQ(loads, before + 2);

  // Without an English table the previous table stays and nothing is announced.
  std::filesystem::remove(folder.path() / "Locales/locales - english.csv");
  // Drops resources loaded earlier, so the deleted English table cannot be served from memory.
  eng::Resources::UnloadAll();
  LocalizationManager::SetLanguage(SystemLanguage::German);
  // There is no German table, so the loader goes on to English, which now fails too. The table in
  // memory must not be cleared before a replacement has been read.
  EXPECT_EQ(log.Count("Cant load locales: Locales/locales - english", eng::LogType::Error), 1);
  EXPECT_EQ(LocalizationManager::GetLocale("common_ok"), "OK");
  EXPECT_EQ(loads, before + 2);
}

TEST_F(LocalizationTest, ChangingTheStoredLanguageSwitchesTheTable) {
  // The first lookup has to happen before the setting changes, so that this case tests a switch at
  // run time and not the choice made at start.
  LocalizationManager::GetLocale("x");
  settings().selectedLanguage().SetValue(SystemLanguage::Turkish);
  EXPECT_EQ(LocalizationManager::GetLocale("common_ok"), "TAMAM");
  // The test tables have no such entry, so the key itself comes back and shows how it is built
  // from the quality level: LOW gives quality_settings_low.
  EXPECT_EQ(LocalizationManager::GetLocaleForGraphicsQuality(GraphicsQualitySettings::LOW), "quality_settings_low");
}

TEST_F(LocalizationTest, CountryCodesMapToTheNineLanguages) {
  EXPECT_EQ(LocalizationManager::countryCodeToSystemLanguge().size(), 40u);
  EXPECT_EQ(LocalizationManager::supportedLanguages().size(), 9u);
  // Checks the position as well as the name, so reordering the list breaks this line.
  EXPECT_EQ(LocalizationManager::supportedLanguages()[6].second, "TÜRKÇE");
  struct Case {
    std::optional<std::string_view> code;
    std::optional<SystemLanguage> expected;
  };
  // Codes match in either case, as BR and ua show, and several countries can share a language. An
  // empty, absent or unknown code gives no language rather than English; choosing a fallback is
  // left to the caller.
  const Case cases[] = {
      {"BR", SystemLanguage::Portuguese}, {"ua", SystemLanguage::Russian}, {"at", SystemLanguage::English},
      {"kp", SystemLanguage::Korean},     {"be", SystemLanguage::French},  {"bo", SystemLanguage::Spanish},
      {"", std::nullopt},                 {std::nullopt, std::nullopt},    {"zz", std::nullopt},
  };
  eng::LogCapture log;
  for (const Case& c : cases)
    EXPECT_EQ(LocalizationManager::GetSystemLanguageByCountryCode(c.code), c.expected) << c.code.value_or("none");
  EXPECT_EQ(log.Count("Cant find language for country code: zz", eng::LogType::Warning), 1);
}

TEST_F(LocalizationTest, GeoIpAnswerStoresItsLanguageOrFallsBack) {
  LocalizationManager::GetLocale("x");
  // The answer goes through the stored setting, and the table follows it.
  LocalizationManager::OnGeoIpCountryCode(std::string("TR"));
  EXPECT_EQ(LocalizationManager::GetLocale("common_ok"), "TAMAM");

  eng::LogCapture log;
  // Without a country code the device language is tried next. Thai is not supported, so English is
  // chosen and stored as 10, replacing the Turkish choice made above.
  PlatformServices::SetSystemLanguage(SystemLanguage::Thai);
  LocalizationManager::OnGeoIpCountryCode(std::nullopt);
  EXPECT_EQ(log.Count("GetSystemLanguageByCountryCode return null", eng::LogType::Warning), 1);
  EXPECT_EQ(log.Count("Cant find user language. Set defailt to English", eng::LogType::Warning), 1);
  EXPECT_EQ(TryCatchPrefs::GetInt("selectedLanguage", -1), 10);
  EXPECT_EQ(LocalizationManager::GetLocale("common_ok"), "OK");
}

class ShippedLocalesTest : public test::CoreTest {};

TEST_F(ShippedLocalesTest, EnglishTableLoadsCleanlyWithTheKeysTheCoreBuildsItself) {
  // KV_SOURCE_DIR is a string literal supplied by the build and is joined to the folder name at
  // compile time.
  eng::Files::SetDataPath(KV_SOURCE_DIR "/assets");
  eng::LogCapture log;
  LocalizationManager::SetLanguage(SystemLanguage::English);
  // The reader logs duplicate keys and malformed lines as errors, so this loop also checks the
  // form of the shipped file.
  for (const auto& e : log.entries()) EXPECT_NE(e.type, eng::LogType::Error) << e.message;
  EXPECT_GT(LocalizationManager::locales().size(), 50u);
  EXPECT_EQ(LocalizationManager::GetLocaleForGraphicsQuality(GraphicsQualitySettings::ULTRA), "ULTRA");
  // A missing key comes back unchanged, so a result different from the key proves that the table
  // has an entry for it.
  for (const char* key : {"quality_settings_low", "quality_settings_high", "common_rarity_common", "common_rarity_rare",
                          "common_rarity_epic", "CONNECT_FAIL_REASON_CANT_LOAD_DICTIONARIES", "common_cancel",
                          "common_save", "dialogs_progress_sync_header", "dialogs_wanna_save_id_to_cloud_android"})
    EXPECT_NE(LocalizationManager::GetLocale(key), key) << key;
  // The lookup leaves the numbered placeholders in the text for the caller to fill.
  EXPECT_EQ(LocalizationManager::GetLocale("dialogs_wanna_unlock_param"), "Unlock {0} for {1}?");
}

/// What a translation must carry over unchanged: format parameters ("{0}", "{1:0.#}"), the
/// mission texts' "#name#" values and markup tags, sorted.
std::multiset<std::string> Placeholders(const std::string& text) {
  static const std::regex token(R"(\{[0-9]+(:[^}]*)?\}|#[A-Za-z]+#|<[^<>]+>)");
  std::multiset<std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), token); it != std::sregex_iterator(); ++it)
    out.insert(it->str());
  return out;
}

TEST_F(ShippedLocalesTest, EveryLanguageHasTheEnglishKeysEachTranslatedWithItsPlaceholders) {
  eng::Files::SetDataPath(KV_SOURCE_DIR "/assets");
  LocalizationManager::SetLanguage(SystemLanguage::English);
  const std::map<std::string, std::string> english = LocalizationManager::locales();
  ASSERT_GT(english.size(), 300u);
  ASSERT_EQ(LocalizationManager::supportedLanguages().size(), 9u);
  for (const auto& [language, displayName] : LocalizationManager::supportedLanguages()) {
    if (language == SystemLanguage::English) continue;
    SCOPED_TRACE(displayName);
    eng::LogCapture log;
    LocalizationManager::SetLanguage(language);
    for (const auto& e : log.entries()) EXPECT_NE(e.type, eng::LogType::Error) << e.message;
    ASSERT_EQ(LocalizationManager::currentLanguage(), language);
    const std::map<std::string, std::string>& table = LocalizationManager::locales();
    std::vector<std::string> missing, extra, empty, placeholders;
    for (const auto& [key, text] : english) {
      auto it = table.find(key);
      if (it == table.end()) {
        missing.push_back(key);
        continue;
      }
      if (it->second.empty()) empty.push_back(key);
      if (Placeholders(it->second) != Placeholders(text)) placeholders.push_back(key + ": " + it->second);
    }
    for (const auto& [key, text] : table)
      if (!english.count(key)) extra.push_back(key);
    // A key added to the English table needs its text in every other table too.
    EXPECT_TRUE(missing.empty()) << missing.size() << " keys missing, first " << missing.front()
                                 << ": add their texts to \"assets/" << LocalizationManager::TablePath(language) << ".csv\"";
    EXPECT_TRUE(extra.empty()) << extra.size() << " keys the English table does not have, first " << extra.front();
    EXPECT_TRUE(empty.empty()) << empty.size() << " empty texts, first " << empty.front();
    EXPECT_TRUE(placeholders.empty()) << placeholders.size() << " texts whose placeholders differ, first "
                                      << placeholders.front();
  }
}

}  // namespace
}  // namespace game
