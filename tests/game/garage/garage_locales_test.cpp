// The garage home, the store and the settings screen in each of the nine languages: a language
// chosen while a screen shows re-texts it at once, every glyph is drawn from the shipped fonts and
// every text fits its box, at both screen sizes. Drawn to "$TMPDIR/kv_gui/locale_<language>_<screen>_<w>x<h>.png".
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/enum_table.h"
#include "engine/data/text_case.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_fonts.h"
#include "game/core/localization_manager.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/garage/home/main_top_panel.h"
#include "game/garage/store/store_panel.h"
#include "game/gui/framework/text_localization.h"
#include "game/gui/settings/settings_panel.h"
#include "game/gui/settings/settings_templates.h"
#include "garage_test_support.h"

namespace game::test {
namespace {

class GarageLocalesTest : public GarageTest {
 protected:
  void TearDown() override {
    LocalizationManager::SetLanguage(SystemLanguage::English);
    GarageTest::TearDown();
  }
  /// In every language: the keyed texts under `root` whose text differs from the English one change
  /// at once, and at each size every glyph was drawn and every text fits.
  void ExpectLegibleInEveryLanguage(const std::string& screen, eng::GameObject* root) {
    LocalizationManager::SetLanguage(SystemLanguage::English);
    Step();
    std::map<TextLocalization*, std::string> english;
    for (TextLocalization* t : root->GetComponentsInChildren<TextLocalization>())
      if (eng::Text* text = t->GetTextComponent(); text && !t->key.empty()) english[t] = text->text();
    const std::map<std::string, std::string> englishTable = LocalizationManager::locales();
    for (const auto& [language, displayName] : LocalizationManager::supportedLanguages()) {
      const std::string name = eng::AsciiToLower(std::string(eng::EnumToString(language)));
      SCOPED_TRACE(screen + " in " + name);
      LocalizationManager::SetLanguage(language);
      Step();
      int followed = 0;
      for (const auto& [t, shownInEnglish] : english) {
        auto it = englishTable.find(eng::AsciiToLower(t->key));
        if (it == englishTable.end() || LocalizationManager::GetLocale(t->key) == it->second) continue;
        if (t->GetTextComponent()->text() != shownInEnglish || language == SystemLanguage::English) ++followed;
        else ADD_FAILURE() << t->gameObject()->name() << " still shows \"" << shownInEnglish << "\"";
      }
      if (language != SystemLanguage::English) EXPECT_GT(followed, 0) << "no text of the screen follows the language";
      const int missingBefore = eng::UiFonts::Default().missingGlyphCount();
      for (const CaptureSize& size : CaptureSizes()) {
        Capture("locale_" + name + "_" + screen + "_" + size.Suffix() + ".png", size.width, size.height);
        EXPECT_TRUE(TextsFitTheirBoxes(root)) << "at " << size.Suffix();
      }
      EXPECT_EQ(eng::UiFonts::Default().missingGlyphCount(), missingBefore) << "glyphs no shipped font has";
    }
  }
};

TEST_F(GarageLocalesTest, TheHomeTheStoreAndTheSettingsAreLegibleInEveryLanguage) {
  RegisterSettingsPanelTemplates(*world);
  Login(UserState());
  EnterGarage();
  ExpectLegibleInEveryLanguage("home", canvasGO());

  manager->GetPanelFromInstances<GarageBottomPanel>()->ShowStorePanel(int(StoreGUISection::CHESTS));
  Step();
  auto* store = manager->GetPanelFromInstances<StorePanel>();
  ASSERT_NE(store, nullptr);
  ExpectLegibleInEveryLanguage("store", store->gameObject());
  manager->GetPanelFromInstances<GarageBottomPanel>()->ShowMainPanel();
  Step();

  auto* settings = manager->Show<SettingsPanel>();
  ASSERT_NE(settings, nullptr);
  Step();
  ExpectLegibleInEveryLanguage("settings", settings->gameObject());
}

}  // namespace
}  // namespace game::test
